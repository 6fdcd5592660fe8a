// Bad input held: floods of keys, an endless typed line, and a mission at the largest level.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "platform/keyboard.hpp"
#include "platform/platform.hpp"
#include "support/game_machine.hpp"

namespace {

using platform::KeyQueue;

struct Machine {
  hosts::harness::VirtualBackend backend;
  platform::Platform platform{backend};
};

// The n-th of a stream of typed characters: letters and digits, so every position is told apart
// and no character has a meaning to the entry.
char TypedCharacter(long n) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return kAlphabet[n % (sizeof kAlphabet - 1)];
}

TEST(BadInput, AHundredThousandKeysAtOnceLeaveFifteenAndTheBufferKeepsWorking) {
  Machine machine;
  long accepted = 0;
  int floods = 0;
  machine.backend.onPoll = [&](platform::Platform& p) {
    // Two floods, the second once the first has been read, each all at one poll.
    if (floods == 2 || !p.keys().Empty()) return;
    ++floods;
    for (long i = 0; i < 100000; ++i) {
      if (p.keys().Push(std::string(1, TypedCharacter(i)))) ++accepted;
      ASSERT_LE(p.keys().Size(), KeyQueue::kCapacity);
    }
  };
  std::string read;
  for (int poll = 0; poll < 100; ++poll) read += machine.platform.PollKey();
  EXPECT_EQ(floods, 2);
  EXPECT_EQ(accepted, 2 * static_cast<long>(KeyQueue::kCapacity));
  // Each flood gives its first fifteen keys, oldest first; the rest were dropped.
  std::string firstFifteen;
  for (long i = 0; i < static_cast<long>(KeyQueue::kCapacity); ++i) firstFifteen += TypedCharacter(i);
  EXPECT_EQ(read, firstFifteen + firstFifteen);
}

TEST(BadInput, TenThousandCharactersTypedFifteenAtATimeKeepTheLineAt255) {
  constexpr long kTyped = 10000;
  Machine machine;
  machine.platform.OpenScreen();
  long typed = 0;
  bool enterSent = false;
  machine.backend.onPoll = [&](platform::Platform& p) {
    // A burst of fifteen each time the entry has read the last one, then Enter.
    if (!p.keys().Empty() || enterSent) return;
    if (typed == kTyped) {
      p.keys().Push(std::string(1, platform::kEnterChar));
      enterSent = true;
      return;
    }
    for (int i = 0; i < 15 && typed < kTyped; ++i) ASSERT_TRUE(p.keys().Push(std::string(1, TypedCharacter(typed++))));
  };
  const std::string answer = machine.platform.InputLine("");

  std::string expected;
  for (long i = 0; i < static_cast<long>(platform::Platform::kLongestLine); ++i) expected += TypedCharacter(i);
  EXPECT_EQ(typed, kTyped);
  EXPECT_EQ(answer, expected);
  // The echo stops with the line: three full rows and fifteen characters on the fourth, and
  // Enter leaves the cursor at the start of the fifth.
  const auto rows = machine.platform.screen().TextRows();
  EXPECT_EQ(rows[0] + rows[1] + rows[2] + rows[3].substr(0, 15), expected);
  EXPECT_EQ(rows[3].substr(15), std::string(80 - 15, ' '));
  EXPECT_EQ(rows[4], std::string(80, ' '));
  EXPECT_EQ(machine.platform.screen().row(), 5);
  EXPECT_EQ(machine.platform.screen().column(), 1);
}

TEST(BadInput, TheLargestLevelSetsUpThirtyEnemiesAtOddsTwentyAndPlays) {
  test_support::GameMachine machine;
  world::GameContext& context = machine.context;
  context.mission.level = INT16_MAX;
  game::SetUpMission(context);
  EXPECT_EQ(context.mission.level, INT16_MAX);
  EXPECT_EQ(context.enemies.size(), 30);
  EXPECT_EQ(context.mission.enemyFireOdds, 20);
  ASSERT_EQ(context.enemies.size(), 30);
  for (int slot = 1; slot <= 30; ++slot) {
    const world::Enemy& e = context.enemies[slot];
    EXPECT_TRUE((e.bearing >= 11 && e.bearing <= 49) || (e.bearing >= 71 && e.bearing <= 109)) << slot;
    EXPECT_TRUE(e.status == 1 || e.status == 2) << slot;
  }

  // Ten seconds of frames at that level, no key pressed: the frames go on and no enemy is lost
  // by anything but the player's gun.
  constexpr double kPlaySeconds = 10.0;
  machine.backend.onPoll = [](platform::Platform& p) {
    if (p.now() >= kPlaySeconds) throw platform::ProgramEnd{0};
  };
  try {
    const game::MissionOutcome outcome = game::RunFrames(context);
    // A defeat is possible at odds 20 with thirty enemies; it must come from lost health.
    EXPECT_EQ(outcome, game::MissionOutcome::Defeat);
    EXPECT_LE(context.mission.health, 0);
  } catch (const platform::ProgramEnd&) {
    EXPECT_GE(machine.platform.now(), kPlaySeconds);
  }
  EXPECT_EQ(context.mission.kills, 0);
  EXPECT_EQ(context.enemies.size(), 30);
  int live = 0;
  for (int slot = 1; slot <= 30; ++slot) live += context.enemies[slot].status != 0 ? 1 : 0;
  EXPECT_EQ(live, 30);
}

}  // namespace
