#include "hosts/window/software_scaler.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

// FLIGHTSIM_SCALER_PLAIN_LOOPS builds the same scaler with only the plain loops, for the benchmark
// that weighs the hand-written paths against them.
#if defined(__SSE2__) && !defined(FLIGHTSIM_SCALER_PLAIN_LOOPS)
#define FLIGHTSIM_HAVE_SSE2_PATH 1
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(FLIGHTSIM_SCALER_PLAIN_LOOPS)
#define FLIGHTSIM_HAVE_AVX2_PATH 1
#include <immintrin.h>
#elif defined(FLIGHTSIM_HAVE_SSE2_PATH)
#include <emmintrin.h>
#endif

#include "platform/screen.hpp"

namespace hosts::window {
namespace {

#ifdef FLIGHTSIM_HAVE_AVX2_PATH
// BlendBytes thirty-two at a time, the same sums in 16-bit lanes.
__attribute__((target("avx2"))) int BlendBytesAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                                                   int count, unsigned weight) {
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(256 - weight));
  const __m256i take = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), keep),
                                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), take)),
                                          8);
    const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), keep),
                                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), take)),
                                           8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  return i;
}

bool HaveSsse3() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return have;
}

// Each four columns' two pixels picked out of the four picture pixels they lie within, by one
// shuffle each.
template <typename Four>
__attribute__((target("ssse3"))) int GatherFours(const std::uint32_t* source, const Four* fours, std::size_t count,
                                                 std::uint32_t* first, std::uint32_t* second) {
  for (std::size_t i = 0; i < count; ++i) {
    const Four& four = fours[i];
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + four.firstBase));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + four.secondBase));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 4 * i),
                     _mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(four.firstBytes))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(second + 4 * i),
                     _mm_shuffle_epi8(b, _mm_load_si128(reinterpret_cast<const __m128i*>(four.secondBytes))));
  }
  return static_cast<int>(4 * count);
}

// A picture row blended across, thirty-two columns at a time, straight from its attributes: each
// half's columns pick their two attributes out of sixteen with one shuffle each, each byte of the
// two pixels is a 16-entry table looked up by one shuffle, and each channel is blended in 16-bit
// lanes with its columns' own weights (the same sums as BlendBytesEach), then the channels are
// interleaved into pixels. Returns the columns drawn.
template <typename ThirtyTwo>
__attribute__((target("avx2"))) int BlendAcrossAvx2(const std::uint8_t* attributes, const ColourTable& colours,
                                                    const ThirtyTwo* blocks, std::size_t count, std::uint32_t* out) {
  alignas(16) std::uint8_t bytes[4][16];
  for (int i = 0; i < 16; ++i) {
    for (int b = 0; b < 4; ++b)
      bytes[b][i] = static_cast<std::uint8_t>(colours[static_cast<std::size_t>(i)] >> (8 * b));
  }
  __m256i tables[4];
  // A byte that all sixteen pixels share (the alpha or unused byte) blends to itself: not worked out.
  bool same[4];
  for (int b = 0; b < 4; ++b) {
    tables[b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes[b])));
    same[b] = std::all_of(bytes[b], bytes[b] + 16, [&](std::uint8_t byte) { return byte == bytes[b][0]; });
  }
  const __m256i attributeBits = _mm256_set1_epi8(15);
  const __m256i zero = _mm256_setzero_si256();
  for (std::size_t i = 0; i < count; ++i) {
    const ThirtyTwo& block = blocks[i];
    const __m256i window = _mm256_and_si256(
        _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(attributes + block.base[0]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(attributes + block.base[1])), 1),
        attributeBits);
    const __m256i first =
        _mm256_shuffle_epi8(window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.firstAt)));
    const __m256i second =
        _mm256_shuffle_epi8(window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.secondAt)));
    const __m256i keepLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.keep));
    const __m256i keepHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.keep + 16));
    const __m256i takeLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.take));
    const __m256i takeHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.take + 16));
    __m256i channel[4];
    for (int b = 0; b < 4; ++b) {
      if (same[b]) {
        channel[b] = tables[b];  // every byte of it that one value
        continue;
      }
      const __m256i from = _mm256_shuffle_epi8(tables[b], first);
      const __m256i to = _mm256_shuffle_epi8(tables[b], second);
      const __m256i low =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(from, zero), keepLow),
                                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(to, zero), takeLow)),
                            8);
      const __m256i high =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(from, zero), keepHigh),
                                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(to, zero), takeHigh)),
                            8);
      channel[b] = _mm256_packus_epi16(low, high);
    }
    // A pixel's bytes in memory order; each 128-bit lane holds its own sixteen columns.
    const __m256i low01 = _mm256_unpacklo_epi8(channel[0], channel[1]);
    const __m256i high01 = _mm256_unpackhi_epi8(channel[0], channel[1]);
    const __m256i low23 = _mm256_unpacklo_epi8(channel[2], channel[3]);
    const __m256i high23 = _mm256_unpackhi_epi8(channel[2], channel[3]);
    const __m256i p0 = _mm256_unpacklo_epi16(low01, low23);    // columns 0-3 and 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(low01, low23);    // 4-7 and 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(high01, high23);  // 8-11 and 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(high01, high23);  // 12-15 and 28-31
    __m256i* dst = reinterpret_cast<__m256i*>(out + 32 * i);
    _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
  return static_cast<int>(32 * count);
}

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}
#endif

// Each byte a weight/256 of the way from a's to b's (each channel of two rows of pixels).
void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int count, unsigned weight) {
  int i = 0;
#ifdef FLIGHTSIM_HAVE_AVX2_PATH
  if (HaveAvx2()) i = BlendBytesAvx2(a, b, out, count, weight);
#endif
#ifdef FLIGHTSIM_HAVE_SSE2_PATH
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

// Each byte a take[i]/256 of the way from a's to b's (a row of pixels blended across, each pixel
// with its own weight).
void BlendBytesEach(const std::uint8_t* a, const std::uint8_t* b, const std::uint16_t* take, std::uint8_t* out,
                    int count) {
  int i = 0;
#ifdef FLIGHTSIM_HAVE_SSE2_PATH
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i takeLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + i));
    const __m128i takeHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + i + 8));
    const __m128i low =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), _mm_sub_epi16(whole, takeLow)),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), takeLow)),
                       8);
    const __m128i high =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), _mm_sub_epi16(whole, takeHigh)),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), takeHigh)),
                       8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<std::uint8_t>((a[i] * (256u - take[i]) + b[i] * take[i]) >> 8);
}

// A pixel `weight`/256 of the way from a's to b's, each byte on its own (as BlendBytes).
std::uint32_t BlendPixel(std::uint32_t a, std::uint32_t b, unsigned weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t from = a >> shift & 0xFF, to = b >> shift & 0xFF;
    out |= ((from * (256 - weight) + to * weight) >> 8) << shift;
  }
  return out;
}

// Each of the picture row's pixels `factor` times over.
void RepeatEach(const std::uint32_t* source, int factor, std::uint32_t* out) {
  int i = 0;
#ifdef FLIGHTSIM_HAVE_SSE2_PATH
  if (factor == 2) {
    for (; i + 4 <= platform::kScreenWidth; i += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi32(four, four));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4), _mm_unpackhi_epi32(four, four));
    }
  }
#endif
  for (; i < platform::kScreenWidth; ++i) std::fill_n(out + static_cast<std::ptrdiff_t>(i) * factor, factor, source[i]);
}

}  // namespace

SoftwareScaler::Sample SoftwareScaler::SampleAt(int d, int up, int size) {
  // Destination pixel d looks at (d + 0.5) * up / size - 0.5 of the upscaled line.
  const long long at = std::max(0LL, (2LL * d + 1) * up * 128 / size - 128);
  const int first = std::min(static_cast<int>(at >> 8), up - 1);
  return {first, std::min(first + 1, up - 1), static_cast<unsigned>(at & 255)};
}

int SoftwareScaler::PictureRowAt(int y, int height) {
  // The same mapping Prepare makes for the rows it draws.
  const int factorY = std::max(1, (height + platform::kScreenHeight - 1) / platform::kScreenHeight);
  const Sample down = SampleAt(y, platform::kScreenHeight * factorY, height);
  return (down.weight < 128 ? down.first : down.second) / factorY;
}

const std::vector<SoftwareScaler::Band>& SoftwareScaler::Draw(const std::uint8_t* attributes,
                                                              const ColourTable& colours, std::uint8_t* out, int pitch,
                                                              int width, int height) {
  bands_.clear();
  if (width <= 0 || height <= 0) return bands_;
  Prepare(width, height);
  constexpr std::size_t kRow = platform::kScreenWidth;
  const bool all = out != drawnOut_ || pitch != drawnPitch_ || colours != drawnColours_;
  if (all) {
    drawnAttributes_.assign(attributes, attributes + kRow * platform::kScreenHeight);
    rowChanged_.assign(platform::kScreenHeight, true);
  } else {
    for (int r = 0; r < platform::kScreenHeight; ++r) {
      std::uint8_t* drawn = drawnAttributes_.data() + r * kRow;
      const std::uint8_t* now = attributes + r * kRow;
      rowChanged_[static_cast<std::size_t>(r)] = std::memcmp(drawn, now, kRow) != 0;
      if (rowChanged_[static_cast<std::size_t>(r)]) std::memcpy(drawn, now, kRow);
    }
  }
  drawnOut_ = out;
  drawnPitch_ = pitch;
  drawnColours_ = colours;
  wideSource_[0] = wideSource_[1] = -1;

  for (int y = 0; y < height; ++y) {
    // Each destination row blends at most two rows of the picture scaled across.
    const Sample& down = rows_[static_cast<std::size_t>(y)];
    const bool blends = down.weight != 0;
    if (!rowChanged_[static_cast<std::size_t>(down.first)] &&
        !(blends && rowChanged_[static_cast<std::size_t>(down.second)])) {
      continue;
    }
    auto* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
    const std::uint32_t* upper = Wide(attributes, colours, down.first);
    if (!blends) {
      std::memcpy(row, upper, static_cast<std::size_t>(width) * 4);
    } else {
      const std::uint32_t* lower = Wide(attributes, colours, down.second);
      BlendBytes(reinterpret_cast<const std::uint8_t*>(upper), reinterpret_cast<const std::uint8_t*>(lower), row,
                 width * 4, down.weight);
    }
    if (!bands_.empty() && bands_.back().first + bands_.back().count == y) {
      ++bands_.back().count;
    } else {
      bands_.push_back({y, 1});
    }
  }
  return bands_;
}

void SoftwareScaler::Prepare(int width, int height) {
  // Where each destination row and column samples the picture, worked out once per size.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  drawnOut_ = nullptr;
  // Whole-factor nearest upscale first, so pixels stay sharp, then linear to the destination.
  factorX_ = std::max(1, (width + platform::kScreenWidth - 1) / platform::kScreenWidth);
  const int factorY = std::max(1, (height + platform::kScreenHeight - 1) / platform::kScreenHeight);
  wholeAcross_ = width == platform::kScreenWidth * factorX_;
  columns_.clear();
  if (!wholeAcross_) {
    for (int x = 0; x < width; ++x) {
      const Sample across = SampleAt(x, platform::kScreenWidth * factorX_, width);
      columns_.push_back({across.first / factorX_, across.second / factorX_, across.weight});
    }
    columnTakes_.clear();
    for (const Sample& c : columns_) columnTakes_.insert(columnTakes_.end(), 4, static_cast<std::uint16_t>(c.weight));
    second_.assign(static_cast<std::size_t>(width), 0);
    fours_.clear();
    for (int x = 0; x + 4 <= width; x += 4) {
      FourColumns four{
          columns_[static_cast<std::size_t>(x)].first, columns_[static_cast<std::size_t>(x)].second, {}, {}};
      bool within = four.firstBase + 4 <= platform::kScreenWidth && four.secondBase + 4 <= platform::kScreenWidth;
      for (int k = 0; k < 4 && within; ++k) {
        const Sample& c = columns_[static_cast<std::size_t>(x + k)];
        const int a = c.first - four.firstBase, b = c.second - four.secondBase;
        within = a >= 0 && a < 4 && b >= 0 && b < 4;
        for (int byte = 0; byte < 4 && within; ++byte) {
          four.firstBytes[4 * k + byte] = static_cast<std::uint8_t>(4 * a + byte);
          four.secondBytes[4 * k + byte] = static_cast<std::uint8_t>(4 * b + byte);
        }
      }
      if (!within) break;  // the columns from here on (the right edge) one at a time
      fours_.push_back(four);
    }
    thirtyTwos_.clear();
    for (int x = 0; x + 32 <= width; x += 32) {
      ThirtyTwoColumns block{};
      bool within = true;
      for (int half = 0; half < 2 && within; ++half) {
        // The last sixteen of the picture's at the right edge, so the load stays inside the row.
        const int base = std::min(columns_[static_cast<std::size_t>(x + 16 * half)].first, platform::kScreenWidth - 16);
        block.base[half] = base;
        for (int k = 0; k < 16 && within; ++k) {
          const int column = 16 * half + k;
          const Sample& c = columns_[static_cast<std::size_t>(x + column)];
          const int a = c.first - base, b = c.second - base;
          within = a >= 0 && a < 16 && b >= 0 && b < 16;
          block.firstAt[column] = static_cast<std::uint8_t>(a);
          block.secondAt[column] = static_cast<std::uint8_t>(b);
          // unpacklo takes each lane's first eight bytes, unpackhi its last eight.
          const int lane = 8 * half + (k < 8 ? 0 : 16) + k % 8;
          block.keep[lane] = static_cast<std::uint16_t>(256 - c.weight);
          block.take[lane] = static_cast<std::uint16_t>(c.weight);
        }
      }
      if (!within) break;
      thirtyTwos_.push_back(block);
    }
  }
  rows_.clear();
  for (int y = 0; y < height; ++y) {
    const Sample down = SampleAt(y, platform::kScreenHeight * factorY, height);
    const int r0 = down.first / factorY, r1 = down.second / factorY;
    rows_.push_back({r0, r1, r0 == r1 ? 0u : down.weight});
  }
  source_.assign(platform::kScreenWidth, 0);
  wide_.assign(2 * static_cast<std::size_t>(width), 0);
}

const std::uint32_t* SoftwareScaler::Wide(const std::uint8_t* attributes, const ColourTable& colours, int r) {
  // Row r of the picture scaled across, kept in one of two rows (adjacent rows take both).
  std::uint32_t* row = wide_.data() + (r & 1) * static_cast<std::size_t>(width_);
  if (wideSource_[r & 1] == r) return row;
  wideSource_[r & 1] = r;
  const std::uint8_t* pictureRow = attributes + static_cast<std::ptrdiff_t>(r) * platform::kScreenWidth;
  if (wholeAcross_ && factorX_ == 1) {
    ConvertThroughColours(pictureRow, platform::kScreenWidth, colours, row);
    return row;
  }
#ifdef FLIGHTSIM_HAVE_AVX2_PATH
  if (!wholeAcross_ && !thirtyTwos_.empty() && HaveAvx2()) {
    int x = BlendAcrossAvx2(pictureRow, colours, thirtyTwos_.data(), thirtyTwos_.size(), row);
    for (; x < width_; ++x) {
      const Sample& c = columns_[static_cast<std::size_t>(x)];
      row[x] = BlendPixel(colours[pictureRow[c.first] & 15u], colours[pictureRow[c.second] & 15u], c.weight);
    }
    return row;
  }
#endif
  ConvertThroughColours(pictureRow, platform::kScreenWidth, colours, source_.data());
  const std::uint32_t* source = source_.data();
  if (wholeAcross_) {
    RepeatEach(source, factorX_, row);
    return row;
  }
  // Blended across: the two pixels each column falls between, then all the blends at once.
  std::uint32_t* second = second_.data();
  int x = 0;
#ifdef FLIGHTSIM_HAVE_AVX2_PATH
  if (!fours_.empty() && HaveSsse3()) x = GatherFours(source, fours_.data(), fours_.size(), row, second);
#endif
  for (; x < width_; ++x) {
    const Sample& c = columns_[static_cast<std::size_t>(x)];
    row[x] = source[c.first];
    second[x] = source[c.second];
  }
  BlendBytesEach(reinterpret_cast<const std::uint8_t*>(row), reinterpret_cast<const std::uint8_t*>(second),
                 columnTakes_.data(), reinterpret_cast<std::uint8_t*>(row), width_ * 4);
  return row;
}

}  // namespace hosts::window
