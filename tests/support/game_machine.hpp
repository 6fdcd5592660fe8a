#pragma once
// The game on the virtual machine, as the game's tests use it: a backend, the platform on it and
// a game context on the platform, with the enemies a test places and a count of what is drawn.
#include <cstdint>
#include <vector>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/platform.hpp"
#include "world/state.hpp"

namespace test_support {

// Backend is the virtual backend or one derived from it that takes the same clock start.
template <typename Backend>
struct BasicGameMachine {
  explicit BasicGameMachine(double clockStart = hosts::harness::VirtualBackend::kDefaultClockStart)
      : backend(clockStart) {}

  // A fresh enemy table holding these enemies in slots 1, 2, ...
  void PlaceEnemies(const std::vector<world::Enemy>& enemies) {
    context.enemies = world::EnemyTable(static_cast<int>(enemies.size()));
    int slot = 0;
    for (world::Enemy& enemy : context.enemies) enemy = enemies[static_cast<std::size_t>(slot++)];
  }

  // How many pixels of the screen hold this attribute.
  int PixelsOfColour(int attribute) const {
    int count = 0;
    for (std::uint8_t pixel : platform.screen().pixels()) count += pixel == attribute;
    return count;
  }

  Backend backend;
  platform::Platform platform{backend};
  world::GameContext context{platform};
};

using GameMachine = BasicGameMachine<hosts::harness::VirtualBackend>;

}  // namespace test_support
