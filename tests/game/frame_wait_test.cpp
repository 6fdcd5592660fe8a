// The frame's wait: it reads every key typed during it and keeps the last, freezes on the
// underscore, and ends even when it spans midnight.
#include <gtest/gtest.h>

#include <map>

#include "frame_driver.hpp"
#include "platform/clock.hpp"
#include "support/game_machine.hpp"

namespace {

const std::string kLeft = platform::ExtendedKey(platform::scan::kLeft);
// Just after a clock step at ten in the morning, so that a wait takes more than one step.
const double kTickStart = platform::NextTickTime(36000.0) + 1e-6;

struct WaitRun {
  std::string frameKey;
  long polls = 0;
};

// Runs one wait, queueing keys at the given polls (counted from 1). A wait that never ends is
// cut off so that the test fails instead of hanging.
WaitRun RunWait(const std::map<long, std::vector<std::string>>& presses, double clockStart = kTickStart) {
  constexpr long kPollsBeforeGivingUp = 20000;
  test_support::GameMachine machine(clockStart);
  world::GameContext& context = machine.context;
  context.mission.frameKey = "stale";
  long polls = 0;
  machine.backend.onPoll = [&](platform::Platform& p) {
    ++polls;
    if (polls > kPollsBeforeGivingUp) throw game_test::FramesStopped{};
    if (auto found = presses.find(polls); found != presses.end()) {
      for (const std::string& key : found->second) p.keys().Push(key);
    }
  };
  try {
    game::CaptureFrameKey(context);
  } catch (const game_test::FramesStopped&) {
    ADD_FAILURE() << "the wait did not end";
  }
  return {context.mission.frameKey, polls};
}

TEST(FrameWait, KeepsTheLastKeyReadDuringTheWait) {
  struct Case {
    std::string name;
    std::map<long, std::vector<std::string>> presses;
    std::string frameKey;
  };
  const std::vector<Case> cases = {
      {"no key", {}, ""},
      {"one key", {{1, {" "}}}, " "},
      {"a key late in the wait", {{40, {"z"}}}, "z"},
      {"space, then another key", {{1, {" "}}, {3, {"z"}}}, "z"},
      {"another key, then space", {{1, {"z"}}, {3, {" "}}}, " "},
      {"keys typed ahead are all read", {{1, {"a", kLeft, "c"}}}, "c"},
      {"freeze: the key that ends it is lost", {{1, {"_"}}, {200, {" "}}}, "_"},
      {"freeze ended by another underscore", {{1, {"_"}}, {5, {"_"}}}, "_"},
      {"freeze, then a key later in the same wait", {{1, {"_"}}, {2, {"q"}}, {4, {kLeft}}}, kLeft},
  };
  ASSERT_GT(RunWait({}).polls, 40) << "the late key must fall within the wait";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWait(c.presses).frameKey, c.frameKey);
  }
}

// The wait ends at the first poll after which the clock shows at least 0.05 s more than at its
// start, wherever in a clock step it began.
TEST(FrameWait, EndsAtTheFirstReadingFiftyMillisecondsOn) {
  for (double offset : {0.0, 0.0005, 0.02, 0.05}) {
    const double clockStart = kTickStart + offset;
    SCOPED_TRACE("clock start " + std::to_string(clockStart));
    test_support::GameMachine machine(clockStart);
    world::GameContext& context = machine.context;
    std::vector<float> readings;
    machine.backend.onPoll = [&](platform::Platform& p) {
      readings.push_back(p.Clock());  // what the wait reads right after this poll
      if (readings.size() > 1000) throw game_test::FramesStopped{};
    };
    const float start = machine.platform.Clock();
    game::CaptureFrameKey(context);
    ASSERT_FALSE(readings.empty());
    EXPECT_GE(readings.back(), start + 0.05f);
    for (std::size_t i = 0; i + 1 < readings.size(); ++i) {
      EXPECT_LT(readings[i], start + 0.05f) << "poll " << i + 1;
    }
  }
}

TEST(FrameWait, TheFreezeHoldsUntilAKeyComes) {
  constexpr long kFreezePolls = 3000;
  const WaitRun run = RunWait({{1, {"_"}}, {kFreezePolls, {"q"}}});
  EXPECT_EQ(run.polls, kFreezePolls) << "the wait is long over when the freeze ends";
  EXPECT_EQ(run.frameKey, "_");
}

// The clock restarts at 0 at midnight; a wait begun in the day's last tick can never see its
// start + 0.05 s, and must end anyway.
TEST(FrameWait, AWaitAcrossMidnightEnds) {
  constexpr double kInTheLastTick = 86399.999;  // the day's last tick is about 2 ms short
  const float start = platform::ClockReading(kInTheLastTick);
  ASSERT_LT(platform::ClockReading(platform::kSecondsPerDay - 1e-6), start + 0.05f)
      << "the test needs a start from which the old day never reaches the end of the wait";
  const WaitRun run = RunWait({}, kInTheLastTick);
  EXPECT_LE(run.polls, 10) << "the wait ends at the first reading after midnight";
}

}  // namespace
