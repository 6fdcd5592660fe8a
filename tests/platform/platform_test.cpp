// The machine as the game sees it: when pictures are shown, the register's shift, the text entry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/crtc.hpp"
#include "platform/pacing.hpp"
#include "platform/platform.hpp"

namespace platform {
namespace {

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() : machine(backend) {
    backend.onShow = [this](const ShownPicture& picture, double now) {
      shownAt.push_back(now);
      lastShift = picture.shift;
    };
    machine.OpenScreen();
  }
  // Queues the keys, one per poll, starting at the next poll.
  void TypeAhead(std::vector<std::string> keys) {
    pending = std::move(keys);
    backend.onPoll = [this](Platform& p) {
      if (!pending.empty()) {
        p.keys().Push(pending.front());
        pending.erase(pending.begin());
      }
    };
  }
  std::string Row(int r) const { return machine.screen().TextRows()[r - 1]; }

  hosts::harness::VirtualBackend backend;
  Platform machine;
  std::vector<double> shownAt;
  Displacement lastShift;
  std::vector<std::string> pending;
};

TEST_F(PlatformTest, ShowNowShowsAndHoldsOnlyWhatWasDrawnSinceTheClear) {
  machine.Clear();
  machine.ShowNow();  // nothing drawn since the clear: no picture, no hold
  EXPECT_TRUE(shownAt.empty());
  const double before = machine.now();
  machine.Line({50, 400}, {320, 150}, Attribute::kWhite);
  machine.ShowNow();
  ASSERT_EQ(shownAt.size(), 1u);
  EXPECT_NEAR(machine.now() - before, pacing::kRefreshInterval, 1e-3);
  machine.ShowNow();  // already shown
  EXPECT_EQ(shownAt.size(), 1u);
}

TEST_F(PlatformTest, PollsShowAChangedPictureAtMostSixtyTimesASecond) {
  for (int i = 0; i < 1000; ++i) {
    machine.SetPixel({i % 640, 10}, Attribute::kRed);
    machine.PollKey();
  }
  // One second of polls with a change every poll: about 60 pictures, never two within 1/60 s.
  EXPECT_GE(shownAt.size(), 55u);
  EXPECT_LE(shownAt.size(), 61u);
  for (std::size_t i = 1; i < shownAt.size(); ++i) {
    EXPECT_GE(shownAt[i] - shownAt[i - 1], pacing::kRefreshInterval - 1e-9);
  }
  // An unchanged picture is not shown again.
  const auto count = shownAt.size();
  for (int i = 0; i < 200; ++i) machine.PollKey();
  EXPECT_LE(shownAt.size(), count + 1);
}

TEST_F(PlatformTest, LongDrawingIsShownAsItGrows) {
  machine.Clear();
  for (int r = 1; r <= 100; r += 2) {
    machine.Circle({320, 150}, r, Attribute::kRed);
    machine.Circle({320, 150}, r + 1, Attribute::kYellow);
  }
  // The explosion's hundred circles take a visible while and are shown several times meanwhile.
  EXPECT_GE(shownAt.size(), 5u);
}

TEST_F(PlatformTest, PresetRowScanShiftsTheShownPictureAndZeroPutsItBack) {
  machine.FilledBox({{0, 0}, {639, 349}}, Attribute::kLightGrey);
  machine.OutPort(kCrtcIndexPort, kPresetRowScanRegister);
  machine.OutPort(kCrtcDataPort, 0x45);  // bits 0-4: 5 lines up; bits 5-6: 2 bytes left
  EXPECT_EQ(machine.crtc().displacement(), (Displacement{5, 16}));
  std::vector<std::uint8_t> shown;
  ComposeShownPicture(machine.CurrentPicture(), shown);
  EXPECT_EQ(shown[0], 7);
  EXPECT_EQ(shown[344 * 640 + 10], 7);
  EXPECT_EQ(shown[345 * 640 + 10], 0);  // the strip the shift uncovers
  EXPECT_EQ(shown[100 * 640 + 623], 7);
  EXPECT_EQ(shown[100 * 640 + 624], 0);
  EXPECT_EQ(machine.screen().At(639, 349), 7);  // the framebuffer is untouched
  machine.OutPort(kCrtcIndexPort, kPresetRowScanRegister);
  machine.OutPort(kCrtcDataPort, 0);
  EXPECT_EQ(machine.crtc().displacement(), Displacement{});
  // Writes to another register leave the picture where it is.
  machine.OutPort(kCrtcIndexPort, 12);
  machine.OutPort(kCrtcDataPort, 0x1F);
  EXPECT_EQ(machine.crtc().presetRowScan(), 0);
}

TEST_F(PlatformTest, CountedLoopsAndRegisterWritesTakeTheirModelledTime) {
  double t = machine.now();
  machine.CountLoop(5000);
  EXPECT_NEAR(machine.now() - t, 0.05, 0.01);
  t = machine.now();
  for (int v = 1; v <= 2500; ++v) {
    machine.OutPort(kCrtcIndexPort, 8);
    machine.OutPort(kCrtcDataPort, static_cast<std::uint8_t>(v));
  }
  const double sweep = machine.now() - t;
  EXPECT_GE(sweep, 0.2);
  EXPECT_LE(sweep, 0.4);
}

TEST_F(PlatformTest, TextEntryEchoesEditsAndEndsWithEnter) {
  machine.Locate(8, 1);
  TypeAhead({"a", "b", "x", "\b", " ", ExtendedKey(scan::kLeft), "c", "\r"});
  EXPECT_EQ(machine.InputLine("Press enter..."), "ab c");
  EXPECT_EQ(Row(8).substr(0, 20), "Press enter...ab c  ");
  EXPECT_EQ(machine.screen().row(), 9);
  EXPECT_EQ(machine.screen().column(), 1);
}

TEST_F(PlatformTest, ARejectedLineSaysRedoFromStartAndAsksAgain) {
  machine.Locate(8, 1);
  TypeAhead({"a", ",", "b", "\r", "o", "k", "\r"});
  EXPECT_EQ(machine.InputLine("Press enter..."), "ok");
  EXPECT_EQ(Row(8).substr(0, 17), "Press enter...a,b");
  EXPECT_EQ(Row(9).substr(0, 16), "Redo from start ");
  EXPECT_EQ(Row(10).substr(0, 16), "Press enter...ok");
}

TEST_F(PlatformTest, TheLongestLineIs255Characters) {
  std::vector<std::string> keys(10000, "z");
  keys.push_back("\r");
  TypeAhead(keys);
  EXPECT_EQ(machine.InputLine(""), std::string(255, 'z'));
}

TEST_F(PlatformTest, AStopRequestEndsTheProgramAtItsNextCall) {
  machine.RequestStop();
  try {
    machine.PollKey();
    FAIL() << "the poll should have ended the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(PlatformTest, ACircleWhoseRadiusIsNotANumberDrawsNothing) {
  const double before = machine.now();
  machine.Circle({320, 175}, std::nan(""), Attribute::kRed);
  machine.Circle({320, 175}, std::numeric_limits<double>::infinity(), Attribute::kRed);
  EXPECT_EQ(machine.screen().At(320, 175), 0);
  EXPECT_LT(machine.now() - before, 0.001);
}

TEST_F(PlatformTest, EveryDrawReseedsFromTheClock) {
  // Two draws within one clock tick share seed bits 8..23 and differ only in what the low byte
  // left behind; a draw after the next tick starts from other bits.
  const float first = machine.RandomDraw();
  const std::uint32_t seedAfterFirst = machine.random().seed();
  RandomGenerator expected;
  expected.set_seed(RandomGenerator::kStartSeed);
  expected.Reseed(machine.Clock());
  EXPECT_FLOAT_EQ(first, expected.Draw());
  EXPECT_EQ(seedAfterFirst, expected.seed());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(PlatformTest, RandomDrawsNeverShowAHalfDrawnPicture) {
  machine.PollKey();
  machine.CountLoop(10000);  // well past the next refresh
  const auto shown = shownAt.size();
  machine.Clear();
  machine.RandomDraw();
  machine.Line({0, 0}, {639, 0}, Attribute::kGreen);
  machine.RandomDraw();
  EXPECT_EQ(shownAt.size(), shown);
  machine.PollKey();  // the frame's wait shows it
  EXPECT_EQ(shownAt.size(), shown + 1);
}

}  // namespace
}  // namespace platform
