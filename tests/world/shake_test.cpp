// The shake: a sweep of the preset row scan register that moves the shown picture and leaves
// the register at 0 and the framebuffer as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/pacing.hpp"
#include "support/game_machine.hpp"
#include "world/effects.hpp"

namespace {

TEST(ShakeScreen, TwoWritesAStepAndTwoToRestore) {
  // The limits straddle the register's byte: 255 is the last value that fits, 256 ends the sweep
  // on 0, and the larger ones wrap many times.
  for (int sweepLimit : {1, 255, 256, 2500, 5500}) {
    test_support::GameMachine machine;
    machine.platform.OpenScreen();
    const std::int64_t before = machine.platform.nowNanoseconds();
    world::ShakeScreen(machine.platform, sweepLimit);
    // Writes are counted by the machine's clock: elapsed seconds divided by the cost of one port
    // write. Rounding absorbs the floating-point error.
    const double writes =
        static_cast<double>(machine.platform.nowNanoseconds() - before) * 1e-9 / platform::pacing::kPortWrite;
    // Each step selects the register and then writes its value, so a sweep of 2500 costs 5000
    // writes plus 2 to restore. Without the restore the register would keep 2500 & 0xFF, which is
    // 196.
    EXPECT_EQ(std::lround(writes), 2 * sweepLimit + 2) << "sweep " << sweepLimit;
    EXPECT_EQ(machine.platform.crtc().presetRowScan(), 0) << "sweep " << sweepLimit;
  }
}

TEST(ShakeScreen, TheShotSweepMovesThePictureForAboutAThirdOfASecond) {
  test_support::GameMachine machine;
  machine.platform.OpenScreen();
  machine.platform.FilledBox({{100, 100}, {300, 200}}, platform::Attribute::kLightGrey);
  machine.platform.Circle({400, 150}, 40, platform::Attribute::kYellow);
  const auto pixelsBefore = machine.platform.screen().pixels();
  std::vector<platform::Displacement> shown;
  // Set after the drawing, so the list gathers the shifts of pictures shown from here on.
  machine.backend.onShow = [&](const platform::ShownPicture& picture, double) { shown.push_back(picture.shift); };

  const double start = machine.platform.now();
  world::ShakeScreen(machine.platform, 2500);
  const double duration = machine.platform.now() - start;

  // With 5002 writes, these bounds allow roughly 40 to 80 microseconds for each.
  EXPECT_GE(duration, 0.2);
  EXPECT_LE(duration, 0.4);
  int displaced = 0;
  for (const platform::Displacement& shift : shown) displaced += !(shift == platform::Displacement{});
  EXPECT_GT(displaced, 1) << "the picture jumps while the sweep runs";
  EXPECT_EQ(machine.platform.crtc().presetRowScan(), 0);
  EXPECT_EQ(machine.platform.crtc().displacement(), platform::Displacement{});
  EXPECT_TRUE(machine.platform.screen().pixels() == pixelsBefore) << "the framebuffer is untouched";
}

}  // namespace
