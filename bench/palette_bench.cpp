// The window's palette conversion of the whole framebuffer to 32-bit pixels, against a memcpy
// of the 32-bit buffer it produces (the least any conversion must move).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/comparison.hpp"
#include "platform/rgba.hpp"
#include "platform/screen.hpp"

namespace {

constexpr std::size_t kPixelCount = static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;

// Every attribute in use, in no run long enough to favour any scheme.
std::vector<std::uint8_t> MixedAttributes() {
  std::vector<std::uint8_t> attributes(kPixelCount);
  for (std::size_t i = 0; i < kPixelCount; ++i) attributes[i] = static_cast<std::uint8_t>((i * 7 + i / 640 * 3) & 15);
  return attributes;
}

void Convert(benchmark::State& state) {
  const std::vector<std::uint8_t> attributes = MixedAttributes();
  std::vector<std::uint32_t> argb(kPixelCount);
  std::array<int, 16> palette = platform::Screen::kOpeningPalette;
  palette[0] = 9;  // the sky's blue background, as in a mission
  for (auto _ : state) {
    platform::ConvertToArgb(attributes.data(), attributes.size(), palette, argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelCount * 4));
}

void CopyArgb(benchmark::State& state) {
  const std::vector<std::uint32_t> source(kPixelCount, 0xFF0000AAu);
  std::vector<std::uint32_t> argb(kPixelCount);
  for (auto _ : state) {
    std::memcpy(argb.data(), source.data(), kPixelCount * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelCount * 4));
}

}  // namespace

int main(int argc, char** argv) {
  bench::Register("palette/ConvertToArgb", Convert);
  bench::Register("palette/memcpy_argb", CopyArgb);
  return bench::RunAndCompare(argc, argv,
                              {{"palette conversion vs memcpy of the ARGB buffer", "palette/ConvertToArgb",
                                "palette/memcpy_argb", bench::Goal::WithinTimesReference, 3.0}});
}
