#include "hosts/common/png_writer.hpp"

#include <png.h>

namespace platform {
namespace {

extern "C" void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

extern "C" void FlushNothing(png_structp) {}

}  // namespace

std::array<Rgb, 16> PaletteColours(const std::array<int, 16>& palette) {
  std::array<Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(palette[i]);
  return colours;
}

std::string EncodePalettePng(const std::uint8_t* attributes, int width, int height,
                             const std::array<Rgb, 16>& colours) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return {};
  }
  if (setjmp(png_jmpbuf(png))) {  // libpng's way of telling an error
    png_destroy_write_struct(&png, &info);
    return {};
  }
  {
    png_set_write_fn(png, &bytes, AppendToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[16];
    for (int i = 0; i < 16; ++i) entries[i] = {colours[i].r, colours[i].g, colours[i].b};
    png_set_PLTE(png, info, entries, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(attributes + static_cast<std::ptrdiff_t>(y) * width));
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                            const std::array<Rgb, 16>& colours, Durability durability) {
  if (std::string refused = CheckWritablePath(path); !refused.empty()) return refused;
  const std::string bytes = EncodePalettePng(attributes, width, height, colours);
  if (bytes.empty()) return "the picture could not be encoded";
  return WriteFileAtomically(path, bytes, durability);
}

}  // namespace platform
