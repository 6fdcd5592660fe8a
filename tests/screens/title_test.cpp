// The title: the scatter from the clock, the glide frame by frame, the key that ends it, the
// flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine.hpp"
#include "screens/screens.hpp"
#include "title_model.hpp"

namespace screens_test {
namespace {

using platform::ProgramEnd;

void ExpectTitleFrame(const platform::Screen& screen, const TitlePlaces& places) {
  const TitleFrameGrid grid = GridOf(places);
  EXPECT_EQ(screen.TextRows(), grid.rows);
  for (int row = 1; row <= platform::kTextRows; ++row) {
    for (int column = 1; column <= platform::kTextColumns; ++column) {
      const int colour = grid.colours[row - 1][column - 1];
      if (colour == 0) continue;
      EXPECT_EQ(LitColoursInCell(screen, row, column), std::set<int>{colour}) << "cell " << row << "," << column;
    }
  }
}

struct GlideCase {
  double near;       // the clock start is a little into the tick after this time
  int pressAtFrame;  // the frame whose poll finds the key; 0 for the cycle's last frame
};

// Every frame shows each word one step nearer its place, from the scatter the clock gives; the
// frame whose poll finds a key stays on the screen, the key is used up and keys typed with it
// stay queued.
TEST(TitleGlide, StepsTheWordsTowardTheBannerUntilAKey) {
  const std::vector<GlideCase> cases = {
      {36000.0, 0}, {40000.3, 1}, {50000.7, 3}, {12345.6, 0}, {70000.1, 7},
  };
  for (const GlideCase& c : cases) {
    const double clockStart = MidTickStart(c.near);
    SCOPED_TRACE(testing::Message() << "clock start " << clockStart);
    const std::vector<TitlePlaces> cycle = CycleOf(ExpectedScatter(clockStart));
    const int lastFrame = static_cast<int>(cycle.size());
    const int pressAt = c.pressAtFrame == 0 ? lastFrame : std::min(c.pressAtFrame, lastFrame);

    Machine machine(clockStart);
    machine.backend.onPoll = [&](platform::Platform& p) {
      const long frame = machine.backend.polls();
      if (frame > pressAt) throw ProgramEnd{99};
      ExpectTitleFrame(p.screen(), cycle[frame - 1]);
      if (frame == pressAt) {
        p.keys().Push("a");
        p.keys().Push("b");
      }
    };
    EXPECT_NO_THROW(screens::RunTitle(machine.context));
    EXPECT_EQ(machine.backend.polls(), pressAt);
    EXPECT_EQ(machine.context.scene, world::Scene::Title);
    ExpectTitleFrame(machine.platform.screen(), cycle[pressAt - 1]);
    EXPECT_EQ(machine.platform.keys().Size(), 1u);
    EXPECT_EQ(machine.platform.keys().Pop(), "b");
  }
  // The last frame of a cycle is the banner.
  EXPECT_EQ(CycleOf(ExpectedScatter(MidTickStart(36000.0))).back(), BannerPlaces());
}

// A key pressed while the banner flashes is not read there: one frame of newly scattered words
// is shown, on black, and its poll finds the key.
TEST(TitleGlide, KeyDuringTheFlashIsFoundAfterTheNextCyclesFirstFrame) {
  const double clockStart = MidTickStart(36000.0);
  const int cycleFrames = static_cast<int>(CycleOf(ExpectedScatter(clockStart)).size());
  Machine machine(clockStart);
  long pollsWhenPressed = -1;
  machine.backend.onShow = [&](const platform::ShownPicture& picture, double) {
    if (pollsWhenPressed < 0 && !(picture.shift == platform::Displacement{})) {
      pollsWhenPressed = machine.backend.polls();
      machine.platform.keys().Push("q");
    }
  };
  machine.backend.onPoll = [&](platform::Platform&) {
    if (machine.backend.polls() > cycleFrames + 1) throw ProgramEnd{99};
  };
  EXPECT_NO_THROW(screens::RunTitle(machine.context));
  EXPECT_EQ(pollsWhenPressed, cycleFrames);
  EXPECT_EQ(machine.backend.polls(), cycleFrames + 1);
  EXPECT_TRUE(machine.platform.keys().Empty());

  const platform::Screen& screen = machine.platform.screen();
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(machine.platform.crtc().presetRowScan(), 0);
  // The last word is printed last, so it is whole wherever it landed.
  int found = 0;
  const std::vector<std::string> rows = screen.TextRows();
  for (int row = 1; row <= platform::kTextRows; ++row) {
    const std::size_t at = rows[row - 1].find("SIMULATOR");
    if (at == std::string::npos) continue;
    ++found;
    EXPECT_EQ(LitColoursInCell(screen, row, static_cast<int>(at) + 1), std::set<int>{13});
  }
  EXPECT_EQ(found, 1);
}

// The flash shakes the picture first on the background that was there, then on random
// backgrounds 1..14, and ends steady with white text on black.
TEST(TitleFlash, ShakesOnRandomBackgroundsAndEndsWhiteOnBlack) {
  Machine machine;
  machine.platform.OpenScreen();
  machine.platform.SetForeground(platform::Attribute::kLightCyan);
  std::vector<int> shakenBackgrounds;
  machine.backend.onShow = [&](const platform::ShownPicture& picture, double) {
    if (!(picture.shift == platform::Displacement{})) shakenBackgrounds.push_back(picture.palette[0]);
  };
  screens::FlashTitle(machine.context);

  ASSERT_FALSE(shakenBackgrounds.empty());
  EXPECT_EQ(shakenBackgrounds.front(), 0);
  // Black until the first drawn background, then only backgrounds 1..14.
  const auto firstDrawn =
      std::find_if(shakenBackgrounds.begin(), shakenBackgrounds.end(), [](int b) { return b != 0; });
  ASSERT_NE(firstDrawn, shakenBackgrounds.end());
  int changes = 0;
  for (auto it = firstDrawn; it != shakenBackgrounds.end(); ++it) {
    EXPECT_GE(*it, 1);
    EXPECT_LE(*it, 14);
    changes += *it != *(it - 1);
  }
  // Four drawn backgrounds are shaken on; the fifth is replaced by black at once.
  EXPECT_LE(changes, 4);
  EXPECT_EQ(machine.platform.screen().background(), 0);
  EXPECT_EQ(machine.platform.screen().foreground(), 15);
  EXPECT_EQ(machine.platform.crtc().presetRowScan(), 0);
}

}  // namespace
}  // namespace screens_test
