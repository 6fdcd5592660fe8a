#pragma once
// The shown picture's attributes turned into 32-bit pixels (0xAARRGGBB) through the palette, for
// the window's texture.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

void ConvertToArgb(const std::uint8_t* attributes, std::size_t count, const std::array<int, 16>& palette,
                   std::uint32_t* out);

}  // namespace platform
