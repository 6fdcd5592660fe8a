// Which kind a newly placed enemy is.
#include "kinds.hpp"
#include "enemies/enemies.hpp"
#include "world/chance.hpp"

namespace enemies {
namespace {

constexpr int CountStartingKinds() {
  int count = 0;
  for (const EnemyKind& kind : kEnemyKinds) count += kind.startsMissions ? 1 : 0;
  return count;
}
constexpr int kStartingKinds = CountStartingKinds();
static_assert(kStartingKinds > 0, "a mission's set-up needs a kind of enemy that may start it");

}  // namespace

float DrawStartingStatus(platform::Platform& platform) {
  // One draw picks the n-th of the kinds that may start, in the order of their rows.
  int wanted = world::RandomWhole(platform, {.least = 1, .most = kStartingKinds});
  for (const EnemyKind& kind : kEnemyKinds) {
    if (kind.startsMissions && --wanted == 0) return kind.status;
  }
  return kEnemyKinds.front().status;  // not reached: the draw is one of the starting kinds
}

}  // namespace enemies
