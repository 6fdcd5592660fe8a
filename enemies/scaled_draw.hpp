#pragma once
// A random draw as the squadron uses it: the platform reseeds from the clock and draws u in
// [0, 1); the whole part of u × count gives 0 .. count − 1.
#include "platform/numbers.hpp"
#include "platform/platform.hpp"

namespace enemies {

inline int DrawWholeBelow(platform::Platform& platform, int count) {
  // u × count is worked out in single precision, as the original did.
  const float scaled = platform.RandomDraw() * static_cast<float>(count);
  return platform::WholePart(scaled);
}

}  // namespace enemies
