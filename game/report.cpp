// What the harness's `state` command shows of the game: the scene, every game-wide variable
// under its own name, and the enemies of the current mission.
#include "game/game.hpp"

namespace game {

// Only reads the context, so asking for a report leaves the game as it was. The result holds the
// scene's name, one group of named mission values and one list with an entry per enemy.
platform::Report ReportGame(const world::GameContext& context) {
  const world::MissionState& m = context.mission;
  platform::Report report;
  report.scene = world::SceneName(context.scene);
  // Takes its argument as a long, so whole numbers of different integer types enter the report as
  // one kind of value. The two text fields go in without it.
  auto whole = [](long value) { return platform::Report::Value{value}; };
  report.groups.push_back({"mission",
                           {
                               {"level", whole(m.level)},
                               {"enemyCount", whole(context.enemies.size())},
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
                           }});
  // Before the first mission the table is empty.
  std::vector<platform::Report::Fields> enemies;
  // Walks the whole table, not Live() as the gun does, so a destroyed enemy keeps its entry and
  // shows its status. At level 1 the list has 3 entries throughout, matching enemyCount.
  for (const world::Enemy& enemy : context.enemies) {
    // Braces refuse a narrowing conversion, so a field changed to an integer type would stop
    // compiling here.
    enemies.push_back({{"bearing", double{enemy.bearing}},
                       {"screenY", double{enemy.screenY}},
                       {"range", double{enemy.range}},
                       {"status", double{enemy.status}}});
  }
  // Pushed even when empty, so a reader finds the list before the first mission too.
  report.lists.push_back({"enemies", std::move(enemies)});
  return report;
}

}  // namespace game
