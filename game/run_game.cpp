// The program's flow from title to missions, and the set-up of each mission.
#include <algorithm>

#include "enemies/enemies.hpp"
#include "game/game.hpp"
#include "mission_start.hpp"
#include "platform/colours.hpp"
#include "screens/screens.hpp"
#include "world/chance.hpp"

namespace game {
namespace {

// Each level brings two more enemies and more frequent fire from behind, within these bounds.
constexpr long kMostEnemies = 30;
constexpr long kFewestFireOdds = 20;

// A new enemy's bearing, height and range are drawn from these; its bearing again until it is one
// where an enemy may start.
constexpr world::WholeRange kStartingBearings{.least = 1, .most = 120};
constexpr world::WholeRange kStartingScreenYs{.least = 50, .most = 249};
constexpr world::WholeRange kStartingRanges{.least = 5, .most = 39};

// Where a new enemy may start: not in view of the starting heading 60 (50..70) and not close to
// the seam (1..10, 110..120).
bool IsStartingBearing(float bearing) {
  if (bearing >= 110 || bearing <= 10) return false;
  return !world::IsInView(bearing, kStartingHeading);
}

}  // namespace

[[noreturn]] void RunGame(world::GameContext& context) {
  screens::RunTitle(context);
  screens::RunMainMenu(context);
  context.mission.level = 1;
  for (;;) {
    SetUpMission(context);
    switch (RunFrames(context)) {
      case MissionOutcome::Quit:
        // New Game replays the same level from its start.
        screens::RunMainMenu(context);
        break;
      case MissionOutcome::Defeat:
        // The crash, its closing text, then level 1 and the menu, all inside ShowDefeat; New Game
        // there starts the next mission at level 1.
        screens::ShowDefeat(context);
        break;
      case MissionOutcome::Victory:
        screens::ShowVictory(context);  // the next level follows at once
        break;
    }
  }
}

void SetUpMission(world::GameContext& context) {
  world::MissionState& mission = context.mission;
  // Mended: 100 − 10 × level and 2 × level + 1 overflow a 16-bit integer long before level does,
  // so they are worked out wider; every level up to 32767 then gets the bounded values.
  const long level = mission.level;
  const long fireOdds = std::max(100 - 10 * level, kFewestFireOdds);
  const long enemyCount = std::min(2 * level + 1, kMostEnemies);
  mission.enemyFireOdds = static_cast<std::int16_t>(fireOdds);

  mission.health = kFullHealth;
  mission.kills = 0;
  mission.heading = kStartingHeading;
  mission.planeX = kCentreX;
  mission.planeY = kLevelHorizonY;  // the marker rides on the horizon
  mission.planeVelX = 0;
  mission.bank = 0;
  mission.horizonY = kLevelHorizonY;

  context.enemies = world::EnemyTable(static_cast<int>(enemyCount));
  SpawnEnemies(context);

  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  platform.Clear();
  platform.SetColours(platform::Attribute::kWhite, platform::DisplayColour::kBlue);  // text on the sky
  context.scene = world::Scene::Mission;
}

void SpawnEnemies(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  for (world::Enemy& enemy : context.enemies) {
    // Redraw all four fields until the bearing is an allowed start; there is no attempt limit.
    do {
      enemy.bearing = static_cast<float>(world::RandomWhole(platform, kStartingBearings));
      enemy.screenY = static_cast<float>(world::RandomWhole(platform, kStartingScreenYs));
      enemy.range = static_cast<float>(world::RandomWhole(platform, kStartingRanges));
      enemy.status = enemies::DrawStartingStatus(platform);
    } while (!IsStartingBearing(enemy.bearing));
  }
}

}  // namespace game
