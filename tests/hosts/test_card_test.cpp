// The test card: every primitive, all sixteen colours and the whole font on one screen, as the
// window and the harness show it. Set FLIGHTSIM_TEST_CARD=FILE.png to write the picture out
// (docs/test-card.png is made that way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/common/png_writer.hpp"
#include "platform/font.hpp"
#include "platform/screen.hpp"

namespace hosts::common {
namespace {

void DrawTestCard(platform::Screen& screen) {
  screen.Open();
  // Sixteen colour bars across the top, each labelled with its attribute.
  for (int a = 0; a < 16; ++a) {
    screen.FilledBox({a * 40, 0}, {a * 40 + 39, 55}, a);
    screen.Locate(5, a * 5 + 2);
    screen.SetForeground(15);
    screen.PrintNumber(a, platform::After::Nothing);
  }
  // Lines in every direction, a box outline, circles and a fill inside one of them.
  for (int i = 0; i <= 8; ++i) screen.Line({100, 160}, {20 + i * 20, 80}, 14);
  screen.Line({20, 240}, {180, 300}, 10);
  screen.Box({200, 80}, {300, 160}, 12);
  screen.Circle({400, 120}, 40, 11);
  screen.Circle({400, 120}, 20, 13);
  screen.FloodFill({400, 120}, 13, 13);
  screen.Circle({520, 120}, 0, 15);
  for (int r = 1; r <= 30; r += 2) {
    screen.Circle({560, 120}, r, 4);
    screen.Circle({560, 120}, r + 1, 14);
  }
  screen.SetPixel({620, 80}, 15);
  // The font: every printable character, in rows of 32.
  screen.SetForeground(15);
  for (int row = 0; row < 3; ++row) {
    std::string line;
    for (int c = 32 + row * 32; c < 32 + (row + 1) * 32 && c < 127; ++c) line.push_back(static_cast<char>(c));
    screen.Locate(17 + row, 24);
    screen.Print(line, platform::After::Nothing);
  }
  screen.Locate(21, 24);
  screen.Print("Health: ", platform::After::Nothing);
  screen.PrintNumber(100, platform::After::ZoneMove);
  screen.Print("done", platform::After::LineEnd);
}

TEST(TestCard, ShowsEveryColourPrimitiveAndGlyph) {
  platform::Screen screen;
  DrawTestCard(screen);
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen.At(a * 40 + 2, 2), a) << "colour bar " << a;
  EXPECT_EQ(screen.At(100, 160), 14);       // the fan of lines meets at its centre
  EXPECT_EQ(screen.At(400, 120), 13);       // the filled circle
  EXPECT_EQ(screen.At(400 + 40, 120), 11);  // the outer circle's right edge
  EXPECT_EQ(screen.At(520, 120), 15);       // radius 0 sets the centre
  EXPECT_EQ(screen.At(250, 120), 0);        // inside the box outline stays empty
  // Every glyph of the font is on the card, cell for cell.
  for (int c = 32; c < 127; ++c) {
    const int index = c - 32;
    const int row = 17 + index / 32, column = 24 + index % 32;
    const unsigned char* glyph = platform::GlyphRows(static_cast<char>(c));
    for (int gy = 0; gy < 14; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const bool lit = glyph[gy] & (0x80 >> gx);
        ASSERT_EQ(screen.At((column - 1) * 8 + gx, (row - 1) * 14 + gy), lit ? 15 : 0) << "glyph " << c;
      }
  }
  // The zone move after the number goes to the zone that starts at column 43.
  EXPECT_EQ(screen.TextRows()[20].substr(23, 24), "Health:  100       done ");
  if (const char* path = std::getenv("FLIGHTSIM_TEST_CARD")) {
    ASSERT_EQ(WritePalettePng(path, screen.pixels().data(), platform::kScreenWidth, platform::kScreenHeight,
                              PaletteColours(screen.palette())),
              "");
  }
}

}  // namespace
}  // namespace hosts::common
