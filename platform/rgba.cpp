/*
 * Turns attribute bytes into opaque 32-bit pixels through a 16-colour table. ConvertToArgb builds
 * the table from the palette on each call, then passes it to the SSSE3 converter where the
 * processor has those instructions, otherwise to the pair converter. Both use just the low four
 * bits of an attribute and finish leftovers one by one, so they give the same pixels for any
 * count, zero included.
 */
#include "platform/rgba.hpp"

#include <cstring>

#include "platform/screen.hpp"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define FLIGHTSIM_HAVE_SSSE3_PATH 1
#endif

namespace platform {
namespace {

using ColourTable = std::array<std::uint32_t, 16>;

ColourTable ArgbOfAttributes(const std::array<int, 16>& palette) {
  ColourTable table{};
  for (int i = 0; i < 16; ++i) {
    const Rgb c = PaletteColour(palette[i]);
    // Palette value 4 sets only red's two-thirds bit, so its entry is 0xFFAA0000.
    table[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  return table;
}

// Two attributes at a time through a table of every pair: half the lookups and stores of one
// at a time.
void ConvertByPairs(const std::uint8_t* attributes, std::size_t count, const ColourTable& colours,
                    std::uint32_t* out) {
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
    // The first attribute takes the low four bits: 3 then 5 gives 0x53, the entry holding
    // colours[3] followed by colours[5]. Masking keeps the index below 256.
    const unsigned index = (attributes[i] & 15u) | (attributes[i + 1] & 15u) << 4;
    std::memcpy(out + i, &pairs[index], sizeof pairs[index]);
  }
  if (i < count) out[i] = colours[attributes[i] & 15];
}

#ifdef FLIGHTSIM_HAVE_SSSE3_PATH
// Sixteen attributes at a time: each colour channel is a 16-entry byte table, which one shuffle
// looks up for all sixteen, and the channels are interleaved into pixels.
__attribute__((target("ssse3"))) void ConvertBySixteens(const std::uint8_t* attributes, std::size_t count,
                                                         const ColourTable& colours, std::uint32_t* out) {
  // The aligned loads below need these arrays on 16-byte boundaries.
  alignas(16) std::uint8_t blue[16], green[16], red[16];
  for (int i = 0; i < 16; ++i) {
    blue[i] = static_cast<std::uint8_t>(colours[i]);
    green[i] = static_cast<std::uint8_t>(colours[i] >> 8);
    red[i] = static_cast<std::uint8_t>(colours[i] >> 16);
  }
  const __m128i blueTable = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
  const __m128i greenTable = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
  const __m128i redTable = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  // The shuffle yields zero for an index byte with its top bit set, so attributes are masked first
  // to match the scalar lookup.
  const __m128i attributeBits = _mm_set1_epi8(15);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(attributes + i)), attributeBits);
    const __m128i b = _mm_shuffle_epi8(blueTable, a);
    const __m128i g = _mm_shuffle_epi8(greenTable, a);
    const __m128i r = _mm_shuffle_epi8(redTable, a);
    // Memory order of a pixel 0xAARRGGBB: blue, green, red, alpha.
    const __m128i blueGreenLow = _mm_unpacklo_epi8(b, g);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(b, g);
    const __m128i redAlphaLow = _mm_unpacklo_epi8(r, opaque);
    const __m128i redAlphaHigh = _mm_unpackhi_epi8(r, opaque);
    __m128i* dst = reinterpret_cast<__m128i*>(out + i);
    // Joining blue-green pairs with red-alpha pairs completes four pixels per store; low halves
    // before high halves keep them in source order.
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(blueGreenLow, redAlphaLow));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(blueGreenLow, redAlphaLow));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
  }
  for (; i < count; ++i) out[i] = colours[attributes[i] & 15];
}
#endif

}  // namespace

void ConvertToArgb(const std::uint8_t* attributes, std::size_t count, const std::array<int, 16>& palette,
                   std::uint32_t* out) {
  const ColourTable colours = ArgbOfAttributes(palette);
#ifdef FLIGHTSIM_HAVE_SSSE3_PATH
  // The converter is compiled for SSSE3 whatever the build's target, so this check must come
  // before the call: a processor without it would stop on an illegal instruction.
  if (__builtin_cpu_supports("ssse3")) {
    ConvertBySixteens(attributes, count, colours, out);
    return;
  }
#endif
  ConvertByPairs(attributes, count, colours, out);
}

}  // namespace platform
