/*
 * Reads a typed line as one string answer: leading blanks go, quotes keep their contents as typed
 * even when unclosed, and nullopt reports a bare comma or text after the closing quote.
 */
#include "platform/text_entry.hpp"

namespace platform {

std::optional<std::string> ParseAnswer(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::string_view rest = line.substr(start);
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest.substr(1));
    std::string_view after = rest.substr(close + 1);
    for (char c : after) {
      if (c != ' ' && c != '\t') return std::nullopt;
    }
    return std::string(rest.substr(1, close - 1));
  }
  if (rest.find(',') != std::string_view::npos) return std::nullopt;
  // Only trailing spaces go here; a trailing tab stays in the answer.
  std::size_t end = rest.size();
  while (end > 0 && rest[end - 1] == ' ') --end;
  return std::string(rest.substr(0, end));
}

}  // namespace platform
