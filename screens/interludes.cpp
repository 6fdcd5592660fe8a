// The scenes between missions: the crash after a defeat and the landing after a victory, both
// with the player's plane in side view over a green ground strip under a blue sky.
#include <cstdint>
#include <limits>
#include <string_view>

#include "screens/interlude_stages.hpp"
#include "screens/screens.hpp"
#include "world/chance.hpp"
#include "world/effects.hpp"
#include "world/int16.hpp"

namespace screens {
namespace {

using platform::Point;

constexpr int kBlack = 0;
constexpr int kGreen = 2;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kSkyBlue = 9;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// Both scenes start the plane at the top left and step it right until it passes x 500.
constexpr std::int16_t kSceneStart = 10;
constexpr std::int16_t kLastStepX = 500;
constexpr std::int16_t kStepRight = 40;

void DrawGround(platform::Platform& platform) { platform.FilledBox({0, 300}, {640, 350}, kGreen); }

void DrawSceneFrame(world::GameContext& context, ScenePoint plane) {
  platform::Platform& platform = context.platform;
  platform.Clear();
  DrawGround(platform);
  platform.SetColours(kWhite, kSkyBlue);
  DrawSidePlane(context, plane.x, plane.y);
}

// A blob scattered around a point: offsets 0..spreadX−1 less backX, 0..spreadY−1 less backY, size
// 1..20, drawn in that order.
struct BlobSpread {
  int spreadX, backX, spreadY, backY;
};
constexpr int kBlobSizes = 20;

void DrawScatteredBlob(platform::Platform& platform, ScenePoint around, BlobSpread spread) {
  const int x = around.x + world::RandomWhole(platform, spread.spreadX, -spread.backX);
  const int y = around.y + world::RandomWhole(platform, spread.spreadY, -spread.backY);
  const int size = world::RandomWhole(platform, kBlobSizes, 1);
  world::DrawExplosionBlob(platform, {x, y}, size);
}

constexpr std::int16_t kDiveDrop = 20;
constexpr int kDiveBlobsPerStep = 50;
constexpr BlobSpread kDiveSpread{100, 39, 50, 19};

constexpr int kBlastLastRadius = 300;
constexpr int kBlastRadiusStep = 2;
// Behind the front, circles in the background colour wipe the rings of ten and eleven rounds
// before, from the round where their radii would start at 5.
constexpr int kBlastWipeFrom = 25;
constexpr int kBlastWipeLag = 20;
constexpr int kBlastBlobsPerRound = 3;
constexpr BlobSpread kBlastSpread{200, 119, 60, 29};

constexpr std::int16_t kDescentDrop = 22;
constexpr long kDescentStepCounts = 20000;
constexpr long kTaxiStepCounts = 5000;
constexpr Point kStandTopLeft{500, 280};
constexpr Point kStandBottomRight{600, 310};

constexpr std::string_view kDefeatPrompt = "Press enter...";
constexpr std::string_view kVictoryPrompt = "Press enter to take off...";

}  // namespace

void DrawSidePlane(world::GameContext& context, int x, int y) {
  platform::Platform& platform = context.platform;
  // Canopy.
  platform.Circle({x + 37, y - 6}, 10, kLightGrey);
  platform.FloodFill({x + 37, y - 6}, kLightGrey);
  // Fuselage.
  platform.FilledBox({x - 40, y - 10}, {x + 40, y + 10}, kDarkGrey);
  // Tail; near the left edge its fill starts off the screen and paints nothing.
  platform.Line({x - 40, y - 10}, {x - 60, y - 20}, kDarkGrey);
  platform.Line({x - 60, y - 20}, {x - 60, y + 10}, kDarkGrey);
  platform.Line({x - 60, y + 10}, {x - 40, y + 10}, kDarkGrey);
  platform.FloodFill({x - 45, y - 5}, kDarkGrey);
  // Nose.
  platform.Circle({x + 44, y + 1}, 14, kDarkGrey);
  platform.FloodFill({x + 44, y + 1}, kDarkGrey);
  // Wing.
  platform.Line({x, y}, {x + 35, y}, kLightGrey);
  platform.Line({x, y}, {x - 40, y + 30}, kLightGrey);
  platform.Line({x + 35, y}, {x - 40, y + 30}, kLightGrey);
  platform.FloodFill({x + 11, y + 1}, kLightGrey);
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
    platform.Circle(at, r, kYellow);
    platform.Circle(at, r + 1, kRed);
    if (r >= kBlastWipeFrom) {
      platform.Circle(at, r - kBlastWipeLag, kBlack);
      platform.Circle(at, r - kBlastWipeLag - 1, kBlack);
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
  platform.SetColours(kWhite, kBlack);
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
    platform.FilledBox(kStandTopLeft, kStandBottomRight, kLightGrey);
    DrawGround(platform);
    platform.SetColours(kWhite, kSkyBlue);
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
  platform.SetColours(kWhite, kBlack);
  platform.Print("Refueled and Ready for next mission...");
  platform.PrintEmptyLine();
  platform.InputLine(kVictoryPrompt);  // the answer is not used

  // Mended: level is a signed 16-bit integer, and adding 1 at 32767 would wrap it to -32768;
  // it stops at 32767 instead.
  std::int16_t& level = context.mission.level;
  if (level < std::numeric_limits<std::int16_t>::max()) ++level;
}

}  // namespace screens
