// How the enemies move: the shared approach counter, falling back, drift and height limits,
// passing the player, the range limit and the sector centres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemies.hpp"
#include "squadron_bench.hpp"

namespace enemies_test {
namespace {

// Status values, given last to MakeEnemy after bearing, screenY and range. They also set the
// speed: a ringed enemy closes by 1 and falls back by 3, a disc moves 2 either way, and a pass
// turns one into the other. Status 0 is destroyed.
constexpr float kRinged = 1;
constexpr float kDisc = 2;
constexpr float kSideBearing = 90;  // with heading 60: neither in front (50..70) nor behind (110..130)

// Bearings go round a circle of 120, so a sum above 120 loses 120: 61 + 60 = 121 gives 1. With
// heading 121 and offset 120 the sum 241 gives 121, still past the seam, because the subtraction
// is not repeated.
TEST(SectorCentre, AddsTheOffsetAndWrapsOncePastTheSeam) {
  struct Case {
    std::int16_t heading;
    int offset;
    std::int16_t centre;
  };
  const std::vector<Case> cases = {
      {60, 60, 120},                                                                // 120 is not above 120
      {61, 60, 1},                                                                  // the window behind becomes -9..11
      {60, 20, 80},  {60, 100, 40}, {0, 60, 60}, {120, 120, 120}, {121, 120, 121},  // one subtraction only
  };
  for (const Case& c : cases) {
    world::MissionState mission;
    mission.heading = c.heading;
    EXPECT_EQ(enemies::SectorCentre(mission, c.offset), c.centre) << "heading " << c.heading << " offset " << c.offset;
  }
}

// Enemies in front at heading 60, far away; the string marks, frame by frame, the slot that moved
// in ('.' for none).
TEST(UpdateEnemies, TheSharedCounterPacesWhoMovesIn) {
  struct Case {
    const char* name;
    std::vector<float> bearings;
    std::int16_t startTicks;
    std::string movers;
  };
  // The strings follow from a counter that each enemy in front raises by 1, in slot order; the one
  // that brings it to 4 moves in and sets it back to 0. Three enemies starting from 0 leave it at
  // 3 after the first frame, so slot 1 moves in the second. Four enemies add a full round per
  // frame, so the same slot moves every time.
  const std::vector<Case> cases = {
      {"one in front", {60}, 0, "...1...1"},
      {"one in front, counter at 3", {60}, 3, "1...1..."},
      {"one in front, one to the side", {60, kSideBearing}, 0, "...1...1"},
      {"two, counter odd: the first moves", {55, 65}, 1, ".1.1.1.1"},
      {"two, counter 3: the first moves", {55, 65}, 3, "1.1.1.1."},
      {"two, counter even: the second moves", {55, 65}, 0, ".2.2.2.2"},
      {"two, counter 2: the second moves", {55, 65}, 2, "2.2.2.2."},
      {"three take turns", {50, 60, 70}, 0, ".123.123"},
      {"four: the same one every frame", {52, 58, 62, 68}, 0, "44444444"},
      {"four, counter 1", {52, 58, 62, 68}, 1, "33333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquadronBench bench;
    std::vector<world::Enemy> enemies;
    for (float bearing : c.bearings) enemies.push_back(MakeEnemy(bearing, 150, 30, kRinged));
    bench.PlaceEnemies(enemies);
    bench.context.mission.approachTicks = c.startTicks;

    std::string movers;
    for (std::size_t frame = 0; frame < c.movers.size(); ++frame) {
      std::vector<float> before;
      for (int slot = 1; slot <= bench.context.enemies.size(); ++slot)
        before.push_back(bench.context.enemies[slot].range);
      enemies::UpdateEnemies(bench.context);
      char mover = '.';
      for (int slot = 1; slot <= bench.context.enemies.size(); ++slot) {
        // Slots count from 1 but the saved ranges from 0. The difference is positive when the
        // enemy came closer, so one that fell back fails the check for exactly 1.
        const float moved = before[static_cast<std::size_t>(slot - 1)] - bench.context.enemies[slot].range;
        if (moved == 0) continue;
        EXPECT_EQ(moved, 1.0f) << "slot " << slot;
        EXPECT_EQ(mover, '.') << "two enemies moved in one frame";
        mover = static_cast<char>('0' + slot);
      }
      movers += mover;
      EXPECT_GE(bench.context.mission.approachTicks, 0);
      EXPECT_LE(bench.context.mission.approachTicks, 3);
    }
    EXPECT_EQ(movers, c.movers);
  }
}

// One call on one enemy, in front (with the counter about to run over) or not.
struct OneCall {
  const char* name;
  std::int16_t heading;
  world::Enemy before;
  world::Enemy after;
};

// Runs one update with the enemy in slot 1 and compares its fields; the counter, draws and health
// are left to the caller, which owns the bench. An enemy in front steps in when startTicks is 3;
// from a lower value it only advances the counter.
void RunOneCall(SquadronBench& bench, const OneCall& c, std::int16_t startTicks) {
  bench.context.mission.heading = c.heading;
  bench.context.mission.approachTicks = startTicks;
  bench.PlaceEnemies({c.before});
  bench.StartRecording();
  enemies::UpdateEnemies(bench.context);
  const world::Enemy& enemy = bench.context.enemies[1];
  EXPECT_EQ(enemy.bearing, c.after.bearing) << c.name;
  EXPECT_EQ(enemy.screenY, c.after.screenY) << c.name;
  EXPECT_EQ(enemy.range, c.after.range) << c.name;
  EXPECT_EQ(enemy.status, c.after.status) << c.name;
}

// The step in comes before the test for passing, which needs a range below 1. A disc at 1 goes to
// -1, swings from 60 to 60 + 60 = 120 and turns ringed, keeping the range of -1. From 2, a ringed
// enemy reaches 1 and stays in front, but a disc reaches 0 and passes.
TEST(UpdateEnemies, ClosingInAndPassing) {
  const std::vector<OneCall> cases = {
      {"ringed steps in by 1", 60, MakeEnemy(60, 150, 30, kRinged), MakeEnemy(60, 150, 29, kRinged)},
      {"disc steps in by 2", 60, MakeEnemy(60, 150, 30, kDisc), MakeEnemy(60, 150, 28, kDisc)},
      {"ringed at 2 reaches 1 and stays", 60, MakeEnemy(60, 150, 2, kRinged), MakeEnemy(60, 150, 1, kRinged)},
      {"ringed at 1 reaches 0 and passes: 60 becomes 120", 60, MakeEnemy(60, 150, 1, kRinged),
       MakeEnemy(120, 150, 0, kDisc)},
      {"disc at 1 reaches -1 and passes", 60, MakeEnemy(60, 150, 1, kDisc), MakeEnemy(120, 150, -1, kRinged)},
      {"disc at 2 reaches 0 and passes", 60, MakeEnemy(60, 150, 2, kDisc), MakeEnemy(120, 150, 0, kRinged)},
      // Heading 100 puts the sector behind at 40, but the enemy lands there after falling back.
      {"100 becomes 40", 100, MakeEnemy(100, 150, 1, kRinged), MakeEnemy(40, 150, 0, kDisc)},
      {"at the edge of view", 60, MakeEnemy(70, 150, 30, kRinged), MakeEnemy(70, 150, 29, kRinged)},
      {"heading 121 for one frame: 120 is in front", 121, MakeEnemy(120, 150, 30, kRinged),
       MakeEnemy(120, 150, 29, kRinged)},
  };
  for (const OneCall& c : cases) {
    SquadronBench bench;
    RunOneCall(bench, c, 3);
    EXPECT_TRUE(bench.backend.readings.empty()) << c.name << ": no random draws";
  }
}

// The test for passing applies even without a step in: at range 0, 100 + 60 = 160 wraps to 40 and
// the disc turns ringed. Status 0 is left alone, even in front at range 0.
TEST(UpdateEnemies, EnemiesOutsideBothWindowsOnlyDriftAndPass) {
  const std::vector<OneCall> cases = {
      {"to the side keeps its range", 60, MakeEnemy(kSideBearing, 150, 30, kRinged),
       MakeEnemy(kSideBearing, 150, 30, kRinged)},
      {"just outside the view", 60, MakeEnemy(71, 150, 30, kRinged), MakeEnemy(71, 150, 30, kRinged)},
      {"below range 1 to the side passes at once", 60, MakeEnemy(100, 150, 0, kDisc), MakeEnemy(40, 150, 0, kRinged)},
      {"destroyed: nothing at all", 60, MakeEnemy(60, 150, 0, 0), MakeEnemy(60, 150, 0, 0)},
  };
  for (const OneCall& c : cases) {
    SquadronBench bench;
    RunOneCall(bench, c, 3);
    // Only live enemies in front advance the counter, so one to the side does not use up another's
    // turn.
    EXPECT_EQ(bench.context.mission.approachTicks, 3) << c.name;
    EXPECT_TRUE(bench.backend.readings.empty()) << c.name << ": no random draws";
  }
}

// Falling back and the cap of 50 come before the test for passing. A disc at -1 goes to 1, which
// is no longer below 1, so it keeps its bearing and status.
TEST(UpdateEnemies, FallingBackFromBehindUpToTheLimit) {
  // Heading 60: the window behind is 110..130.
  const std::vector<OneCall> cases = {
      {"ringed at 49 goes to 52 and is held at 50", 60, MakeEnemy(120, 150, 49, kRinged),
       MakeEnemy(120, 150, 50, kRinged)},
      {"disc at 49 goes to 51 and is held at 50", 60, MakeEnemy(120, 150, 49, kDisc), MakeEnemy(120, 150, 50, kDisc)},
      {"ringed falls back by 3", 60, MakeEnemy(110, 150, 20, kRinged), MakeEnemy(110, 150, 23, kRinged)},
      {"disc falls back by 2", 60, MakeEnemy(115, 150, 20, kDisc), MakeEnemy(115, 150, 22, kDisc)},
      {"at range 0 it falls back before it could pass", 60, MakeEnemy(120, 150, 0, kRinged),
       MakeEnemy(120, 150, 3, kRinged)},
      {"at range -1 a disc reaches 1 and stays", 60, MakeEnemy(120, 150, -1, kDisc), MakeEnemy(120, 150, 1, kDisc)},
      {"heading 61: behind is 1, the window -9..11", 61, MakeEnemy(11, 150, 20, kRinged),
       MakeEnemy(11, 150, 23, kRinged)},
      {"heading 121 for one frame: behind is 61", 121, MakeEnemy(51, 150, 20, kDisc), MakeEnemy(51, 150, 22, kDisc)},
  };
  for (const OneCall& c : cases) {
    SquadronBench bench;
    RunOneCall(bench, c, 0);
    const auto replay = bench.ReplayDraws();
    // The draw count below says nothing about the update if the replay ends on a different seed,
    // so a mismatch stops the test here, along with the remaining cases.
    ASSERT_EQ(replay.seedAfter, bench.platform.random().seed());
    EXPECT_EQ(replay.draws.size(), 1u) << c.name << ": one draw for the chance to fire";
    EXPECT_EQ(bench.context.mission.health, 100) << c.name;
  }
}

TEST(UpdateEnemies, DriftFollowsTheHorizonWithinTheHeightLimits) {
  struct Case {
    std::int16_t horizonY;
    float screenY;
    float expected;
  };
  // Horizons 110 to 190 cause no drift; below them screenY falls by 5 a call, above them it rises
  // by 5. The limits 5 and 330 apply afterwards, drift or not: 7 - 5 = 2 is raised to 5, and 340
  // at horizon 150 becomes 330.
  const std::vector<Case> cases = {
      {109, 100, 95}, {110, 100, 100}, {150, 100, 100}, {190, 100, 100}, {191, 100, 105}, {100, 7, 5},     {100, 10, 5},
      {100, 11, 6},   {200, 328, 330}, {200, 325, 330}, {200, 324, 329}, {150, 2, 5},     {150, 340, 330},
  };
  for (const Case& c : cases) {
    // To the side, in front and behind alike.
    for (float bearing : {kSideBearing, 60.0f, 120.0f}) {
      SquadronBench bench;
      bench.context.mission.horizonY = c.horizonY;
      bench.PlaceEnemies({MakeEnemy(bearing, c.screenY, 30, kRinged)});
      enemies::UpdateEnemies(bench.context);
      EXPECT_EQ(bench.context.enemies[1].screenY, c.expected)
          << "horizon " << c.horizonY << " screenY " << c.screenY << " bearing " << bearing;
    }
  }
}

// Heading 60: an enemy at 65 that passes lands on 5, outside the window behind (110..130), and
// keeps passing back and forth every call, never falling back or firing.
TEST(UpdateEnemies, AnEnemyAtTheSeamJumpsBetween65And5) {
  SquadronBench bench;
  // With the counter at 3 the first call takes the range from 1 to 0, and 65 + 60 = 125 wraps to
  // 5. The range is still below 1 there, so the next call returns it to 65.
  bench.context.mission.approachTicks = 3;
  bench.PlaceEnemies({MakeEnemy(65, 150, 1, kRinged)});
  bench.StartRecording();
  const std::vector<float> bearings = {5, 65, 5, 65, 5, 65, 5, 65};
  for (std::size_t call = 0; call < bearings.size(); ++call) {
    enemies::UpdateEnemies(bench.context);
    const world::Enemy& enemy = bench.context.enemies[1];
    EXPECT_EQ(enemy.bearing, bearings[call]) << "call " << call + 1;
    EXPECT_EQ(enemy.status, call % 2 == 0 ? kDisc : kRinged) << "call " << call + 1;
    EXPECT_EQ(enemy.range, 0.0f) << "call " << call + 1;
  }
  EXPECT_TRUE(bench.backend.readings.empty());
  EXPECT_EQ(bench.context.mission.health, 100);
  // The calls at 65 advance the shared counter: the fourth of them after the first pass moves it
  // in again, below range 0.
  enemies::UpdateEnemies(bench.context);
  // After eight passes the enemy is ringed again, so it steps by 1, from 0 to -1; a disc would
  // reach -2. It then passes in the same call, back to 5.
  EXPECT_EQ(bench.context.enemies[1].range, -1.0f);
  EXPECT_EQ(bench.context.enemies[1].bearing, 5.0f);
}

}  // namespace
}  // namespace enemies_test
