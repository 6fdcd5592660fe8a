#pragma once
// The 8 x 14 text font, drawn for this game and kept as a text file that the build turns into
// data. Each glyph is 14 rows; bit 7 of a row is its leftmost pixel.

namespace platform {

extern const unsigned char kFontGlyphs[95][14];

// The rows of a character's glyph; characters outside printable ASCII show as a blank cell.
const unsigned char* GlyphRows(char c);

}  // namespace platform
