#pragma once
// The game's chance: a 24-bit linear congruential generator that is reseeded from the clock
// before every draw.
#include <cstdint>

namespace platform {

class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartSeed = 327680;
  static constexpr std::uint32_t kMultiplier = 16598013;
  static constexpr std::uint32_t kIncrement = 12820163;
  static constexpr std::uint32_t kModulus = 1u << 24;

  // Replaces bits 8..23 of the seed with the exclusive-or of the two 16-bit words that make up
  // the upper half of the clock value widened to a double; bits 0..7 stay.
  void Reseed(float clockSeconds);
  // Advances the seed and returns it as a real in [0, 1).
  float Draw();

  std::uint32_t seed() const { return seed_; }
  void set_seed(std::uint32_t seed) { seed_ = seed % kModulus; }

 private:
  std::uint32_t seed_ = kStartSeed;
};

}  // namespace platform
