/*
 * These tests check where a window is placed so that it and its frame stay on the usable screen.
 * PlaceFirstWindow picks a 4:3 size and centres it; KeepOnScreen corrects a remembered rectangle.
 * Both give the inner area without the frame, and WhollyOn adds the borders back to check the
 * result.
 */
#include "hosts/window/window_fit.hpp"

#include <gtest/gtest.h>

namespace hosts::window {
namespace {

struct FitCase {
  const char* what;
  Rect usable;
  FrameBorders frame;
  // 0 means that no scale was asked for; otherwise a multiple of 640 x 480.
  int scale;
  Rect inner;
  // Set only when the scale asked for does not fit and a smaller size is used.
  std::optional<std::string> note;
};

// Touching an edge still counts as being on the screen.
bool WhollyOn(const Rect& inner, const FrameBorders& frame, const Rect& usable) {
  return inner.x - frame.left >= usable.x && inner.y - frame.top >= usable.y &&
         inner.x + inner.width + frame.right <= usable.x + usable.width &&
         inner.y + inner.height + frame.bottom <= usable.y + usable.height;
}

// For the panel and frame, 1366 x 736 less the borders leaves 1362 x 704. The largest whole 4:3
// size in that is 936 x 702, centred at x = 2 + 426 / 2 = 215 and y = 32 + 30 + 1 = 63.
TEST(WindowFit, FirstWindow) {
  const FrameBorders none{};
  const FrameBorders decorated{2, 2, 30, 2};
  const FitCase cases[] = {
      {"a large screen keeps 1280 x 960", {0, 0, 1920, 1200}, none, 0, {320, 120, 1280, 960}, std::nullopt},
      {"1366 x 768 without a window manager", {0, 0, 1366, 768}, none, 0, {171, 0, 1024, 768}, std::nullopt},
      {"1024 x 768", {0, 0, 1024, 768}, none, 0, {0, 0, 1024, 768}, std::nullopt},
      {"800 x 600", {0, 0, 800, 600}, none, 0, {0, 0, 800, 600}, std::nullopt},
      {"a panel and a frame", {0, 32, 1366, 736}, decorated, 0, {215, 63, 936, 702}, std::nullopt},
      {"a second monitor to the right", {1920, 0, 1280, 1024}, none, 0, {1920, 32, 1280, 960}, std::nullopt},
      {"--scale 1 fits", {0, 0, 1366, 768}, none, 1, {363, 144, 640, 480}, std::nullopt},
      {"--scale 4 on 1920 x 1440",
       {0, 0, 1920, 1440},
       none,
       4,
       {0, 0, 1920, 1440},
       "--scale 4 (2560 x 1920) does not fit the screen's 1920 x 1440; using --scale 3 (1920 x 1440)"},
      {"--scale 3 with a frame on 1920 x 1440",
       {0, 0, 1920, 1440},
       decorated,
       3,
       {320, 254, 1280, 960},
       "--scale 3 (1920 x 1440) does not fit the screen's 1916 x 1408; using --scale 2 (1280 x 960)"},
      {"--scale 2 where not even 640 x 480 fits",
       {0, 0, 640, 480},
       decorated,
       2,
       {22, 30, 596, 447},
       "--scale 2 (1280 x 960) does not fit the screen's 636 x 448; using 596 x 447"},
  };
  for (const FitCase& c : cases) {
    const WindowPlacement placed = PlaceFirstWindow(c.usable, c.frame, c.scale);
    EXPECT_EQ(placed.inner, c.inner) << c.what << ": " << placed.inner.x << "," << placed.inner.y << " "
                                     << placed.inner.width << "x" << placed.inner.height;
    EXPECT_EQ(placed.note, c.note) << c.what;
    // Exact 4:3 in whole pixels, without rounding.
    EXPECT_EQ(placed.inner.width * 3, placed.inner.height * 4) << c.what;
    EXPECT_TRUE(WhollyOn(placed.inner, c.frame, c.usable)) << c.what;
  }
}

struct KeepCase {
  const char* what;
  Rect remembered;
  Rect kept;
};

// Inside the frame, x runs from 2 to 1022 and y from 30 to 766. The size is settled before the
// position: a width of 40 grows to 320, and only then is x moved to 1022 - 320 = 702. The shape
// need not stay 4:3 here.
TEST(WindowFit, RememberedWindowIsKeptOnTheScreen) {
  const Rect usable{0, 0, 1024, 768};
  const FrameBorders frame{2, 2, 30, 2};
  const KeepCase cases[] = {
      {"already on it", {100, 100, 640, 480}, {100, 100, 640, 480}},
      {"off the top left", {-128, -96, 640, 480}, {2, 30, 640, 480}},
      {"off the bottom right", {900, 700, 640, 480}, {382, 286, 640, 480}},
      {"larger than the screen", {0, 0, 1280, 960}, {2, 30, 1020, 736}},
      {"smaller than the least size", {500, 400, 1, 1}, {500, 400, 320, 240}},
      {"too narrow near the right edge", {900, 100, 40, 600}, {702, 100, 320, 600}},
  };
  for (const KeepCase& c : cases) {
    const Rect kept = KeepOnScreen(c.remembered, usable, frame);
    EXPECT_EQ(kept, c.kept) << c.what << ": " << kept.x << "," << kept.y << " " << kept.width << "x" << kept.height;
    EXPECT_TRUE(WhollyOn(kept, frame, usable)) << c.what;
  }
}

}  // namespace
}  // namespace hosts::window
