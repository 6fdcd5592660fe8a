#include "hosts/window/screenshot.hpp"

#include <png.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "hosts/common/atomic_file.hpp"
#include "hosts/window/screenshot_name.hpp"
#include "hosts/window/xdg_paths.hpp"

namespace window_support {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string EncodeRgbPng(const std::uint32_t* pixels, int width, int height) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return {};
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {  // libpng's way of telling an error
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(in[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(in[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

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
  const std::string bytes = EncodeRgbPng(pixels, width, height);
  if (bytes.empty()) return {false, "the picture could not be encoded"};
  if (std::string failure = platform::WriteFileAtomically(path->string(), bytes); !failure.empty()) {
    return {false, failure};
  }
  return {true, path->filename().string()};
}

}  // namespace window_support
