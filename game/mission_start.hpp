#pragma once
// Where every mission starts; the l key brings the plane back to the same centre and level.
#include <cstdint>

namespace game {

inline constexpr std::int16_t kFullHealth = 100;
inline constexpr std::int16_t kStartingHeading = 60;
inline constexpr std::int16_t kCentreX = 320;
inline constexpr std::int16_t kLevelHorizonY = 150;

}  // namespace game
