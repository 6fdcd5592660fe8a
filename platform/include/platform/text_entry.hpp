#pragma once
// The answer rules of the text entry.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The answer for a typed line: leading spaces and tabs dropped; a line that then starts with a
// double quote gives the text up to the next one, otherwise the rest without trailing spaces.
// A comma outside quotes, or text after the closing quote, rejects the line (no value).
std::optional<std::string> ParseAnswer(std::string_view line);

inline constexpr std::string_view kRedoFromStart = "Redo from start";

}  // namespace platform
