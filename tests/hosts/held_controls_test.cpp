// Held pad and touch controls: every held control repeats, taking turns at the typematic's pace
// in the order pressed; each control's first repeat comes the delay after its press.
#include "hosts/common/held_controls.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace hosts::common {
namespace {

// Feeds scripted presses, releases and stops to HeldControls at made-up times and compares the
// repeats it gives with expected text. Each Case runs through Repeats, which collects what is due
// up to a step's time before it applies the step, then collects once more up to the end. The
// separate tests hold what that text cannot show: the answer to a second press, the count over a
// long hold, and settings that are refused. No real clock is read, so the results follow from the
// numbers alone.
constexpr HeldControls::Nanoseconds kMs = 1'000'000;

// Steps are applied in the order listed, so a case must list them in time order. The control's
// number also picks its letter in the expected text: 0 gives "a", 2 gives "c".
struct Step {
  enum Kind { Press, Release, StopAll } kind;
  HeldControls::ControlId control = 0;
  double atMs = 0;
};
Step Down(HeldControls::ControlId control, double atMs) { return {Step::Press, control, atMs}; }
Step Up(HeldControls::ControlId control, double atMs) { return {Step::Release, control, atMs}; }
Step Stop(double atMs) { return {Step::StopAll, 0, atMs}; }

// The repeats given between the steps and up to `untilMs`, as "control@ms" (ms rounded down).
std::string Repeats(const std::vector<Step>& steps, double untilMs) {
  HeldControls held;
  std::string given;
  auto take = [&](double upToMs) {
    for (const auto& repeat : held.Due(static_cast<HeldControls::Nanoseconds>(upToMs * kMs))) {
      if (!given.empty()) given += ' ';
      given += repeat.gameKey + "@" + std::to_string(repeat.at / kMs);
    }
  };
  for (const Step& step : steps) {
    // Repeats due before the step are collected first, or a release would take back ones already
    // earned: b@1050 must be in the text before Up(1, 1200) lets b go.
    take(step.atMs);
    const auto at = static_cast<HeldControls::Nanoseconds>(step.atMs * kMs);
    if (step.kind == Step::Press) held.Press(step.control, std::string(1, static_cast<char>('a' + step.control)), at);
    if (step.kind == Step::Release) held.Release(step.control);
    if (step.kind == Step::StopAll) held.StopAll();
  }
  take(untilMs);
  return given;
}

// 1000 / 10.9 = 91.74 ms between repeats in all.
struct Case {
  const char* name;
  std::vector<Step> steps;
  double untilMs;
  std::string repeats;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HeldControlsTable : public ::testing::TestWithParam<Case> {};

TEST_P(HeldControlsTable, GivesTheRepeats) {
  const Case& c = GetParam();
  EXPECT_EQ(Repeats(c.steps, c.untilMs), c.repeats) << c.name;
}

// The pace is shared, so with three held each has every third turn: c@500, a@591, b@683, then c
// again at 775. In the last case the old pace would have put a repeat near 2518 ms; b@2500 shows
// that the pace restarts after the pause.
INSTANTIATE_TEST_SUITE_P(
    Turns, HeldControlsTable,
    ::testing::Values(
        Case{"one control repeats as the typematic does", {Down(0, 0)}, 800, "a@500 a@591 a@683 a@775"},
        Case{"nothing before the delay", {Down(0, 0)}, 499, ""},
        Case{"let go before the delay: no repeat", {Down(0, 0), Up(0, 300)}, 2000, ""},
        // b is pressed while a repeats; once b is ready they alternate, a going on after b is let go.
        Case{"a second control takes turns once ready, and the first goes on after it is let go",
             {Down(0, 0), Down(1, 300), Up(1, 1200)},
             1400,
             "a@500 a@591 a@683 a@775 b@866 a@958 b@1050 a@1142 a@1233 a@1325"},
        Case{"two pressed together alternate from their delay, the first pressed first",
             {Down(1, 0), Down(0, 0)},
             800,
             "b@500 a@591 b@683 a@775"},
        Case{"the turn goes round three in the order pressed",
             {Down(2, 0), Down(0, 10), Down(1, 20)},
             1000,
             "c@500 a@591 b@683 c@775 a@866 b@958"},
        Case{"a control let go during its turn's wait hands the turn on",
             {Down(0, 0), Down(1, 0), Up(1, 550)},
             800,
             "a@500 a@591 a@683 a@775"},
        Case{"a keyboard press stops every repeat", {Down(0, 0), Down(1, 0), Stop(600)}, 2000, "a@500 b@591"},
        Case{"pressed again after a stop, a control repeats after its own delay",
             {Down(0, 0), Stop(600), Up(0, 700), Down(0, 1000)},
             1600,
             "a@500 a@591 a@1500 a@1591"},
        Case{"after a pause with nothing ready the pace starts again from the next ready control",
             {Down(0, 0), Up(0, 600), Down(1, 2000)},
             2600,
             "a@500 a@591 b@2500 b@2591"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores here and wants each name once, so
      // two cases must still differ after the replacement. The cast matters because isalnum is
      // undefined for a negative char.
      std::string name;
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(HeldControls, APressOfAHeldControlIsNotANewPress) {
  HeldControls held;
  EXPECT_TRUE(held.Press(7, "x", 0));
  EXPECT_FALSE(held.Press(7, "x", 100 * kMs));
  // The second down did not move the first repeat.
  EXPECT_EQ(held.NextRepeatAt(), 500 * kMs);
  held.Release(7);
  EXPECT_FALSE(held.Held(7));
  EXPECT_EQ(held.NextRepeatAt(), std::nullopt);
}

TEST(HeldControls, KeepsThePaceOverALongHold) {
  HeldControls held;
  held.Press(1, "a", 0);
  held.Press(2, "b", 0);
  // Ten minutes: 0.5 s, then 10.9 a second in all, half each.
  const auto due = held.Due(600'000 * kMs);
  ASSERT_FALSE(due.empty());
  // The leading 1 is the repeat at 0.5 s itself. The rest is 599.5 * 10.9 = 6534.55, so the sum
  // 6535.55 is cut to 6535.
  EXPECT_EQ(due.size(), static_cast<std::size_t>(1 + (600.0 - 0.5) * 10.9));
  long a = 0;
  for (const auto& repeat : due) a += repeat.gameKey == "a" ? 1 : 0;
  // 6535 is odd, so strict turns give 3268 and 3267, each 0.5 away from the half.
  EXPECT_NEAR(static_cast<double>(a), due.size() / 2.0, 1.0);
}

TEST(HeldControls, RefusesSettingsOutOfRange) {
  EXPECT_THROW(HeldControls(platform::TypematicSettings{.delaySeconds = 2.0}), std::invalid_argument);
  EXPECT_THROW(HeldControls(platform::TypematicSettings{.ratePerSecond = 100.0}), std::invalid_argument);
}

}  // namespace
}  // namespace hosts::common
