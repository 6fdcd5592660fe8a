/*
 * Checks that a screenshot's name is its local time, padded with zeros, followed by a sequence
 * number from the second shot on.
 */
#include "hosts/window/screenshot_name.hpp"

#include <gtest/gtest.h>

namespace hosts::window {
namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

// Fields are printed as given: second 60 stays 60 instead of rolling into the next day. Sequence 1
// adds no suffix.
TEST(ScreenshotName, StampAndSequence) {
  EXPECT_EQ(ScreenshotName(At(2026, 12, 31, 9, 5, 7), 1), "flightsim-20261231-090507.png");
  EXPECT_EQ(ScreenshotName(At(2027, 1, 1, 23, 59, 60), 1), "flightsim-20270101-235960.png");  // a leap second
  EXPECT_EQ(ScreenshotName(At(2026, 3, 4, 0, 0, 0), 2), "flightsim-20260304-000000-2.png");
  EXPECT_EQ(ScreenshotName(At(2026, 3, 4, 0, 0, 0), 12), "flightsim-20260304-000000-12.png");
}

}  // namespace
}  // namespace hosts::window
