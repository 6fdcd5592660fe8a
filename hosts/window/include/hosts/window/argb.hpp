#pragma once
// The shown picture's attributes turned into 32-bit pixels through the palette: 0xAARRGGBB for
// the accelerated renderer's texture, or any 32-bit format whose channels are whole bytes (the
// window's own surface) through a table of the sixteen attributes' pixels.
#include <array>
#include <cstddef>
#include <cstdint>

namespace hosts::window {

// The pixel of each of the sixteen attributes, in the format being drawn.
using ColourTable = std::array<std::uint32_t, 16>;

// Each attribute's palette colour as 0xFFRRGGBB.
ColourTable ArgbColours(const std::array<int, 16>& palette);

// out[i] = colours[attributes[i] & 15].
void ConvertThroughColours(const std::uint8_t* attributes, std::size_t count, const ColourTable& colours,
                           std::uint32_t* out);

inline void ConvertToArgb(const std::uint8_t* attributes, std::size_t count, const std::array<int, 16>& palette,
                          std::uint32_t* out) {
  ConvertThroughColours(attributes, count, ArgbColours(palette), out);
}

}  // namespace hosts::window
