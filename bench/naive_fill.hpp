#pragma once
// The naive baseline for flood fills: a queue of single pixels, each taking the fill and queueing
// its four neighbours. Correct, simple, and what a span fill is measured against.
#include <cstdint>
#include <vector>

namespace bench {

class NaiveFill {
 public:
  NaiveFill(int width, int height);
  // Every pixel 4-connected to the start through pixels that are not the border takes the fill;
  // fill and border are the same colour, as in every fill the game makes.
  void Fill(std::uint8_t* pixels, int startX, int startY, std::uint8_t colour);

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> queue_;  // kept between fills so no fill pays for its growth
};

}  // namespace bench
