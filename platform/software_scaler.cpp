#include "platform/software_scaler.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/screen.hpp"

namespace platform {
namespace {

// The colour a weight/256 of the way from a to b, channel by channel.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned weight) {
  const std::uint32_t redBlue = (((a & 0xFF00FFu) * (256 - weight) + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * (256 - weight) + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

// Each byte a weight/256 of the way from a's to b's (each channel of two rows of pixels).
void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int count, unsigned weight) {
  int i = 0;
#ifdef __SSE2__
  // Sixteen at a time in 16-bit lanes: a byte times at most 256 still fits.
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), keep),
                                                     _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), take)),
                                       8);
    const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), keep),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), take)),
                                        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<std::uint8_t>((a[i] * (256 - weight) + b[i] * weight) >> 8);
}

}  // namespace

SoftwareScaler::Sample SoftwareScaler::SampleAt(int d, int up, int size) {
  // Destination pixel d looks at (d + 0.5) * up / size - 0.5 of the upscaled line.
  const long long at = std::max(0LL, (2LL * d + 1) * up * 128 / size - 128);
  const int first = std::min(static_cast<int>(at >> 8), up - 1);
  return {first, std::min(first + 1, up - 1), static_cast<unsigned>(at & 255)};
}

void SoftwareScaler::Scale(const std::uint32_t* argb, int factorX, int factorY, std::uint8_t* out, int pitch,
                           int width, int height) {
  Prepare(factorX, width);
  wideSource_[0] = wideSource_[1] = -1;
  const int upH = kScreenHeight * factorY;
  for (int y = 0; y < height; ++y) {
    // Each destination row blends at most two rows of the picture scaled across.
    const Sample down = SampleAt(y, upH, height);
    const int r0 = down.first / factorY, r1 = down.second / factorY;
    auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint32_t* upper = Wide(argb, r0, width);
    if (r0 == r1 || down.weight == 0) {
      std::memcpy(row, upper, static_cast<std::size_t>(width) * 4);
      continue;
    }
    const std::uint32_t* lower = Wide(argb, r1, width);
    BlendBytes(reinterpret_cast<const std::uint8_t*>(upper), reinterpret_cast<const std::uint8_t*>(lower),
               reinterpret_cast<std::uint8_t*>(row), width * 4, down.weight);
  }
}

void SoftwareScaler::Prepare(int factorX, int width) {
  // Where each destination column samples the picture, worked out once per width.
  if (width == columnsWidth_ && factorX == columnsFactor_) return;
  columnsWidth_ = width;
  columnsFactor_ = factorX;
  columns_.clear();
  for (int x = 0; x < width; ++x) {
    const Sample across = SampleAt(x, kScreenWidth * factorX, width);
    columns_.push_back({across.first / factorX, across.second / factorX, across.weight});
  }
  wide_.assign(2 * static_cast<std::size_t>(width), 0);
}

const std::uint32_t* SoftwareScaler::Wide(const std::uint32_t* argb, int r, int width) {
  // Row r of the picture scaled across, kept in one of two rows (adjacent rows take both).
  const std::uint32_t* source = argb + r * kScreenWidth;
  if (width == kScreenWidth) return source;
  std::uint32_t* row = wide_.data() + (r & 1) * static_cast<std::size_t>(width);
  if (wideSource_[r & 1] == r) return row;
  wideSource_[r & 1] = r;
  for (int x = 0; x < width; ++x) {
    const Sample& c = columns_[static_cast<std::size_t>(x)];
    const std::uint32_t a = source[c.first], b = source[c.second];
    row[x] = c.weight == 0 || a == b ? a : Blend(a, b, c.weight);
  }
  return row;
}

}  // namespace platform
