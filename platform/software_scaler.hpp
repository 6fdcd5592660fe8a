#pragma once
// The window's picture scaled for SDL's software renderer: each pixel repeated a whole number of
// times across and down, then a linear scale to the destination, as the accelerated path scales
// it. SDL's own software scaling costs several times the rest of a picture.
#include <cstdint>
#include <vector>

namespace platform {

class SoftwareScaler {
 public:
  // `argb` is the 640 x 350 converted picture; `out` the destination's pixels, `pitch` bytes a row.
  void Scale(const std::uint32_t* argb, int factorX, int factorY, std::uint8_t* out, int pitch, int width,
             int height);

  // Where a destination pixel samples a line of `up` pixels shown in `size`: the two it falls
  // between and the weight of the second, in 256ths (linear sampling at pixel centres).
  struct Sample {
    int first, second;
    unsigned weight;
  };
  static Sample SampleAt(int d, int up, int size);

 private:
  void Prepare(int factorX, int width);
  const std::uint32_t* Wide(const std::uint32_t* argb, int r, int width);

  std::vector<Sample> columns_;
  int columnsWidth_ = -1;
  int columnsFactor_ = -1;
  std::vector<std::uint32_t> wide_;
  int wideSource_[2] = {-1, -1};
};

}  // namespace platform
