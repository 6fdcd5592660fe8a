// The scenes between missions: the crash after a defeat and the landing after a victory, both
// with the player's plane in side view over a green ground strip under a blue sky.
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/colours.hpp"
#include "platform/screen.hpp"
#include "screens/interlude_stages.hpp"
#include "screens/screens.hpp"
#include "world/chance.hpp"
#include "world/effects.hpp"
#include "world/int16.hpp"

namespace screens {
namespace {

using platform::Attribute;
using platform::DisplayColour;
using platform::Point;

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

constexpr platform::Rect kGroundStrip{{0, 300}, {640, 350}};

void DrawGround(platform::Platform& platform) { platform.FilledBox(kGroundStrip, kGround); }

void DrawSceneFrame(world::GameContext& context, Point plane) {
  platform::Platform& platform = context.platform;
  platform.Clear();
  DrawGround(platform);
  platform.SetColours(Attribute::kWhite, DisplayColour::kBlue);
  DrawSidePlane(context, plane);
}

// A blob scattered around a point: its x offset, its y offset and its size, drawn in that order.
struct BlobSpread {
  world::WholeRange x, y;
};
constexpr world::WholeRange kBlobSizes{.least = 1, .most = 20};

void DrawScatteredBlob(platform::Platform& platform, Point around, BlobSpread spread) {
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
constexpr platform::Rect kStand{{500, 280}, {600, 310}};

constexpr std::string_view kDefeatPrompt = "Press enter...";
constexpr std::string_view kVictoryPrompt = "Press enter to take off...";

}  // namespace

void DrawSidePlane(world::GameContext& context, Point plane) {
  platform::Platform& platform = context.platform;
  const int x = plane.x;
  const int y = plane.y;
  // Canopy.
  platform.Circle({x + 37, y - 6}, 10, kPlaneLight);
  platform.FloodFill({x + 37, y - 6}, kPlaneLight);
  // Fuselage.
  platform.FilledBox({{x - 40, y - 10}, {x + 40, y + 10}}, kPlaneDark);
  // Tail; near the left edge its fill starts off the screen and paints nothing.
  platform.Line({x - 40, y - 10}, {x - 60, y - 20}, kPlaneDark);
  platform.Line({x - 60, y - 20}, {x - 60, y + 10}, kPlaneDark);
  platform.Line({x - 60, y + 10}, {x - 40, y + 10}, kPlaneDark);
  platform.FloodFill({x - 45, y - 5}, kPlaneDark);
  // Nose.
  platform.Circle({x + 44, y + 1}, 14, kPlaneDark);
  platform.FloodFill({x + 44, y + 1}, kPlaneDark);
  // Wing.
  platform.Line({x, y}, {x + 35, y}, kPlaneLight);
  platform.Line({x, y}, {x - 40, y + 30}, kPlaneLight);
  platform.Line({x + 35, y}, {x - 40, y + 30}, kPlaneLight);
  platform.FloodFill({x + 11, y + 1}, kPlaneLight);
}

Point PlayDefeatDive(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  Point plane{kSceneStart, kSceneStart};
  while (plane.x <= kLastStepX) {
    plane.y += kDiveDrop;
    DrawSceneFrame(context, plane);
    for (int blob = 0; blob < kDiveBlobsPerStep; ++blob) DrawScatteredBlob(platform, plane, kDiveSpread);
    plane.x += kStepRight;
  }
  return plane;
}

void PlayDefeatBlast(world::GameContext& context, Point centre) {
  platform::Platform& platform = context.platform;
  for (int r = 1; r <= kBlastLastRadius; r += kBlastRadiusStep) {
    platform.Circle(centre, r, kBlastFront);
    platform.Circle(centre, r + 1, kBlastRim);
    if (r >= kBlastWipeFrom) {
      platform.Circle(centre, r - kBlastWipeLag, kWipe);
      platform.Circle(centre, r - kBlastWipeLag - 1, kWipe);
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
  platform.SetColours(Attribute::kWhite, DisplayColour::kBlack);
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
  Point plane{kSceneStart, kSceneStart};
  while (plane.x <= kLastStepX) {
    plane.y += kDescentDrop;
    DrawSceneFrame(context, plane);
    platform.CountLoop(kDescentStepCounts);
    plane.x += kStepRight;
  }
  return static_cast<std::int16_t>(plane.y);
}

void PlayVictoryTaxi(world::GameContext& context, std::int16_t groundY) {
  platform::Platform& platform = context.platform;
  for (std::int16_t x = kSceneStart; x <= kLastStepX; world::AddWrapping(x, kStepRight)) {
    platform.Clear();
    // The ground covers the stand's lower part.
    platform.FilledBox(kStand, kStandColour);
    DrawGround(platform);
    platform.SetColours(Attribute::kWhite, DisplayColour::kBlue);
    DrawSidePlane(context, {x, groundY});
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
  platform.SetColours(Attribute::kWhite, DisplayColour::kBlack);
  platform.Print("Refueled and Ready for next mission...");
  platform.PrintEmptyLine();
  platform.InputLine(kVictoryPrompt);  // the answer is not used

  // Mended: level is a signed 16-bit integer, and adding 1 at 32767 would wrap it to -32768;
  // it stops at 32767 instead.
  std::int16_t& level = context.mission.level;
  if (level < std::numeric_limits<std::int16_t>::max()) ++level;
}

}  // namespace screens
