#include "hosts/window/input_names.hpp"

#include <string>

#include <SDL.h>

namespace hosts::window {

platform::InputNames SdlInputNames() {
  platform::InputNames names;
  names.key = [](std::string_view name) -> std::optional<platform::KeyCode> {
    const std::string text(name);
    const SDL_Keycode code = SDL_GetKeyFromName(text.c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return static_cast<platform::KeyCode>(code);
  };
  names.padAxis = [](std::string_view name) -> std::optional<int> {
    const std::string text(name);
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
    return static_cast<int>(axis);
  };
  names.padControl = [](std::string_view name) -> std::optional<platform::PadControl> {
    const std::string text(name);
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      return platform::PadControl{platform::PadControl::Kind::Button, static_cast<int>(button)};
    }
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text.c_str());
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
      return platform::PadControl{platform::PadControl::Kind::Trigger, static_cast<int>(axis)};
    }
    return std::nullopt;
  };
  return names;
}

platform::KeyCode TypedKeyCode(char typed) {
  if (typed >= 'A' && typed <= 'Z') typed = static_cast<char>(typed - 'A' + 'a');
  return static_cast<platform::KeyCode>(static_cast<unsigned char>(typed));
}

}  // namespace hosts::window
