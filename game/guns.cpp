// The player's gun: every live enemy inside the gun sight's box is destroyed with an explosion,
// then the tracers rise from below the screen to the sight's centre.
#include <array>
#include <string>
#include <string_view>

#include "game/game.hpp"
#include "world/int16.hpp"

namespace game {
namespace {

using platform::After;
using platform::Attribute;
using platform::Point;

constexpr std::string_view kHitMessage = "YOU HIT HIM!";
constexpr std::int16_t kFiringMessageAge = 5;
constexpr std::int16_t kHitMessageAge = 0;

// Fifty ring pairs, red at the odd radii 1..99 and yellow at the even radii 2..100.
constexpr int kExplosionLastRadius = 100;
constexpr Attribute kExplosionRed = Attribute::kRed;
constexpr Attribute kExplosionYellow = Attribute::kYellow;

struct Tracer {
  Point start;
  Attribute colour;
};
// White, red, white on each side, in the order they are drawn.
constexpr std::array<Tracer, 6> kTracers = {{
    {{50, 400}, Attribute::kWhite},
    {{590, 400}, Attribute::kWhite},
    {{55, 400}, Attribute::kRed},
    {{585, 400}, Attribute::kRed},
    {{60, 400}, Attribute::kWhite},
    {{580, 400}, Attribute::kWhite},
}};

void DrawExplosion(platform::Platform& platform, Point centre) {
  for (int radius = 1; radius <= kExplosionLastRadius; radius += 2) {
    platform.Circle(centre, radius, kExplosionRed);
    platform.Circle(centre, radius + 1, kExplosionYellow);
  }
}

}  // namespace

void FireGuns(world::GameContext& context) {
  world::MissionState& mission = context.mission;
  platform::Platform& platform = context.platform;
  mission.statusMessage = "FIRING!!";
  mission.messageAge = kFiringMessageAge;

  for (world::Enemy& enemy : context.enemies.Live()) {
    if (!world::IsInView(enemy.bearing, mission.heading)) continue;
    const Point onScreen = world::EnemyOnScreen(mission, enemy);
    if (!kSightBox.Contains(onScreen)) continue;

    platform.Locate(1, 1);
    platform.Print(kHitMessage, After::LineEnd);
    world::AddWrapping(mission.kills, 1);
    DrawExplosion(platform, onScreen);
    mission.statusMessage = std::string(kHitMessage);
    mission.messageAge = kHitMessageAge;
    enemy.status = world::kDestroyed;
  }

  for (const Tracer& tracer : kTracers) platform.Line(tracer.start, kSightCentre, tracer.colour);
}

}  // namespace game
