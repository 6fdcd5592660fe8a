// The radar scope in the top right corner: a blip for each live enemy in each of six sectors
// around the player whose window holds its bearing, by direction only.
#include <array>

#include "enemies/enemies.hpp"
#include "platform/colours.hpp"
#include "world/chance.hpp"

namespace enemies {
namespace {

using platform::Attribute;
using platform::Point;

constexpr Point kScopeCentre{610, 20};
constexpr int kScopeOuterRadius = 22;
constexpr int kScopeInnerRadius = 21;
constexpr Attribute kScopeRimColour = Attribute::kYellow;
constexpr Attribute kScopeLineColour = Attribute::kLightBlue;
// The three lines across the scope, in the order they are drawn.
constexpr std::array<std::array<Point, 2>, 3> kScopeLines = {{
    {{{590, 20}, {630, 20}}},
    {{{600, 7}, {620, 33}}},
    {{{600, 33}, {620, 7}}},
}};
constexpr Attribute kBlipColour = Attribute::kLightRed;

struct Sector {
  bool ahead;                 // the window about the heading itself
  int offset;                 // otherwise the window about SectorCentre(offset)
  Point base;                 // the blip scatters about this point
  world::WholeRange scatter;  // in x and in y
};
// In the order they are tested. Bearings grow anticlockwise on the scope.
constexpr std::array<Sector, 6> kSectors = {{
    {true, 0, {610, 10}, {-2, 2}},     // ahead
    {false, 60, {610, 30}, {-2, 2}},   // behind
    {false, 100, {615, 15}, {-2, 2}},  // upper right
    {false, 80, {615, 25}, {-2, 2}},   // lower right
    {false, 40, {605, 25}, {-1, 1}},   // lower left
    {false, 20, {605, 15}, {-1, 1}},   // upper left
}};

void DrawScope(platform::Platform& platform) {
  platform.Circle(kScopeCentre, kScopeOuterRadius, kScopeRimColour);
  platform.Circle(kScopeCentre, kScopeInnerRadius, kScopeRimColour);
  for (const auto& line : kScopeLines) platform.Line(line[0], line[1], kScopeLineColour);
}

void DrawBlip(platform::Platform& platform, const Sector& sector) {
  // The x scatter is drawn before the y scatter.
  const int dx = world::RandomWhole(platform, sector.scatter);
  const int dy = world::RandomWhole(platform, sector.scatter);
  platform.SetPixel({sector.base.x + dx, sector.base.y + dy}, kBlipColour);
}

}  // namespace

void DrawRadar(world::GameContext& context) {
  const world::MissionState& mission = context.mission;
  platform::Platform& platform = context.platform;
  DrawScope(platform);
  for (const world::Enemy& enemy : context.enemies.Live()) {
    // Each sector on its own: an enemy on the boundary of two gets a blip in both.
    for (const Sector& sector : kSectors) {
      const int centre = sector.ahead ? mission.heading : SectorCentre(mission, sector.offset);
      if (world::IsInView(enemy.bearing, centre)) DrawBlip(platform, sector);
    }
  }
}

}  // namespace enemies
