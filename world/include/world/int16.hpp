#pragma once
// The game's whole numbers are signed 16-bit, as on the original.
#include <cstdint>

namespace world {

// Adds to a 16-bit variable; a sum past either end wraps round to the other, as it did there.
inline void AddWrapping(std::int16_t& variable, int amount) { variable = static_cast<std::int16_t>(variable + amount); }

}  // namespace world
