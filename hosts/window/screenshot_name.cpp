#include "hosts/window/screenshot_name.hpp"

#include <cstdio>

namespace hosts::window {

std::string ScreenshotName(const std::tm& localTime, int sequence) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
  std::string name = std::string("flightsim-") + stamp;
  // Appended in place: GCC 12 at -O3 takes `"-" + std::to_string(...)` for an overlapping copy.
  if (sequence > 1) name.append("-").append(std::to_string(sequence));
  name.append(".png");
  return name;
}

}  // namespace hosts::window
