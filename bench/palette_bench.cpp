// One picture's presentation in the window: the 640 x 350 attributes through the palette into the
// window's pixels at each window size (the software renderer's whole job for a picture), against
// a memcpy of those window pixels (the least any presentation must move). Also the conversion
// alone, against a memcpy of the 640 x 350 pixels it produces.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/comparison.hpp"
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

void Convert(benchmark::State& state) {
  const std::vector<std::uint8_t> attributes = MixedAttributes();
  std::vector<std::uint32_t> argb(kPixelCount);
  const hosts::window::ColourTable colours = MissionColours();
  for (auto _ : state) {
    hosts::window::ConvertThroughColours(attributes.data(), attributes.size(), colours, argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelCount * 4));
}

void Copy(benchmark::State& state, std::size_t pixels) {
  const std::vector<std::uint32_t> source(pixels, 0xFF0000AAu);
  std::vector<std::uint32_t> out(pixels);
  for (auto _ : state) {
    std::memcpy(out.data(), source.data(), pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels * 4));
}

// A whole picture drawn (every row, as when every row has changed) into a window-sized buffer.
void Present(benchmark::State& state, int width, int height) {
  const std::vector<std::uint8_t> attributes = MixedAttributes();
  const hosts::window::ColourTable colours = MissionColours();
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
  hosts::window::SoftwareScaler scaler;
  for (auto _ : state) {
    scaler.Forget();
    scaler.Draw(attributes.data(), colours, reinterpret_cast<std::uint8_t*>(window.data()), width * 4, width, height);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * window.size() * 4));
}

struct Size {
  const char* label;  // how the window comes to this size
  int width, height;
};

}  // namespace

int main(int argc, char** argv) {
  bench::Register("palette/ConvertThroughColours", Convert);
  bench::Register("palette/memcpy_640x350", [](benchmark::State& state) { Copy(state, kPixelCount); });
  std::vector<bench::Comparison> comparisons{{"palette conversion vs memcpy of the 640 x 350 pixels",
                                              "palette/ConvertThroughColours", "palette/memcpy_640x350",
                                              bench::Goal::WithinTimesReference, 3.0}};
  const Size sizes[] = {{"--scale 1", 640, 480},
                        {"the default window", 1280, 960},
                        {"--scale 4", 2560, 1920},
                        {"--square-pixels, default window", 1280, 700},
                        {"a window resized to 1000 x 750", 1000, 750}};
  for (const Size& size : sizes) {
    const std::string pixels = std::to_string(size.width) + "x" + std::to_string(size.height);
    const int width = size.width, height = size.height;
    bench::Register("present/" + pixels, [=](benchmark::State& state) { Present(state, width, height); });
    bench::Register("present/memcpy_" + pixels,
                    [=](benchmark::State& state) { Copy(state, static_cast<std::size_t>(width) * height); });
    comparisons.push_back({"one picture into the window, " + pixels + " (" + size.label + ") vs memcpy of its pixels",
                           "present/" + pixels, "present/memcpy_" + pixels, bench::Goal::WithinTimesReference, 3.0});
  }
  return bench::RunAndCompare(argc, argv, comparisons);
}
