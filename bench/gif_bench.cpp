// A minute of play exported as the animated GIF: 1800 pictures, 30 a second, of a mission at level
// 15 with ten enemies in view, whose view turns and whose enemies move, each drawn by the game's own calls on the
// harness's backend and written with the replays' GIF writer into a temporary folder, Finish included. The export must
// stay well ahead of the time it shows (target: a minute within 10 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include "bench/comparison.hpp"
#include "enemies/enemies.hpp"
#include "game/game.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "hosts/window/gif_writer.hpp"

namespace {

constexpr int kPicturesPerSecond = 30;
constexpr int kSeconds = 60;
// Six seconds of distinct pictures, shown ten times over: a minute without holding a minute's
// pictures in memory.
constexpr int kDistinctPictures = 6 * kPicturesPerSecond;
constexpr double kMinuteBudgetSeconds = 10;

struct ShownPicture {
  std::vector<std::uint8_t> attributes;
  std::array<int, 16> palette;
};

// Ten enemies spread across the view at ranges 1 to 10, of both kinds (as in the frame's benchmark).
void PlaceEnemiesInView(world::GameContext& context) {
  for (int slot = 1; slot <= 10 && slot <= context.enemies.size(); ++slot) {
    world::Enemy& enemy = context.enemies[slot];
    enemy.bearing = static_cast<float>(context.mission.heading - 10 + 2 * slot - 1);
    enemy.screenY = static_cast<float>(80 + 20 * slot);
    enemy.range = static_cast<float>(slot);
    enemy.status = static_cast<float>(1 + slot % 2);
  }
}

std::vector<ShownPicture> MissionPictures() {
  hosts::harness::VirtualBackend backend;
  platform::Platform machine(backend);
  world::GameContext context(machine);
  context.mission.level = 15;
  game::SetUpMission(context);
  PlaceEnemiesInView(context);
  std::vector<ShownPicture> pictures;
  for (int i = 0; i < kDistinctPictures; ++i) {
    context.mission.heading = static_cast<std::int16_t>((context.mission.heading + 1) % 360);
    machine.Clear();
    game::DrawHud(context);
    game::DrawCockpit(context);
    enemies::DrawEnemies(context);
    enemies::DrawRadar(context);
    enemies::UpdateEnemies(context);
    ShownPicture shown{{}, machine.screen().palette()};
    platform::ComposeShownPicture(machine.CurrentPicture(), shown.attributes);
    pictures.push_back(std::move(shown));
  }
  return pictures;
}

void MinuteOfMission(benchmark::State& state) {
  const std::vector<ShownPicture> pictures = MissionPictures();
  char name[] = "/tmp/flightsim-gif-bench-XXXXXX";
  const std::string folder = mkdtemp(name);
  const std::string path = folder + "/minute.gif";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    auto created = hosts::window::AnimatedGif::Create(path);
    if (auto* refused = std::get_if<std::string>(&created)) {
      state.SkipWithError(refused->c_str());
      break;
    }
    auto& gif = std::get<hosts::window::AnimatedGif>(created);
    for (int i = 0; i < kSeconds * kPicturesPerSecond; ++i) {
      const ShownPicture& shown = pictures[static_cast<std::size_t>(i % kDistinctPictures)];
      gif.Add(shown.attributes, shown.palette, 1.0 / kPicturesPerSecond);
    }
    if (std::string failed = gif.Finish(); !failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
    bytes = std::filesystem::file_size(path);
  }
  state.counters["gif_bytes"] = static_cast<double>(bytes);
  if (std::getenv("FLIGHTSIM_BENCH_KEEP_GIF") == nullptr) std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // A minute takes seconds: each repetition one export, three of them.
  bench::Register("gif/minute_of_mission_30_per_second", MinuteOfMission)->Iterations(1)->Repetitions(3);
  return bench::RunAndCompare(
      argc, argv,
      {{"a minute of a mission as an animated GIF, 30 pictures a second", "gif/minute_of_mission_30_per_second", "",
        bench::Goal::WithinSeconds, kMinuteBudgetSeconds}});
}
