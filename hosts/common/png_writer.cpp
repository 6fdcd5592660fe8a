/*
 * Turns pixel buffers into complete PNG files in memory with libpng, and can put a palette picture
 * on disk. Both encoders share one template, which owns the libpng structures and the error exit,
 * while each passes a callback that feeds it exactly `height` rows. An empty string stands for an
 * encoding failure throughout.
 */
#include "hosts/common/png_writer.hpp"

#include <png.h>

#include <vector>

namespace hosts::common {
namespace {

// The io pointer is the `bytes` string that EncodePng registers, so libpng's output gathers there
// piece by piece.
extern "C" void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given a null flush function, libpng would use its stdio one, which takes the io pointer for a
// FILE*.
extern "C" void FlushNothing(png_structp) {}

}  // namespace

std::array<platform::Rgb, 16> PaletteColours(const std::array<int, 16>& palette) {
  std::array<platform::Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = platform::PaletteColour(palette[i]);
  return colours;
}

namespace {

// The PNG file's bytes for a picture whose rows `writeRows(png)` writes with png_write_row, after
// the header (and the palette, when given). Empty when libpng fails.
template <typename WriteRows>
std::string EncodePng(int width, int height, int colourType, const std::array<platform::Rgb, 16>* palette,
                      WriteRows writeRows) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Reached with `png` null, or with `png` made but `info` not; only what exists is freed.
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return {};
  }
  // An error in any later libpng call jumps back here, skipping destructors, so row callbacks
  // should own no objects needing one.
  if (setjmp(png_jmpbuf(png))) {  // libpng's way of telling an error
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[16];
  if (palette) {
    // Sixteen entries cover attributes 0 to 15.
    for (int i = 0; i < 16; ++i) entries[i] = {(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
    png_set_PLTE(png, info, entries, 16);
  }
  png_write_info(png, info);
  writeRows(png);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

std::string EncodePalettePng(const std::uint8_t* attributes, int width, int height,
                             const std::array<platform::Rgb, 16>& colours) {
  return EncodePng(width, height, PNG_COLOR_TYPE_PALETTE, &colours, [&](png_structp png) {
    for (int y = 0; y < height; ++y) {
      // One byte per pixel: at width 320, row 2 starts at byte 640.
      png_write_row(png, const_cast<png_bytep>(attributes + static_cast<std::ptrdiff_t>(y) * width));
    }
  });
}

std::string EncodeRgbPng(const std::uint32_t* pixels, int width, int height) {
  // Allocated outside the callback, so it is still freed after a libpng error jump.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  return EncodePng(width, height, PNG_COLOR_TYPE_RGB, nullptr, [&](png_structp png) {
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        // The casts keep the low eight bits: 0xFF123456 gives 0x12, 0x34, 0x56.
        row[3 * x] = static_cast<png_byte>(in[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(in[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(in[x]);
      }
      png_write_row(png, row.data());
    }
  });
}

std::string WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                            const std::array<platform::Rgb, 16>& colours, Durability durability) {
  // Checked first, so a refused path costs no encoding.
  if (std::string refused = CheckWritablePath(path); !refused.empty()) return refused;
  const std::string bytes = EncodePalettePng(attributes, width, height, colours);
  if (bytes.empty()) return "the picture could not be encoded";
  return WriteFileAtomically(path, bytes, durability);
}

}  // namespace hosts::common
