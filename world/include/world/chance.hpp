#pragma once
// The game's way of using a random draw: reseed from the clock, draw a real d in [0, 1), and take
// the whole part of d × count plus offset, giving offset .. offset + count − 1.
#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace world {

inline int DrawWhole(platform::Platform& platform, int count, int offset) {
  // d × count is worked out in single precision, as the original did.
  const float scaled = platform.RandomDraw() * static_cast<float>(count);
  return platform::WholePart(scaled) + offset;
}

}  // namespace world
