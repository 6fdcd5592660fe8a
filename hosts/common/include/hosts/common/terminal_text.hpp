#pragma once
// Text from a file, made safe to echo on a terminal: a carriage return, an escape sequence or a
// stray byte in a settings file must not hide, move or recolour what the program says about it.
#include <string>
#include <string_view>

namespace hosts::common {

// `text` with \r, \t, \n as written here, and every other byte below 0x20, 0x7F and every byte of
// invalid UTF-8 as \xNN; a backslash stays a backslash. Valid UTF-8 passes as it is.
std::string EscapedForTerminal(std::string_view text);

}  // namespace hosts::common
