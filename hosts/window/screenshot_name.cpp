#include "hosts/window/screenshot_name.hpp"

#include <cstdio>

namespace window_support {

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

std::optional<std::filesystem::path> NextScreenshotPath(
    const std::filesystem::path& folder, const std::tm& localTime,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  // No player takes this many in one second; a folder that claims them is not worth filling.
  constexpr int kMostInOneSecond = 9999;
  for (int sequence = 1; sequence <= kMostInOneSecond; ++sequence) {
    std::filesystem::path candidate = folder / ScreenshotName(localTime, sequence);
    if (!exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace window_support
