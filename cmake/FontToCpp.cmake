# Converts the text bitmap font (platform/font/font8x14.txt) into a C++ source
# file defining
#
#   namespace platform { extern const unsigned char kFontGlyphs[95][14]; }
#
# where kFontGlyphs[c - 32] is the glyph for character code c (0x20..0x7E),
# one byte per pixel row from top to bottom, bit 7 = leftmost pixel.
#
# Usage (script mode):
#   cmake -DINPUT=font8x14.txt -DOUTPUT=font_data.cpp -P FontToCpp.cmake
#
# Input format:
#   * Lines whose first character is ';' are comments and are ignored.
#   * Each glyph is a header line   char 0xNN 'c'   followed by exactly 14 rows
#     of exactly 8 marks ('#' set, '.' clear), followed by a blank line (the
#     blank line may be omitted only at the end of the file).
#   * Glyphs 0x20..0x7E must each appear exactly once, in increasing order.
#   * Trailing whitespace (including '\r' from CRLF files) is ignored.
#
# Any violation stops the script with FATAL_ERROR naming the file and line.
#
# The file is scanned with string(FIND)/string(SUBSTRING) rather than being
# turned into a CMake list, because glyph headers contain ';', '[', ']' and
# '\', all of which have special meaning inside CMake lists.

cmake_minimum_required(VERSION 3.16)

set(_first_code 32)
set(_last_code 126)
set(_glyph_count 95)
set(_rows_per_glyph 14)
set(_hex_digits "0123456789ABCDEF")

if(NOT DEFINED INPUT OR INPUT STREQUAL "")
  message(FATAL_ERROR "FontToCpp: INPUT is not set (use -DINPUT=<font.txt>)")
endif()
if(NOT DEFINED OUTPUT OR OUTPUT STREQUAL "")
  message(FATAL_ERROR "FontToCpp: OUTPUT is not set (use -DOUTPUT=<file.cpp>)")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "FontToCpp: input file '${INPUT}' does not exist")
endif()

# _font_error(<line number> <message>)
function(_font_error line_no msg)
  message(FATAL_ERROR "${INPUT}:${line_no}: error: ${msg}")
endfunction()

# _to_hex2(<out var> <0..255>): two upper-case hex digits, no prefix.
function(_to_hex2 out value)
  math(EXPR _hi "${value} / 16")
  math(EXPR _lo "${value} % 16")
  string(SUBSTRING "${_hex_digits}" ${_hi} 1 _hi_c)
  string(SUBSTRING "${_hex_digits}" ${_lo} 1 _lo_c)
  set(${out} "${_hi_c}${_lo_c}" PARENT_SCOPE)
endfunction()

file(READ "${INPUT}" _text)
string(LENGTH "${_text}" _text_len)

# Parser state:
#   HEADER - between glyphs, expecting a header (blank lines allowed)
#   ROWS   - inside a glyph, expecting one of its 14 rows
#   END    - after 14 rows, expecting the blank line that ends the glyph
set(_state "HEADER")
set(_expected_code ${_first_code})
set(_glyphs_done 0)
set(_line_no 0)
set(_pos 0)
set(_cpp_body "")

while(_pos LESS _text_len)
  # Extract the next line (without its '\n').
  string(SUBSTRING "${_text}" ${_pos} -1 _rest)
  string(FIND "${_rest}" "\n" _nl)
  if(_nl EQUAL -1)
    set(_line "${_rest}")
    set(_pos ${_text_len})
  else()
    string(SUBSTRING "${_rest}" 0 ${_nl} _line)
    math(EXPR _pos "${_pos} + ${_nl} + 1")
  endif()
  math(EXPR _line_no "${_line_no} + 1")

  # Strip trailing whitespace / CR.
  string(REGEX REPLACE "[ \t\r]+$" "" _line "${_line}")

  # Comments are ignored everywhere.
  string(SUBSTRING "${_line}" 0 1 _first_char)
  if(_first_char STREQUAL ";")
    continue()
  endif()

  if(_state STREQUAL "HEADER")
    if(_line STREQUAL "")
      continue()
    endif()
    if(NOT _line MATCHES "^char 0[xX]([0-9A-Fa-f][0-9A-Fa-f]) '(.)'$")
      _font_error(${_line_no}
        "expected a glyph header of the form \"char 0xNN 'c'\", got \"${_line}\"")
    endif()
    set(_hex "${CMAKE_MATCH_1}")
    set(_quoted "${CMAKE_MATCH_2}")
    math(EXPR _code "0x${_hex}")
    _to_hex2(_code_hex ${_code})
    _to_hex2(_expected_hex ${_expected_code})

    if(_code LESS _first_code OR _code GREATER _last_code)
      _font_error(${_line_no}
        "glyph code 0x${_code_hex} is outside the printable range 0x20..0x7E")
    endif()
    if(DEFINED _seen_${_code})
      _font_error(${_line_no}
        "duplicate glyph 0x${_code_hex} (already defined at line ${_seen_${_code}})")
    endif()
    if(_code LESS _expected_code)
      _font_error(${_line_no}
        "glyph 0x${_code_hex} is out of order (expected 0x${_expected_hex} next)")
    endif()
    if(_code GREATER _expected_code)
      _font_error(${_line_no}
        "glyph 0x${_expected_hex} is missing or out of order (found 0x${_code_hex} where 0x${_expected_hex} was expected)")
    endif()
    string(ASCII ${_code} _actual_char)
    if(NOT _quoted STREQUAL _actual_char)
      _font_error(${_line_no}
        "header for 0x${_code_hex} shows '${_quoted}' but that code is '${_actual_char}'")
    endif()

    set(_seen_${_code} ${_line_no})
    set(_glyph_line ${_line_no})
    set(_glyph_desc "0x${_code_hex} '${_actual_char}'")
    set(_row 0)
    set(_row_bytes "")
    set(_state "ROWS")

  elseif(_state STREQUAL "ROWS")
    if(_line STREQUAL "" OR _line MATCHES "^char ")
      _font_error(${_line_no}
        "glyph ${_glyph_desc} (header at line ${_glyph_line}) has only ${_row} rows, expected ${_rows_per_glyph}")
    endif()
    string(LENGTH "${_line}" _len)
    if(NOT _len EQUAL 8 OR NOT _line MATCHES "^[#.]+$")
      _font_error(${_line_no}
        "row ${_row} (rows count from 0) of glyph ${_glyph_desc} must be exactly 8 marks of '#' or '.', got \"${_line}\" (${_len} characters)")
    endif()
    set(_value 0)
    foreach(_bit RANGE 0 7)
      string(SUBSTRING "${_line}" ${_bit} 1 _mark)
      math(EXPR _value "${_value} * 2")
      if(_mark STREQUAL "#")
        math(EXPR _value "${_value} + 1")
      endif()
    endforeach()
    _to_hex2(_byte_hex ${_value})
    if(_row EQUAL 0)
      string(APPEND _row_bytes "0x${_byte_hex}")
    else()
      string(APPEND _row_bytes ", 0x${_byte_hex}")
    endif()
    math(EXPR _row "${_row} + 1")
    if(_row EQUAL _rows_per_glyph)
      # The comment never ends with '\', so no line splicing can happen.
      string(APPEND _cpp_body "    {${_row_bytes}},  // ${_glyph_desc}\n")
      math(EXPR _glyphs_done "${_glyphs_done} + 1")
      math(EXPR _expected_code "${_expected_code} + 1")
      set(_state "END")
    endif()

  elseif(_state STREQUAL "END")
    if(NOT _line STREQUAL "")
      _font_error(${_line_no}
        "glyph ${_glyph_desc} (header at line ${_glyph_line}) has more than ${_rows_per_glyph} rows, or the blank line after it is missing (got \"${_line}\")")
    endif()
    set(_state "HEADER")
  endif()
endwhile()

if(_state STREQUAL "ROWS")
  _font_error(${_line_no}
    "end of file inside glyph ${_glyph_desc} (header at line ${_glyph_line}): it has only ${_row} rows, expected ${_rows_per_glyph}")
endif()
if(NOT _glyphs_done EQUAL _glyph_count)
  _to_hex2(_expected_hex ${_expected_code})
  _font_error(${_line_no}
    "found ${_glyphs_done} glyphs, expected ${_glyph_count} (0x20..0x7E); first missing glyph is 0x${_expected_hex}")
endif()

get_filename_component(_input_name "${INPUT}" NAME)
set(_cpp
"// Generated by cmake/FontToCpp.cmake from ${_input_name}. Do not edit;
// change the text font and rebuild instead.
//
// kFontGlyphs[c - 32] is the 8x14 glyph for character code c (0x20..0x7E):
// 14 rows from top to bottom, one byte per row, bit 7 = leftmost pixel.

namespace platform {

extern const unsigned char kFontGlyphs[95][14];

const unsigned char kFontGlyphs[95][14] = {
${_cpp_body}};

}  // namespace platform
")

file(WRITE "${OUTPUT}" "${_cpp}")
