#include "hosts/window/display_check.hpp"

namespace hosts::window {

namespace {

bool IsSet(const Environment& environment, const char* name) {
  const auto value = environment(name);
  return value && !value->empty();
}

}  // namespace

std::optional<std::string> MissingDisplay(const Environment& environment) {
  // An explicit driver is the player's choice, display or not (offscreen, kmsdrm...).
  if (IsSet(environment, "SDL_VIDEODRIVER")) return std::nullopt;
  if (IsSet(environment, "DISPLAY") || IsSet(environment, "WAYLAND_DISPLAY")) return std::nullopt;
  return "no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set. "
         "Start it from a desktop session, or run it without a window with --headless.";
}

}  // namespace hosts::window
