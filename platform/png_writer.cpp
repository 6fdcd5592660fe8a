/*
 * Writes rows of attribute bytes, unchanged, as an 8-bit indexed PNG whose 16 palette entries give
 * them their colours. PaletteColours builds those entries from palette values, and WritePalettePng
 * stores them ahead of the rows. Once the file is open, each later failure leads through the same
 * cleanup, which removes the file.
 */
#include "platform/png_writer.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

namespace platform {

std::array<Rgb, 16> PaletteColours(const std::array<int, 16>& palette) {
  std::array<Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(palette[i]);
  return colours;
}

bool WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                     const std::array<Rgb, 16>& colours) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // libpng reports an error by jumping back here with a non-zero value, so a failed write skips
  // the block below and still reaches the cleanup.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entries[16];
    for (int i = 0; i < 16; ++i) entries[i] = {colours[i].r, colours[i].g, colours[i].b};
    png_set_PLTE(png, info, entries, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(attributes + static_cast<std::ptrdiff_t>(y) * width));
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
