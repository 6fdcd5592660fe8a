// The window tests' screenshot scaler: a 640 x 350 picture (the harness's PNG) scaled to the
// window's F12 screenshot, 1280 x 960, by the window's own SoftwareScaler as the window's
// screenshot uses it (sharp look). Usage: screenshot_scaler PICTURE.png OUT.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/png_writer.hpp"
#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: screenshot_scaler PICTURE.png OUT.png\n";
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::cerr << argv[1] << ": " << image.message << '\n';
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    std::cerr << argv[1] << ": " << image.message << '\n';
    return 1;
  }
  if (image.width != platform::kScreenWidth || image.height != platform::kScreenHeight) {
    std::cerr << argv[1] << ": not a " << platform::kScreenWidth << " x " << platform::kScreenHeight << " picture\n";
    return 1;
  }
  // The scaler draws attributes through a table of colours: each colour of the picture is given
  // an attribute of its own (at most the sixteen the screen has).
  hosts::window::ColourTable colours{};
  int used = 0;
  std::vector<std::uint8_t> attributes(rgb.size() / 3);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const std::uint32_t pixel = 0xFF000000u | static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                                static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    int found = 0;
    while (found < used && colours[static_cast<std::size_t>(found)] != pixel) ++found;
    if (found == used) {
      if (used == 16) {
        std::cerr << argv[1] << ": more than 16 colours\n";
        return 1;
      }
      colours[static_cast<std::size_t>(used++)] = pixel;
    }
    attributes[i] = static_cast<std::uint8_t>(found);
  }
  // As the window's screenshot: twice 640 x 480.
  constexpr int kWidth = 2 * 640, kHeight = 2 * 480;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  hosts::window::SoftwareScaler scaler;
  scaler.Draw(attributes.data(), colours, reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight);
  const std::string bytes = hosts::common::EncodeRgbPng(pixels.data(), kWidth, kHeight);
  if (const std::string failed = hosts::common::WriteFileAtomically(argv[2], bytes); bytes.empty() || !failed.empty()) {
    std::cerr << argv[2] << ": cannot be written " << failed << '\n';
    return 1;
  }
  return 0;
}
