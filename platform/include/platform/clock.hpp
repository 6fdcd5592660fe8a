#pragma once
// The PC's time of day as the game reads it: seconds since midnight, stepping once per system
// timer tick (the 8253 timer's 1193180 Hz divided by 65536, about 18.2 ticks a second).

namespace platform {

inline constexpr double kTimerInputHz = 1193180.0;
// The timer chip counts its input down from 65536 for each of its 18.2 ticks a second.
inline constexpr double kCountsPerTick = 65536.0;
inline constexpr double kSecondsPerDay = 86400.0;

// Whole timer ticks since midnight for a true time of day t (seconds, wrapped into one day).
long long TicksSinceMidnight(double trueSeconds);
// The clock's reading for a true time of day: the hundredths of the last tick's time, as a
// single-precision real.
float ClockReading(double trueSeconds);
// The true time of day at which the tick after the one holding trueSeconds begins.
double NextTickTime(double trueSeconds);

}  // namespace platform
