// Gentler flashing: which pictures the display holds back, how the shake is shown, and that the
// game's machine runs exactly as without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/flash_limiter.hpp"
#include "platform/pacing.hpp"
#include "platform/platform.hpp"
#include "hosts/harness/virtual_backend.hpp"

namespace platform {
namespace {

constexpr int kBlack = 0, kGreen = 2, kWhite = 15;
constexpr std::int64_t kMillisecond = 1'000'000;

// A picture: black with its top `rows` rows in `colour`.
Screen::Pixels Rows(int rows, int colour) {
  Screen::Pixels pixels{};
  for (int i = 0; i < rows * kScreenWidth; ++i) pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(colour);
  return pixels;
}

class FlashLimiterTest : public ::testing::Test {
 protected:
  bool Offer(const Screen::Pixels& pixels, std::int64_t atMs,
             FlashLimiter::Showing showing = FlashLimiter::Showing::kUntilChanged, Displacement shift = {}) {
    return limiter.Offer({pixels, palette, shift}, atMs * kMillisecond, showing).has_value();
  }
  std::array<int, 16> palette = Screen::kOpeningPalette;
  FlashLimiter limiter;
};

TEST_F(FlashLimiterTest, AQuickLargeChangeBackIsHeldUntilAThirdOfASecondHasPassed) {
  const Screen::Pixels dark = Rows(0, kBlack), cockpit = Rows(200, kGreen);  // 57 % green
  struct Case {
    const char* what;
    int backAfterMs;
    bool shown;
  };
  const Case cases[] = {
      {"back after a refresh", 17, false},
      {"back just inside a third of a second", 333, false},
      {"back once a third of a second has passed", 334, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashLimiter fresh;
    limiter = fresh;
    ASSERT_TRUE(Offer(cockpit, 0));
    ASSERT_TRUE(Offer(dark, 1000));  // the first change after a steady second is shown
    EXPECT_EQ(Offer(cockpit, 1000 + c.backAfterMs), c.shown);
  }
}

TEST_F(FlashLimiterTest, WhatCountsAsAQuickFlash) {
  struct Case {
    const char* what;
    Screen::Pixels first, second;
    bool secondBackShown;
  };
  // An eighth of the picture is 43.75 rows.
  const Case cases[] = {
      {"an eighth of the picture may flash quickly", Rows(0, kBlack), Rows(43, kWhite), true},
      {"more may not", Rows(0, kBlack), Rows(45, kWhite), false},
      {"an unchanged picture is no flash", Rows(200, kGreen), Rows(200, kGreen), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashLimiter fresh;
    limiter = fresh;
    ASSERT_TRUE(Offer(c.first, 0));
    ASSERT_TRUE(Offer(c.second, 1000));
    EXPECT_EQ(Offer(c.first, 1020), c.secondBackShown);
  }
}

TEST_F(FlashLimiterTest, ChangesBetweenTwoBrightColoursAreNoFlash) {
  // Yellow (luminance 0.93) against white: the darker of the two is above 0.8.
  Screen::Pixels white = Rows(350, kWhite), yellow = Rows(350, 14);
  ASSERT_TRUE(Offer(white, 0));
  ASSERT_TRUE(Offer(yellow, 1000));
  EXPECT_TRUE(Offer(white, 1017));
  EXPECT_TRUE(Offer(yellow, 1034));
}

TEST_F(FlashLimiterTest, APictureForAMomentIsShownOnlyWhenItChangesLittle) {
  const Screen::Pixels cockpit = Rows(200, kGreen);
  Screen::Pixels tracers = cockpit;
  for (int y = 10; y < 100; ++y) tracers[static_cast<std::size_t>(y * kScreenWidth + 320)] = kWhite;
  ASSERT_TRUE(Offer(cockpit, 0));
  // Long after any change, an empty picture for a moment is still held back; tracers are not.
  EXPECT_FALSE(Offer(Rows(0, kBlack), 5000, FlashLimiter::Showing::kForAMoment));
  EXPECT_TRUE(Offer(tracers, 5000, FlashLimiter::Showing::kForAMoment));
  // The same empty picture, to stay, is shown.
  EXPECT_TRUE(Offer(Rows(0, kBlack), 6000));
}

TEST_F(FlashLimiterTest, TheShakeIsShownSmallerSlowerAndBackAtRestAtOnce) {
  struct Step {
    std::int64_t atMs;
    Displacement registerShift, shown;
  };
  const Step steps[] = {
      {0, {}, {}},
      {10, {28, 24}, {7, 6}},   // a quarter of the reach
      {27, {4, 8}, {7, 6}},     // within a quarter of a second it stays
      {260, {12, 16}, {3, 4}},  // then follows again
      {270, {}, {}},            // and is back at rest at once
      {280, {31, 0}, {}},       // the return to rest was a move too
      {520, {31, 0}, {7, 0}},
  };
  const Screen::Pixels pixels = Rows(100, kWhite);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.atMs);
    const auto shown = limiter.Offer({pixels, palette, step.registerShift}, step.atMs * kMillisecond);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, step.shown);
  }
}

// The machine with and without the option: the same time, the same framebuffer and register,
// fewer pictures shown, and a held-back picture shown later without any more drawing.
struct Shown {
  std::vector<double> shownAt;
  std::vector<Displacement> shifts;
  std::int64_t endNs = 0;
  Screen::Pixels framebuffer{};
  std::uint8_t presetRowScan = 0;
};

Shown Blinking(bool reduceFlashing) {
  VirtualBackend backend;
  Shown run;
  backend.onShow = [&run](const ShownPicture& picture, double now) {
    run.shownAt.push_back(now);
    run.shifts.push_back(picture.shift);
  };
  Platform machine(backend, DisplayOptions{reduceFlashing});
  machine.OpenScreen();
  for (int frame = 0; frame < 20; ++frame) {
    // A frame as the mission draws it while firing: tracers just after the clear, shown at once,
    // then the cockpit, then a wait.
    machine.Clear();
    machine.Line({50, 349}, {320, 150}, kWhite);
    machine.ShowNow();
    machine.FilledBox({0, 150}, {639, 349}, kGreen);
    for (int poll = 0; poll < 40; ++poll) machine.PollKey();
    for (int step = 1; step <= 300; ++step) {
      machine.OutPort(kCrtcIndexPort, kPresetRowScanRegister);
      machine.OutPort(kCrtcDataPort, static_cast<std::uint8_t>(step));
    }
    machine.OutPort(kCrtcDataPort, 0);
    // An empty picture, then the cockpit again, within a third of a second.
    machine.Clear();
    for (int poll = 0; poll < 40; ++poll) machine.PollKey();
    machine.FilledBox({0, 150}, {639, 349}, kGreen);
    for (int poll = 0; poll < 40; ++poll) machine.PollKey();
  }
  run.endNs = machine.nowNanoseconds();
  run.framebuffer = machine.screen().pixels();
  run.presetRowScan = machine.crtc().presetRowScan();
  return run;
}

TEST(ReducedFlashing, ChangesWhatIsShownAndNothingElse) {
  const Shown plain = Blinking(false), gentle = Blinking(true);
  EXPECT_EQ(gentle.endNs, plain.endNs);
  EXPECT_EQ(gentle.framebuffer, plain.framebuffer);
  EXPECT_EQ(gentle.presetRowScan, plain.presetRowScan);
  EXPECT_LT(gentle.shownAt.size(), plain.shownAt.size());
  // The plain shake moves the picture at every refresh; the gentle one at most four times a second.
  auto moves = [](const Shown& run) {
    int count = 0;
    for (std::size_t i = 1; i < run.shifts.size(); ++i) count += !(run.shifts[i] == run.shifts[i - 1]);
    return count;
  };
  const double seconds = static_cast<double>(plain.endNs) * 1e-9;
  EXPECT_GT(moves(plain), 10 * seconds);
  EXPECT_LE(moves(gentle), 2 * 4 * seconds + 2);  // each move there and back to rest
}

TEST(ReducedFlashing, AHeldBackPictureIsShownOnceItMayBe) {
  VirtualBackend backend;
  std::vector<double> shownAt;
  backend.onShow = [&shownAt](const ShownPicture&, double now) { shownAt.push_back(now); };
  Platform machine(backend, DisplayOptions{true});
  machine.OpenScreen();
  machine.FilledBox({0, 0}, {639, 349}, kGreen);
  for (int poll = 0; poll < 1000; ++poll) machine.PollKey();
  machine.Clear();
  for (int poll = 0; poll < 50; ++poll) machine.PollKey();
  const double emptyShownAt = shownAt.back();
  machine.FilledBox({0, 0}, {639, 349}, kGreen);
  const std::size_t before = shownAt.size();
  // Nothing is drawn any more; the polls alone bring the green picture back after a third of a
  // second, and not before.
  machine.PollKey();
  ASSERT_EQ(shownAt.size(), before);
  // The window wakes to offer it again.
  EXPECT_LT(machine.NextRefreshAt(), machine.now() + 2 * pacing::kRefreshInterval);
  for (int poll = 0; poll < 500; ++poll) machine.PollKey();
  ASSERT_EQ(shownAt.size(), before + 1);
  EXPECT_GE(shownAt.back() - emptyShownAt, kQuickReturn);
  EXPECT_LE(shownAt.back() - emptyShownAt, kQuickReturn + 2 * pacing::kRefreshInterval);
}

}  // namespace
}  // namespace platform
