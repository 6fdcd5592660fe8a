#pragma once
// The two kinds of live enemy, one row each: how far it closes in and falls back, and how it is
// marked over its grey body. Adding a kind adds a status and a row.
#include <array>

#include "world/state.hpp"

namespace enemies {

enum class Marking { Rings, DiscAndHub };

struct EnemyKind {
  float status;
  float closingStep;      // range lost when the approach counter lets it move in, in front
  float fallingBackStep;  // range gained each frame in the sector behind
  Marking marking;
};

inline constexpr std::array<EnemyKind, 2> kEnemyKinds = {{
    {world::kRingedKind, 1.0f, 3.0f, Marking::Rings},     // yellow and red rings
    {world::kDiscKind, 2.0f, 2.0f, Marking::DiscAndHub},  // a dark upper disc and a brown hub
}};

// The row of a status, or none for a status that is no kind (a destroyed enemy).
inline const EnemyKind* FindKind(float status) {
  for (const EnemyKind& kind : kEnemyKinds) {
    if (kind.status == status) return &kind;
  }
  return nullptr;
}

}  // namespace enemies
