// The shake: a sweep of the preset row scan register that moves the shown picture and leaves
// the register at 0 and the framebuffer as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/pacing.hpp"
#include "squadron_bench.hpp"
#include "world/effects.hpp"

namespace enemies_test {
namespace {

TEST(ShakeScreen, TwoWritesAStepAndTwoToRestore) {
  // 255 and 256 sit on either side of the largest value a byte holds.
  for (int sweepLimit : {1, 255, 256, 2500, 5500}) {
    SquadronBench bench;
    const std::int64_t before = bench.platform.nowNanoseconds();
    world::ShakeScreen(bench.platform, sweepLimit);
    // Writes are counted by time: the modelled time that passed, in seconds, over the cost of one
    // port write. Any other time spent inside the shake would show up as extra writes.
    const double writes = static_cast<double>(bench.platform.nowNanoseconds() - before) * 1e-9 /
                          platform::pacing::kPortWrite;
    // Rounding absorbs floating-point error in the division. A sweep of 1 gives 4 writes, one of
    // 2500 gives 5002.
    EXPECT_EQ(std::lround(writes), 2 * sweepLimit + 2) << "sweep " << sweepLimit;
    EXPECT_EQ(bench.platform.crtc().presetRowScan(), 0) << "sweep " << sweepLimit;
  }
}

TEST(ShakeScreen, TheShotSweepMovesThePictureForAboutAThirdOfASecond) {
  SquadronBench bench;
  // Something has to be on the screen, or the pixel comparison at the end would only compare
  // blanks.
  bench.platform.FilledBox({100, 100}, {300, 200}, 7);
  bench.platform.Circle({400, 150}, 40, 14);
  const auto pixelsBefore = bench.platform.screen().pixels();
  std::vector<platform::Displacement> shown;
  // Set after the drawing, so only pictures shown from here on are recorded.
  bench.backend.onShow = [&](const platform::ShownPicture& picture, double) { shown.push_back(picture.shift); };

  const double start = bench.platform.now();
  world::ShakeScreen(bench.platform, 2500);
  const double duration = bench.platform.now() - start;

  // With 5002 writes, these bounds put one write at roughly 40 to 80 microseconds.
  EXPECT_GE(duration, 0.2);
  EXPECT_LE(duration, 0.4);
  int displaced = 0;
  for (const platform::Displacement& shift : shown) displaced += !(shift == platform::Displacement{});
  // A single displaced picture is not enough to pass.
  EXPECT_GT(displaced, 1) << "the picture jumps while the sweep runs";
  EXPECT_EQ(bench.platform.crtc().presetRowScan(), 0);
  EXPECT_EQ(bench.platform.crtc().displacement(), platform::Displacement{});
  EXPECT_TRUE(bench.platform.screen().pixels() == pixelsBefore) << "the framebuffer is untouched";
}

}  // namespace
}  // namespace enemies_test
