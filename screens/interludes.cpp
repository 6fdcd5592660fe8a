// The scenes between missions: the crash after a defeat and the landing after a victory, both
// with the player's plane in side view over a green ground strip under a blue sky.
#include <cstdint>
#include <limits>
#include <string_view>

#include "screens/interlude_stages.hpp"
#include "screens/screens.hpp"
#include "world/chance.hpp"
#include "world/colours.hpp"
#include "world/effects.hpp"
#include "world/geometry.hpp"
#include "world/int16.hpp"

namespace screens {
namespace {

using platform::Point;
using world::Attribute;
using world::DisplayColour;

constexpr Attribute kGround = Attribute::kGreen;
constexpr Attribute kPlaneLight = Attribute::kLightGrey;  // canopy and wing
constexpr Attribute kPlaneDark = Attribute::kDarkGrey;    // fuselage, tail and nose
constexpr Attribute kStandColour = Attribute::kLightGrey;
constexpr Attribute kBlastFront = Attribute::kYellow;
constexpr Attribute kBlastRim = Attribute::kRed;
constexpr Attribute kWipe = Attribute::kBlack;  // the background's attribute

// Both scenes start the plane at the top left and step it right until it passes x 500.
constexpr std::int16_t kSceneStart = 10;
constexpr std::int16_t kLastStepX = 500;
constexpr std::int16_t kStepRight = 40;

constexpr world::Rect kGroundStrip{{0, 300}, {640, 350}};

void DrawGround(platform::Platform& platform) {
  platform.FilledBox(kGroundStrip.topLeft, kGroundStrip.bottomRight, kGround.value());
}

void DrawSceneFrame(world::GameContext& context, ScenePoint plane) {
  platform::Platform& platform = context.platform;
  platform.Clear();
  DrawGround(platform);
  platform.SetColours(Attribute::kWhite.value(), DisplayColour::kBlue.value());
  DrawSidePlane(context, plane.x, plane.y);
}

// A blob scattered around a point: its x offset, its y offset and its size, drawn in that order.
struct BlobSpread {
  world::WholeRange x, y;
};
constexpr world::WholeRange kBlobSizes{.least = 1, .most = 20};

void DrawScatteredBlob(platform::Platform& platform, ScenePoint around, BlobSpread spread) {
  const int x = around.x + world::RandomWhole(platform, spread.x);
  const int y = around.y + world::RandomWhole(platform, spread.y);
  const int size = world::RandomWhole(platform, kBlobSizes);
  world::DrawExplosionBlob(platform, {x, y}, size);
}

constexpr std::int16_t kDiveDrop = 20;
constexpr int kDiveBlobsPerStep = 50;
constexpr BlobSpread kDiveSpread{.x = {-39, 60}, .y = {-19, 30}};

constexpr int kBlastLastRadius = 300;
constexpr int kBlastRadiusStep = 2;
// Behind the front, circles in the background colour wipe the rings of ten and eleven rounds
// before, from the round where their radii would start at 5.
constexpr int kBlastWipeFrom = 25;
constexpr int kBlastWipeLag = 20;
constexpr int kBlastBlobsPerRound = 3;
constexpr BlobSpread kBlastSpread{.x = {-119, 80}, .y = {-29, 30}};

constexpr std::int16_t kDescentDrop = 22;
constexpr long kDescentStepCounts = 20000;
constexpr long kTaxiStepCounts = 5000;
constexpr world::Rect kStand{{500, 280}, {600, 310}};

constexpr std::string_view kDefeatPrompt = "Press enter...";
constexpr std::string_view kVictoryPrompt = "Press enter to take off...";

}  // namespace

void DrawSidePlane(world::GameContext& context, int x, int y) {
  platform::Platform& platform = context.platform;
  // Canopy.
  platform.Circle({x + 37, y - 6}, 10, kPlaneLight.value());
  platform.FloodFill({x + 37, y - 6}, kPlaneLight.value());
  // Fuselage.
  platform.FilledBox({x - 40, y - 10}, {x + 40, y + 10}, kPlaneDark.value());
  // Tail; near the left edge its fill starts off the screen and paints nothing.
  platform.Line({x - 40, y - 10}, {x - 60, y - 20}, kPlaneDark.value());
  platform.Line({x - 60, y - 20}, {x - 60, y + 10}, kPlaneDark.value());
  platform.Line({x - 60, y + 10}, {x - 40, y + 10}, kPlaneDark.value());
  platform.FloodFill({x - 45, y - 5}, kPlaneDark.value());
  // Nose.
  platform.Circle({x + 44, y + 1}, 14, kPlaneDark.value());
  platform.FloodFill({x + 44, y + 1}, kPlaneDark.value());
  // Wing.
  platform.Line({x, y}, {x + 35, y}, kPlaneLight.value());
  platform.Line({x, y}, {x - 40, y + 30}, kPlaneLight.value());
  platform.Line({x + 35, y}, {x - 40, y + 30}, kPlaneLight.value());
  platform.FloodFill({x + 11, y + 1}, kPlaneLight.value());
}

ScenePoint PlayDefeatDive(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  ScenePoint plane{kSceneStart, kSceneStart};
  while (plane.x <= kLastStepX) {
    world::AddWrapping(plane.y, kDiveDrop);
    DrawSceneFrame(context, plane);
    for (int blob = 0; blob < kDiveBlobsPerStep; ++blob) DrawScatteredBlob(platform, plane, kDiveSpread);
    world::AddWrapping(plane.x, kStepRight);
  }
  return plane;
}

void PlayDefeatBlast(world::GameContext& context, ScenePoint centre) {
  platform::Platform& platform = context.platform;
  const Point at{centre.x, centre.y};
  for (int r = 1; r <= kBlastLastRadius; r += kBlastRadiusStep) {
    platform.Circle(at, r, kBlastFront.value());
    platform.Circle(at, r + 1, kBlastRim.value());
    if (r >= kBlastWipeFrom) {
      platform.Circle(at, r - kBlastWipeLag, kWipe.value());
      platform.Circle(at, r - kBlastWipeLag - 1, kWipe.value());
    }
    for (int blob = 0; blob < kBlastBlobsPerRound; ++blob) DrawScatteredBlob(platform, centre, kBlastSpread);
    DrawGround(platform);
  }
}

void ShowDefeat(world::GameContext& context) {
  context.scene = world::Scene::Defeat;
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  PlayDefeatBlast(context, PlayDefeatDive(context));

  platform.Clear();
  platform.SetColours(Attribute::kWhite.value(), DisplayColour::kBlack.value());
  platform.PrintEmptyLine();
  platform.Print("Tough Dice...");
  platform.PrintEmptyLine();
  platform.Print("You're no match for these pilots...");
  platform.PrintEmptyLine();
  platform.InputLine(kDefeatPrompt);  // the answer is not used

  context.mission.level = 1;
  RunMainMenu(context);
}

std::int16_t PlayVictoryDescent(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  ScenePoint plane{kSceneStart, kSceneStart};
  while (plane.x <= kLastStepX) {
    world::AddWrapping(plane.y, kDescentDrop);
    DrawSceneFrame(context, plane);
    platform.CountLoop(kDescentStepCounts);
    world::AddWrapping(plane.x, kStepRight);
  }
  return plane.y;
}

void PlayVictoryTaxi(world::GameContext& context, std::int16_t groundY) {
  platform::Platform& platform = context.platform;
  for (std::int16_t x = kSceneStart; x <= kLastStepX; world::AddWrapping(x, kStepRight)) {
    platform.Clear();
    // The ground covers the stand's lower part.
    platform.FilledBox(kStand.topLeft, kStand.bottomRight, kStandColour.value());
    DrawGround(platform);
    platform.SetColours(Attribute::kWhite.value(), DisplayColour::kBlue.value());
    DrawSidePlane(context, x, groundY);
    platform.CountLoop(kTaxiStepCounts);
  }
}

void ShowVictory(world::GameContext& context) {
  context.scene = world::Scene::Victory;
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  PlayVictoryTaxi(context, PlayVictoryDescent(context));

  platform.Clear();
  platform.PrintEmptyLine();
  platform.SetColours(Attribute::kWhite.value(), DisplayColour::kBlack.value());
  platform.Print("Refueled and Ready for next mission...");
  platform.PrintEmptyLine();
  platform.InputLine(kVictoryPrompt);  // the answer is not used

  // Mended: level is a signed 16-bit integer, and adding 1 at 32767 would wrap it to -32768;
  // it stops at 32767 instead.
  std::int16_t& level = context.mission.level;
  if (level < std::numeric_limits<std::int16_t>::max()) ++level;
}

}  // namespace screens
