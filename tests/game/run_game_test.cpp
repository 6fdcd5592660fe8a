// The program's flow: title, menu, then missions, each followed by what its outcome calls for.
#include <gtest/gtest.h>

#include <functional>

#include "game/game.hpp"
#include "support/game_machine.hpp"

namespace {

// Runs the game with a hook at every poll until the hook ends it, failing if it never does.
struct Program : test_support::GameMachine {
  static constexpr long kPollsBeforeGivingUp = 200000;
  long polls = 0;
  bool finished = false;

  void Run(const std::function<void(platform::Platform&)>& atPoll) {
    backend.onPoll = [&](platform::Platform& p) {
      if (++polls > kPollsBeforeGivingUp) throw platform::ProgramEnd{1};
      atPoll(p);
    };
    try {
      game::RunGame(context);
    } catch (const platform::ProgramEnd& end) {
      finished = end.status == 0;
    }
    EXPECT_TRUE(finished) << "the game never reached the awaited point";
  }
  // A key at a time, only when nothing is waiting, so that the key queue never fills up.
  void Offer(platform::Platform& p, std::initializer_list<const char*> keys) {
    if (!p.keys().Empty()) return;
    for (const char* key : keys) p.keys().Push(key);
  }
  bool InMissionAt(int level, int enemyCount) const {
    const world::MissionState& m = context.mission;
    return context.scene == world::Scene::Mission && m.level == level && context.enemies.size() == enemyCount;
  }
};

TEST(RunGame, TitleThenMenuThenTheFirstMission) {
  Program program;
  bool keysGiven = false;
  program.Run([&](platform::Platform& p) {
    if (!keysGiven) {
      p.keys().Push("a");  // ends the title
      p.keys().Push("1");  // New Game
      keysGiven = true;
    }
    if (program.context.scene != world::Scene::Mission) return;
    const platform::Report report = game::ReportGame(program.context);
    EXPECT_EQ(report.scene, "mission");
    ASSERT_EQ(report.lists.size(), 1u);
    EXPECT_EQ(report.lists[0].second.size(), 3u);
    EXPECT_EQ(program.context.mission.level, 1);
    EXPECT_EQ(program.context.mission.health, 100);
    EXPECT_EQ(p.screen().background(), 9);
    throw platform::ProgramEnd{0};
  });
}

TEST(RunGame, AQuitMissionIsPlayedAgainFromItsStart) {
  Program program;
  enum class Step { Starting, Flying, Asked } step = Step::Starting;
  program.Run([&](platform::Platform& p) {
    world::MissionState& m = program.context.mission;
    switch (step) {
      case Step::Starting:
        program.Offer(p, {"a", "1"});
        if (program.InMissionAt(1, 3)) {
          m.level = 4;  // as if this were the fourth mission
          m.health = 40;
          p.keys().Push("x");
          step = Step::Flying;
        }
        break;
      case Step::Flying:
        if (p.screen().TextRows()[0].starts_with("Are you SURE")) {
          for (const char* key : {"Y", "\r", "1"}) p.keys().Push(key);
          step = Step::Asked;
        }
        break;
      case Step::Asked:
        if (program.InMissionAt(4, 9)) {
          EXPECT_EQ(m.health, 100);
          EXPECT_EQ(m.kills, 0);
          EXPECT_EQ(program.context.enemies.size(), 9);
          throw platform::ProgramEnd{0};
        }
        break;
    }
  });
}

TEST(RunGame, AVictoryLeadsStraightToTheNextLevel) {
  Program program;
  bool won = false;
  program.Run([&](platform::Platform& p) {
    world::MissionState& m = program.context.mission;
    if (!won) {
      program.Offer(p, {"a", "1"});
      if (program.InMissionAt(1, 3)) {
        m.kills = static_cast<std::int16_t>(program.context.enemies.size());
        won = true;
      }
      return;
    }
    if (program.InMissionAt(2, 5)) {
      EXPECT_EQ(m.kills, 0);
      EXPECT_EQ(m.enemyFireOdds, 80);
      throw platform::ProgramEnd{0};
    }
    program.Offer(p, {"\r"});  // takes off after the landing; the menu would wait for ever
  });
}

TEST(RunGame, ADefeatGoesBackToTheFirstLevelThroughTheMenu) {
  Program program;
  bool lost = false;
  program.Run([&](platform::Platform& p) {
    world::MissionState& m = program.context.mission;
    if (!lost) {
      program.Offer(p, {"a", "1"});
      if (program.InMissionAt(1, 3)) {
        m.level = 6;
        m.health = 0;
        lost = true;
      }
      return;
    }
    if (program.InMissionAt(1, 3) && m.health == 100) throw platform::ProgramEnd{0};  // set up anew
    program.Offer(p, {"\r", "1"});
  });
}

}  // namespace
