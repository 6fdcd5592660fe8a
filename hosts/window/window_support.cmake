# What the game window needs besides SDL: settings and remembered state, the renderer's choice,
# the window's place, screenshot names, the display check. No SDL here, so all of it is tested
# as plain functions.
find_package(PkgConfig REQUIRED)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)

add_library(window_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/display_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenshot_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xdg_paths.cpp
)
target_include_directories(window_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(window_support PUBLIC platform PRIVATE PkgConfig::INIH PNG::PNG)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/settings.example.ini DESTINATION ${CMAKE_INSTALL_DOCDIR})
