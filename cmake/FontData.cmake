# add_font_data(<target> <font.txt>)
#
# Generates ${CMAKE_CURRENT_BINARY_DIR}/font_data.cpp from the text bitmap
# font <font.txt> (see cmake/FontToCpp.cmake for the format) at build time and
# adds it to <target> as a private source. The generated file defines
#   namespace platform { extern const unsigned char kFontGlyphs[95][14]; }
#
# The file is regenerated whenever the font text or the converter changes.
# Call it from the directory that defines <target>, at most once per
# directory (the output file name is fixed).

# Remember where the converter lives; inside the function
# CMAKE_CURRENT_LIST_DIR would refer to the caller's directory instead.
set_property(GLOBAL PROPERTY FONT_DATA_CONVERTER_SCRIPT
  "${CMAKE_CURRENT_LIST_DIR}/FontToCpp.cmake")

function(add_font_data TARGET_NAME TXT_FILE)
  if(NOT TARGET ${TARGET_NAME})
    message(FATAL_ERROR "add_font_data: '${TARGET_NAME}' is not a target")
  endif()
  get_filename_component(_txt "${TXT_FILE}" ABSOLUTE
    BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${_txt}")
    message(FATAL_ERROR "add_font_data: font file '${_txt}' does not exist")
  endif()
  get_property(_script GLOBAL PROPERTY FONT_DATA_CONVERTER_SCRIPT)
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/font_data.cpp")

  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${_txt}" "-DOUTPUT=${_out}"
            -P "${_script}"
    DEPENDS "${_txt}" "${_script}"
    COMMENT "Generating font_data.cpp from ${TXT_FILE}"
    VERBATIM)

  target_sources(${TARGET_NAME} PRIVATE "${_out}")
endfunction()
