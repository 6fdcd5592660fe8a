// Rectangles include both corners, as the screen's boxes are drawn.
#include <gtest/gtest.h>

#include "platform/screen.hpp"

namespace {

// Probes a box at its corners and centre, then one pixel past each edge in turn with the other
// coordinate inside, so a wrong comparison on one side fails its own case.
TEST(Rect, ContainsEveryEdgeAndNothingBeyond) {
  constexpr platform::Rect box{{280, 130}, {360, 170}};
  struct Case {
    platform::Point point;
    bool inside;
  };
  const Case cases[] = {
      {{280, 130}, true},  {{360, 170}, true},  {{280, 170}, true},  {{360, 130}, true},  {{320, 150}, true},
      {{279, 150}, false}, {{361, 150}, false}, {{320, 129}, false}, {{320, 171}, false}, {{-320, -150}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
  }
}

// With equal corners, a test that left out the far edges would hold no point at all.
TEST(Rect, APointRectHoldsOnlyItsPoint) {
  constexpr platform::Rect dot{{5, 5}, {5, 5}};
  EXPECT_TRUE(dot.Contains({5, 5}));
  EXPECT_FALSE(dot.Contains({5, 6}));
  EXPECT_FALSE(dot.Contains({4, 5}));
}

}  // namespace
