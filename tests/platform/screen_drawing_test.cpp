// The screen's palette and drawing primitives.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/screen.hpp"

namespace platform {
namespace {

// Exercises the screen's palette, lines, boxes, circles and flood fill by reading pixels back with
// At and by checking the counts that the drawing calls return in DrawWork. Tests on this fixture
// start with a Screen that SetUp has just opened, where undrawn pixels read 0. Loops whose cases
// would disturb one another open a Screen of their own for each case.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.Open(); }
  int CountColour(int colour) const {
    int n = 0;
    for (auto p : screen.pixels()) n += p == colour;
    return n;
  }
  Screen screen;
};

TEST_F(ScreenTest, OpensWithTheClassicSixteenColours) {
  // Entries 0 to 5 and 7 equal their index, entry 6 is 20, and entries 8 to 15 are the index plus
  // 48, so 8 gives 56 and 15 gives 63.
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen.paletteEntry(i), expected[i]);
  EXPECT_EQ(screen.foreground(), 15);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(Palette, SixBitColoursToChannels) {
  // Bits 0 to 2 add 170 to blue, green and red, and bits 3 to 5 add 85 in the same order. Colour
  // 20 is 16 + 4, so red gets 170 and green 85, while 9 is 8 + 1 and gives blue 255.
  struct Case {
    int colour;
    Rgb rgb;
  } cases[] = {{0, {0, 0, 0}},     {1, {0, 0, 170}},     {9, {0, 0, 255}},      {20, {170, 85, 0}},
               {56, {85, 85, 85}}, {62, {255, 255, 85}}, {63, {255, 255, 255}}, {7, {170, 170, 170}}};
  for (const auto& c : cases) {
    const Rgb got = PaletteColour(c.colour);
    EXPECT_EQ(got.r, c.rgb.r) << c.colour;
    EXPECT_EQ(got.g, c.rgb.g) << c.colour;
    EXPECT_EQ(got.b, c.rgb.b) << c.colour;
  }
}

TEST_F(ScreenTest, BackgroundChangesOnlyPaletteEntryZero) {
  screen.SetBackground(9);
  EXPECT_EQ(screen.background(), 9);
  EXPECT_EQ(screen.paletteEntry(1), 1);
  screen.Open();  // already open: nothing happens
  EXPECT_EQ(screen.background(), 9);
}

TEST_F(ScreenTest, LineDrawsBothEndsEightConnectedAndClips) {
  screen.Line({10, 10}, {30, 17}, 4);
  EXPECT_EQ(screen.At(10, 10), 4);
  EXPECT_EQ(screen.At(30, 17), 4);
  // Exactly one pixel per column along the major axis.
  for (int x = 10; x <= 30; ++x) {
    // The line runs 20 pixels across and 7 down, so x is the major axis. A count of 0 would be a
    // gap and 2 a doubled step.
    int inColumn = 0;
    for (int y = 0; y < 40; ++y) inColumn += screen.At(x, y) == 4;
    EXPECT_EQ(inColumn, 1) << x;
  }
  // Only columns 0 to 639 of this row are on the screen, and the count covers just those, not the
  // 1101 points of the unclipped line.
  const DrawWork work = screen.Line({-100, 5}, {1000, 5}, 2);
  EXPECT_EQ(work.pixels, kScreenWidth);
  EXPECT_EQ(screen.Line({0, 400}, {640, 400}, 2).pixels, 0);
}

TEST_F(ScreenTest, BoxOutlineAndFilledBox) {
  screen.Box({280, 130}, {360, 170}, 4);
  EXPECT_EQ(screen.At(280, 130), 4);
  EXPECT_EQ(screen.At(360, 170), 4);
  EXPECT_EQ(screen.At(320, 130), 4);
  EXPECT_EQ(screen.At(320, 150), 0);
  const DrawWork filled = screen.FilledBox({600, 310}, {500, 280}, 7);  // corners in any order
  // Both corners belong to the box: 600 - 500 + 1 = 101 columns and 310 - 280 + 1 = 31 rows.
  EXPECT_EQ(filled.pixels, 101 * 31);
  EXPECT_EQ(screen.At(500, 280), 7);
  EXPECT_EQ(screen.At(600, 310), 7);
  EXPECT_EQ(screen.FilledBox({0, 300}, {640, 350}, 2).pixels, 640 * 50);  // clipped at the edges
}

TEST_F(ScreenTest, CircleUsesTheAspectRuleForItsVerticalRadius) {
  // The radius is rounded to a whole number first, halves going to the even neighbour, and the
  // vertical radius follows from the result: 2.5 becomes 2 and so gets the vertical radius 1, as 2
  // does. A factor of about 0.73 fits the table, with 20 giving 14.6 and so 15.
  struct Case {
    double radius;
    int rx, ry;
  } cases[] = {{1, 1, 1}, {2, 2, 1}, {5, 5, 4}, {20, 20, 15}, {100, 100, 73}, {2.5, 2, 1}, {3.5, 4, 3}};
  for (const auto& c : cases) {
    // The circles share a centre, so on one screen the radius 5 ring would light x = 325, which
    // the 3.5 case expects to be blank at 320 + 4 + 1.
    Screen s;
    s.Open();
    s.Circle({320, 175}, c.radius, 14);
    EXPECT_EQ(s.At(320 + c.rx, 175), 14) << c.radius;
    EXPECT_EQ(s.At(320 - c.rx, 175), 14) << c.radius;
    EXPECT_EQ(s.At(320 + c.rx + 1, 175), 0) << c.radius;
    EXPECT_EQ(s.At(320, 175 + c.ry), 14) << c.radius;
    EXPECT_EQ(s.At(320, 175 - c.ry), 14) << c.radius;
    EXPECT_EQ(s.At(320, 175 + c.ry + 1), 0) << c.radius;
    EXPECT_EQ(s.At(320, 175), 0) << c.radius;
  }
}

TEST_F(ScreenTest, CircleOfRadiusZeroSetsTheCentreOnly) {
  screen.Circle({5, 5}, 0, 6);
  EXPECT_EQ(screen.At(5, 5), 6);
  EXPECT_EQ(CountColour(6), 1);
  screen.Circle({7, 7}, 0.4, 6);  // rounds to 0
  EXPECT_EQ(CountColour(6), 2);
}

TEST_F(ScreenTest, FillInsideCirclesAndLinesStaysInside) {
  for (double r : {1.0, 2.0, 3.0, 7.0, 12.0, 20.0, 50.0, 100.0}) {
    Screen s;
    s.Open();
    s.Circle({320, 175}, r, 4);
    // Fill and border are the same colour here. A gap in the ring would let the fill out, and it
    // would then reach the corner at (0, 0).
    s.FloodFill({320, 175}, 4, 4);
    EXPECT_EQ(s.At(0, 0), 0) << r;
    EXPECT_EQ(s.At(320, 175), 4) << r;
  }
  // A steep line and the screen's bottom edge bound the ground below a banked horizon.
  screen.Line({0, 100}, {640, 200}, 2);
  screen.FloodFill({320, 349}, 2, 2);
  // The line starts at y = 100 and passes column 639 at about y = 200, so these two pixels lie
  // just above it. The border must reach the last column although its end point, x = 640, is off
  // the screen, or the fill would leak round it.
  EXPECT_EQ(screen.At(0, 99), 0);
  EXPECT_EQ(screen.At(639, 199), 0);
  EXPECT_EQ(screen.At(0, 349), 2);
  EXPECT_EQ(screen.At(639, 201), 2);
}

TEST_F(ScreenTest, FloodFillIsFourConnectedAndHasItsNoOpCases) {
  // A diagonal line is an 8-connected border that a 4-connected fill cannot cross.
  screen.Line({0, 0}, {349, 349}, 5);
  screen.FloodFill({300, 10}, 3, 5);
  EXPECT_EQ(screen.At(10, 300), 0);
  EXPECT_EQ(screen.At(300, 10), 3);

  Screen s;
  s.Open();
  EXPECT_EQ(s.FloodFill({-1, 10}, 3, 3).pixels, 0);  // start off the screen
  EXPECT_EQ(s.FloodFill({10, 350}, 3, 3).pixels, 0);
  s.SetPixel({10, 10}, 4);
  EXPECT_EQ(s.FloodFill({10, 10}, 2, 4).pixels, 0);  // start of the border colour
  // Fill colour different from the border: pixels already of the fill colour are still inside.
  s.FilledBox({100, 100}, {110, 110}, 2);
  // The block of colour 2 is counted too, so only the border pixel at (10, 10) is left out: 640 *
  // 350 - 1 = 223999.
  EXPECT_EQ(s.FloodFill({0, 0}, 2, 4).pixels, kScreenWidth * kScreenHeight - 1);
}

TEST_F(ScreenTest, PrimitivesWithWildArgumentsStayInsideTheFramebuffer) {
  const long long wild[] = {-2147483648LL, -40000, -1, 0, 639, 640, 349, 350, 40000, 2147483647LL};
  constexpr long kArea = kScreenWidth * kScreenHeight;
  // Drawings pile up on the one screen, which is harmless because the checks are upper bounds that
  // hold whatever is already there.
  for (long long a : wild) {
    for (long long b : wild) {
      const Point p{static_cast<int>(a), static_cast<int>(b)};
      const Point q{static_cast<int>(b), static_cast<int>(a)};
      EXPECT_LE(screen.Line(p, {320, 175}, 1).pixels, kArea);
      EXPECT_LE(screen.Box(p, q, 2).pixels, 2 * (kScreenWidth + kScreenHeight));
      EXPECT_LE(screen.FilledBox(p, q, 3).pixels, kArea);
      EXPECT_LE(screen.SetPixel(p, 4).pixels, 1);
      EXPECT_LE(screen.FloodFill(p, 5, 6).pixels, kArea);
    }
    const DrawWork huge = screen.Circle({static_cast<int>(a), 175}, 1e12, 7);
    EXPECT_LE(huge.plottedPoints, huge.totalPoints);
    EXPECT_EQ(screen.Circle({320, static_cast<int>(a)}, -5, 7).pixels, 0);
  }
}

}  // namespace
}  // namespace platform
