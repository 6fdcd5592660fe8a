// The software scaler's hand-written vector paths (AVX2, SSSE3 and SSE2) against the same scaler
// with the plain loops the compiler vectorises on its own: one whole picture drawn into the
// window's pixels at each window size, every row, as when every row has changed. The hand-written
// paths are worth their code when the plain loops come out clearly slower at the default window
// size (target: 1.2 x as long); at the other sizes they must at least not be slower beyond the
// noise of a shared machine (0.9 x).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comparison.hpp"
#include "bench/plain_scaler.hpp"
#include "hosts/window/argb.hpp"
#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

namespace {

constexpr std::size_t kPixelCount = static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;

// Every attribute in use, in no run long enough to favour any scheme.
std::vector<std::uint8_t> MixedAttributes() {
  std::vector<std::uint8_t> attributes(kPixelCount);
  for (std::size_t i = 0; i < kPixelCount; ++i) attributes[i] = static_cast<std::uint8_t>((i * 7 + i / 640 * 3) & 15);
  return attributes;
}

hosts::window::ColourTable MissionColours() {
  std::array<int, 16> palette = platform::Screen::kOpeningPalette;
  palette[0] = 9;  // the sky's blue background, as in a mission
  return hosts::window::ArgbColours(palette);
}

template <typename Scaler>
void Present(benchmark::State& state, int width, int height) {
  const std::vector<std::uint8_t> attributes = MixedAttributes();
  const hosts::window::ColourTable colours = MissionColours();
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
  Scaler scaler;
  for (auto _ : state) {
    scaler.Forget();
    scaler.Draw(attributes.data(), colours, reinterpret_cast<std::uint8_t*>(window.data()), width * 4, width, height);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * window.size() * 4));
}

// Both scalers must draw the same pixels, or the comparison means nothing.
bool SamePictures(int width, int height) {
  const std::vector<std::uint8_t> attributes = MixedAttributes();
  const hosts::window::ColourTable colours = MissionColours();
  std::vector<std::uint32_t> handWritten(static_cast<std::size_t>(width) * height);
  std::vector<std::uint32_t> plain(handWritten.size());
  hosts::window::SoftwareScaler().Draw(attributes.data(), colours, reinterpret_cast<std::uint8_t*>(handWritten.data()),
                                       width * 4, width, height);
  bench::PlainScaler().Draw(attributes.data(), colours, reinterpret_cast<std::uint8_t*>(plain.data()), width * 4, width,
                            height);
  return handWritten == plain;
}

struct Size {
  const char* label;  // how the window comes to this size
  int width, height;
  double target;  // how many times faster than the plain loops the hand-written paths must be
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Comparison> comparisons;
  const Size sizes[] = {{"the default window", 1280, 960, 1.2},
                        {"--scale 1", 640, 480, 0.9},
                        {"--scale 4", 2560, 1920, 0.9},
                        {"--square-pixels, default window", 1280, 700, 0.9},
                        {"a window resized to 1000 x 750", 1000, 750, 0.9}};
  for (const Size& size : sizes) {
    const std::string pixels = std::to_string(size.width) + "x" + std::to_string(size.height);
    const int width = size.width, height = size.height;
    if (!SamePictures(width, height)) {
      std::fprintf(stderr, "the two scalers draw different pictures at %s\n", pixels.c_str());
      return 1;
    }
    bench::Register("scaler/hand_written_" + pixels,
                    [=](benchmark::State& state) { Present<hosts::window::SoftwareScaler>(state, width, height); });
    bench::Register("scaler/plain_loops_" + pixels,
                    [=](benchmark::State& state) { Present<bench::PlainScaler>(state, width, height); });
    comparisons.push_back({"hand-written vector paths vs the plain loops, " + pixels + " (" + size.label + ")",
                           "scaler/hand_written_" + pixels, "scaler/plain_loops_" + pixels,
                           bench::Goal::TimesFasterThanReference, size.target});
  }
  return bench::RunAndCompare(argc, argv, comparisons);
}
