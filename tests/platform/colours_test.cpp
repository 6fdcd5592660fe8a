// Colours from any number, as the screen and the display take them: an attribute keeps the low
// four bits, a display colour the low six.
#include <gtest/gtest.h>

#include "platform/colours.hpp"

namespace {

TEST(Colours, AnyNumberKeepsTheBitsTheScreenTakes) {
  struct Case {
    int number;
    int attribute;
    int displayColour;
  };
  const Case cases[] = {
      {0, 0, 0}, {9, 9, 9}, {15, 15, 15}, {16, 0, 16}, {63, 15, 63}, {64, 0, 0}, {-1, 15, 63}, {0x7fffffff, 15, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Attribute::Of(c.number).value(), c.attribute) << c.number;
    EXPECT_EQ(platform::DisplayColour(c.number).value(), c.displayColour) << c.number;
  }
  EXPECT_EQ(platform::Attribute::Of(14), platform::Attribute::kYellow);
}

}  // namespace
