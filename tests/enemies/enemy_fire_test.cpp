// Enemies behind the player fire at it: the chance, the damage, the message, the five blobs and
// the shake, each from its own random draws in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "enemies/enemies.hpp"
#include "squadron_bench.hpp"

namespace enemies_test {
namespace {

constexpr const char* kMessage = "WE'RE BEING FIRED UPON!";
// Per shot: whether it fires, the damage, then x, y and size of each of five blobs.
constexpr std::size_t kDrawsPerShot = 2 + 5 * 3;

struct Blob {
  int x, y, size;
};

Blob BlobFromDraws(const std::vector<float>& draws, std::size_t first) {
  return {WholeBelow(draws[first], 640) + 1, WholeBelow(draws[first + 1], 480) + 1,
          WholeBelow(draws[first + 2], 50) + 20};
}

bool OnScreen(int x, int y) { return 0 <= x && x < 640 && 0 <= y && y < 350; }

TEST(EnemyFire, EveryEnemyBehindFiresWhenTheOddsAreOne) {
  // Heading 60: behind is 110..130; the enemy at 90 is to the side and never fires.
  const std::vector<std::vector<world::Enemy>> squadrons = {
      {MakeEnemy(120, 150, 20, 1)},
      {MakeEnemy(110, 150, 20, 1), MakeEnemy(90, 150, 20, 1), MakeEnemy(125, 100, 30, 2)},
  };
  for (const auto& squadron : squadrons) {
    SquadronBench bench;
    world::MissionState& mission = bench.context.mission;
    mission.enemyFireOdds = 1;
    mission.statusMessage = "FIRING!!";
    mission.messageAge = 7;
    bench.PlaceEnemies(squadron);
    bench.StartRecording();
    enemies::UpdateEnemies(bench.context);

    const auto replay = bench.ReplayDraws();
    ASSERT_EQ(replay.seedAfter, bench.platform.random().seed());
    int shooters = 0;
    for (const world::Enemy& enemy : squadron) shooters += world::IsInView(enemy.bearing, 120);
    SCOPED_TRACE(std::to_string(shooters) + " shooting");
    ASSERT_EQ(replay.draws.size(), kDrawsPerShot * static_cast<std::size_t>(shooters));

    int damage = 0;
    for (int shot = 0; shot < shooters; ++shot) {
      damage += WholeBelow(replay.draws[kDrawsPerShot * static_cast<std::size_t>(shot) + 1], 10) + 1;
    }
    EXPECT_EQ(mission.health, 100 - damage);
    EXPECT_EQ(mission.statusMessage, kMessage);
    EXPECT_EQ(mission.messageAge, 0);
    EXPECT_EQ(bench.platform.screen().TextRows()[0].substr(0, 23), kMessage);
    // Printed with a line end.
    EXPECT_EQ(bench.platform.screen().row(), 2);
    EXPECT_EQ(bench.platform.screen().column(), 1);

    // Each blob of the last shot has a red centre or one covered by a later blob's red or
    // yellow; the very last blob lies on top of everything. (The last shot's message is printed
    // before its blobs, over an earlier shot's.)
    std::vector<Blob> blobs;
    for (int shot = 0; shot < shooters; ++shot) {
      for (std::size_t blob = 0; blob < 5; ++blob) {
        blobs.push_back(BlobFromDraws(replay.draws, kDrawsPerShot * static_cast<std::size_t>(shot) + 2 + 3 * blob));
      }
    }
    int blobsOnScreen = 0;
    for (auto blob = blobs.end() - 5; blob != blobs.end(); ++blob) {
      if (!OnScreen(blob->x, blob->y)) continue;
      ++blobsOnScreen;
      const int centre = bench.platform.screen().At(blob->x, blob->y);
      EXPECT_TRUE(centre == 4 || centre == 14) << "blob at " << blob->x << "," << blob->y;
    }
    EXPECT_GT(blobsOnScreen, 0);
    const Blob& last = blobs.back();
    if (OnScreen(last.x, last.y)) {
      EXPECT_EQ(bench.platform.screen().At(last.x, last.y), 4);
    }
    for (int dx : {-last.size - 1, last.size + 1}) {
      if (OnScreen(last.x + dx, last.y)) {
        EXPECT_EQ(bench.platform.screen().At(last.x + dx, last.y), 14) << dx;
      }
    }
    for (int dx : {-last.size, last.size}) {
      if (OnScreen(last.x + dx, last.y)) {
        EXPECT_EQ(bench.platform.screen().At(last.x + dx, last.y), 4) << dx;
      }
    }

    // Each blob's fill stays inside its own red outline: no red outside every blob's rim.
    int redOutsideBlobs = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (bench.platform.screen().At(x, y) != 4) continue;
        bool inside = false;
        for (const Blob& blob : blobs) {
          inside = inside || (std::abs(x - blob.x) <= blob.size + 1 && std::abs(y - blob.y) <= blob.size + 1);
        }
        redOutsideBlobs += !inside;
      }
    }
    EXPECT_EQ(redOutsideBlobs, 0);

    // The shake is over and the picture back in place.
    EXPECT_EQ(bench.platform.crtc().presetRowScan(), 0);
    EXPECT_EQ(bench.platform.crtc().displacement(), platform::Displacement{});
  }
}

// The enemy behind fires exactly when its first draw gives ⌊u × odds⌋ + 1 = 1.
TEST(EnemyFire, TheFirstDrawDecidesWithOneChanceInTheOdds) {
  SquadronBench bench;
  world::MissionState& mission = bench.context.mission;
  mission.enemyFireOdds = 3;
  mission.health = 30000;
  bench.PlaceEnemies({MakeEnemy(120, 150, 50, 1)});
  int fired = 0, held = 0;
  for (int frame = 0; frame < 60; ++frame) {
    bench.platform.AdvanceTime(0.06);  // the frame's wait moves the clock on
    const std::int16_t healthBefore = mission.health;
    bench.StartRecording();
    enemies::UpdateEnemies(bench.context);
    const auto replay = bench.ReplayDraws();
    ASSERT_EQ(replay.seedAfter, bench.platform.random().seed());
    ASSERT_FALSE(replay.draws.empty());
    const bool expectFire = WholeBelow(replay.draws[0], mission.enemyFireOdds) + 1 == 1;
    EXPECT_EQ(replay.draws.size(), expectFire ? kDrawsPerShot : 1u) << "frame " << frame;
    EXPECT_EQ(mission.health < healthBefore, expectFire) << "frame " << frame;
    (expectFire ? fired : held) += 1;
  }
  // Both outcomes came up, so both were checked.
  EXPECT_GT(fired, 0);
  EXPECT_GT(held, 0);
}

}  // namespace
}  // namespace enemies_test
