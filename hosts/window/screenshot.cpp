#include "hosts/window/screenshot.hpp"

#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/png_writer.hpp"
#include "hosts/common/small_file.hpp"
#include "hosts/window/screenshot_name.hpp"
#include "hosts/window/xdg_paths.hpp"

namespace hosts::window {

ScreenshotResult SaveScreenshot(const std::uint32_t* pixels, int width, int height) {
  const Environment environment = ProcessEnvironment();
  const std::string home = environment("HOME").value_or("");
  const auto shown = [&](const std::filesystem::path& path) { return hosts::common::ShownPath(path.string(), home); };
  ScreenshotResult result;
  std::optional<std::string> userDirs;
  if (const auto file = UserDirsPath(environment)) {
    // The desktop's folder names are a few lines; more is not that file.
    constexpr std::size_t kLargestUserDirs = 64 * 1024;
    const hosts::common::SmallFile read = hosts::common::ReadSmallFile(file->string(), kLargestUserDirs, shown(*file));
    if (read.outcome == hosts::common::SmallFile::Outcome::kRead) userDirs = read.text;
    if (read.outcome == hosts::common::SmallFile::Outcome::kRefused) result.warning = read.reason;
  }
  const auto folder = PicturesFolder(environment, userDirs);
  if (!folder) {
    result.text = "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
    return result;
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) {
    result.text = "cannot create " + shown(*folder) + ": " + error.message();
    return result;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string bytes = hosts::common::EncodeRgbPng(pixels, width, height);
  if (bytes.empty()) {
    result.text = "the picture could not be encoded";
    return result;
  }
  // No player takes this many in one second; a folder that claims them is not worth filling.
  constexpr int kMostInOneSecond = 9999;
  std::string placedAs;
  // Mended: the name is taken in the same step as the picture is put there, so two games saving
  // in the same second each get a file of their own instead of one replacing the other's.
  const std::string failure = hosts::common::WriteNewFileAtomically(
      folder->string(), [&](int sequence) { return ScreenshotName(local, sequence); }, kMostInOneSecond, bytes,
      placedAs);
  if (!failure.empty()) {
    result.text = "cannot write in " + shown(*folder) + ": " + failure;
    return result;
  }
  result.saved = true;
  result.text = shown(placedAs);
  return result;
}

}  // namespace hosts::window
