/*
 * Checks the darkening of scanlines on pictures that the real scaler has drawn. One helper scales
 * a picture of a single colour and passes the scaler's bands on to the darkening, and a second
 * reads the pixels back as a list of dark rows. The main test compares that list with the
 * picture's row count, the spacing the scale allows and the rows the class itself names. The other
 * tests pass in a band made by hand and try the height from which scanlines are shown.
 */
#include "hosts/window/scanlines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

namespace hosts::window {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

// Works in whole numbers and rounds down, one colour channel at a time: 0xAA is 170, and 170 * 3 /
// 5 gives 102, or 0x66. The top byte is carried over as it is.
std::uint32_t AtSixtyPercent(std::uint32_t pixel) {
  std::uint32_t dark = pixel & ~kColourMask;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t channel = (pixel >> shift) & 0xFFu;
    dark |= (channel * 3 / 5) << shift;
  }
  return dark;
}

// A picture of one colour scaled to width x height, with the scanlines drawn on every row the scaler drew.
std::vector<std::uint32_t> FlatWithScanlines(std::uint32_t colour, int width, int height) {
  const std::vector<std::uint8_t> picture(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight,
                                          7);
  ColourTable colours{};
  // Attributes other than 7 are black, so a pixel sampled under a wrong attribute would not pass
  // for the colour.
  colours.fill(kOpaque);
  colours[7] = colour;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
  SoftwareScaler scaler;
  const auto& bands = scaler.Draw(picture.data(), colours, bytes, width * 4, width, height);
  Scanlines scanlines;
  scanlines.Darken(bytes, width * 4, width, height, bands, kColourMask);
  return out;
}

// Which rows came out dark; every row must be wholly the colour or wholly the colour at 60 %.
std::vector<int> DarkRowsSeen(const std::vector<std::uint32_t>& out, std::uint32_t colour, int width, int height) {
  std::vector<int> dark;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t first = out[static_cast<std::size_t>(y) * width];
    EXPECT_TRUE(first == colour || first == AtSixtyPercent(colour)) << "row " << y << ": " << std::hex << first;
    // Column 0 stands for its row. The loop stops at the first column that differs, so a bad row
    // is reported once and not once per pixel.
    for (int x = 1; x < width; ++x) {
      if (out[static_cast<std::size_t>(y) * width + x] != first) {
        ADD_FAILURE() << "row " << y << " is not one colour at column " << x;
        break;
      }
    }
    // This works only for a colour that darkening changes; black at 60 % is still black, and no
    // row would be listed.
    if (first != colour) dark.push_back(y);
  }
  return dark;
}

struct FlatCase {
  const char* what;
  std::uint32_t colour;
  int width, height;
  // The height divided by the picture's 350 rows, rounded down and up: 960 / 350 is about 2.74, so
  // 2 or 3, while 700 / 350 is exactly 2.
  int shortestGap, longestGap;  // between one dark row and the next: the rows a picture row has
};

TEST(Scanlines, ExactlyTheLastRowOfEachPictureRowIsAtSixtyPercent) {
  const FlatCase cases[] = {
      {"1280 x 960, grey", kOpaque | 0xAAAAAAu, 1280, 960, 2, 3},
      {"1280 x 960, every channel's extremes", kOpaque | 0xFF5500u, 1280, 960, 2, 3},
      {"the least height, 933 x 700", kOpaque | 0x55FFFFu, 933, 700, 2, 2},
      {"2560 x 1920", kOpaque | 0xFFFFFFu, 2560, 1920, 5, 6},
  };
  for (const FlatCase& c : cases) {
    const std::vector<int> dark =
        DarkRowsSeen(FlatWithScanlines(c.colour, c.width, c.height), c.colour, c.width, c.height);
    // Must stop the test on failure, since back() and front() below are undefined on an empty
    // list.
    ASSERT_EQ(dark.size(), static_cast<std::size_t>(platform::kScreenHeight)) << c.what;
    EXPECT_EQ(dark.back(), c.height - 1) << c.what << ": the last row ends the last picture row";
    // The first picture row starts at row 0, so its last row lies below the longest gap.
    EXPECT_LT(dark.front(), c.longestGap) << c.what;
    for (std::size_t i = 1; i < dark.size(); ++i) {
      const int gap = dark[i] - dark[i - 1];
      EXPECT_GE(gap, c.shortestGap) << c.what << " at row " << dark[i];
      EXPECT_LE(gap, c.longestGap) << c.what << " at row " << dark[i];
    }
    EXPECT_EQ(dark, Scanlines().DarkRows(c.height)) << c.what << ": the rows the accelerated renderer darkens";
  }
}

TEST(Scanlines, OnlyTheRowsDrawnAreDarkenedSoUnchangedRowsAreNotDarkenedTwice) {
  const int width = 1280, height = 960;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, kOpaque | 0xAAAAAAu);
  Scanlines scanlines;
  const std::vector<int>& rows = scanlines.DarkRows(height);
  const int inside = rows[10], outside = rows[200];
  // The band is a first row and a count, here the rows from inside - 1 to inside + 1. Dark rows
  // are at least 2 apart at this height, so of the three only the middle one may change.
  scanlines.Darken(reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, height, {{inside - 1, 3}},
                   kColourMask);
  EXPECT_EQ(out[static_cast<std::size_t>(inside) * width], AtSixtyPercent(kOpaque | 0xAAAAAAu));
  EXPECT_EQ(out[static_cast<std::size_t>(outside) * width], kOpaque | 0xAAAAAAu);
  EXPECT_EQ(out[static_cast<std::size_t>(inside - 1) * width], kOpaque | 0xAAAAAAu);
}

TEST(Scanlines, ShownFromSevenHundredRows) {
  EXPECT_FALSE(Scanlines::ShownAt(699));
  EXPECT_TRUE(Scanlines::ShownAt(700));
  EXPECT_TRUE(Scanlines::ShownAt(2160));
}

}  // namespace
}  // namespace hosts::window
