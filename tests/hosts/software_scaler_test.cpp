// The window's own scaling for SDL's software renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen.hpp"
#include "hosts/window/software_scaler.hpp"

namespace platform {
namespace {

constexpr std::uint32_t kRed = 0xFFAA0000u, kBlue = 0xFF0000AAu;
constexpr std::uint8_t kRedAttribute = 4, kBlueAttribute = 1;

ColourTable Colours() {
  ColourTable colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x111111u);
  colours[kRedAttribute] = kRed;
  colours[kBlueAttribute] = kBlue;
  return colours;
}

std::vector<std::uint8_t> Picture(std::uint8_t (*attributeAt)(int x, int y)) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) picture[static_cast<std::size_t>(y) * kScreenWidth + x] = attributeAt(x, y);
  return picture;
}

std::vector<std::uint32_t> Scale(const std::vector<std::uint8_t>& picture, int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height + 1, 0x12345678u);
  SoftwareScaler scaler;
  scaler.Draw(picture.data(), Colours(), reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, height);
  EXPECT_EQ(out.back(), 0x12345678u) << "nothing written past the destination";
  out.pop_back();
  return out;
}

TEST(SoftwareScaler, WholeMultiplesRepeatEachPixelExactly) {
  const auto checker = Picture([](int x, int y) { return (x + y) % 2 ? kRedAttribute : kBlueAttribute; });
  const ColourTable colours = Colours();
  for (auto [width, height] : {std::pair{640, 350}, std::pair{1280, 700}, std::pair{1920, 1050}}) {
    const auto out = Scale(checker, width, height);
    const int fx = width / kScreenWidth, fy = height / kScreenHeight;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 3)
        ASSERT_EQ(out[static_cast<std::size_t>(y) * width + x], colours[checker[(y / fy) * kScreenWidth + x / fx]])
            << width << 'x' << height << " at " << x << ',' << y;
  }
}

TEST(SoftwareScaler, FourToThreeBlendsOnlyWhereColoursMeet) {
  // Top half red, bottom half blue, shown 4:3 at 640 x 480 and 1280 x 960.
  const auto halves = Picture([](int, int y) { return y < kScreenHeight / 2 ? kRedAttribute : kBlueAttribute; });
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
        EXPECT_NEAR(static_cast<int>(red + blue), 0xAA, 2) << "a blend of the two colours";
        EXPECT_NEAR(y, height / 2, 2) << "blends only at the edge";
      }
    }
    EXPECT_LE(blended, 2);
  }
}

TEST(SoftwareScaler, DrawsAgainOnlyTheRowsAChangedPictureRowFeeds) {
  // A picture with every attribute, then one row of it changed: the rows drawn again are those
  // that sample the changed row, and the destination ends as a whole draw of the new picture.
  const auto before = Picture([](int x, int y) { return static_cast<std::uint8_t>((x / 7 + y) & 15); });
  constexpr int kChangedRow = 101;
  auto after = before;
  for (int x = 0; x < kScreenWidth; ++x) after[kChangedRow * kScreenWidth + x] = static_cast<std::uint8_t>(x & 15);
  for (auto [width, height] :
       {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1280, 700}, std::pair{1000, 750}}) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    auto* pixels = reinterpret_cast<std::uint8_t*>(out.data());
    SoftwareScaler scaler;
    const ColourTable colours = Colours();
    const auto first = scaler.Draw(before.data(), colours, pixels, width * 4, width, height);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, 0);
    EXPECT_EQ(first[0].count, height) << "a new destination is drawn whole";
    EXPECT_TRUE(scaler.Draw(before.data(), colours, pixels, width * 4, width, height).empty())
        << "the same picture draws nothing";

    const auto bands = scaler.Draw(after.data(), colours, pixels, width * 4, width, height);
    std::vector<bool> drawn(static_cast<std::size_t>(height), false);
    for (const auto& band : bands)
      for (int y = band.first; y < band.first + band.count; ++y) drawn[static_cast<std::size_t>(y)] = true;
    const int upH = kScreenHeight * ((height + kScreenHeight - 1) / kScreenHeight);
    const int factorY = upH / kScreenHeight;
    for (int y = 0; y < height; ++y) {
      const auto s = SoftwareScaler::SampleAt(y, upH, height);
      const bool feeds = s.first / factorY == kChangedRow || (s.weight != 0 && s.second / factorY == kChangedRow);
      ASSERT_EQ(drawn[static_cast<std::size_t>(y)], feeds) << width << 'x' << height << " row " << y;
    }
    EXPECT_EQ(out, Scale(after, width, height)) << width << 'x' << height;

    ColourTable other = colours;
    other[3] = 0xFF123456u;
    const auto recoloured = scaler.Draw(after.data(), other, pixels, width * 4, width, height);
    ASSERT_EQ(recoloured.size(), 1u);
    EXPECT_EQ(recoloured[0].count, height) << "new colours draw every row";
    scaler.Forget();
    EXPECT_EQ(scaler.Draw(after.data(), other, pixels, width * 4, width, height).at(0).count, height)
        << "a forgotten destination is drawn whole";
  }
}

TEST(SoftwareScaler, SamplesStayInsideTheLine) {
  for (int size : {1, 479, 480, 960, 2000}) {
    for (int d : {0, size / 2, size - 1}) {
      const auto s = SoftwareScaler::SampleAt(d, 700, size);
      EXPECT_GE(s.first, 0);
      EXPECT_LE(s.second, 699);
      EXPECT_LT(s.weight, 256u);
    }
  }
}

}  // namespace
}  // namespace platform
