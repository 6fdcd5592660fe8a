#include "platform/random.hpp"

#include <cstring>

namespace platform {

void RandomGenerator::Reseed(float clockSeconds) {
  const double widened = clockSeconds;
  std::uint64_t bits = 0;  // memcpy rather than std::bit_cast, which older standard libraries lack
  std::memcpy(&bits, &widened, sizeof bits);
  // Bytes 4-5 and 6-7 of the little-endian double, each read as a little-endian word.
  const auto low = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto high = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  seed_ = (seed_ & 0xFFu) | ((low ^ high) << 8);
}

float RandomGenerator::Draw() {
  seed_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * kMultiplier + kIncrement) % kModulus);
  return static_cast<float>(seed_) / static_cast<float>(kModulus);
}

}  // namespace platform
