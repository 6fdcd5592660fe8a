/*
 * Looks up a character's glyph rows, giving blank rows for anything outside printable ASCII.
 */
#include "platform/font.hpp"

namespace platform {

const unsigned char* GlyphRows(char c) {
  static const unsigned char kBlank[14] = {};
  // Bytes from 128 up would be negative where char is signed.
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code > 126) return kBlank;
  // The table starts at the space: 'A' (65) is entry 33.
  return kFontGlyphs[code - 32];
}

}  // namespace platform
