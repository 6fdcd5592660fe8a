#pragma once
// The two ways the game turns a real into a whole number.
#include <cmath>
#include <cstdint>

namespace platform {

// Whole part of a real: rounds down, towards minus infinity (-0.5 gives -1).
inline int WholePart(double value) { return static_cast<int>(std::floor(value)); }

// Storing a real into an integer: nearest whole number, ties to even (2.5 gives 2, 3.5 gives 4).
inline int StoreToInt(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace platform
