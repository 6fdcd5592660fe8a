// Writes an animated GIF with the game's writer from a list of how long each picture was shown
// (seconds, one a line on the standard input): picture n is a box n steps along. For the check
// that other programs read the file back with the same times.
//   write_gif OUT.gif < SECONDS
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "hosts/window/gif_writer.hpp"
#include "platform/screen.hpp"

namespace {

std::vector<std::uint8_t> BoxAt(int step) {
  std::vector<std::uint8_t> attributes(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight, 1);
  const int left = (7 * step) % (platform::kScreenWidth - 50), top = (3 * step) % (platform::kScreenHeight - 50);
  for (int y = top; y < top + 50; ++y)
    for (int x = left; x < left + 50; ++x)
      attributes[static_cast<std::size_t>(y) * platform::kScreenWidth + x] = static_cast<std::uint8_t>(2 + step % 14);
  return attributes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_gif OUT.gif < SECONDS\n";
    return 2;
  }
  auto created = hosts::window::AnimatedGif::Create(argv[1]);
  if (auto* refused = std::get_if<std::string>(&created)) {
    std::cerr << "write_gif: " << *refused << '\n';
    return 1;
  }
  auto& gif = std::get<hosts::window::AnimatedGif>(created);
  double seconds = 0;
  for (int step = 0; std::cin >> seconds; ++step) gif.Add(BoxAt(step), platform::Screen::kOpeningPalette, seconds);
  if (!std::cin.eof()) {
    std::cerr << "write_gif: the times must be numbers of seconds\n";
    return 2;
  }
  if (std::string failed = gif.Finish(); !failed.empty()) {
    std::cerr << "write_gif: " << failed << '\n';
    return 1;
  }
  return 0;
}
