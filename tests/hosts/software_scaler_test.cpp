// The window's own scaling for SDL's software renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

namespace hosts::window {
namespace {

// Each has one channel at 0xAA and the other at 0, so in any blend of the two, red and blue add up
// to about 0xAA.
constexpr std::uint32_t kRed = 0xFFAA0000u, kBlue = 0xFF0000AAu;
constexpr std::uint8_t kRedAttribute = 4, kBlueAttribute = 1;

ColourTable Colours() {
  ColourTable colours{};
  // Entry i is the grey with i * 17 in each channel, from black at 0 to white at 15, so a wrong
  // attribute shows as a wrong colour. Red and blue then replace entries 4 and 1.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x111111u);
  colours[kRedAttribute] = kRed;
  colours[kBlueAttribute] = kBlue;
  return colours;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
std::vector<std::uint8_t> Picture(std::uint8_t (*attributeAt)(int x, int y)) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight);
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      picture[static_cast<std::size_t>(y) * platform::kScreenWidth + x] = attributeAt(x, y);
  return picture;
}

std::vector<std::uint32_t> Scale(const std::vector<std::uint8_t>& picture, int width, int height) {
  // One pixel more than the picture needs; it keeps its mark unless the scaler writes beyond the
  // last row.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height + 1, 0x12345678u);
  // A new scaler has drawn nothing yet, so each call gives a whole draw. The test of changed rows
  // relies on that for its comparison.
  SoftwareScaler scaler;
  scaler.Draw(picture.data(), Colours(), reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, height);
  EXPECT_EQ(out.back(), 0x12345678u) << "nothing written past the destination";
  out.pop_back();
  return out;
}

TEST(SoftwareScaler, WholeMultiplesRepeatEachPixelExactly) {
  // Neighbours differ both across and down, so a pixel taken one place off, or blended, has the
  // wrong colour.
  const auto checker = Picture([](int x, int y) { return (x + y) % 2 ? kRedAttribute : kBlueAttribute; });
  const ColourTable colours = Colours();
  for (auto [width, height] : {std::pair{640, 350}, std::pair{1280, 700}, std::pair{1920, 1050}}) {
    const auto out = Scale(checker, width, height);
    // The sizes are exact multiples, giving factors 1, 2 and 3. At factor 2 the odd steps below
    // reach both copies of a pixel: x = 3 is the second copy of column 1.
    const int fx = width / platform::kScreenWidth, fy = height / platform::kScreenHeight;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 3)
        ASSERT_EQ(out[static_cast<std::size_t>(y) * width + x],
                  colours[checker[(y / fy) * platform::kScreenWidth + x / fx]])
            << width << 'x' << height << " at " << x << ',' << y;
  }
}

TEST(SoftwareScaler, FourToThreeBlendsOnlyWhereColoursMeet) {
  // Top half red, bottom half blue, shown 4:3 at 640 x 480 and 1280 x 960.
  const auto halves =
      Picture([](int, int y) { return y < platform::kScreenHeight / 2 ? kRedAttribute : kBlueAttribute; });
  for (auto [width, height] : {std::pair{640, 480}, std::pair{1280, 960}}) {
    // Neither height is a multiple of 350, so the picture is first repeated to 700 or 1050 rows
    // and then brought down to 480 or 960. The edge at picture row 175 lands at half the height.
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
        // The shift binds tighter than the mask, so this is (c >> 16) & 0xFF.
        const unsigned red = c >> 16 & 0xFF, blue = c & 0xFF;
        EXPECT_LE(red, 0xAAu);
        EXPECT_LE(blue, 0xAAu);
        // Each channel is rounded down by itself, so the sum may fall short: at weight 100, 170
        // splits into 103 and 66, which make 169.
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
  for (int x = 0; x < platform::kScreenWidth; ++x)
    after[kChangedRow * platform::kScreenWidth + x] = static_cast<std::uint8_t>(x & 15);
  for (auto [width, height] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1280, 700}, std::pair{1000, 750}}) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    auto* pixels = reinterpret_cast<std::uint8_t*>(out.data());
    // This scaler and the buffer belong together for the whole round: each Draw leaves out rows
    // that the calls before it have already put there.
    SoftwareScaler scaler;
    const ColourTable colours = Colours();
    const auto first = scaler.Draw(before.data(), colours, pixels, width * 4, width, height);
    // Stops the test if there is no band, since first[0] is read next.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, 0);
    EXPECT_EQ(first[0].count, height) << "a new destination is drawn whole";
    EXPECT_TRUE(scaler.Draw(before.data(), colours, pixels, width * 4, width, height).empty())
        << "the same picture draws nothing";

    const auto bands = scaler.Draw(after.data(), colours, pixels, width * 4, width, height);
    std::vector<bool> drawn(static_cast<std::size_t>(height), false);
    for (const auto& band : bands)
      for (int y = band.first; y < band.first + band.count; ++y) drawn[static_cast<std::size_t>(y)] = true;
    // The picture's height times the factor rounded up: 480 gives 700 and factor 2, 750 gives 1050
    // and factor 3.
    const int upH = platform::kScreenHeight * ((height + platform::kScreenHeight - 1) / platform::kScreenHeight);
    const int factorY = upH / platform::kScreenHeight;
    for (int y = 0; y < height; ++y) {
      const auto s = SoftwareScaler::SampleAt(y, upH, height);
      // SampleAt counts in rows of the repeated picture, so at factor 2 picture row 101 is rows
      // 202 and 203. The second row matters only with a weight above 0. Comparing for equality
      // catches a row drawn needlessly as well as one left out.
      const bool feeds = s.first / factorY == kChangedRow || (s.weight != 0 && s.second / factorY == kChangedRow);
      ASSERT_EQ(drawn[static_cast<std::size_t>(y)], feeds) << width << 'x' << height << " row " << y;
    }
    // Rows kept from the first draw and rows drawn again must together equal a picture drawn in
    // one go.
    EXPECT_EQ(out, Scale(after, width, height)) << width << 'x' << height;

    ColourTable other = colours;
    // One changed entry is enough to make every row count as changed, although the attributes are
    // the same as before.
    other[3] = 0xFF123456u;
    const auto recoloured = scaler.Draw(after.data(), other, pixels, width * 4, width, height);
    ASSERT_EQ(recoloured.size(), 1u);
    EXPECT_EQ(recoloured[0].count, height) << "new colours draw every row";
    // Picture, colours and size stay the same from here on, so only the forgetting can cause the
    // whole draw that follows.
    scaler.Forget();
    EXPECT_EQ(scaler.Draw(after.data(), other, pixels, width * 4, width, height).at(0).count, height)
        << "a forgotten destination is drawn whole";
  }
}

// What the scaler draws, one destination pixel at a time: each picture row repeated a whole number
// of times across and down, then linear to the destination; a blend takes each byte of the two
// pixels `weight`/256 of the way, rounding down, first across and then down.
std::vector<std::uint32_t> ReferenceScale(const std::vector<std::uint8_t>& picture, const ColourTable& colours,
                                          int width, int height) {
  // Both factors are rounded up, so the repeated picture is never smaller than the destination:
  // 1000 x 750 gives factors 2 and 3, or 1280 x 1050. Below the picture's own size they are 1.
  const int fx = (width + platform::kScreenWidth - 1) / platform::kScreenWidth,
            fy = (height + platform::kScreenHeight - 1) / platform::kScreenHeight;
  // Weight 0 gives back the first pixel exactly, since a * 256 >> 8 is a. Halfway from 0 to 255,
  // 255 * 128 >> 8 gives 127. The top byte is blended like the others, and 0xFF with 0xFF stays
  // 0xFF.
  auto blend = [](std::uint32_t a, std::uint32_t b, unsigned weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= (((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight) >> 8) << shift;
    return out;
  };
  // One pixel of picture row r at destination column x. Dividing by fx turns a column of the
  // repeated line back into a picture column, and & 15 drops the attribute's stray bits.
  auto across = [&](int r, int x) {
    const auto s = SoftwareScaler::SampleAt(x, platform::kScreenWidth * fx, width);
    const std::uint8_t* row = picture.data() + static_cast<std::size_t>(r) * platform::kScreenWidth;
    return blend(colours[row[s.first / fx] & 15], colours[row[s.second / fx] & 15], s.weight);
  };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto down = SoftwareScaler::SampleAt(y, platform::kScreenHeight * fy, height);
    // When both samples fall in one picture row the weight is set to 0 below. That does not alter
    // the result, as a value blended with itself comes back unchanged. The order across, then down
    // does matter, because each step rounds.
    const int r0 = down.first / fy, r1 = down.second / fy;
    for (int x = 0; x < width; ++x)
      out[static_cast<std::size_t>(y) * width + x] = blend(across(r0, x), across(r1, x), r0 == r1 ? 0 : down.weight);
  }
  return out;
}

TEST(SoftwareScaler, RandomPicturesMatchTheReferenceAtEverySize) {
  // Whole factors, the sizes a window resized by hand comes to (blended across, where the
  // columns are drawn many at a time and the right edge one at a time), and smaller than the
  // picture. Attributes carry stray high bits, which the colours ignore.
  std::mt19937 random(1234);
  // Alternates the two kinds of colour table: sizes at even places in the list get random top
  // bytes, those at odd places get 0xFF.
  int sizeIndex = 0;
  for (auto [width, height] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1280, 700}, std::pair{1000, 750},
                               std::pair{1000, 700}, std::pair{641, 351}, std::pair{703, 401}, std::pair{1366, 768},
                               std::pair{1919, 1079}, std::pair{2999, 1641}, std::pair{333, 200}, std::pair{17, 9}}) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight);
    for (auto& attribute : picture) attribute = static_cast<std::uint8_t>(random());
    // Every byte of the colours random, or (as the window's own formats have) one byte shared.
    const bool opaque = sizeIndex++ % 2 != 0;
    ColourTable colours{};
    for (auto& colour : colours) colour = static_cast<std::uint32_t>(random()) | (opaque ? 0xFF000000u : 0u);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height + 1, 0x12345678u);
    SoftwareScaler scaler;
    scaler.Draw(picture.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, height);
    EXPECT_EQ(out.back(), 0x12345678u) << "nothing written past the destination";
    out.pop_back();
    const auto reference = ReferenceScale(picture, colours, width, height);
    // Mismatches are counted and reported once per size, with the first one's index turned back
    // into column and row; a failure for each pixel could run to millions.
    std::size_t differing = 0, firstDiffering = out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == reference[i]) continue;
      if (differing++ == 0) firstDiffering = i;
    }
    EXPECT_EQ(differing, 0u) << width << 'x' << height << ", first at " << firstDiffering % width << ','
                             << firstDiffering / width;
  }
}

TEST(SoftwareScaler, SamplesStayInsideTheLine) {
  for (int size : {1, 479, 480, 960, 2000}) {
    // First, middle and last position of the line; at size 1 all three are 0.
    for (int d : {0, size / 2, size - 1}) {
      const auto s = SoftwareScaler::SampleAt(d, 700, size);
      EXPECT_GE(s.first, 0);
      EXPECT_LE(s.second, 699);
      // Keeps 256 - weight above 0, so the first sample always has a share in the blend.
      EXPECT_LT(s.weight, 256u);
    }
  }
}

}  // namespace
}  // namespace hosts::window
