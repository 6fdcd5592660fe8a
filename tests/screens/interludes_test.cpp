// The interludes between missions: the plane in side view, the stages of the scenes, their
// closing texts and what they do to the level.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "expected_screens.hpp"
#include "machine.hpp"
#include "screens/interlude_stages.hpp"
#include "screens/screens.hpp"

namespace screens_test {
namespace {

using platform::ProgramEnd;

constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;

struct PixelCase {
  const char* part;
  int dx, dy;  // from the plane's reference point
  int colour;
};

// Points of the plane figure worked out from its outline: canopy above the fuselage, the
// fuselage over the canopy's lower half, the nose ahead, the wing over the fuselage and
// below it, and blank sky around.
const std::vector<PixelCase> kPlanePixels = {
    {"canopy top", 37, -12, kLightGrey},       {"fuselage over canopy", 30, -5, kDarkGrey},
    {"fuselage rear", -35, 5, kDarkGrey},      {"nose tip", 56, 1, kDarkGrey},
    {"wing over fuselage", 11, 1, kLightGrey}, {"wing below fuselage", -30, 25, kLightGrey},
    {"sky under the nose", 20, 20, 0},         {"sky above the fuselage", 0, -15, 0},
    {"sky beyond the nose", 62, 1, 0},
};

struct PlaneCase {
  int x, y;
  bool tailShown;
};

// The figure's parts where they belong; nothing painted outside its outline, even when the tail
// and its fill start lie off the screen.
TEST(SidePlane, DrawsItsPartsAndNothingOutsideThem) {
  const std::vector<PlaneCase> cases = {{200, 150, true}, {10, 100, false}, {10, 30, false}, {490, 296, true}};
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "plane at " << c.x << "," << c.y);
    Machine machine;
    machine.platform.OpenScreen();
    screens::DrawSidePlane(machine.context, {c.x, c.y});
    const platform::Screen& screen = machine.platform.screen();
    for (const PixelCase& p : kPlanePixels) {
      const int x = c.x + p.dx;
      const int y = c.y + p.dy;
      if (x < 0 || x >= platform::kScreenWidth || y < 0 || y >= platform::kScreenHeight) continue;
      EXPECT_EQ(screen.At(x, y), p.colour) << p.part;
    }
    if (c.tailShown) {
      EXPECT_EQ(screen.At(c.x - 50, c.y), kDarkGrey) << "tail";
    }
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        if (screen.At(x, y) == 0) continue;
        const bool inside = x >= c.x - 60 && x <= c.x + 58 && y >= c.y - 20 && y <= c.y + 30;
        ASSERT_TRUE(inside) << "lit pixel at " << x << "," << y;
      }
    }
  }
}

// The dive ends where the blast is centred, its last frame showing the ground under a blue sky.
TEST(DefeatScene, DiveEndsAtTheBlastCentreOverTheGround) {
  Machine machine;
  machine.platform.OpenScreen();
  const platform::Point end = screens::PlayDefeatDive(machine.context);
  EXPECT_EQ(end.x, 530);
  EXPECT_EQ(end.y, 270);
  const platform::Screen& screen = machine.platform.screen();
  EXPECT_EQ(screen.background(), 9);
  EXPECT_EQ(screen.At(5, 345), 2) << "ground";
  EXPECT_EQ(screen.At(5, 5), 0) << "sky";
}

// After the blast only the outermost band keeps its rings: yellow on odd radii up to 299, red on
// even radii up to 300; the rings within radius 279 are wiped to the sky. The ground is drawn
// over everything.
TEST(DefeatScene, BlastLeavesAnOuterBandOfRings) {
  struct RingPixel {
    int radius;
    int colour;
  };
  const std::vector<RingPixel> rings = {
      {300, 4}, {299, 14}, {290, 4}, {281, 14}, {280, 4}, {279, 0}, {260, 0}, {200, 0},
  };
  Machine machine;
  machine.platform.OpenScreen();
  machine.platform.SetBackground(platform::DisplayColour::kBlue);
  const platform::Point centre{530, 270};
  screens::PlayDefeatBlast(machine.context, centre);
  const platform::Screen& screen = machine.platform.screen();
  for (const RingPixel& ring : rings) {
    EXPECT_EQ(screen.At(centre.x - ring.radius, centre.y), ring.colour) << "radius " << ring.radius;
  }
  EXPECT_EQ(screen.At(centre.x - 290, 320), 2) << "ground over the rings";
}

// The landing ends on the ground; the taxi's last step stands the plane by the refuelling stand,
// whose lower part the ground covers.
TEST(VictoryScene, LandsAndTaxisToTheStand) {
  Machine machine;
  machine.platform.OpenScreen();
  const std::int16_t groundY = screens::PlayVictoryDescent(machine.context);
  EXPECT_EQ(groundY, 296);
  EXPECT_EQ(machine.platform.screen().At(490 + 30, 296 - 5), kDarkGrey) << "landed plane's fuselage";

  screens::PlayVictoryTaxi(machine.context, groundY);
  const platform::Screen& screen = machine.platform.screen();
  EXPECT_EQ(screen.background(), 9);
  EXPECT_EQ(screen.At(590, 285), kLightGrey) << "stand";
  EXPECT_EQ(screen.At(590, 305), 2) << "ground over the stand";
  EXPECT_EQ(screen.At(490 + 30, 296 - 5), kDarkGrey) << "plane's fuselage at the last step";
  EXPECT_EQ(screen.At(490 - 60 - 5, 296 - 5), 0) << "the earlier steps are cleared away";
}

// The defeat's closing text belongs to its scene; it sets level 1 and ends in the main menu.
TEST(DefeatScene, ClosesWithItsTextThenTheMenuAtLevelOne) {
  const std::vector<ExpectedLine> closing = {
      {}, {"Tough Dice...", 15}, {}, {"You're no match for these pilots...", 15}, {}, {"Press enter...", 15},
  };
  Machine machine;
  machine.context.mission.level = 7;
  machine.backend.onPoll = [&](platform::Platform& p) {
    switch (machine.backend.polls()) {
      case 1:
        EXPECT_EQ(machine.context.scene, world::Scene::Defeat);
        EXPECT_EQ(p.screen().background(), 0);
        ExpectTextScreen(p.screen(), closing);
        p.keys().Push("\r");
        break;
      case 2:
        EXPECT_EQ(machine.context.scene, world::Scene::Menu);
        EXPECT_EQ(machine.context.mission.level, 1);
        ExpectTextScreen(p.screen(), kMenuScreen);
        p.keys().Push("1");
        break;
      default:
        throw ProgramEnd{99};
    }
  };
  EXPECT_NO_THROW(screens::ShowDefeat(machine.context));
  EXPECT_EQ(machine.backend.polls(), 2);
  EXPECT_EQ(machine.context.mission.level, 1);
}

// The victory's closing text belongs to its scene; then the level goes up by one, and stays at
// the largest 16-bit level rather than wrapping.
TEST(VictoryScene, ClosesWithItsTextAndRaisesTheLevel) {
  const std::vector<ExpectedLine> closing = {
      {},
      {"Refueled and Ready for next mission...", 15},
      {},
      {"Press enter to take off...", 15},
  };
  struct LevelCase {
    std::int16_t before, after;
  };
  const std::vector<LevelCase> levels = {{1, 2}, {4, 5}, {32766, 32767}, {32767, 32767}};
  for (const LevelCase& c : levels) {
    SCOPED_TRACE(testing::Message() << "level " << c.before);
    Machine machine;
    machine.context.mission.level = c.before;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (machine.backend.polls() > 1) throw ProgramEnd{99};
      EXPECT_EQ(machine.context.scene, world::Scene::Victory);
      EXPECT_EQ(machine.context.mission.level, c.before);
      EXPECT_EQ(p.screen().background(), 0);
      ExpectTextScreen(p.screen(), closing);
      p.keys().Push("\r");
    };
    EXPECT_NO_THROW(screens::ShowVictory(machine.context));
    EXPECT_EQ(machine.backend.polls(), 1);
    EXPECT_EQ(machine.context.mission.level, c.after);
  }
}

}  // namespace
}  // namespace screens_test
