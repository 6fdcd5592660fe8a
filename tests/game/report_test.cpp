// What the harness is told about the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/game.hpp"
#include "support/game_machine.hpp"

namespace {

using Value = platform::Report::Value;
using Fields = platform::Report::Fields;

// The report's group or list of that name; fails the test when it is not there once.
template <typename Entries>
const auto& Named(const Entries& entries, const std::string& name) {
  // The search gives the first entry of that name, and its value is returned by reference into the
  // report, so the report must outlive the result.
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
  EXPECT_NE(found, entries.end()) << name;
  // A search alone would hide a second entry of the same name behind the first, so the entries are
  // counted as well.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; }), 1) << name;
  return found->second;
}

// Nearly every field is given a number of its own, so that two fields reported under each other's
// names show up; the negative ones show that the sign is kept.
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
  // Slots count from 1 but the reported list counts from 0, so slot 1 is read back as enemies[0].
  // The four numbers are bearing, screenY, range and status, in that order.
  context.enemies[1] = {11, 50, 5, 1};
  context.enemies[2] = {109, 249, 39, 0};  // destroyed, still reported

  const platform::Report report = game::ReportGame(context);

  EXPECT_EQ(report.scene, "mission");
  // The last entry needs its length spelled out: its first character is a NUL, and a string built
  // from the bare literal would end there and be empty.
  const std::map<std::string, Value> expected = {
      {"level", 7L},
      {"enemyCount", 2L},
      {"enemyFireOdds", 30L},
      {"health", -4L},
      {"kills", 1L},
      {"heading", 121L},
      {"planeX", 641L},
      {"planeY", 360L},
      {"planeVelX", -1L},
      {"horizonY", 340L},
      {"bank", -50L},
      {"turnTicks", 2L},
      {"approachTicks", 3L},
      {"messageAge", 19L},
      {"turbulenceX", -2L},
      {"statusMessage", std::string("FIRING!!")},
      {"frameKey", std::string("\0K", 2)},
  };
  // Collecting into a map makes the order of the fields irrelevant. A name already there makes
  // emplace return false, where plain assignment would quietly overwrite the first value.
  std::map<std::string, Value> reported;
  for (const auto& [name, value] : Named(report.groups, "mission")) {
    EXPECT_TRUE(reported.emplace(name, value).second) << name << " reported twice";
  }
  // Whole maps are compared, so a field that is reported but not listed above fails the test just
  // as a missing one does.
  EXPECT_EQ(reported, expected);
  const std::vector<Fields>& enemies = Named(report.lists, "enemies");
  // This one stops the test, because the two lines that index the list would read past its end if
  // it were shorter.
  ASSERT_EQ(enemies.size(), 2u);
  const Fields first = {{"bearing", 11.0}, {"screenY", 50.0}, {"range", 5.0}, {"status", 1.0}};
  const Fields second = {{"bearing", 109.0}, {"screenY", 249.0}, {"range", 39.0}, {"status", 0.0}};
  EXPECT_EQ(enemies[0], first);
  EXPECT_EQ(enemies[1], second);
}

TEST(ReportGame, BeforeAnyMissionThereAreNoEnemies) {
  test_support::GameMachine machine;
  world::GameContext& context = machine.context;
  const platform::Report report = game::ReportGame(context);
  EXPECT_TRUE(Named(report.lists, "enemies").empty());
  const Fields& mission = Named(report.groups, "mission");
  const auto count =
      std::find_if(mission.begin(), mission.end(), [](const auto& entry) { return entry.first == "enemyCount"; });
  // The test must stop here when the field is missing, since the next line reads through the
  // iterator.
  ASSERT_NE(count, mission.end());
  // With no enemies the count is still reported, as 0, and not left out.
  EXPECT_EQ(count->second, Value{0L});
  EXPECT_EQ(game::ReportGame(context).scene, "title");
}

}  // namespace
