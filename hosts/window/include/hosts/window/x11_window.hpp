#pragma once
// The few things about the game's window that only the X server and its window manager know, and
// SDL does not ask (or asks too late): the window's true size, whether a window manager runs, and
// the frame it puts around the window. Looked up in the X library SDL has loaded, so the program
// does not link it; on another video driver every answer is "unknown".
#include <memory>
#include <optional>

#include "hosts/window/window_fit.hpp"

struct SDL_Window;

namespace hosts::window {

// While it lives, the X error a wakeup of SDL's earns when it reaches a window already destroyed
// is let pass instead of ending the program; any other X error still ends it with status 1, as
// Xlib's own handler does. Made before SDL starts its video and kept until SDL has quit, since SDL
// puts back the handler it found when it closes its connections, where such an error is read.
class X11StaleWakeupForgiveness {
 public:
  X11StaleWakeupForgiveness();
  ~X11StaleWakeupForgiveness();
  X11StaleWakeupForgiveness(const X11StaleWakeupForgiveness&) = delete;
  X11StaleWakeupForgiveness& operator=(const X11StaleWakeupForgiveness&) = delete;

 private:
  void* library_ = nullptr;
  void* handlerBefore_ = nullptr;
};

class X11Window {
 public:
  explicit X11Window(SDL_Window* window);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  struct Size {
    int width, height;
  };
  // The window's size as the X server has it now (SDL's may still be the one it asked for).
  std::optional<Size> TrueSize() const;
  // Whether a window manager says it is running (_NET_SUPPORTING_WM_CHECK).
  bool WindowManagerRuns() const;
  // Asks the window manager for the frame it will put around the window, before it is shown.
  void RequestFrameExtents() const;
  // The frame as the window manager has published it (_NET_FRAME_EXTENTS), once it has.
  std::optional<FrameBorders> FrameExtents() const;

 private:
  struct Calls;
  Calls* Current() const;
  std::unique_ptr<Calls> calls_;
};

}  // namespace hosts::window
