// The pacing model against what the player must see: ordinary mission frames are drawn well
// within one picture, an explosion is seen growing, the shake visibly jumps. All figures are
// modelled time on the virtual clock, so they repeat exactly.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "enemies/enemies.hpp"
#include "game/game.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "platform/pacing.hpp"
#include "support/game_machine.hpp"
#include "world/effects.hpp"

namespace {

class PacingTest : public ::testing::Test, protected test_support::GameMachine {
 protected:
  PacingTest() {
    backend.onShow = [this](const platform::ShownPicture& picture, double) { shifts.push_back(picture.shift); };
    context.mission.level = 1;
    game::SetUpMission(context);
  }
  double Measure(const std::function<void()>& work) {
    const double start = platform.now();
    work();
    return platform.now() - start;
  }
  void DrawFrame() {
    game::DrawHud(context);
    game::DrawCockpit(context);
    enemies::DrawEnemies(context);
    enemies::DrawRadar(context);
  }
  void PlaceInView(int slot, float status) {
    auto& enemy = context.enemies[slot];
    enemy.bearing = 60;
    enemy.screenY = 150;
    enemy.range = 1;
    enemy.status = status;
  }

  std::vector<platform::Displacement> shifts;
};

TEST_F(PacingTest, AFrameWithNoEnemyInViewDrawsWithinFiveMilliseconds) {
  const double drawing = Measure([&] {
    DrawFrame();
    platform.Clear();
  });
  EXPECT_LE(drawing, 0.005);
  std::printf("frame with no enemy in view: %.2f ms\n", drawing * 1e3);
}

TEST_F(PacingTest, AFrameWithTwoNearEnemiesDrawsWithinOnePicture) {
  for (float first : {1.0f, 2.0f}) {
    for (float second : {1.0f, 2.0f}) {
      PlaceInView(1, first);
      PlaceInView(2, second);
      const double drawing = Measure([&] {
        DrawFrame();
        platform.Clear();
      });
      // Under 1/30 s, so long-drawing refreshes never cut into an ordinary frame.
      EXPECT_LT(drawing, platform::pacing::kLongDrawingSlice) << first << ' ' << second;
      std::printf("frame with two enemies at range 1 (status %g, %g): %.2f ms\n", first, second, drawing * 1e3);
    }
  }
}

TEST_F(PacingTest, AHitsExplosionIsSeenGrowing) {
  platform.Clear();
  shifts.clear();
  const double explosion = Measure([&] {
    for (int r = 1; r <= 100; r += 2) {
      platform.Circle({320, 150}, r, platform::Attribute::kRed);
      platform.Circle({320, 150}, r + 1, platform::Attribute::kYellow);
    }
  });
  EXPECT_GE(explosion, 0.2);
  EXPECT_LE(explosion, 0.5);
  EXPECT_GE(shifts.size(), 5u);  // shown several times as it grows
  std::printf("explosion: %.3f s, %zu pictures\n", explosion, shifts.size());
}

TEST_F(PacingTest, TheEnemyFireShakeVisiblyJumpsAndEndsInPlace) {
  shifts.clear();
  platform.SetPixel({1, 1}, platform::Attribute::kRed);
  const double sweep = Measure([&] { world::ShakeScreen(platform, 2500); });
  EXPECT_GE(sweep, 0.2);
  EXPECT_LE(sweep, 0.4);
  int displaced = 0;
  for (const auto& shift : shifts) displaced += shift.up != 0 || shift.left != 0;
  EXPECT_GE(displaced, 5);  // the picture is seen displaced several times
  EXPECT_EQ(platform.crtc().displacement(), platform::Displacement{});
  std::printf("shake: %.3f s, %zu pictures, %d displaced\n", sweep, shifts.size(), displaced);
}

}  // namespace
