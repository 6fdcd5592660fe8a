#pragma once
// The game's way of using a random draw: reseed from the clock, draw a real d in [0, 1), and take
// the whole part of d × count plus the least value.
#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace world {

// The whole numbers least .. most, both included.
struct WholeRange {
  int least;
  int most;
  constexpr int Count() const { return most - least + 1; }
};

// One of the whole numbers in `range`, each as likely: RandomWhole(platform, {.least = 50, .most = 249}).
inline int RandomWhole(platform::Platform& platform, WholeRange range) {
  // d × count is worked out in single precision, as the original did.
  const float scaled = platform.RandomDraw() * static_cast<float>(range.Count());
  return platform::WholePart(scaled) + range.least;
}

// True on one draw in `odds`: a draw of 1 .. odds that comes up 1.
inline bool OneChanceIn(platform::Platform& platform, int odds) {
  return RandomWhole(platform, {.least = 1, .most = odds}) == 1;
}

}  // namespace world
