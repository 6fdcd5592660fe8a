#pragma once
// The window's picture drawn straight into the window's own pixels, for SDL's software renderer:
// each pixel repeated a whole number of times across and down, then a linear scale to the
// destination, as the accelerated renderer scales it. Where the destination is a whole multiple of
// the picture across, that step is a plain repeat. Only the rows whose picture rows changed since
// the last picture are drawn again.
#include <cstdint>
#include <vector>

#include "hosts/window/argb.hpp"

namespace hosts::window {

class SoftwareScaler {
 public:
  // Destination rows [first, first + count), drawn by the last Draw.
  struct Band {
    int first, count;
  };

  // Draws the 640 x 350 `attributes` through `colours` (each attribute's pixel in the destination's
  // 32-bit format, whose channels are whole bytes) into `out`, `width` x `height` pixels, `pitch`
  // bytes a row. Rows that would come out as they already are (the same destination, colours and
  // picture rows as the last call) are left alone. Returns the rows drawn, in order.
  const std::vector<Band>& Draw(const std::uint8_t* attributes, const ColourTable& colours, std::uint8_t* out,
                                int pitch, int width, int height);

  // The destination's pixels are no longer what the last Draw left there: the next draws all.
  void Forget() { drawnOut_ = nullptr; }

  // Where a destination pixel samples a line of `up` pixels shown in `size`: the two it falls
  // between and the weight of the second, in 256ths (linear sampling at pixel centres).
  struct Sample {
    int first, second;
    unsigned weight;
  };
  static Sample SampleAt(int d, int up, int size);
  // The picture row that destination row `y` of a destination `height` rows high shows most of.
  static int PictureRowAt(int y, int height);

 private:
  void Prepare(int width, int height);
  const std::uint32_t* Wide(const std::uint8_t* attributes, const ColourTable& colours, int r);

  int width_ = -1, height_ = -1;
  int factorX_ = 1;
  bool wholeAcross_ = true;                 // width is factorX_ x 640: each pixel repeated, no blend across
  std::vector<Sample> columns_;             // per destination column, in picture columns (blends across)
  std::vector<std::uint16_t> columnTakes_;  // each column's weight, once per byte of its pixel
  std::vector<std::uint32_t> second_;       // the second pixel each column blends in
  // Four columns at a time, where their pixels lie within four of the picture's: where those
  // start and which bytes of them each column takes, for both pixels a column blends.
  struct FourColumns {
    int firstBase, secondBase;
    alignas(16) std::uint8_t firstBytes[16];
    alignas(16) std::uint8_t secondBytes[16];
  };
  std::vector<FourColumns> fours_;  // from the left, up to four columns that spread wider
  // Thirty-two columns at a time straight from the picture's attributes, each half's sixteen
  // columns within sixteen of the picture's: where those start, which of them each column's two
  // attributes are, and the columns' weights in the order the 16-bit lanes hold them (columns
  // 0-7 and 16-23, then 8-15 and 24-31).
  struct ThirtyTwoColumns {
    int base[2];
    std::uint8_t firstAt[32], secondAt[32];
    std::uint16_t keep[32], take[32];
  };
  std::vector<ThirtyTwoColumns> thirtyTwos_;  // from the left, up to the last whole thirty-two
  std::vector<Sample> rows_;                  // per destination row, in picture rows
  std::vector<std::uint32_t> source_;         // one picture row through the colours
  std::vector<std::uint32_t> wide_;           // two picture rows scaled across
  int wideSource_[2] = {-1, -1};

  // What the destination holds: the picture and colours it was drawn from.
  const std::uint8_t* drawnOut_ = nullptr;
  int drawnPitch_ = 0;
  ColourTable drawnColours_{};
  std::vector<std::uint8_t> drawnAttributes_;
  std::vector<bool> rowChanged_;
  std::vector<Band> bands_;
};

}  // namespace hosts::window
