#include "platform/rgba.hpp"

#include "platform/screen.hpp"

namespace platform {

void ConvertToArgb(const std::uint8_t* attributes, std::size_t count, const std::array<int, 16>& palette,
                   std::uint32_t* out) {
  std::uint32_t lut[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = PaletteColour(palette[i]);
    lut[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = lut[attributes[i] & 15];
}

}  // namespace platform
