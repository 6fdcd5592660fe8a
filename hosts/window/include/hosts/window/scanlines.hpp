#pragma once
// The scanlines look, asked for by the player: the picture as a monitor's beam drew it, the last
// window row of each of the 350 picture rows (by the software scaler's own mapping of rows)
// darkened to 60 % of its colour. Applied after scaling, to the rows the scaler drew. A picture
// under 700 rows high has too few rows a picture row to show a line: it stays sharp.
#include <cstdint>
#include <vector>

#include "hosts/window/software_scaler.hpp"

namespace hosts::window {

enum class Look { kSharp, kScanlines };

class Scanlines {
 public:
  static constexpr int kLeastHeight = 700;
  // A darkened channel keeps this share of its value.
  static constexpr int kKeptNumerator = 3;
  static constexpr int kKeptDenominator = 5;

  static bool ShownAt(int height) { return height >= kLeastHeight; }

  // The rows of a picture `height` rows high that end a picture row, from the top.
  const std::vector<int>& DarkRows(int height);

  // Darkens, within the scaler's `drawn` rows of `out` (`width` x `height` pixels of 32 bits,
  // `pitch` bytes a row), those that end a picture row: the bytes of `colourMask`, the rest kept.
  void Darken(std::uint8_t* out, int pitch, int width, int height, const std::vector<SoftwareScaler::Band>& drawn,
              std::uint32_t colourMask);

 private:
  int height_ = -1;
  std::vector<int> darkRows_;
  std::vector<bool> dark_;
};

}  // namespace hosts::window
