#include "hosts/window/screenshot.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/png_writer.hpp"
#include "hosts/window/screenshot_name.hpp"
#include "hosts/window/xdg_paths.hpp"

namespace window_support {

namespace {

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ScreenshotResult SaveScreenshot(const std::uint32_t* pixels, int width, int height) {
  const Environment environment = ProcessEnvironment();
  std::optional<std::string> userDirs;
  if (const auto file = UserDirsPath(environment)) userDirs = ReadText(*file);
  const auto folder = PicturesFolder(environment, userDirs);
  if (!folder) return {false, "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)"};
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return {false, "cannot create " + folder->string() + ": " + error.message()};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto path = NextScreenshotPath(*folder, local, [](const std::filesystem::path& candidate) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored));
  });
  if (!path) return {false, "too many screenshots in this second"};
  const std::string bytes = platform::EncodeRgbPng(pixels, width, height);
  if (bytes.empty()) return {false, "the picture could not be encoded"};
  if (std::string failure = platform::WriteFileAtomically(path->string(), bytes); !failure.empty()) {
    return {false, failure};
  }
  return {true, path->filename().string()};
}

}  // namespace window_support
