#include "hosts/window/scanlines.hpp"

#include <algorithm>
#include <cstddef>

namespace platform {

const std::vector<int>& Scanlines::DarkRows(int height) {
  if (height == height_) return darkRows_;
  height_ = height;
  darkRows_.clear();
  dark_.assign(static_cast<std::size_t>(std::max(0, height)), false);
  for (int y = 0; y < height; ++y) {
    const bool last =
        y + 1 == height || SoftwareScaler::PictureRowAt(y + 1, height) != SoftwareScaler::PictureRowAt(y, height);
    if (!last) continue;
    darkRows_.push_back(y);
    dark_[static_cast<std::size_t>(y)] = true;
  }
  return darkRows_;
}

void Scanlines::Darken(std::uint8_t* out, int pitch, int width, int height,
                       const std::vector<SoftwareScaler::Band>& drawn, std::uint32_t colourMask) {
  DarkRows(height);
  // (3 x * 13108) >> 16 is 3 x / 5 rounded down for every channel x (0 to 255).
  static_assert(kKeptNumerator == 3 && kKeptDenominator == 5);
  constexpr std::uint32_t kByFifths = 13108;  // 65536 / 5, rounded up
  for (const SoftwareScaler::Band& band : drawn) {
    for (int y = band.first; y < band.first + band.count && y < height; ++y) {
      if (!dark_[static_cast<std::size_t>(y)]) continue;
      auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        std::uint32_t dark = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t channel = (p >> shift) & 0xFFu;
          dark |= ((channel * kKeptNumerator * kByFifths) >> 16) << shift;
        }
        row[x] = (dark & colourMask) | (p & ~colourMask);
      }
    }
  }
}

}  // namespace platform
