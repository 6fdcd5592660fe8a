// Gentler flashing: which pictures the display holds back, how the shake is shown, and that the
// game's machine runs exactly as without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/flash_limiter.hpp"
#include "platform/pacing.hpp"
#include "platform/platform.hpp"

namespace platform {
namespace {

constexpr int kBlack = 0, kGreen = 2, kRed = 4, kYellow = 14, kWhite = 15;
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

// What the display shows when a picture for a moment is offered after a steady cockpit.
TEST_F(FlashLimiterTest, APictureForAMomentThatChangesMuchIsLaidOverTheShownPicture) {
  const Screen::Pixels cockpit = Rows(200, kGreen);  // 57 % green under black
  Screen::Pixels tracersOnCockpit = cockpit, tracersOnEmpty = Rows(0, kBlack);
  for (int y = 10; y < 300; ++y) {
    const auto at = static_cast<std::size_t>(y * kScreenWidth + 320);
    tracersOnCockpit[at] = tracersOnEmpty[at] = kWhite;
  }
  Screen::Pixels explosionOnEmpty = Rows(0, kBlack), explosionOnCockpit = cockpit;
  for (int y = 120; y < 180; ++y) {  // 60 rows: more than an eighth of the picture
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
      explosionOnEmpty[at] = explosionOnCockpit[at] = static_cast<std::uint8_t>(x % 2 ? kRed : kYellow);
    }
  }
  struct Case {
    const char* what;
    Screen::Pixels offered, shown;
  };
  const Case cases[] = {
      {"tracers on the empty picture: the cockpit with the tracers", tracersOnEmpty, tracersOnCockpit},
      {"the empty picture alone: the cockpit as it was", Rows(0, kBlack), cockpit},
      {"an explosion on the empty picture: the cockpit with the explosion", explosionOnEmpty, explosionOnCockpit},
      {"tracers drawn over the cockpit change little: shown as they are", tracersOnCockpit, tracersOnCockpit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashLimiter fresh;
    limiter = fresh;
    ASSERT_TRUE(Offer(cockpit, 0));
    const auto allowed =
        limiter.Offer({c.offered, palette, {}}, 5000 * kMillisecond, FlashLimiter::Showing::kForAMoment);
    ASSERT_TRUE(allowed.has_value());
    EXPECT_TRUE(allowed->pixels == c.shown);
    // What was shown is what the next picture is measured against: the cockpit coming back
    // after the tracers changes little, after the explosion (just shown, 60 rows) much.
    const bool backAtOnce = !(c.shown == explosionOnCockpit);
    EXPECT_EQ(Offer(cockpit, 5017), backAtOnce);
  }
}

TEST_F(FlashLimiterTest, ALaidOverPictureThatWouldStillFlashIsHeldBack) {
  const Screen::Pixels cockpit = Rows(200, kGreen);
  Screen::Pixels explosionOnEmpty = Rows(0, kBlack);
  for (std::size_t at = 120 * kScreenWidth; at < 180 * kScreenWidth; ++at) explosionOnEmpty[at] = kYellow;
  ASSERT_TRUE(Offer(cockpit, 0));
  ASSERT_TRUE(Offer(explosionOnEmpty, 1000, FlashLimiter::Showing::kForAMoment));  // laid over
  ASSERT_TRUE(Offer(cockpit, 1400));  // back once a third of a second has passed
  // A second explosion at once would turn the same rows back within a third of a second.
  EXPECT_FALSE(Offer(explosionOnEmpty, 1420, FlashLimiter::Showing::kForAMoment));
  // The same empty picture, to stay, is shown as it is.
  EXPECT_TRUE(Offer(Rows(0, kBlack), 6000));
}

TEST(LayOverShown, EveryPixelDrawnOnTheEmptyPictureAndOnlyThose) {
  Screen::Pixels shown{}, drawnOnEmpty{}, laidOver{};
  struct Pixel {
    std::size_t at;
    std::uint8_t shown, drawn, laidOver;
  };
  const Pixel pixels[] = {
      {0, kGreen, 0, kGreen},       // nothing drawn: the shown picture stays
      {1, kGreen, kWhite, kWhite},  // drawn: the drawing
      {2, 0, 12, 12},               // drawn where the shown picture was background
      {3, 0, 0, 0},
      {shown.size() - 1, 9, 1, 1},  // the last pixel too
  };
  for (const Pixel& p : pixels) {
    shown[p.at] = p.shown;
    drawnOnEmpty[p.at] = p.drawn;
  }
  LayOverShown(shown, drawnOnEmpty, laidOver);
  for (const Pixel& p : pixels) EXPECT_EQ(laidOver[p.at], p.laidOver) << "pixel " << p.at;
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
    EXPECT_EQ(shown->shift, step.shown);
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
  hosts::harness::VirtualBackend backend;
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
    machine.Line({50, 349}, {320, 150}, Attribute::kWhite);
    machine.ShowNow();
    machine.FilledBox({{0, 150}, {639, 349}}, Attribute::kGreen);
    for (int poll = 0; poll < 40; ++poll) machine.PollKey();
    for (int step = 1; step <= 300; ++step) {
      machine.OutPort(kCrtcIndexPort, kPresetRowScanRegister);
      machine.OutPort(kCrtcDataPort, static_cast<std::uint8_t>(step));
    }
    machine.OutPort(kCrtcDataPort, 0);
    // An empty picture, then the cockpit again, within a third of a second.
    machine.Clear();
    for (int poll = 0; poll < 40; ++poll) machine.PollKey();
    machine.FilledBox({{0, 150}, {639, 349}}, Attribute::kGreen);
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
  hosts::harness::VirtualBackend backend;
  std::vector<double> shownAt;
  backend.onShow = [&shownAt](const ShownPicture&, double now) { shownAt.push_back(now); };
  Platform machine(backend, DisplayOptions{true});
  machine.OpenScreen();
  machine.FilledBox({{0, 0}, {639, 349}}, Attribute::kGreen);
  for (int poll = 0; poll < 1000; ++poll) machine.PollKey();
  machine.Clear();
  for (int poll = 0; poll < 50; ++poll) machine.PollKey();
  const double emptyShownAt = shownAt.back();
  machine.FilledBox({{0, 0}, {639, 349}}, Attribute::kGreen);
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

TEST(ReducedFlashing, TurnedOnAndOffWhileTheGameRuns) {
  hosts::harness::VirtualBackend backend;
  std::vector<std::uint8_t> shown;  // the top left pixel of each picture shown
  backend.onShow = [&shown](const ShownPicture& picture, double) { shown.push_back(picture.pixels[0]); };
  Platform machine(backend);
  machine.OpenScreen();
  auto waitFor = [&machine](double seconds) {
    for (const double until = machine.now() + seconds; machine.now() < until;) machine.PollKey();
  };
  // Green, empty, green, each for 50 ms: a quick flash there and back.
  auto blink = [&] {
    shown.clear();
    machine.FilledBox({{0, 0}, {639, 349}}, Attribute::kGreen);
    waitFor(0.05);
    machine.Clear();
    waitFor(0.05);
    machine.FilledBox({{0, 0}, {639, 349}}, Attribute::kGreen);
    waitFor(0.05);
  };
  blink();
  EXPECT_EQ(shown, (std::vector<std::uint8_t>{kGreen, kBlack, kGreen})) << "without the option";
  waitFor(1.0);
  machine.SetDisplayOptions(DisplayOptions{true});
  blink();
  EXPECT_EQ(shown, (std::vector<std::uint8_t>{kGreen, kBlack})) << "turned on: the green picture is held back";
  machine.SetDisplayOptions(DisplayOptions{false});
  shown.clear();
  waitFor(2 * pacing::kRefreshInterval);
  EXPECT_EQ(shown, (std::vector<std::uint8_t>{kGreen})) << "turned off: the held-back picture is shown at once";
}

}  // namespace
}  // namespace platform
