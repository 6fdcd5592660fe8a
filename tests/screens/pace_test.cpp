// How long the scenes last in modelled time: long enough for the player to see them move, short
// enough not to drag. The virtual clock makes these figures exact and repeatable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine.hpp"
#include "screens/interlude_stages.hpp"
#include "screens/screens.hpp"
#include "title_model.hpp"

namespace screens_test {
namespace {

constexpr int kLongestGlideFrames = 39;

void Report(const char* what, double seconds) {
  testing::Test::RecordProperty(what, std::to_string(seconds));
  std::printf("pace: %s %.3f s\n", what, seconds);
}

// The glide's pace is its frames' pace: the longest cycle of 39 frames lasts 1.5 to 3 s. The
// banner is then held about half a second before it starts to shake.
TEST(ScenePace, TitleGlideAndHold) {
  const double clockStart = MidTickStart(36000.0);
  const int cycleFrames = static_cast<int>(CycleOf(ExpectedScatter(clockStart)).size());
  ASSERT_GE(cycleFrames, 2);
  Machine machine(clockStart);
  std::vector<double> pollTimes;
  double firstShakeShown = -1;
  machine.backend.onPoll = [&](platform::Platform& p) {
    pollTimes.push_back(p.now());
    if (static_cast<int>(pollTimes.size()) > cycleFrames) p.keys().Push("k");
  };
  machine.backend.onShow = [&](const platform::ShownPicture& picture, double now) {
    if (firstShakeShown < 0 && !(picture.shift == platform::Displacement{})) firstShakeShown = now;
  };
  screens::RunTitle(machine.context);
  ASSERT_EQ(static_cast<int>(pollTimes.size()), cycleFrames + 1);

  const double frame = (pollTimes[cycleFrames - 1] - pollTimes[0]) / (cycleFrames - 1);
  const double longestGlide = kLongestGlideFrames * frame;
  const double hold = firstShakeShown - pollTimes[cycleFrames - 1];
  const double flash = pollTimes[cycleFrames] - frame - firstShakeShown;
  Report("title frame", frame);
  Report("title glide of 39 frames", longestGlide);
  Report("title hold", hold);
  Report("title flash", flash);
  EXPECT_GE(longestGlide, 1.5);
  EXPECT_LE(longestGlide, 3.0);
  EXPECT_NEAR(hold, 0.5, 0.1);
}

struct StagePace {
  const char* name;
  double least, most;  // seconds; most 0 when only reported
};

// The defeat's dive and blast each last 1.5 to 4 s, the victory's descent 2 to 4 s.
TEST(ScenePace, InterludeStages) {
  Machine machine;
  machine.platform.OpenScreen();
  platform::Platform& p = machine.platform;
  auto timed = [&](const StagePace& stage, auto&& run) {
    const double start = p.now();
    run();
    const double seconds = p.now() - start;
    Report(stage.name, seconds);
    if (stage.most > 0) {
      EXPECT_GE(seconds, stage.least) << stage.name;
      EXPECT_LE(seconds, stage.most) << stage.name;
    }
  };
  platform::Point crash;
  timed({"defeat dive", 1.5, 4.0}, [&] { crash = screens::PlayDefeatDive(machine.context); });
  timed({"defeat blast", 1.5, 4.0}, [&] { screens::PlayDefeatBlast(machine.context, crash); });
  std::int16_t groundY = 0;
  timed({"victory descent", 2.0, 4.0}, [&] { groundY = screens::PlayVictoryDescent(machine.context); });
  timed({"victory taxi", 0, 0}, [&] { screens::PlayVictoryTaxi(machine.context, groundY); });
}

}  // namespace
}  // namespace screens_test
