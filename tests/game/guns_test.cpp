// The gun: what it hits, the explosion of a hit, and the tracers.
#include <gtest/gtest.h>

#include "game/game.hpp"
#include "support/game_machine.hpp"

namespace {

// A machine with its screen open, a chosen heading and the given enemies, which the tests read
// back from slot 1 in list order. The pixel checks rely on the screen being black until FireGuns
// draws on it.
struct Gun : test_support::GameMachine {
  explicit Gun(const std::vector<world::Enemy>& enemies, int heading = 60) {
    platform.OpenScreen();
    context.mission.heading = static_cast<std::int16_t>(heading);
    PlaceEnemies(enemies);
  }
};

TEST(FireGuns, HitsOnlyLiveEnemiesInsideTheSightsBox) {
  struct Case {
    std::string name;
    int heading;
    world::Enemy enemy;
    bool hit;
  };
  // An enemy reads {bearing, height, range, status}. One bearing is 32 pixels, counted leftwards
  // from x 320: at heading 60, bearing 61 stands at 320 + 32 × (60 - 61) = 288. The box's edges
  // count as inside.
  const std::vector<Case> cases = {
      {"dead centre", 60, {60, 150, 20, 1}, true},
      {"the other kind", 60, {60, 150, 20, 2}, true},
      {"top edge", 60, {60, 130, 20, 1}, true},
      {"bottom edge", 60, {60, 170, 20, 1}, true},
      {"just above", 60, {60, 129, 20, 1}, false},
      {"just below", 60, {60, 171, 20, 1}, false},
      {"one bearing left (x 288)", 60, {61, 150, 20, 1}, true},
      {"one bearing right (x 352)", 60, {59, 150, 20, 1}, true},
      {"two bearings left (x 256)", 60, {62, 150, 5, 1}, false},
      {"two bearings right (x 384)", 60, {58, 150, 5, 1}, false},
      {"corner of the box", 60, {61, 130, 20, 1}, true},
      {"range plays no part", 60, {59, 170, 50, 1}, true},
      {"already destroyed", 60, {60, 150, 20, 0}, false},
      {"out of view", 60, {100, 150, 20, 1}, false},
      {"an unwrapped heading of 121 sees bearing 120", 121, {120, 150, 20, 1}, true},
      {"a heading of 0 does not see bearing 120", 0, {120, 150, 20, 1}, false},
      {"an unwrapped heading of -1 does not see bearing 120", -1, {120, 150, 20, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each case, so that kills, message and pixels of one shot cannot pass for
    // those of the next.
    Gun gun({c.enemy}, c.heading);
    game::FireGuns(gun.context);
    const world::MissionState& m = gun.context.mission;
    EXPECT_EQ(m.kills, c.hit ? 1 : 0);
    // A miss must leave the status as it was, which for the destroyed enemy is already 0.
    EXPECT_EQ(gun.context.enemies[1].status, c.hit ? 0 : c.enemy.status);
    EXPECT_EQ(m.statusMessage, c.hit ? "YOU HIT HIM!" : "FIRING!!");
    EXPECT_EQ(m.messageAge, c.hit ? 0 : 5);
    EXPECT_EQ(gun.platform.screen().TextRows()[0].starts_with("YOU HIT HIM!"), c.hit);
    // Yellow is the telling colour, because the tracers draw red and white even on a miss.
    EXPECT_EQ(gun.PixelsOfColour(14) > 0, c.hit) << "an explosion is drawn for a hit only";
    EXPECT_EQ(gun.context.enemies[1].bearing, c.enemy.bearing);
    EXPECT_EQ(gun.context.enemies[1].screenY, c.enemy.screenY);
  }
}

// Red rings at the odd radii 1..99 and yellow at the even radii 2..100, centred on the enemy.
TEST(FireGuns, TheExplosionIsFiftyRingPairs) {
  Gun gun({{59, 140, 20, 1}});  // x 352, y 140
  game::FireGuns(gun.context);
  const platform::Screen& screen = gun.platform.screen();
  constexpr int kX = 352, kY = 140;
  for (int radius = 1; radius <= 100; ++radius) {
    // Sampled to the left at the enemy's own height, above the sight's centre at y 150 where the
    // tracers end, so no tracer overwrites a ring here.
    EXPECT_EQ(screen.At(kX - radius, kY), radius % 2 == 1 ? 4 : 14) << "radius " << radius;
  }
  EXPECT_EQ(screen.At(kX - 101, kY), 0) << "nothing beyond radius 100";
  // The right-hand tracers cross the explosion near (373, 200) and are drawn after it.
  int white = 0;
  // The point (373, 200) is about 64 pixels from the centre, well inside the rings. They are only
  // red and yellow, so white here must come from tracers drawn over them.
  for (int x = 360; x < 390; ++x) white += screen.At(x, 200) == 15;
  EXPECT_GE(white, 2);
}

TEST(FireGuns, OneShotDestroysEveryEnemyInTheBox) {
  Gun gun({{61, 130, 20, 1}, {40, 150, 20, 1}, {59, 170, 30, 2}});
  gun.context.mission.kills = 4;
  game::FireGuns(gun.context);
  // Starting from 4 shows that both hits are added to the count: 4 + 2 = 6.
  EXPECT_EQ(gun.context.mission.kills, 6);
  EXPECT_EQ(gun.context.enemies[1].status, 0);
  EXPECT_EQ(gun.context.enemies[2].status, 1) << "out of view";
  EXPECT_EQ(gun.context.enemies[3].status, 0);
  const platform::Screen& screen = gun.platform.screen();
  // The far rims of both explosions, each out of the other's reach.
  EXPECT_EQ(screen.At(288 - 100, 130), 14);
  // The rims lie at x 188 and x 452, each about 169 pixels from the other explosion's centre.
  EXPECT_EQ(screen.At(352 + 100, 170), 14);
  EXPECT_EQ(gun.context.mission.statusMessage, "YOU HIT HIM!");
  EXPECT_EQ(gun.context.mission.messageAge, 0);
  const std::vector<std::string> rows = screen.TextRows();
  EXPECT_TRUE(rows[0].starts_with("YOU HIT HIM!"));
  EXPECT_FALSE(rows[1].starts_with("YOU HIT HIM!")) << "each hit is printed at the top left";
}

// Three lines on each side rise from below the bottom edge to the sight's centre: white, red,
// white from the outside in, the last drawn white.
TEST(FireGuns, DrawsTheSixTracers) {
  Gun gun({});
  game::FireGuns(gun.context);
  const platform::Screen& screen = gun.platform.screen();
  for (int y : {349, 300, 250}) {
    std::vector<int> colours;
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int colour = screen.At(x, y);
      // Records a colour only where a run of lit pixels begins, so lines that touched would count
      // as one and fail the comparison. At x 0 the list is still empty, which keeps the test from
      // looking at x -1.
      if (colour != 0 && (colours.empty() || screen.At(x - 1, y) == 0)) colours.push_back(colour);
    }
    EXPECT_EQ(colours, (std::vector<int>{15, 4, 15, 15, 4, 15})) << "row " << y;
  }
  EXPECT_EQ(screen.At(320, 150), 15);
  EXPECT_EQ(gun.PixelsOfColour(14), 0);
  EXPECT_EQ(gun.context.mission.statusMessage, "FIRING!!");
  EXPECT_EQ(gun.context.mission.messageAge, 5);
  EXPECT_EQ(gun.context.mission.kills, 0);
}

}  // namespace
