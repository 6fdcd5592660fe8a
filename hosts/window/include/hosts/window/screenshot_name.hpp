#pragma once
// Screenshot names: flightsim-YYYYMMDD-HHMMSS.png, then -2, -3... for more in the same second.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace window_support {

// The name of the `sequence`-th screenshot (1 for the first) taken at `localTime`.
std::string ScreenshotName(const std::tm& localTime, int sequence);

// The first name for that second that is not already in `folder`, or nullopt when thousands are.
std::optional<std::filesystem::path> NextScreenshotPath(
    const std::filesystem::path& folder, const std::tm& localTime,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace window_support
