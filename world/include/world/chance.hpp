#pragma once
// The game's way of using a random draw: reseed from the clock, draw a real d in [0, 1), and take
// the whole part of d × count plus the least value.
#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace world {

// One of the count whole numbers least .. least + count − 1.
inline int RandomWhole(platform::Platform& platform, int count, int least) {
  // d × count is worked out in single precision, as the original did.
  const float scaled = platform.RandomDraw() * static_cast<float>(count);
  return platform::WholePart(scaled) + least;
}

// True on one draw in `odds`: a draw of 1 .. odds that comes up 1.
inline bool OneChanceIn(platform::Platform& platform, int odds) { return RandomWhole(platform, odds, 1) == 1; }

}  // namespace world
