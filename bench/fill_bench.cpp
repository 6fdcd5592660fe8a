// Flood fills: the whole screen against memset of the framebuffer (the physical limit), and the
// two fills every frame makes (the ground under a banked horizon, an enemy's body) against the
// naive queue-of-pixels fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/comparison.hpp"
#include "bench/naive_fill.hpp"
#include "platform/screen.hpp"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Point;
using platform::Screen;

constexpr std::size_t kPixelCount = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// A picture to fill: an outline drawn in the fill colour, and the fill's start inside it. Each
// run alternates between two colours, so redrawing the outline in the other colour puts the
// picture back without clearing it, and only the fill itself is timed.
struct FillScene {
  Point outlineFrom;  // the horizon line's ends, or the body's centre and radius
  Point outlineTo;
  int radius;  // 0: a line
  Point start;
  int colours[2];

  void DrawOutline(Screen& screen, int colour) const {
    if (radius > 0) {
      screen.Circle(outlineFrom, radius, colour);
    } else {
      screen.Line(outlineFrom, outlineTo, colour);
    }
  }
};

// The ground under a horizon banked by 50 pixels each side of its centre at y 150.
constexpr FillScene kGround{{0, 150 - 50}, {640, 150 + 50}, 0, {320, 349}, {2, 3}};
// The largest enemy body (range 1: radius 50) in the middle of the screen.
constexpr FillScene kBody{{320, 175}, {}, 50, {320, 175}, {7, 8}};

void FullScreenFill(benchmark::State& state) {
  Screen screen;
  screen.Open();
  int turn = 0;
  int colour = 0;
  bench::TimeEach(
      state, [&] { colour = 1 + (turn++ & 1); },
      [&] {
        screen.FloodFill({320, 175}, colour, colour);
        benchmark::DoNotOptimize(screen.pixels().data());
      });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelCount));
}

void FullScreenMemset(benchmark::State& state) {
  std::vector<std::uint8_t> framebuffer(kPixelCount, 0);
  int turn = 0;
  int colour = 0;
  bench::TimeEach(
      state, [&] { colour = 1 + (turn++ & 1); },
      [&] {
        std::memset(framebuffer.data(), colour, framebuffer.size());
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelCount));
}

void SpanFill(benchmark::State& state, const FillScene& scene) {
  Screen screen;
  screen.Open();
  int turn = 0;
  int colour = 0;
  bench::TimeEach(
      state,
      [&] {
        colour = scene.colours[turn++ & 1];
        scene.DrawOutline(screen, colour);
      },
      [&] {
        screen.FloodFill(scene.start, colour, colour);
        benchmark::DoNotOptimize(screen.pixels().data());
      });
}

// The same picture as a plain buffer, and where its outline lies.
struct PlainPicture {
  std::vector<std::uint8_t> pixels;
  std::vector<std::size_t> outline;
};

PlainPicture PictureOf(const FillScene& scene) {
  Screen screen;
  screen.Open();
  constexpr int kMark = 15;
  scene.DrawOutline(screen, kMark);
  PlainPicture picture{std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()), {}};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    if (picture.pixels[i] == kMark) picture.outline.push_back(i);
  }
  return picture;
}

void NaiveQueueFill(benchmark::State& state, const FillScene& scene) {
  PlainPicture picture = PictureOf(scene);
  bench::NaiveFill naive(kScreenWidth, kScreenHeight);
  int turn = 0;
  std::uint8_t colour = 0;
  bench::TimeEach(
      state,
      [&] {
        colour = static_cast<std::uint8_t>(scene.colours[turn++ & 1]);
        for (std::size_t i : picture.outline) picture.pixels[i] = colour;
      },
      [&] {
        naive.Fill(picture.pixels.data(), scene.start.x, scene.start.y, colour);
        benchmark::DoNotOptimize(picture.pixels.data());
      });
}

// The baseline must paint exactly what our fill paints, or the comparison means nothing.
bool SameResult(const FillScene& scene) {
  Screen screen;
  screen.Open();
  scene.DrawOutline(screen, scene.colours[0]);
  screen.FloodFill(scene.start, scene.colours[0], scene.colours[0]);
  PlainPicture picture = PictureOf(scene);
  for (std::size_t i : picture.outline) picture.pixels[i] = static_cast<std::uint8_t>(scene.colours[0]);
  bench::NaiveFill(kScreenWidth, kScreenHeight)
      .Fill(picture.pixels.data(), scene.start.x, scene.start.y, static_cast<std::uint8_t>(scene.colours[0]));
  return std::equal(picture.pixels.begin(), picture.pixels.end(), screen.pixels().begin());
}

}  // namespace

int main(int argc, char** argv) {
  for (const FillScene* scene : {&kGround, &kBody}) {
    if (!SameResult(*scene)) {
      std::fprintf(stderr, "the naive fill and Screen::FloodFill disagree\n");
      return 2;
    }
  }
  bench::Register("fill/full_screen/FloodFill", FullScreenFill)->UseManualTime();
  bench::Register("fill/full_screen/memset", FullScreenMemset)->UseManualTime();
  bench::Register("fill/ground/FloodFill", [](benchmark::State& s) { SpanFill(s, kGround); })->UseManualTime();
  bench::Register("fill/ground/naive_queue", [](benchmark::State& s) { NaiveQueueFill(s, kGround); })->UseManualTime();
  bench::Register("fill/enemy_body/FloodFill", [](benchmark::State& s) { SpanFill(s, kBody); })->UseManualTime();
  bench::Register("fill/enemy_body/naive_queue", [](benchmark::State& s) {
    NaiveQueueFill(s, kBody);
  })->UseManualTime();
  return bench::RunAndCompare(argc, argv,
                              {
                                  {"full-screen flood fill vs memset", "fill/full_screen/FloodFill",
                                   "fill/full_screen/memset", bench::Goal::WithinTimesReference, 5.0},
                                  {"ground fill vs naive queue fill", "fill/ground/FloodFill",
                                   "fill/ground/naive_queue", bench::Goal::TimesFasterThanReference, 5.0},
                                  {"enemy body fill vs naive queue fill", "fill/enemy_body/FloodFill",
                                   "fill/enemy_body/naive_queue", bench::Goal::TimesFasterThanReference, 5.0},
                              });
}
