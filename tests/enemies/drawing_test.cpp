// How the enemies in view are drawn: body, wings, fin and the marks of each kind at the smallest,
// a middle and the largest size; which enemies are drawn; slot order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemies.hpp"
#include "squadron_bench.hpp"

namespace enemies_test {
namespace {

constexpr int kGrey = 7, kYellow = 14, kRed = 4, kDarkGrey = 8, kBrown = 6, kBlank = 0;

struct Pixel {
  int x, y, colour;
};

// One enemy straight ahead (heading 60, bearing 60: x 320) at height 150; pixels relative to its
// centre.
TEST(DrawEnemies, ShapeAndMarksBySizeAndKind) {
  struct Case {
    const char* name;
    float status;
    float range;
    std::vector<Pixel> pixels;
  };
  const std::vector<Case> cases = {
      {"ringed, size 1",
       1,
       50,
       {{0, 0, kYellow},
        {1, 0, kRed},
        {-1, 0, kRed},
        {2, 0, kGrey},
        {-2, 0, kGrey},  // wings 5 wide
        {3, 0, kBlank},
        {-3, 0, kBlank},
        {2, 1, kGrey},
        {2, -1, kGrey},
        {2, 2, kBlank},
        {0, -2, kBlank}}},
      {"disc, size 1",
       2,
       50,
       {{0, 0, kDarkGrey},
        {1, 0, kBrown},
        {2, 0, kBrown},
        {-2, 0, kBrown},
        {3, 0, kBlank},
        {2, 1, kGrey},
        {0, -2, kBlank}}},
      {"ringed, size 7: rings from radius 4 in",
       1,
       44,
       {{0, 0, kYellow},
        {1, 0, kRed},
        {2, 0, kYellow},
        {3, 0, kRed},
        {4, 0, kYellow},
        {5, 0, kRed},
        {6, 0, kGrey},
        {-6, 0, kGrey},
        {14, 0, kGrey},
        {15, 0, kBlank},
        {0, -9, kBlank}}},
      {"disc, size 7: disc of radius 1, 3 above the centre",
       2,
       44,
       {{0, -3, kDarkGrey},
        {1, -3, kDarkGrey},
        {-1, -3, kDarkGrey},
        {2, -3, kGrey},
        {0, -2, kDarkGrey},
        {0, -4, kDarkGrey},
        {0, -5, kGrey},
        {0, -8, kGrey},
        {0, -9, kBlank},
        {0, 0, kDarkGrey},
        {1, 0, kBrown},
        {2, 0, kBrown},
        {3, 0, kGrey}}},
      {"ringed, size 50",
       1,
       1,
       {{0, 0, kGrey},
        {1, 0, kYellow},
        {2, 0, kRed},
        {31, 0, kYellow},
        {32, 0, kRed},
        {33, 0, kYellow},
        {34, 0, kRed},
        {-33, 0, kYellow},
        {-34, 0, kRed},
        {35, 0, kGrey},
        {40, -10, kGrey},
        {100, 0, kGrey},
        {100, 1, kGrey},
        {-100, -1, kGrey},
        {100, 2, kBlank},
        {101, 0, kBlank},
        {-101, 0, kBlank},
        {0, -60, kGrey},
        {1, -60, kGrey},
        {-1, -60, kGrey},
        {2, -60, kBlank},
        {-2, -60, kBlank},
        {0, -61, kBlank},
        {2, -38, kBlank},
        // Radii 31 and 32 are both 23 high: the red ring of each pair is drawn after the yellow.
        {0, -23, kRed}}},
      {"disc, size 50: disc of radius 12, 25 above the centre",
       2,
       1,
       {{0, -25, kDarkGrey},
        {11, -25, kDarkGrey},
        {12, -25, kDarkGrey},
        {-12, -25, kDarkGrey},
        {13, -25, kGrey},
        {-13, -25, kGrey},
        {0, -34, kDarkGrey},
        {0, -35, kGrey},
        {0, 0, kDarkGrey},
        {1, 0, kBrown},
        {2, 0, kBrown},
        {3, 0, kGrey},
        {100, 0, kGrey},
        {101, 0, kBlank},
        {0, -60, kGrey},
        {0, -61, kBlank}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquadronBench bench;
    bench.PlaceEnemies({MakeEnemy(60, 150, c.range, c.status)});
    bench.StartRecording();
    enemies::DrawEnemies(bench.context);
    for (const Pixel& p : c.pixels) {
      EXPECT_EQ(bench.platform.screen().At(320 + p.x, 150 + p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    EXPECT_TRUE(bench.backend.readings.empty()) << "drawing takes no random draws";
  }
}

// A size-1 ringed enemy: yellow centre, red ring at radius 1, grey wing tips at 2.
TEST(DrawEnemies, OnlyLiveEnemiesInViewAreDrawnWhereTheirBearingLies) {
  struct Case {
    const char* name;
    std::int16_t heading;
    float bearing;
    float status;
    std::vector<Pixel> pixels;  // none: nothing is drawn
  };
  const std::vector<Case> cases = {
      {"ten to the left: x 0", 60, 70, 1, {{0, 150, kYellow}, {1, 150, kRed}, {2, 150, kGrey}}},
      {"ten to the right: x 640, half shown", 60, 50, 1, {{639, 150, kRed}, {638, 150, kGrey}}},
      {"five to the left: x 160", 60, 65, 1, {{160, 150, kYellow}, {162, 150, kGrey}}},
      {"eleven to the left", 60, 71, 1, {}},
      {"eleven to the right", 60, 49, 1, {}},
      {"across the seam is not in view", 5, 118, 1, {}},
      {"heading 5, bearing 1 is in view: x 448", 5, 1, 1, {{448, 150, kYellow}}},
      {"heading 121 for one frame: 120 at x 352", 121, 120, 1, {{352, 150, kYellow}}},
      {"destroyed", 60, 60, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquadronBench bench;
    bench.context.mission.heading = c.heading;
    bench.PlaceEnemies({MakeEnemy(c.bearing, 150, 50, c.status)});
    const std::int64_t before = bench.platform.nowNanoseconds();
    enemies::DrawEnemies(bench.context);
    if (c.pixels.empty()) {
      // Not even drawn off the screen: drawing takes time, clipped or not.
      EXPECT_EQ(bench.platform.nowNanoseconds(), before);
      EXPECT_EQ(bench.NonBlankPixels(), 0);
    }
    for (const Pixel& p : c.pixels) EXPECT_EQ(bench.platform.screen().At(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

// Two enemies on the same spot: the later slot is drawn on top whichever is nearer. The disc
// enemy's last mark is its dark grey centre pixel; a large ringed enemy drawn over it leaves its
// grey fin there.
TEST(DrawEnemies, LaterSlotsCoverEarlierOnesWithoutSortingByRange) {
  struct Case {
    const char* name;
    std::vector<world::Enemy> squadron;
    int centre;
  };
  const std::vector<Case> cases = {
      {"near ringed, then far disc", {MakeEnemy(60, 150, 1, 1), MakeEnemy(60, 150, 40, 2)}, kDarkGrey},
      {"far disc, then near ringed", {MakeEnemy(60, 150, 40, 2), MakeEnemy(60, 150, 1, 1)}, kGrey},
  };
  for (const Case& c : cases) {
    SquadronBench bench;
    bench.PlaceEnemies(c.squadron);
    enemies::DrawEnemies(bench.context);
    EXPECT_EQ(bench.platform.screen().At(320, 150), c.centre) << c.name;
  }
}

}  // namespace
}  // namespace enemies_test
