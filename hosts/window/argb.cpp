#include "hosts/window/argb.hpp"

#include <cstring>

#include "platform/screen.hpp"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define FLIGHTSIM_HAVE_SSSE3_PATH 1
#endif

namespace hosts::window {
namespace {

// Two attributes at a time through a table of every pair: half the lookups and stores of one
// at a time.
void ConvertByPairs(const std::uint8_t* attributes, std::size_t count, const ColourTable& colours, std::uint32_t* out) {
  std::uint64_t pairs[256];
  for (unsigned high = 0; high < 16; ++high) {
    for (unsigned low = 0; low < 16; ++low) {
      const std::uint32_t first = colours[low], second = colours[high];
      std::uint32_t both[2] = {first, second};  // the first attribute's pixel comes first in memory
      std::memcpy(&pairs[high << 4 | low], both, sizeof both);
    }
  }
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const unsigned index = (attributes[i] & 15u) | (attributes[i + 1] & 15u) << 4;
    std::memcpy(out + i, &pairs[index], sizeof pairs[index]);
  }
  if (i < count) out[i] = colours[attributes[i] & 15];
}

#ifdef FLIGHTSIM_HAVE_SSSE3_PATH
// Sixteen attributes at a time: each byte of the pixels is a 16-entry table, which one shuffle
// looks up for all sixteen, and the four bytes are interleaved into pixels.
__attribute__((target("ssse3"))) void ConvertBySixteens(const std::uint8_t* attributes, std::size_t count,
                                                        const ColourTable& colours, std::uint32_t* out) {
  alignas(16) std::uint8_t bytes[4][16];
  for (int i = 0; i < 16; ++i) {
    for (int b = 0; b < 4; ++b) bytes[b][i] = static_cast<std::uint8_t>(colours[i] >> (8 * b));
  }
  const __m128i table0 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[0]));
  const __m128i table1 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[1]));
  const __m128i table2 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[2]));
  const __m128i table3 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[3]));
  const __m128i attributeBits = _mm_set1_epi8(15);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(attributes + i)), attributeBits);
    const __m128i b0 = _mm_shuffle_epi8(table0, a);
    const __m128i b1 = _mm_shuffle_epi8(table1, a);
    const __m128i b2 = _mm_shuffle_epi8(table2, a);
    const __m128i b3 = _mm_shuffle_epi8(table3, a);
    // A pixel's bytes in memory order (little-endian): byte 0, 1, 2, 3.
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1);
    const __m128i high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3);
    const __m128i high23 = _mm_unpackhi_epi8(b2, b3);
    __m128i* dst = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(high01, high23));
  }
  for (; i < count; ++i) out[i] = colours[attributes[i] & 15];
}
#endif

}  // namespace

ColourTable ArgbColours(const std::array<int, 16>& palette) {
  ColourTable table{};
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb c = platform::PaletteColour(palette[i]);
    table[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  return table;
}

void ConvertThroughColours(const std::uint8_t* attributes, std::size_t count, const ColourTable& colours,
                           std::uint32_t* out) {
#ifdef FLIGHTSIM_HAVE_SSSE3_PATH
  if (__builtin_cpu_supports("ssse3")) {
    ConvertBySixteens(attributes, count, colours, out);
    return;
  }
#endif
  ConvertByPairs(attributes, count, colours, out);
}

}  // namespace hosts::window
