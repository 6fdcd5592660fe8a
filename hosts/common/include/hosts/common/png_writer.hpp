#pragma once
// Pictures as PNG files: 8-bit palette pictures (pixel value = attribute, palette = what the
// attributes show), and the window's own pixels as RGB.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/atomic_file.hpp"
#include "platform/screen.hpp"

namespace hosts::common {

// The PNG file's bytes for width x height attributes with the given 16 palette colours.
std::string EncodePalettePng(const std::uint8_t* attributes, int width, int height,
                             const std::array<platform::Rgb, 16>& colours);

// Writes that picture to `path` whole or not at all (see atomic_file.hpp). Returns an empty
// string, or why it could not be written; whatever was at `path` is then left as it was.
std::string WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                            const std::array<platform::Rgb, 16>& colours, Durability durability = Durability::kSynced);

// The PNG file's bytes for width x height pixels of 0xAARRGGBB, the alpha not kept (the window's screenshot).
std::string EncodeRgbPng(const std::uint32_t* pixels, int width, int height);

std::array<platform::Rgb, 16> PaletteColours(const std::array<int, 16>& palette);

}  // namespace hosts::common
