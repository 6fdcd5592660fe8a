// Chance, time and the two real-to-integer conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/clock.hpp"
#include "platform/numbers.hpp"
#include "platform/random.hpp"

namespace platform {
namespace {

// Holds number conversion, the random generator and the clock to exact results from fixed inputs.
// Each generator test starts with its own generator, and the clock functions take the seconds as
// an argument, so the tests can run in any order.
TEST(Numbers, WholePartRoundsDownAndStoringRoundsHalfToEven) {
  struct Case {
    double value;
    int whole;
    int stored;
  } cases[] = {{-0.5, -1, 0}, {2.5, 2, 2}, {3.5, 3, 4}, {-2.5, -3, -2}, {-1.2, -2, -1}, {7.0, 7, 7}, {0.49, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(WholePart(c.value), c.whole) << c.value;
    EXPECT_EQ(StoreToInt(c.value), c.stored) << c.value;
  }
}

TEST(Random, StartsAtTheProgramStartSeed) { EXPECT_EQ(RandomGenerator{}.seed(), 327680u); }

// From seed 0 the multiplier drops out, which leaves the increment 12820163 as the new seed.
TEST(Random, DrawFromSeedZero) {
  RandomGenerator rng;
  rng.set_seed(0);
  EXPECT_FLOAT_EQ(rng.Draw(), 12820163.0f / 16777216.0f);
  EXPECT_EQ(rng.seed(), 12820163u);
  // The next step follows the same recurrence, modulo 2^24.
  const auto expected = static_cast<std::uint32_t>((12820163ull * 16598013ull + 12820163ull) % (1ull << 24));
  rng.Draw();
  EXPECT_EQ(rng.seed(), expected);
}

// Bytes 4-5 and 6-7 form the words 0x2100 and 0x40AC; their exclusive or is the expected 0x61AC,
// placed above the kept 0xEF.
TEST(Random, ReseedReplacesBits8To23FromTheClockAndKeepsTheLowByte) {
  RandomGenerator rng;
  rng.set_seed(0xABCDEF);
  rng.Reseed(3600.5f);  // the double's bytes 4-7 are 00 21 AC 40
  EXPECT_EQ(rng.seed(), (0x61ACu << 8) | 0xEFu);
}

// A seed below 2^24 fits a float exactly, so even the largest, divided by 2^24, stays under 1.
TEST(Random, DrawsStayInTheUnitInterval) {
  RandomGenerator rng;
  for (int i = 0; i < 100000; ++i) {
    const float d = rng.Draw();
    ASSERT_GE(d, 0.0f);
    ASSERT_LT(d, 1.0f);
  }
}

// Readings are cut, not rounded, to hundredths: 18 ticks are 0.98866 s but read 0.98.
TEST(Clock, StepsOncePerTimerTickAndReadsHundredths) {
  struct Case {
    double trueSeconds;
    long long ticks;
    float reading;
  } cases[] = {
      {0.0, 0, 0.0f},
      {0.0549, 0, 0.0f},  // the first tick comes after 65536/1193180 s = 0.0549254 s
      {0.0550, 1, 0.05f},
      {1.0, 18, 0.98f},  // 18 ticks = 0.98866 s
      {36000.0, 655433, 35999.98f},
      {86399.99, 1573039, 86399.94f},
      {86400.5, 9, 0.49f},  // midnight: the clock restarts at 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TicksSinceMidnight(c.trueSeconds), c.ticks) << c.trueSeconds;
    EXPECT_FLOAT_EQ(ClockReading(c.trueSeconds), c.reading) << c.trueSeconds;
  }
}

TEST(Clock, NextTickIsTheNextBoundary) {
  const double t = 1.0;
  const double next = NextTickTime(t);
  EXPECT_GT(next, t);
  // Small margins step off the boundary itself, where floating-point rounding could put the tick
  // on either side.
  EXPECT_EQ(TicksSinceMidnight(next + 1e-9), TicksSinceMidnight(t) + 1);
  EXPECT_EQ(TicksSinceMidnight(next - 1e-6), TicksSinceMidnight(t));
}

}  // namespace
}  // namespace platform
