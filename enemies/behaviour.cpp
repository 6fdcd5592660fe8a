// What every live enemy does in one frame, slot by slot: it closes in while in front of the
// player, falls back and may fire while behind, drifts with the player's pitch, and flies past
// the player when it comes too close, turning up sixty bearings further on.
#include <string_view>

#include "enemies/enemies.hpp"
#include "kinds.hpp"
#include "world/chance.hpp"
#include "world/effects.hpp"
#include "world/int16.hpp"

namespace enemies {
namespace {

using platform::Point;
using world::Enemy;
using world::MissionState;

// Bearings lie on a circle of 0..120.
constexpr int kBearingCircle = 120;
// The sector behind the player lies half the circle away from the heading.
constexpr int kBehindOffset = 60;

// One counter shared by every enemy in front paces their approach: each of them advances it,
// and the one that takes it past this value moves in and sets it back to 0.
constexpr std::int16_t kApproachTicksLimit = 3;
constexpr float kLargestRange = 50.0f;
// Below this range the enemy flies past the player.
constexpr float kPassingRange = 1.0f;
constexpr float kPassingJump = 60.0f;

// The player's pitch: a horizon low on the screen (a climb) moves the enemies down, a high one up.
constexpr std::int16_t kDriftDownAbove = 190;
constexpr std::int16_t kDriftUpBelow = 110;
constexpr float kDriftStep = 5.0f;
constexpr float kHighestScreenY = 5.0f;
constexpr float kLowestScreenY = 330.0f;

// One shot: damage 1..10, a message, five red blobs with yellow rims anywhere on (or below)
// the screen, and the shake.
constexpr world::WholeRange kDamage{.least = 1, .most = 10};
constexpr std::string_view kFiredUponMessage = "WE'RE BEING FIRED UPON!";
constexpr std::int16_t kFreshMessageAge = 0;
constexpr int kBlobsPerShot = 5;
constexpr world::WholeRange kBlobX{.least = 1, .most = 640};
constexpr world::WholeRange kBlobY{.least = 1, .most = 480};
constexpr world::WholeRange kBlobSize{.least = 20, .most = 69};
constexpr int kShotShakeSweep = 2500;

void CloseIn(MissionState& mission, Enemy& enemy) {
  if (!world::IsInView(enemy.bearing, mission.heading)) return;
  world::AddWrapping(mission.approachTicks, 1);
  if (mission.approachTicks <= kApproachTicksLimit) return;
  mission.approachTicks = 0;
  if (const EnemyKind* kind = FindKind(enemy.status)) enemy.range -= kind->closingStep;
}

void DrawBlobAnywhere(platform::Platform& platform) {
  // Three draws, in this order: centre x, centre y, size.
  const int x = world::RandomWhole(platform, kBlobX);
  const int y = world::RandomWhole(platform, kBlobY);
  const int size = world::RandomWhole(platform, kBlobSize);
  world::DrawExplosionBlob(platform, {x, y}, size);
}

void FireAtPlayer(world::GameContext& context) {
  MissionState& mission = context.mission;
  platform::Platform& platform = context.platform;
  const int damage = world::RandomWhole(platform, kDamage);
  // Health is not limited here: the frame loop acts on it.
  world::AddWrapping(mission.health, -damage);
  mission.statusMessage = std::string(kFiredUponMessage);
  mission.messageAge = kFreshMessageAge;
  platform.Locate(1, 1);
  platform.Print(kFiredUponMessage, platform::After::LineEnd);
  for (int blob = 1; blob <= kBlobsPerShot; ++blob) DrawBlobAnywhere(platform);
  world::ShakeScreen(platform, kShotShakeSweep);
}

void FallBackAndFire(world::GameContext& context, Enemy& enemy) {
  if (const EnemyKind* kind = FindKind(enemy.status)) enemy.range += kind->fallingBackStep;
  // At any range.
  const bool fires = world::OneChanceIn(context.platform, context.mission.enemyFireOdds);
  if (fires) FireAtPlayer(context);
}

void Drift(const MissionState& mission, Enemy& enemy) {
  if (mission.horizonY > kDriftDownAbove) enemy.screenY += kDriftStep;
  if (mission.horizonY < kDriftUpBelow) enemy.screenY -= kDriftStep;
}

void LimitHeight(Enemy& enemy) {
  if (enemy.screenY < kHighestScreenY) enemy.screenY = kHighestScreenY;
  if (enemy.screenY > kLowestScreenY) enemy.screenY = kLowestScreenY;
}

// The range stays below 1: the enemy falls back from there once it is in the sector behind,
// and until then passes again on every call.
void PassIfTooClose(Enemy& enemy) {
  if (!(enemy.range < kPassingRange)) return;
  if (const EnemyKind* kind = FindKind(enemy.status)) enemy.status = kind->passesAs;
  enemy.bearing += kPassingJump;
  if (enemy.bearing > static_cast<float>(kBearingCircle)) enemy.bearing -= static_cast<float>(kBearingCircle);
}

void LimitRange(Enemy& enemy) {
  if (enemy.range > kLargestRange) enemy.range = kLargestRange;
}

}  // namespace

std::int16_t SectorCentre(const world::MissionState& mission, int offset) {
  int centre = mission.heading + offset;
  if (centre > kBearingCircle) centre -= kBearingCircle;
  return static_cast<std::int16_t>(centre);
}

void UpdateEnemies(world::GameContext& context) {
  MissionState& mission = context.mission;
  const std::int16_t behind = SectorCentre(mission, kBehindOffset);
  for (Enemy& enemy : context.enemies.Live()) {
    CloseIn(mission, enemy);
    if (world::IsInView(enemy.bearing, behind)) FallBackAndFire(context, enemy);
    Drift(mission, enemy);
    LimitHeight(enemy);
    PassIfTooClose(enemy);
    LimitRange(enemy);
  }
}

}  // namespace enemies
