/*
 * Breadth-first fill over a row-major buffer: a head index walks a queue that is appended to but
 * not popped, so a fill's entries all stay in it until the next fill clears it.
 */
#include "bench/naive_fill.hpp"

namespace bench {

NaiveFill::NaiveFill(int width, int height) : width_(width), height_(height) {
  // Each pixel is painted once and queues at most four neighbours.
  queue_.reserve(static_cast<std::size_t>(width) * height * 4 + 1);
}

void NaiveFill::Fill(std::uint8_t* pixels, int startX, int startY, std::uint8_t colour) {
  if (startX < 0 || startX >= width_ || startY < 0 || startY >= height_) return;
  queue_.clear();
  queue_.push_back(static_cast<std::uint32_t>(startY * width_ + startX));
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const std::uint32_t index = queue_[head];
    // A pixel can be queued twice before it is painted, for instance by its left and upper
    // neighbours; the later entry stops here.
    if (pixels[index] == colour) continue;
    pixels[index] = colour;
    const int x = static_cast<int>(index % static_cast<std::uint32_t>(width_));
    const int y = static_cast<int>(index / static_cast<std::uint32_t>(width_));
    if (x > 0 && pixels[index - 1] != colour) queue_.push_back(index - 1);
    if (x < width_ - 1 && pixels[index + 1] != colour) queue_.push_back(index + 1);
    if (y > 0 && pixels[index - width_] != colour) queue_.push_back(index - width_);
    if (y < height_ - 1 && pixels[index + width_] != colour) queue_.push_back(index + width_);
  }
}

}  // namespace bench
