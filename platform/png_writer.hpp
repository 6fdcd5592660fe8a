#pragma once
// Pictures as 8-bit palette PNG files: pixel value = attribute, palette = what the attributes show.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace platform {

// Writes width x height attributes with the given 16 palette colours. Returns false (and leaves
// no partial file behind) when the file cannot be written.
bool WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                     const std::array<Rgb, 16>& colours);

std::array<Rgb, 16> PaletteColours(const std::array<int, 16>& palette);

}  // namespace platform
