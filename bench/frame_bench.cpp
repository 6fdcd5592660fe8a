// One whole frame's work, without its wait: the clear, the HUD, the cockpit, the enemies, the
// radar and the enemies' update, at level 15 with 30 enemies, ten of them in view and close.
#include <benchmark/benchmark.h>

#include "bench/comparison.hpp"
#include "enemies/enemies.hpp"
#include "game/game.hpp"
#include "hosts/harness/virtual_backend.hpp"

namespace {

constexpr std::int16_t kLevel = 15;
constexpr int kEnemiesInView = 10;
// A frame must take well under one clock tick (about 55 ms): this is under 1 % of it.
constexpr double kFrameBudgetSeconds = 0.3e-3;

// Ten enemies spread across the view at ranges 1 to 10 (the largest drawings), of both kinds,
// and the other twenty around the circle, two of them in the sector behind, where they may fire.
void PlaceEnemies(world::GameContext& context) {
  world::EnemyTable& enemies = context.enemies;
  const int heading = context.mission.heading;
  for (int slot = 1; slot <= kEnemiesInView; ++slot) {
    world::Enemy& enemy = enemies[slot];
    enemy.bearing = static_cast<float>(heading - 10 + 2 * slot - 1);
    enemy.screenY = static_cast<float>(80 + 20 * slot);
    enemy.range = static_cast<float>(slot);
    enemy.status = static_cast<float>(1 + slot % 2);
  }
  // Ten on each side of the view, five bearings apart.
  constexpr int kFirstLeftBearing = 3;
  constexpr int kFirstRightBearing = 73;
  constexpr int kBearingStep = 5;
  for (int k = 0; k < enemies.size() - kEnemiesInView; ++k) {
    world::Enemy& enemy = enemies[kEnemiesInView + 1 + k];
    const int side = k % 2 == 0 ? kFirstLeftBearing : kFirstRightBearing;
    enemy.bearing = static_cast<float>(side + kBearingStep * (k / 2));
    enemy.screenY = static_cast<float>(60 + 10 * k);
    enemy.range = static_cast<float>(20 + k);
    enemy.status = static_cast<float>(1 + k % 2);
  }
}

void WholeFrame(benchmark::State& state) {
  hosts::harness::VirtualBackend backend;
  platform::Platform machine(backend);
  world::GameContext context(machine);
  context.mission.level = kLevel;
  game::SetUpMission(context);
  PlaceEnemies(context);
  const world::MissionState startMission = context.mission;
  const world::EnemyTable startEnemies = context.enemies;
  if (startEnemies.size() != 30) {
    state.SkipWithError("level 15 should bring 30 enemies");
    return;
  }

  // Each run starts from the same mission; only the clock, and so the draws, move on.
  bench::TimeEach(
      state,
      [&] {
        context.mission = startMission;
        context.enemies = startEnemies;
      },
      [&] {
        machine.Clear();
        game::DrawHud(context);
        game::DrawCockpit(context);
        enemies::DrawEnemies(context);
        enemies::DrawRadar(context);
        enemies::UpdateEnemies(context);
        benchmark::DoNotOptimize(machine.screen().pixels().data());
      });
  state.counters["shown_pictures"] =
      benchmark::Counter(static_cast<double>(backend.pictures()), benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  bench::Register("frame/level15_30_enemies", WholeFrame)->UseManualTime();
  return bench::RunAndCompare(argc, argv,
                              {{"one frame's work, level 15, 30 enemies (10 in view, range 1-10)",
                                "frame/level15_30_enemies", "", bench::Goal::WithinSeconds, kFrameBudgetSeconds}});
}
