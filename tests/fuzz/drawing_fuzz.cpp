// Every drawing primitive with any arguments, through the machine as the game calls it: lines,
// box outlines, filled boxes, circles of any real radius, flood fills and single pixels. Run
// under AddressSanitizer this shows nothing outside the framebuffer is ever touched; the checks
// show that what must be drawn on the screen is drawn and that modelled time only moves on.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/platform.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

using platform::Point;

bool OnScreen(Point p) { return p.x >= 0 && p.x < platform::kScreenWidth && p.y >= 0 && p.y < platform::kScreenHeight; }

Point NextPoint(fuzz::Input& in) {
  const int x = in.Coordinate();
  const int y = in.Coordinate();
  return {x, y};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  hosts::harness::VirtualBackend backend;
  platform::Platform machine(backend);
  machine.OpenScreen();
  const auto& screen = machine.screen();
  auto at = [&](Point p) { return static_cast<int>(screen.At(p.x, p.y)); };

  for (int step = 0; step < 24 && !in.empty(); ++step) {
    const std::int64_t before = machine.nowNanoseconds();
    const std::uint8_t op = in.Byte() % 7;
    const Point a = NextPoint(in);
    // Any number: the attribute is its low four bits.
    const platform::Attribute colour = platform::Attribute::Of(in.Raw<std::int32_t>());
    switch (op) {
      case 0: {
        const Point b = NextPoint(in);
        machine.Line(a, b, colour);
        if (OnScreen(a) && OnScreen(b)) {
          fuzz::Require(at(a) == colour.value() && at(b) == colour.value(), "a line draws both ends");
        }
        break;
      }
      case 1: {
        const Point b = NextPoint(in);
        machine.Box({a, b}, colour);
        if (OnScreen(a) && OnScreen(b)) {
          fuzz::Require(at({a.x, b.y}) == colour.value() && at({b.x, a.y}) == colour.value(),
                        "a box outline draws its corners");
        }
        break;
      }
      case 2: {
        const Point b = NextPoint(in);
        machine.FilledBox({a, b}, colour);
        if (OnScreen(a) && OnScreen(b)) {
          const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
          fuzz::Require(at(middle) == colour.value(), "a filled box fills its inside");
        }
        break;
      }
      case 3: {
        const double radius = in.Radius();
        machine.Circle(a, radius, colour);
        if (OnScreen(a) && std::fabs(radius) < 0.5) {
          fuzz::Require(at(a) == colour.value(), "a circle of radius 0 sets its centre");
        }
        break;
      }
      case 4: {
        const platform::Attribute border = platform::Attribute::Of(in.Raw<std::int32_t>());
        const bool paints = OnScreen(a) && at(a) != border.value();
        machine.FloodFill(a, colour, border);
        if (paints) fuzz::Require(at(a) == colour.value(), "a fill paints its start");
        break;
      }
      case 5:
        machine.SetPixel(a, colour);
        if (OnScreen(a)) fuzz::Require(at(a) == colour.value(), "a pixel is set");
        break;
      default:
        machine.Clear();
        break;
    }
    fuzz::Require(machine.nowNanoseconds() >= before, "modelled time never goes back");
  }
  for (std::uint8_t pixel : screen.pixels()) fuzz::Require(pixel < 16, "every pixel holds an attribute 0..15");
  return 0;
}
