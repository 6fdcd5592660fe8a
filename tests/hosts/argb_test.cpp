// The window's conversion of attributes to 32-bit pixels through the palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/window/argb.hpp"
#include "platform/screen.hpp"

namespace hosts::window {
namespace {

TEST(Argb, EveryAttributeShowsItsPaletteColour) {
  // Lengths that are not multiples of the wide paths' steps, and attribute bytes with high bits.
  for (std::size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 33u, 224000u}) {
    std::vector<std::uint8_t> attributes(count);
    for (std::size_t i = 0; i < count; ++i) attributes[i] = static_cast<std::uint8_t>((i * 7 + i / 3) & 0xFF);
    std::array<int, 16> palette = platform::Screen::kOpeningPalette;
    palette[0] = 9;
    std::vector<std::uint32_t> out(count + 1, 0x12345678u);
    ConvertToArgb(attributes.data(), count, palette, out.data());
    for (std::size_t i = 0; i < count; ++i) {
      const platform::Rgb c = platform::PaletteColour(palette[attributes[i] & 15]);
      const std::uint32_t expected = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
      ASSERT_EQ(out[i], expected) << "pixel " << i << " of " << count;
    }
    EXPECT_EQ(out[count], 0x12345678u) << "nothing written past the end";
  }
}

TEST(Argb, AnyPixelFormatThroughItsColourTable) {
  // The window's own format may order the bytes otherwise, or leave the top byte 0: every byte
  // of each table entry reaches the pixel, in every position of the sixteen-at-a-time step.
  ColourTable colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = (i << 28) | (i << 20) | (0xA0u + i) << 8 | (0x50u + i);
  std::vector<std::uint8_t> attributes(35);
  for (std::size_t i = 0; i < attributes.size(); ++i) attributes[i] = static_cast<std::uint8_t>(i * 5 + 16);
  std::vector<std::uint32_t> out(attributes.size());
  ConvertThroughColours(attributes.data(), attributes.size(), colours, out.data());
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], colours[attributes[i] & 15]) << "pixel " << i;
}

}  // namespace
}  // namespace hosts::window
