// What the harness is told about the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/game.hpp"
#include "support/game_machine.hpp"

namespace {

using Value = platform::GameReport::Value;

TEST(ReportGame, NamesEveryFieldAndListsTheMissionsEnemies) {
  test_support::GameMachine machine;
  world::GameContext& context = machine.context;
  world::MissionState& m = context.mission;
  m.level = 7;
  m.enemyFireOdds = 30;
  m.health = -4;
  m.kills = 1;
  m.heading = 121;
  m.planeX = 641;
  m.planeY = 360;
  m.planeVelX = -1;
  m.horizonY = 340;
  m.bank = -50;
  m.turnTicks = 2;
  m.approachTicks = 3;
  m.messageAge = 19;
  m.statusMessage = "FIRING!!";
  m.frameKey = platform::ExtendedKey(platform::scan::kLeft);
  m.turbulenceX = -2;
  context.scene = world::Scene::Mission;
  context.enemies = world::EnemyTable(2);  // the count is the table's
  context.enemies[1] = {11, 50, 5, 1};
  context.enemies[2] = {109, 249, 39, 0};  // destroyed, still reported

  const platform::GameReport report = game::ReportGame(context);

  EXPECT_EQ(report.scene, "mission");
  const std::map<std::string, Value> expected = {
      {"level", 7L},         {"enemyCount", 2L},     {"enemyFireOdds", 30L}, {"health", -4L},
      {"kills", 1L},         {"heading", 121L},      {"planeX", 641L},       {"planeY", 360L},
      {"planeVelX", -1L},    {"horizonY", 340L},     {"bank", -50L},         {"turnTicks", 2L},
      {"approachTicks", 3L}, {"messageAge", 19L},    {"turbulenceX", -2L},
      {"statusMessage", std::string("FIRING!!")},     {"frameKey", std::string("\0K", 2)},
  };
  std::map<std::string, Value> reported;
  for (const auto& [name, value] : report.mission) {
    EXPECT_TRUE(reported.emplace(name, value).second) << name << " reported twice";
  }
  EXPECT_EQ(reported, expected);
  ASSERT_EQ(report.enemies.size(), 2u);
  EXPECT_EQ(report.enemies[0].bearing, 11);
  EXPECT_EQ(report.enemies[0].screenY, 50);
  EXPECT_EQ(report.enemies[0].range, 5);
  EXPECT_EQ(report.enemies[0].status, 1);
  EXPECT_EQ(report.enemies[1].bearing, 109);
  EXPECT_EQ(report.enemies[1].status, 0);
}

TEST(ReportGame, BeforeAnyMissionThereAreNoEnemies) {
  test_support::GameMachine machine;
  world::GameContext& context = machine.context;
  const platform::GameReport report = game::ReportGame(context);
  EXPECT_TRUE(report.enemies.empty());
  const auto count = std::find_if(report.mission.begin(), report.mission.end(),
                                  [](const auto& entry) { return entry.first == "enemyCount"; });
  ASSERT_NE(count, report.mission.end());
  EXPECT_EQ(count->second, Value{0L});
  EXPECT_EQ(game::ReportGame(context).scene, "title");
}

}  // namespace
