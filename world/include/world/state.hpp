#pragma once
// The game's shared state: plain data that every part of the game works on, held with the
// platform in one game context that the procedures take.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace world {

// The game-wide variables. Integers are signed 16-bit, as on the original.
struct MissionState {
  std::int16_t level = 1;
  std::int16_t enemyCount = 0;
  std::int16_t enemyFireOdds = 0;
  std::int16_t health = 0;
  std::int16_t kills = 0;
  std::int16_t heading = 0;
  std::int16_t planeX = 0;
  std::int16_t planeY = 0;
  std::int16_t planeVelX = 0;
  std::int16_t horizonY = 0;
  std::int16_t bank = 0;
  std::int16_t turnTicks = 0;
  std::int16_t approachTicks = 0;
  std::int16_t messageAge = 0;
  std::string statusMessage;
  std::string frameKey;
  std::int16_t turbulenceX = 0;
};

// One enemy: single-precision reals that only ever hold whole numbers. Status 0 is destroyed,
// 1 and 2 are the two kinds of live enemy.
struct Enemy {
  float bearing = 0;
  float screenY = 0;
  float range = 0;
  float status = 0;
};

// Enemy slots numbered 1..count, all fields 0 when created.
class EnemyTable {
 public:
  EnemyTable() = default;
  explicit EnemyTable(int count) : slots_(static_cast<std::size_t>(count > 0 ? count : 0)) {}
  Enemy& operator[](int slot) { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  const Enemy& operator[](int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  int size() const { return static_cast<int>(slots_.size()); }

 private:
  std::vector<Enemy> slots_;
};

// Where the program is, for the harness's reports.
enum class Scene { Title, Menu, Help, Farewell, Mission, Defeat, Victory };

inline const char* SceneName(Scene scene) {
  switch (scene) {
    case Scene::Title: return "title";
    case Scene::Menu: return "menu";
    case Scene::Help: return "help";
    case Scene::Farewell: return "farewell";
    case Scene::Mission: return "mission";
    case Scene::Defeat: return "defeat";
    case Scene::Victory: return "victory";
  }
  return "none";
}

struct GameContext {
  explicit GameContext(platform::Platform& p) : platform(p) {}
  platform::Platform& platform;
  MissionState mission;
  EnemyTable enemies;
  Scene scene = Scene::Title;
};

// Bearings lie on a circle of 0..120; a bearing is in view of a centre when it lies within ten
// of it, both ends included, compared as plain numbers with no wrap-around at the seam.
inline bool IsInView(float bearing, int centre) {
  return static_cast<float>(centre - 10) <= bearing && bearing <= static_cast<float>(centre + 10);
}

// The screen x of a bearing for the current heading: the heading lies at x 320, and each bearing
// to the left of it 32 pixels further left.
inline std::int16_t BearingToScreenX(const MissionState& mission, float bearing) {
  return static_cast<std::int16_t>(
      platform::StoreToInt((static_cast<float>(mission.heading) + 10.0f - bearing) * 32.0f));
}

}  // namespace world
