// What the harness's `state` command shows of the game: the scene, every game-wide variable
// under its own name, and the enemies of the current mission.
#include <algorithm>

#include "game/game.hpp"

namespace game {

platform::GameReport ReportGame(const GameContext& context) {
  const world::MissionState& m = context.mission;
  platform::GameReport report;
  report.scene = world::SceneName(context.scene);
  auto whole = [](std::int16_t value) { return platform::GameReport::Value{static_cast<long>(value)}; };
  report.mission = {
      {"level", whole(m.level)},
      {"enemyCount", whole(m.enemyCount)},
      {"enemyFireOdds", whole(m.enemyFireOdds)},
      {"health", whole(m.health)},
      {"kills", whole(m.kills)},
      {"heading", whole(m.heading)},
      {"planeX", whole(m.planeX)},
      {"planeY", whole(m.planeY)},
      {"planeVelX", whole(m.planeVelX)},
      {"horizonY", whole(m.horizonY)},
      {"bank", whole(m.bank)},
      {"turnTicks", whole(m.turnTicks)},
      {"approachTicks", whole(m.approachTicks)},
      {"messageAge", whole(m.messageAge)},
      {"statusMessage", m.statusMessage},
      {"frameKey", m.frameKey},
      {"turbulenceX", whole(m.turbulenceX)},
  };
  // Before the first mission the table is empty while enemyCount is still 0; never read past it.
  const int slots = std::min<int>(m.enemyCount, context.enemies.size());
  for (int slot = 1; slot <= slots; ++slot) {
    const world::Enemy& enemy = context.enemies[slot];
    report.enemies.push_back({enemy.bearing, enemy.screenY, enemy.range, enemy.status});
  }
  return report;
}

}  // namespace game
