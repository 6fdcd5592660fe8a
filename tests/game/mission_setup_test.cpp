// Mission set-up: the numbers each level gets, what is reset and what carries over, and where
// the enemies are placed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/game.hpp"
#include "support/game_machine.hpp"

namespace {

using Machine = test_support::GameMachine;

TEST(MissionSetUp, EachLevelGetsItsEnemiesAndFireOdds) {
  struct Case {
    int level;
    int enemyCount;
    int fireOdds;
  };
  const std::vector<Case> cases = {
      {1, 3, 90},      {4, 9, 60},   {8, 17, 20},  {9, 19, 20},
      {14, 29, 20},    {15, 30, 20}, {16, 30, 20}, {3276, 30, 20},  // 10 × level already beyond 16 bits
      {32767, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Machine machine;
    machine.context.mission.level = static_cast<std::int16_t>(c.level);
    game::SetUpMission(machine.context);
    EXPECT_EQ(machine.context.mission.enemyFireOdds, c.fireOdds);
    EXPECT_EQ(machine.context.enemies.size(), c.enemyCount);
    EXPECT_EQ(machine.context.mission.level, c.level);
  }
}

TEST(MissionSetUp, ResetsTheMissionAndKeepsWhatCarriesOver) {
  Machine machine;
  world::MissionState& m = machine.context.mission;
  m.level = 4;
  m.health = -7;
  m.kills = 2;
  m.heading = 121;
  m.planeX = 5;
  m.planeY = 360;
  m.planeVelX = -1;
  m.bank = 50;
  m.horizonY = 10;
  m.turnTicks = 2;
  m.approachTicks = 3;
  m.messageAge = 7;
  m.statusMessage = "YOU HIT HIM!";
  machine.context.scene = world::Scene::Victory;
  machine.platform.OpenScreen();
  machine.platform.Circle({100, 100}, 10, platform::Attribute::kYellow);

  game::SetUpMission(machine.context);

  EXPECT_EQ(m.health, 100);
  EXPECT_EQ(m.kills, 0);
  EXPECT_EQ(m.heading, 60);
  EXPECT_EQ(m.planeX, 320);
  EXPECT_EQ(m.planeY, 150);
  EXPECT_EQ(m.planeVelX, 0);
  EXPECT_EQ(m.bank, 0);
  EXPECT_EQ(m.horizonY, 150);
  // Carried over from the mission before.
  EXPECT_EQ(m.level, 4);
  EXPECT_EQ(m.turnTicks, 2);
  EXPECT_EQ(m.approachTicks, 3);
  EXPECT_EQ(m.messageAge, 7);
  EXPECT_EQ(m.statusMessage, "YOU HIT HIM!");

  EXPECT_EQ(machine.context.scene, world::Scene::Mission);
  const platform::Screen& screen = machine.platform.screen();
  EXPECT_EQ(screen.At(110, 100), 0) << "the screen is cleared";
  EXPECT_EQ(screen.foreground(), 15);
  EXPECT_EQ(screen.background(), 9);
}

TEST(MissionSetUp, CreatesAFreshTableEveryMission) {
  Machine machine;
  machine.context.mission.level = 15;
  game::SetUpMission(machine.context);
  for (int slot = 1; slot <= 30; ++slot) machine.context.enemies[slot].status = 0;

  machine.context.mission.level = 2;
  game::SetUpMission(machine.context);

  ASSERT_EQ(machine.context.enemies.size(), 5);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_NE(machine.context.enemies[slot].status, 0) << "slot " << slot;
}

// Every placed enemy lies outside the starting field of view and away from the seam, with a
// height, range and status within their ranges; over many missions every allowed value of the
// small fields turns up.
TEST(SpawnEnemies, PlacesEveryEnemyWithinItsStartingRanges) {
  std::set<float> statuses;
  std::set<float> ranges;
  bool sawLowWindow = false;
  bool sawHighWindow = false;
  constexpr int kMissions = 200;
  for (int mission = 0; mission < kMissions; ++mission) {
    // Clock starts spread over the whole day, each at a different point of a tick.
    Machine machine(mission * 431.0 + mission * 0.0137);
    machine.context.mission.level = 15;
    game::SetUpMission(machine.context);
    for (int slot = 1; slot <= 30; ++slot) {
      const world::Enemy& e = machine.context.enemies[slot];
      SCOPED_TRACE("mission " + std::to_string(mission) + " slot " + std::to_string(slot));
      const bool lowWindow = e.bearing >= 11 && e.bearing <= 49;
      const bool highWindow = e.bearing >= 71 && e.bearing <= 109;
      EXPECT_TRUE(lowWindow || highWindow) << e.bearing;
      EXPECT_FALSE(world::IsInView(e.bearing, 60));
      sawLowWindow |= lowWindow;
      sawHighWindow |= highWindow;
      EXPECT_GE(e.screenY, 50);
      EXPECT_LE(e.screenY, 249);
      EXPECT_GE(e.range, 5);
      EXPECT_LE(e.range, 39);
      EXPECT_TRUE(e.status == 1 || e.status == 2) << e.status;
      for (float field : {e.bearing, e.screenY, e.range, e.status}) EXPECT_EQ(field, std::floor(field));
      statuses.insert(e.status);
      ranges.insert(e.range);
    }
  }
  EXPECT_TRUE(sawLowWindow);
  EXPECT_TRUE(sawHighWindow);
  EXPECT_EQ(statuses.size(), 2u);
  EXPECT_EQ(ranges.size(), 35u);
}

// The draws come bearing, height, range, status, each reseeded from the clock, and a refused
// bearing redraws all four. A second generator fed the same clock predicts every slot.
TEST(SpawnEnemies, DrawsTheFieldsInOrderAndRedrawsRefusedSlots) {
  int redraws = 0;
  for (double clockStart : {36000.0, 3600.5, 71234.567, 5.0}) {
    SCOPED_TRACE("clock start " + std::to_string(clockStart));
    Machine machine(clockStart);
    machine.context.enemies = world::EnemyTable(9);
    platform::RandomGenerator predictor = machine.platform.random();
    const float clock = machine.platform.Clock();  // drawing takes no time, so every draw sees it
    auto draw = [&](int count, int offset) {
      predictor.Reseed(clock);
      return std::floor(predictor.Draw() * static_cast<float>(count)) + offset;
    };

    game::SpawnEnemies(machine.context);

    for (int slot = 1; slot <= 9; ++slot) {
      world::Enemy expected;
      for (;;) {
        expected.bearing = draw(120, 1);
        expected.screenY = draw(200, 50);
        expected.range = draw(35, 5);
        expected.status = draw(2, 1);
        const float b = expected.bearing;
        if (!(b >= 110 || b <= 10 || (b >= 50 && b <= 70))) break;
        ++redraws;
      }
      const world::Enemy& got = machine.context.enemies[slot];
      EXPECT_EQ(got.bearing, expected.bearing) << "slot " << slot;
      EXPECT_EQ(got.screenY, expected.screenY) << "slot " << slot;
      EXPECT_EQ(got.range, expected.range) << "slot " << slot;
      EXPECT_EQ(got.status, expected.status) << "slot " << slot;
    }
  }
  EXPECT_GT(redraws, 0) << "no slot was refused, so the redraw went untried";
}

}  // namespace
