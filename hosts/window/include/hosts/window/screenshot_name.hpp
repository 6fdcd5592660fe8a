#pragma once
// Screenshot names: flightsim-YYYYMMDD-HHMMSS.png, then -2, -3... for more in the same second.
#include <ctime>
#include <string>

namespace hosts::window {

// The name of the `sequence`-th screenshot (1 for the first) taken at `localTime`.
std::string ScreenshotName(const std::tm& localTime, int sequence);

}  // namespace hosts::window
