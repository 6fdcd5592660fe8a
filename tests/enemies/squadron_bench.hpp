#pragma once
// A game context on the virtual machine with a prepared enemy table, and a record of the random
// draws the squadron makes: the clock is read once for every draw and nowhere else in these
// procedures, so the clock readings and the seed before them give back every draw in order.
#include <cstdint>
#include <vector>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/clock.hpp"
#include "platform/numbers.hpp"
#include "platform/random.hpp"
#include "support/game_machine.hpp"

namespace enemies_test {

class ClockRecordingBackend : public hosts::harness::VirtualBackend {
 public:
  using VirtualBackend::VirtualBackend;
  double TrueTimeOfDay(const platform::Platform& platform) override {
    const double time = VirtualBackend::TrueTimeOfDay(platform);
    readings.push_back(time);
    return time;
  }
  std::vector<double> readings;
};

struct SquadronBench : test_support::BasicGameMachine<ClockRecordingBackend> {
  SquadronBench() {
    platform.OpenScreen();
    world::MissionState& mission = context.mission;
    mission.heading = 60;
    mission.horizonY = 150;  // no drift
    mission.health = 100;
    mission.enemyFireOdds = 32767;  // firing is left to the tests that ask for it
  }

  void StartRecording() {
    seedBefore = platform.random().seed();
    backend.readings.clear();
  }

  // The draws made since StartRecording, in order, and the seed they leave: when it is the
  // game's seed, every draw was recorded.
  struct Replay {
    std::vector<float> draws;
    std::uint32_t seedAfter = 0;
  };
  Replay ReplayDraws() const {
    platform::RandomGenerator generator;
    generator.set_seed(seedBefore);
    Replay replay;
    for (double time : backend.readings) {
      generator.Reseed(platform::ClockReading(time));
      replay.draws.push_back(generator.Draw());
    }
    replay.seedAfter = generator.seed();
    return replay;
  }

  int NonBlankPixels() const {
    int count = 0;
    for (std::uint8_t attribute : platform.screen().pixels()) count += attribute != 0;
    return count;
  }

  std::uint32_t seedBefore = 0;
};

// ⌊u × count⌋ as the game takes it, in single precision.
inline int WholeBelow(float draw, int count) { return platform::WholePart(draw * static_cast<float>(count)); }

inline world::Enemy MakeEnemy(float bearing, float screenY, float range, float status) {
  world::Enemy enemy;
  enemy.bearing = bearing;
  enemy.screenY = screenY;
  enemy.range = range;
  enemy.status = status;
  return enemy;
}

}  // namespace enemies_test
