/*
 * Darkens the last screen row of every picture row to give the look of scanlines. Scanlines works
 * out which rows those are and keeps the answer until the height changes; Darken then visits only
 * the bands just drawn and hands each dark row to DarkenRow. That uses AVX2 or SSE2 on x86 with
 * GNU-style compilers, and a plain loop for whatever is left or for other machines.
 */
#include "hosts/window/scanlines.hpp"

#include <algorithm>
#include <cstddef>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace hosts::window {
namespace {

// (x * 39322) >> 16 is x * 3 / 5 rounded down for every byte x: 60 % of a channel, in 16-bit lanes.
constexpr std::uint16_t kSixtyPercent = 39322;
// The factor fits 3/5 alone, so a changed fraction must stop the build. It lies just above 0.6 x
// 65536, so exact multiples do not round down too far: 5 gives 196610 >> 16 = 3, while 39321 would
// give 2.
static_assert(Scanlines::kKeptNumerator == 3 && Scanlines::kKeptDenominator == 5);

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FLIGHTSIM_HAVE_SCANLINES_SIMD 1
// Thirty-two bytes (eight pixels) at a time; returns the bytes done.
__attribute__((target("avx2"))) int DarkenAvx2(std::uint8_t* row, int bytes, std::uint32_t colourMask) {
  const __m256i factor = _mm256_set1_epi16(static_cast<short>(kSixtyPercent));
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(colourMask));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    auto* at = reinterpret_cast<__m256i*>(row + i);
    const __m256i v = _mm256_loadu_si256(at);
    // Interleaving with zero widens each byte to 16 bits, and mulhi keeps the upper half of the
    // product, which is the shift by 16.
    const __m256i low = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(v, zero), factor);
    const __m256i high = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(v, zero), factor);
    // Unpack and pack both work within each 128-bit half, so the bytes return to their own places.
    const __m256i dark = _mm256_packus_epi16(low, high);
    _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(dark, colour), _mm256_andnot_si256(colour, v)));
  }
  return i;
}

// The same, sixteen bytes at a time (SSE2, which every x86-64 has).
__attribute__((target("sse2"))) int DarkenSse2(std::uint8_t* row, int bytes, std::uint32_t colourMask) {
  const __m128i factor = _mm_set1_epi16(static_cast<short>(kSixtyPercent));
  const __m128i colour = _mm_set1_epi32(static_cast<int>(colourMask));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(row + i);
    const __m128i v = _mm_loadu_si128(at);
    const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(v, zero), factor);
    const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(v, zero), factor);
    const __m128i dark = _mm_packus_epi16(low, high);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(dark, colour), _mm_andnot_si128(colour, v)));
  }
  return i;
}

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}
#endif

// One row of `width` 32-bit pixels: the bytes of `colourMask` at 60 %, the others kept.
void DarkenRow(std::uint8_t* row, int width, std::uint32_t colourMask) {
  const int bytes = width * 4;
  int i = 0;
#ifdef FLIGHTSIM_HAVE_SCANLINES_SIMD
  i = HaveAvx2() ? DarkenAvx2(row, bytes, colourMask) : DarkenSse2(row, bytes, colourMask);
#endif
  // Finishes what the blocks left: a width of 10 is 40 bytes, of which 32 are done. Blocks are
  // whole pixels, so i % 4 still names the byte within its pixel.
  for (; i < bytes; ++i) {
    const std::uint32_t keptBits = (colourMask >> (8 * (i % 4))) & 0xFFu;  // pixels in memory order
    const std::uint8_t dark = static_cast<std::uint8_t>((row[i] * std::uint32_t{kSixtyPercent}) >> 16);
    row[i] = static_cast<std::uint8_t>((dark & keptBits) | (row[i] & ~keptBits));
  }
}

}  // namespace

// The returned reference is to the cached list, which the next call with another height rewrites.
const std::vector<int>& Scanlines::DarkRows(int height) {
  if (height == height_) return darkRows_;
  height_ = height;
  darkRows_.clear();
  dark_.assign(static_cast<std::size_t>(std::max(0, height)), false);
  for (int y = 0; y < height; ++y) {
    // With screen rows showing picture rows 0, 0, 0, 1, 1, rows 2 and 4 are dark. The bottom row
    // is tested first, so no row past the height is looked up.
    const bool last =
        y + 1 == height || SoftwareScaler::PictureRowAt(y + 1, height) != SoftwareScaler::PictureRowAt(y, height);
    if (!last) continue;
    darkRows_.push_back(y);
    dark_[static_cast<std::size_t>(y)] = true;
  }
  return darkRows_;
}

// Works in place, so a band must hold freshly drawn pixels and not overlap another: a second pass
// would take 200 to 120 and then 72.
void Scanlines::Darken(std::uint8_t* out, int pitch, int width, int height,
                       const std::vector<SoftwareScaler::Band>& drawn, std::uint32_t colourMask) {
  DarkRows(height);
  for (const SoftwareScaler::Band& band : drawn) {
    for (int y = band.first; y < band.first + band.count && y < height; ++y) {
      if (dark_[static_cast<std::size_t>(y)])
        DarkenRow(out + static_cast<std::ptrdiff_t>(y) * pitch, width, colourMask);
    }
  }
}

}  // namespace hosts::window
