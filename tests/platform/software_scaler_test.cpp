// The window's own scaling for SDL's software renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen.hpp"
#include "platform/software_scaler.hpp"

namespace platform {
namespace {

// Checks SoftwareScaler on generated pictures. Picture builds a source of the screen's size from a
// colour function, Scale runs the scaler into a guarded buffer, and the tests compare the result:
// whole multiples must copy pixels exactly, while a 4:3 stretch may blend only where colours meet.
// SampleAt is also checked directly for its range.
constexpr std::uint32_t kRed = 0xFFAA0000u, kBlue = 0xFF0000AAu;

std::vector<std::uint32_t> Picture(std::uint32_t (*colourAt)(int x, int y)) {
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) picture[static_cast<std::size_t>(y) * kScreenWidth + x] = colourAt(x, y);
  return picture;
}

std::vector<std::uint32_t> Scale(const std::vector<std::uint32_t>& picture, int width, int height) {
  // Rounded up, so the factor covers the destination even when it is no whole multiple: height 480
  // gives 829 / 350 = 2, while 350 gives 699 / 350 = 1.
  const int factorX = (width + kScreenWidth - 1) / kScreenWidth;
  const int factorY = (height + kScreenHeight - 1) / kScreenHeight;
  // One element more than the picture needs holds a marker that a write just past the end would
  // change. It is popped before returning, so callers get exactly width * height pixels.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height + 1, 0x12345678u);
  SoftwareScaler scaler;
  scaler.Scale(picture.data(), factorX, factorY, reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width,
               height);
  EXPECT_EQ(out.back(), 0x12345678u) << "nothing written past the destination";
  out.pop_back();
  return out;
}

TEST(SoftwareScaler, WholeMultiplesRepeatEachPixelExactly) {
  // Neighbouring pixels always differ here, so blending or an offset of one pixel changes the
  // colour that is read.
  const auto checker = Picture([](int x, int y) { return (x + y) % 2 ? kRed : kBlue; });
  for (auto [width, height] : {std::pair{640, 350}, std::pair{1280, 700}, std::pair{1920, 1050}}) {
    const auto out = Scale(checker, width, height);
    const int fx = width / kScreenWidth, fy = height / kScreenHeight;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 3)
        ASSERT_EQ(out[static_cast<std::size_t>(y) * width + x], checker[(y / fy) * kScreenWidth + x / fx])
            << width << 'x' << height << " at " << x << ',' << y;
  }
}

TEST(SoftwareScaler, FourToThreeBlendsOnlyWhereColoursMeet) {
  // Top half red, bottom half blue, shown 4:3 at 640 x 480 and 1280 x 960.
  const auto halves = Picture([](int, int y) { return y < kScreenHeight / 2 ? kRed : kBlue; });
  for (auto [width, height] : {std::pair{640, 480}, std::pair{1280, 960}}) {
    const auto out = Scale(halves, width, height);
    auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(width - 1, height / 4), kRed);
    EXPECT_EQ(at(width / 2, height - 1), kBlue);
    int blended = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint32_t c = at(width / 3, y);
      for (int x = 0; x < width; x += 97) ASSERT_EQ(at(x, y), c) << "rows are uniform across";
      if (c != kRed && c != kBlue) {
        ++blended;
        const unsigned red = c >> 16 & 0xFF, blue = c & 0xFF;
        EXPECT_LE(red, 0xAAu);
        EXPECT_LE(blue, 0xAAu);
        // The weights of a blend add up to one, and both colours have 0xAA in their single lit
        // channel, so red and blue together stay near 0xAA. The 2 allows for rounding.
        EXPECT_NEAR(static_cast<int>(red + blue), 0xAA, 2) << "a blend of the two colours";
        EXPECT_NEAR(y, height / 2, 2) << "blends only at the edge";
      }
    }
    EXPECT_LE(blended, 2);
  }
}

TEST(SoftwareScaler, SamplesStayInsideTheLine) {
  for (int size : {1, 479, 480, 960, 2000}) {
    for (int d : {0, size / 2, size - 1}) {
      // The source has 700 positions, so 699 is the last valid index, even for the final
      // destination pixel.
      const auto s = SoftwareScaler::SampleAt(d, 700, size);
      EXPECT_GE(s.first, 0);
      EXPECT_LE(s.second, 699);
      EXPECT_LT(s.weight, 256u);
    }
  }
}

}  // namespace
}  // namespace platform
