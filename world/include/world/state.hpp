#pragma once
// The game's shared state: plain data that every part of the game works on, held with the
// platform in one game context that the procedures take.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace world {

// The game-wide variables. Integers are signed 16-bit, as on the original.
struct MissionState {
  std::int16_t level = 1;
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

// An enemy's status: destroyed, or one of the two kinds of live enemy. The kind sets how fast the
// enemy closes in and falls back and how it is marked; it swaps on each pass.
inline constexpr float kDestroyed = 0.0f;
inline constexpr float kRingedKind = 1.0f;  // yellow and red rings over the body
inline constexpr float kDiscKind = 2.0f;    // a dark upper disc and a brown hub

// One enemy: single-precision reals that only ever hold whole numbers.
struct Enemy {
  float bearing = 0;
  float screenY = 0;
  float range = 0;
  float status = 0;

  bool IsLive() const { return status != kDestroyed; }
};

// The mission's enemies in slots numbered 1..count, all fields 0 when created. The count is the
// mission's enemy count.
class EnemyTable {
 public:
  EnemyTable() = default;
  explicit EnemyTable(int count) : slots_(static_cast<std::size_t>(count > 0 ? count : 0)) {}
  Enemy& operator[](int slot) { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  const Enemy& operator[](int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  int size() const { return static_cast<int>(slots_.size()); }

  // Every slot in slot order, the destroyed ones too.
  auto begin() { return slots_.begin(); }
  auto end() { return slots_.end(); }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

  // The live enemies in slot order: the ones every frame moves, draws, marks on the radar and
  // may shoot.
  auto Live() { return LiveView<Enemy>{slots_.data(), slots_.data() + slots_.size()}; }
  auto Live() const { return LiveView<const Enemy>{slots_.data(), slots_.data() + slots_.size()}; }

 private:
  // The slots that hold a live enemy, skipping the rest. Written out rather than a ranges filter,
  // which the browser edition's older standard library lacks.
  template <typename Slot>
  struct LiveView {
    struct Iterator {
      Slot* at;
      Slot* end;
      Slot& operator*() const { return *at; }
      Iterator& operator++() {
        do ++at;
        while (at != end && !at->IsLive());
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Slot* first;
    Slot* last;
    Iterator begin() const {
      Slot* at = first;
      while (at != last && !at->IsLive()) ++at;
      return {at, last};
    }
    Iterator end() const { return {last, last}; }
  };

  std::vector<Enemy> slots_;
};

enum class Scene { Title, Menu, Help, Farewell, Mission, Defeat, Victory };

inline const char* SceneName(Scene scene) {
  switch (scene) {
    case Scene::Title:
      return "title";
    case Scene::Menu:
      return "menu";
    case Scene::Help:
      return "help";
    case Scene::Farewell:
      return "farewell";
    case Scene::Mission:
      return "mission";
    case Scene::Defeat:
      return "defeat";
    case Scene::Victory:
      return "victory";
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

// Where an enemy shows on the screen for the current heading: its bearing's x and its height's
// row, both as 16-bit whole numbers. The gun aims at this point and the enemy is drawn about it.
inline platform::Point EnemyOnScreen(const MissionState& mission, const Enemy& enemy) {
  return {BearingToScreenX(mission, enemy.bearing), static_cast<std::int16_t>(platform::StoreToInt(enemy.screenY))};
}

}  // namespace world
