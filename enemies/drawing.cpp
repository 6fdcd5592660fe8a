// The enemies in the field of view, drawn in slot order at their bearing and height: a grey
// body, wings and fin, sized by the range, with rings or a disc and hub by their kind.
#include "enemies/enemies.hpp"
#include "kinds.hpp"
#include "platform/colours.hpp"

namespace enemies {
namespace {

using platform::Attribute;
using platform::Point;

// The apparent size is this less the range: 1 at range 50, 50 at range 1, and not limited.
constexpr float kSizeAtRangeZero = 51.0f;

constexpr Attribute kAirframeColour = Attribute::kLightGrey;
constexpr Attribute kRingYellow = Attribute::kYellow;
constexpr Attribute kRingRed = Attribute::kRed;
constexpr Attribute kDiscColour = Attribute::kDarkGrey;
constexpr Attribute kHubColour = Attribute::kBrown;
constexpr int kHubOuterRadius = 2;
constexpr int kHubInnerRadius = 1;

// Rounds down, for negative numerators too.
int FloorDivide(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  const bool inexact = numerator % denominator != 0;
  return inexact && ((numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

void DrawAirframe(platform::Platform& platform, Point centre, int size) {
  platform.Circle(centre, size, kAirframeColour);
  platform.FloodFill(centre, kAirframeColour, kAirframeColour);
  // Wings 4 × size + 1 wide and 3 high.
  platform.FilledBox({{centre.x - 2 * size, centre.y - 1}, {centre.x + 2 * size, centre.y + 1}}, kAirframeColour);
  // The fin rises 1.2 × size, rounded down, from the centre line; 6 × size / 5 keeps it exact.
  const int finHeight = FloorDivide(6 * size, 5);
  platform.FilledBox({{centre.x - 1, centre.y - finHeight}, {centre.x + 1, centre.y}}, kAirframeColour);
}

// From the outside in: yellow at radius n, red at n + 1, n starting at size / 1.5 rounded down.
void DrawRings(platform::Platform& platform, Point centre, int size) {
  for (int radius = FloorDivide(2 * size, 3); radius >= 0; radius -= 2) {
    platform.Circle(centre, radius, kRingYellow);
    platform.Circle(centre, radius + 1, kRingRed);
  }
}

void DrawDiscAndHub(platform::Platform& platform, Point centre, int size) {
  const Point discCentre{centre.x, centre.y - FloorDivide(size, 2)};
  platform.Circle(discCentre, FloorDivide(size, 4), kDiscColour);
  platform.FloodFill(discCentre, kDiscColour, kDiscColour);
  platform.Circle(centre, kHubOuterRadius, kHubColour);
  platform.Circle(centre, kHubInnerRadius, kHubColour);
  platform.SetPixel(centre, kDiscColour);
}

}  // namespace

void DrawEnemies(world::GameContext& context) {
  const world::MissionState& mission = context.mission;
  platform::Platform& platform = context.platform;
  for (const world::Enemy& enemy : context.enemies.Live()) {
    if (!world::IsInView(enemy.bearing, mission.heading)) continue;
    const Point centre = world::EnemyOnScreen(mission, enemy);
    const int size = static_cast<std::int16_t>(platform::StoreToInt(kSizeAtRangeZero - enemy.range));
    DrawAirframe(platform, centre, size);
    const EnemyKind* kind = FindKind(enemy.status);
    if (!kind) continue;
    switch (kind->marking) {
      case Marking::Rings:
        DrawRings(platform, centre, size);
        break;
      case Marking::DiscAndHub:
        DrawDiscAndHub(platform, centre, size);
        break;
    }
  }
}

}  // namespace enemies
