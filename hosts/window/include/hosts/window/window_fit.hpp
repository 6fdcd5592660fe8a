#pragma once
// Where the window opens and how large: always wholly on the screen, frame and all.
#include <optional>
#include <string>

namespace hosts::window {

// The window is never smaller than this, nor remembered smaller: a picture no one can see helps no one.
inline constexpr int kLeastWindowWidth = 320;
inline constexpr int kLeastWindowHeight = 240;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The window manager's frame around the window's inner area (zero without a window manager).
struct FrameBorders {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

struct WindowPlacement {
  Rect inner;                       // the window's inner area, in screen coordinates
  std::optional<std::string> note;  // one line for the player when --scale had to give way
};

// The first window: the largest 4:3 size up to 1280 x 960 that fits the display's usable area
// with its frame, centred on it. `scale` N > 0 asks for N x 640 x 480; when that does not fit it
// becomes the largest N that does (or the largest 4:3 size, when not even 640 x 480 fits).
WindowPlacement PlaceFirstWindow(const Rect& usable, const FrameBorders& frame, int scale);

// A window remembered from the last run, made to fit this screen: no larger than the usable area
// leaves room for, no smaller than the least size (unless the screen is), and moved wholly onto it.
Rect KeepOnScreen(const Rect& inner, const Rect& usable, const FrameBorders& frame);

}  // namespace hosts::window
