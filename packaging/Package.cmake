# What the game installs besides the program and its desktop entry (the AppStream metadata and
# the manual page), and the Debian package that CPack makes of it: `make package`, or
# `cpack --preset package` after building the `play` preset.

# Debian wants manual pages and changelogs compressed with gzip -9n (no name, no timestamp).
function(flightsim_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(FLIGHTSIM_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(FLIGHTSIM_PACKAGE_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${FLIGHTSIM_PACKAGE_BUILD_DIR})

configure_file(${FLIGHTSIM_PACKAGING_DIR}/flightsim.6 ${FLIGHTSIM_PACKAGE_BUILD_DIR}/flightsim.6 @ONLY)
flightsim_gzip(${FLIGHTSIM_PACKAGE_BUILD_DIR}/flightsim.6 ${FLIGHTSIM_PACKAGE_BUILD_DIR}/flightsim.6.gz)
flightsim_gzip(${FLIGHTSIM_PACKAGING_DIR}/changelog.Debian ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.Debian.gz)
flightsim_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.gz)
add_custom_target(packaging_files ALL DEPENDS
  ${FLIGHTSIM_PACKAGE_BUILD_DIR}/flightsim.6.gz
  ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.Debian.gz
  ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.gz)

install(FILES ${FLIGHTSIM_PACKAGING_DIR}/example.quernlok.FlightSimulator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT data)
install(FILES ${FLIGHTSIM_PACKAGE_BUILD_DIR}/flightsim.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT data)
# Debian's own places for the licence and the changes: only in the package.
install(FILES ${FLIGHTSIM_PACKAGING_DIR}/copyright
              ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.Debian.gz
              ${FLIGHTSIM_PACKAGE_BUILD_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flightsim COMPONENT package_doc EXCLUDE_FROM_ALL)
install(FILES ${FLIGHTSIM_PACKAGING_DIR}/lintian-overrides RENAME flightsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT package_doc EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME flightsim)
set(CPACK_PACKAGE_VENDOR "Quernlok Flight Simulator developers")
set(CPACK_PACKAGE_CONTACT "Quernlok Flight Simulator developers <games@quernlok.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quernlok.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "EGA air-combat game against a squadron of fighters")
file(READ ${FLIGHTSIM_PACKAGING_DIR}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package of the components a Debian system wants: the program in /usr/games, not bin/.
set(CPACK_COMPONENTS_ALL package_program data package_doc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME flightsim)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# giflib writes the replays' animated GIFs; named here too, for a program whose linker kept no
# call to it (dpkg-shlibdeps lists only the libraries a program calls).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgif7")

include(CPack)
