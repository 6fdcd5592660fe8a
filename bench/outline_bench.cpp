// Outlines: the explosion's 100 circles (radius 1 to 100) and lines across the screen, against
// SDL2_gfx's ellipse and line drawn by SDL's software renderer on a surface of the same size.
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/comparison.hpp"
#include "platform/screen.hpp"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Point;

// At the largest radius, 100, the ellipse spans x 220 to 420 and y 102 to 248 around this centre,
// so none reaches the screen's edge.
constexpr Point kCentre{320, 175};
constexpr int kLargestRadius = 100;
// The screen's circles are ellipses: the vertical radius is 187/256 of the horizontal one.
int VerticalRadius(int radius) { return (187 * radius + 128) / 256; }

struct Segment {
  Point from, to;
};

// Edge-to-edge lines at every slope through the middle of the screen, and the banked horizon.
std::vector<Segment> LinesAcross() {
  std::vector<Segment> lines;
  // Each end is the other mirrored through the centre: y = 10 gives (0, 10) to (639, 339). The two
  // loops make 35 and 32 lines, and the horizon brings the total to 68.
  for (int y = 0; y < kScreenHeight; y += 10) lines.push_back({{0, y}, {kScreenWidth - 1, kScreenHeight - 1 - y}});
  for (int x = 0; x < kScreenWidth; x += 20) lines.push_back({{x, 0}, {kScreenWidth - 1 - x, kScreenHeight - 1}});
  lines.push_back({{0, 100}, {640, 200}});
  return lines;
}

// SDL's software renderer drawing on a 640 x 350 surface in memory.
class SoftwareCanvas {
 public:
  SoftwareCanvas() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed surface leaves the renderer null too, so callers need to test only renderer().
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  }
  ~SoftwareCanvas() {
    // The renderer draws into the surface, so it goes first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  // The destructor frees both pointers, so a copy would free them again.
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // Dereferences the surface, so call it only once renderer() has proved non-null.
  const void* pixels() const { return surface_->pixels; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// SDL2_gfx's colours are 0xAABBGGRR; opaque, so nothing is blended.
constexpr Uint32 kOpaqueRed = 0xFF0000AAu;

void OurCircles(benchmark::State& state) {
  platform::Screen screen;
  screen.Open();
  for (auto _ : state) {
    for (int r = 1; r <= kLargestRadius; ++r) screen.Circle(kCentre, r, 4);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * kLargestRadius);
}

void GfxEllipses(benchmark::State& state) {
  SoftwareCanvas canvas;
  if (!canvas.renderer()) {
    // The reporter records no time for a run that ended in an error, so the comparison is printed
    // as skipped and does not count as a missed target.
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    for (int r = 1; r <= kLargestRadius; ++r) {
      // The vertical radius is rounded to the nearest pixel: radius 1 gives (187 + 128) / 256 = 1,
      // where plain division would give 0.
      ellipseColor(canvas.renderer(), kCentre.x, kCentre.y, static_cast<Sint16>(r),
                   static_cast<Sint16>(VerticalRadius(r)), kOpaqueRed);
    }
    // The renderer queues its commands; the drawing happens here.
    SDL_RenderFlush(canvas.renderer());
    benchmark::DoNotOptimize(canvas.pixels());
  }
  state.SetItemsProcessed(state.iterations() * kLargestRadius);
}

void OurLines(benchmark::State& state) {
  const std::vector<Segment> lines = LinesAcross();
  platform::Screen screen;
  screen.Open();
  for (auto _ : state) {
    for (const Segment& line : lines) screen.Line(line.from, line.to, 2);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void GfxLines(benchmark::State& state) {
  const std::vector<Segment> lines = LinesAcross();
  SoftwareCanvas canvas;
  if (!canvas.renderer()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    for (const Segment& line : lines) {
      lineColor(canvas.renderer(), static_cast<Sint16>(line.from.x), static_cast<Sint16>(line.from.y),
                static_cast<Sint16>(line.to.x), static_cast<Sint16>(line.to.y), kOpaqueRed);
    }
    // Flushed within the iteration, so the time covers drawing these lines and not just queueing
    // them.
    SDL_RenderFlush(canvas.renderer());
    benchmark::DoNotOptimize(canvas.pixels());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // RunAndCompare looks results up by these names; one that differs from its comparison below
  // finds no time, and that line reads skipped.
  bench::Register("outline/explosion_circles/Screen::Circle", OurCircles);
  bench::Register("outline/explosion_circles/SDL2_gfx_ellipseColor", GfxEllipses);
  bench::Register("outline/lines_across/Screen::Line", OurLines);
  bench::Register("outline/lines_across/SDL2_gfx_lineColor", GfxLines);
  // With a target of 1.0 ours must be at least as fast: 50 us against 80 us gives 1.60x and is
  // met, while 100 us against 80 us gives 0.80x and makes the exit code 1.
  return bench::RunAndCompare(
      argc, argv,
      {
          {"explosion circles r 1-100 vs SDL2_gfx ellipseColor", "outline/explosion_circles/Screen::Circle",
           "outline/explosion_circles/SDL2_gfx_ellipseColor", bench::Goal::TimesFasterThanReference, 1.0},
          {"lines across the screen vs SDL2_gfx lineColor", "outline/lines_across/Screen::Line",
           "outline/lines_across/SDL2_gfx_lineColor", bench::Goal::TimesFasterThanReference, 1.0},
      });
}
