#pragma once
// The kinds of live enemy, one row each: how far it closes in and falls back, what it becomes when
// it flies past the player, whether a mission may start with one, and how it is marked over its
// grey body. Adding a kind adds a status, a row and, for a new look, its drawing.
#include <array>

#include "world/state.hpp"

namespace enemies {

enum class Marking { Rings, DiscAndHub };

struct EnemyKind {
  float status;
  float closingStep;      // range lost when the approach counter lets it move in, in front
  float fallingBackStep;  // range gained each frame in the sector behind
  float passesAs;         // the status it takes when it flies past the player
  bool startsMissions;    // whether a mission's set-up may place one
  Marking marking;
};

inline constexpr auto kEnemyKinds = std::to_array<EnemyKind>({
    {world::kRingedKind, 1.0f, 3.0f, world::kDiscKind, true, Marking::Rings},       // yellow and red rings
    {world::kDiscKind, 2.0f, 2.0f, world::kRingedKind, true, Marking::DiscAndHub},  // a dark upper disc, a brown hub
});

// The row of a status, or none for a status that is no kind (a destroyed enemy).
inline const EnemyKind* FindKind(float status) {
  for (const EnemyKind& kind : kEnemyKinds) {
    if (kind.status == status) return &kind;
  }
  return nullptr;
}

}  // namespace enemies
