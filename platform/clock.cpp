/*
 * Turns a true time in seconds into the coarse clock of the timer tick. ClockReading and
 * NextTickTime both build on the tick count, so a reading changes only where a tick begins.
 */
#include "platform/clock.hpp"

#include <cmath>

namespace platform {
namespace {
double WrapIntoDay(double seconds) {
  // fmod keeps the sign of its argument, so -1 stays -1 here and becomes 86399 below.
  double wrapped = std::fmod(seconds, kSecondsPerDay);
  if (wrapped < 0) wrapped += kSecondsPerDay;
  return wrapped;
}
}  // namespace

long long TicksSinceMidnight(double trueSeconds) {
  return static_cast<long long>(std::floor(WrapIntoDay(trueSeconds) * kTimerInputHz / kCountsPerTick));
}

float ClockReading(double trueSeconds) {
  const long long ticks = TicksSinceMidnight(trueSeconds);
  // At 1.0 s, 18 ticks have passed; they began at 0.9886 s, cut down to 98 hundredths, so the
  // clock reads 0.98.
  const auto hundredths =
      static_cast<long long>(std::floor(static_cast<double>(ticks) * kCountsPerTick * 100.0 / kTimerInputHz));
  return static_cast<float>(hundredths) / 100.0f;
}

double NextTickTime(double trueSeconds) {
  // Keeps the whole days, so the result lies on the caller's time line: from 1.0 the next tick,
  // number 19, is at about 1.0436.
  const double dayStart = trueSeconds - WrapIntoDay(trueSeconds);
  const long long next = TicksSinceMidnight(trueSeconds) + 1;
  double at = dayStart + static_cast<double>(next) * kCountsPerTick / kTimerInputHz;
  // Guard against rounding putting the boundary at or before the current time.
  if (at <= trueSeconds) at = trueSeconds + 1e-6;
  return at;
}

}  // namespace platform
