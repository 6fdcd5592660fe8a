#pragma once
// F12's screenshot: what the window shows, as the player sees it at the standard size, saved as a
// PNG file in the pictures folder. The game's own picture is only read.
#include <cstdint>
#include <string>

namespace hosts::window {

struct ScreenshotResult {
  bool saved = false;
  std::string text;     // the file's path when saved (the home folder as ~), else why it was not
  std::string warning;  // something worth telling either way (a desktop file that cannot be read)
};

// Writes the pixels as flightsim-YYYYMMDD-HHMMSS.png (-2, -3... for more in one second) in the
// pictures folder, creating it when missing, the safe way, never over another file.
ScreenshotResult SaveScreenshot(const std::uint32_t* pixels, int width, int height);

}  // namespace hosts::window
