#pragma once
// Pictures as 8-bit palette PNG files: pixel value = attribute, palette = what the attributes show.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/atomic_file.hpp"
#include "platform/screen.hpp"

namespace platform {

// The PNG file's bytes for width x height attributes with the given 16 palette colours.
std::string EncodePalettePng(const std::uint8_t* attributes, int width, int height, const std::array<Rgb, 16>& colours);

// Writes that picture to `path` whole or not at all (see atomic_file.hpp). Returns an empty
// string, or why it could not be written; whatever was at `path` is then left as it was.
std::string WritePalettePng(const std::string& path, const std::uint8_t* attributes, int width, int height,
                            const std::array<Rgb, 16>& colours, Durability durability = Durability::kSynced);

std::array<Rgb, 16> PaletteColours(const std::array<int, 16>& palette);

}  // namespace platform
