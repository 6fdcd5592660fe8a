// How a mission's frames end: the end tests, the quit question, and the pause that does not end
// them.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_driver.hpp"

namespace {

using game::MissionOutcome;
using game_test::QuietMission;

TEST(MissionEnd, DefeatIsTestedBeforeVictory) {
  struct Case {
    std::string name;
    int health;
    int kills;
    std::optional<MissionOutcome> outcome;
  };
  const std::vector<Case> cases = {
      {"health left, an enemy left", 1, 0, std::nullopt},           {"health gone", 0, 0, MissionOutcome::Defeat},
      {"health below zero", -15, 0, MissionOutcome::Defeat},        {"no enemy left", 1, 1, MissionOutcome::Victory},
      {"more kills than enemies", 100, 2, MissionOutcome::Victory}, {"both at once", 0, 1, MissionOutcome::Defeat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietMission q;  // one enemy
    q.context.mission.health = static_cast<std::int16_t>(c.health);
    q.context.mission.kills = static_cast<std::int16_t>(c.kills);
    q.driver.StopAt(2);
    EXPECT_EQ(q.driver.Play(q.context), c.outcome);
    EXPECT_EQ(q.driver.frame(), c.outcome ? 1 : 2);
  }
}

TEST(MissionEnd, TheLastKillWinsTheMission) {
  QuietMission q;
  world::MissionState& m = q.context.mission;
  q.context.enemies = world::EnemyTable(2);
  q.context.enemies[1] = {30, 100, 20, 0};  // destroyed earlier
  q.context.enemies[2] = {60, 150, 40, 2};  // in the sight
  m.kills = 1;
  q.driver.PressAt(1, {" "});
  q.driver.StopAt(2);
  EXPECT_EQ(q.driver.Play(q.context), MissionOutcome::Victory);
  EXPECT_EQ(m.kills, 2);
  EXPECT_EQ(q.context.enemies[2].status, 0);
  EXPECT_EQ(m.statusMessage, "YOU HIT HIM!");
}

// The question stands on row 1 of the emptied screen and the answer is typed on row 2. Only an
// answer that lower-cases to "y" quits; otherwise the frame goes on to its end tests (with no
// health left here, so they report a defeat).
TEST(MissionEnd, OnlyYesInOneLetterQuits) {
  struct Case {
    std::string key;
    std::string answer;
    MissionOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"x", "y", MissionOutcome::Quit},     {"x", "Y", MissionOutcome::Quit},   {"X", "Y", MissionOutcome::Quit},
      {"x", "yes", MissionOutcome::Defeat}, {"X", "n", MissionOutcome::Defeat}, {"x", "", MissionOutcome::Defeat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " answered \"" + c.answer + "\"");
    QuietMission q;
    q.context.mission.health = 0;
    q.driver.PressAt(1, {c.key});
    std::string questionRow;
    q.driver.atEveryPoll = [&](platform::Platform& p, int) {
      const std::string row = p.screen().TextRows()[0];
      if (questionRow.empty() && row.starts_with("Are you SURE")) {
        questionRow = row;
        for (char typed : c.answer) p.keys().Push(std::string(1, typed));
        p.keys().Push(std::string(1, platform::kEnterChar));
      }
    };
    q.driver.StopAt(2);
    EXPECT_EQ(q.driver.Play(q.context), c.outcome);
    EXPECT_EQ(questionRow, "Are you SURE you want to quit?" + std::string(50, ' '));
    std::string answerRow = c.answer;
    answerRow.resize(platform::kTextColumns, ' ');
    EXPECT_EQ(q.platform.screen().TextRows()[1], answerRow);
  }
}

// The pause holds the frame until any key, which is used up; the frame then goes on.
TEST(MissionEnd, ThePauseHoldsTheFrameUntilAnyKey) {
  constexpr long kPausePolls = 500;
  for (const std::string key : {"p", "P"}) {
    SCOPED_TRACE(key);
    QuietMission q;
    q.driver.PressAt(1, {key});
    long pausedPolls = 0;
    std::vector<std::string> pauseRows;
    q.driver.atEveryPoll = [&](platform::Platform& p, int) {
      const std::vector<std::string> rows = p.screen().TextRows();
      auto paused = [](const std::string& row) { return row.starts_with("Paused..."); };
      if (std::none_of(rows.begin(), rows.begin() + 3, paused)) return;
      if (pauseRows.empty()) pauseRows.assign(rows.begin(), rows.begin() + 3);
      if (++pausedPolls == kPausePolls) p.keys().Push("l");  // ends the pause, does not level
    };
    q.context.mission.horizonY = 100;
    q.driver.StopAt(2);
    EXPECT_FALSE(q.driver.Play(q.context));
    EXPECT_EQ(q.driver.frame(), 2) << "the frames go on after the pause";
    EXPECT_EQ(pausedPolls, kPausePolls);
    ASSERT_EQ(pauseRows.size(), 3u);
    EXPECT_EQ(pauseRows[0], std::string(80, ' '));
    EXPECT_EQ(pauseRows[1], "Paused..." + std::string(71, ' '));
    EXPECT_EQ(pauseRows[2], "Press any key to continue..." + std::string(52, ' '));
    EXPECT_EQ(q.context.mission.statusMessage, "") << "the key that ends the pause has no effect";
    EXPECT_EQ(q.context.mission.horizonY, 100) << "a capital P is no down arrow";
  }
}

}  // namespace
