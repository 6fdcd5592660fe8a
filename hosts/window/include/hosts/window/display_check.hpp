#pragma once
// Whether there is a display to open the window on, told before SDL starts: left to itself SDL
// falls back to its offscreen driver, which runs the game with no window at all.
#include <optional>
#include <string>

#include "hosts/window/xdg_paths.hpp"

namespace hosts::window {

// nullopt when the environment names a display (or SDL_VIDEODRIVER picks a driver explicitly);
// else the message for the player, naming what is missing and the headless harness.
std::optional<std::string> MissingDisplay(const Environment& environment);

}  // namespace hosts::window
