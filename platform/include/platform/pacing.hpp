#pragma once
// The pacing model: how long the original machine took for each kind of work. Every drawing
// operation, every count of a counted loop and every register write is charged here; the window
// makes the modelled time real and the headless harness advances its virtual clock by it, so both
// pace a run alike. All figures are seconds.
#include "platform/screen.hpp"

namespace platform::pacing {

// Refresh: the display shows a new picture at most 60 times a second, and a request to show the
// picture now holds it for one refresh.
inline constexpr double kRefreshInterval = 1.0 / 60.0;
// During long drawing the picture is shown each time this much drawing has built up, so an
// explosion or a scene is seen growing.
inline constexpr double kLongDrawingSlice = 1.0 / 30.0;

// Clearing the whole screen: one pass over video memory.
inline constexpr double kClear = 0.0002;
// Any primitive has a small set-up cost (the interpreter's call overhead).
inline constexpr double kPrimitiveSetUp = 5e-6;
// Lines and box outlines: per pixel written.
inline constexpr double kLinePixel = 40e-9;
// Filled boxes write whole bytes of video memory: per pixel.
inline constexpr double kFilledBoxPixel = 4e-9;
// A circle's set-up (working out the ellipse) and its outline. The outline's cost grows faster
// than its length: the original's circle routine worked out every point with real arithmetic,
// and larger circles were slower per point. It stops growing past kCircleCostRadius, where the
// screen's edges clip most points away; points off the screen cost nothing to plot.
inline constexpr double kCircleSetUp = 60e-6;
inline constexpr double kCircleUnit = 0.35e-6;
inline constexpr double kCircleCostRadius = 100.0;
// Flood fill: a fixed cost for the search of its boundary, plus each pixel painted.
inline constexpr double kFillSetUp = 0.002;
inline constexpr double kFillPixel = 8e-9;
// A single pixel.
inline constexpr double kSetPixel = 1e-6;
// One 8 x 14 character cell painted by the text routine.
inline constexpr double kTextCell = 2e-6;
// One count of a counted empty loop: 5000 counts take about 50 ms.
inline constexpr double kCount = 10e-6;
// One write to an I/O port: a 2500-step register sweep (two writes a step) takes 0.3 s.
inline constexpr double kPortWrite = 60e-6;

// The circle's cost weight for a radius: r squared, growing a further r/50 until the cap.
double CircleWeight(double radius);

// What the pacing model charges for one operation's work.
double CircleCost(double radius, const DrawWork& work);
inline double LineCost(const DrawWork& w) { return kPrimitiveSetUp + kLinePixel * static_cast<double>(w.pixels); }
inline double FilledBoxCost(const DrawWork& w) {
  return kPrimitiveSetUp + kFilledBoxPixel * static_cast<double>(w.pixels);
}
inline double FillCost(const DrawWork& w) { return kFillSetUp + kFillPixel * static_cast<double>(w.pixels); }
inline double TextCost(const DrawWork& w) { return kPrimitiveSetUp + kTextCell * w.cells; }

}  // namespace platform::pacing
