/*
 * Turns arbitrary bytes into text for a terminal: printable ASCII and well-formed UTF-8 pass
 * unchanged, other bytes become visible escapes. Each turn of the loop takes one byte or one whole
 * sequence off the front, so it always ends.
 */
#include "hosts/common/terminal_text.hpp"

#include <cstdio>

namespace hosts::common {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` (2 to 4), or 0.
std::size_t Utf8SequenceAt(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The text must not be empty; the caller's loop sees to that.
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range, narrower after some leads
  // C0 and C1 could only start overlong forms, and 80 to BF only continue a sequence, so they give
  // 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size is tested first, so a cut sequence is not read past its end. E2 82 AC passes and
  // gives 3; E2 82 alone gives 0.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapedForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
      text.remove_prefix(1);
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t length = Utf8SequenceAt(text)) {
        out.append(text.substr(0, length));
        text.remove_prefix(length);
        continue;
      }
    }
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      // Four characters and the closing NUL: byte 27 becomes \x1b.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
    text.remove_prefix(1);
  }
  return out;
}

}  // namespace hosts::common
