#pragma once
// Places on the 640 × 350 screen.
#include "platform/screen.hpp"

namespace world {

// A rectangle given by two corners, both included, as the screen's boxes are drawn.
struct Rect {
  platform::Point topLeft;
  platform::Point bottomRight;

  constexpr bool Contains(platform::Point p) const {
    return topLeft.x <= p.x && p.x <= bottomRight.x && topLeft.y <= p.y && p.y <= bottomRight.y;
  }
};

}  // namespace world
