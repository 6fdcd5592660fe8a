/*
 * Translates the key and gamepad names of the bindings into SDL's numeric codes through three
 * lookups that share no state, and folds a typed character to a key code of the same kind.
 */
#include "hosts/window/input_names.hpp"

#include <string>

#include <SDL.h>

namespace hosts::window {

hosts::common::InputNames SdlInputNames() {
  hosts::common::InputNames names;
  names.key = [](std::string_view name) -> std::optional<hosts::common::KeyCode> {
    // SDL wants a null-terminated string, which a string_view need not be.
    const std::string text(name);
    const SDL_Keycode code = SDL_GetKeyFromName(text.c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return static_cast<hosts::common::KeyCode>(code);
  };
  names.padAxis = [](std::string_view name) -> std::optional<int> {
    const std::string text(name);
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
    return static_cast<int>(axis);
  };
  names.padControl = [](std::string_view name) -> std::optional<hosts::common::PadControl> {
    const std::string text(name);
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      return hosts::common::PadControl{hosts::common::PadControl::Kind::Button, static_cast<int>(button)};
    }
    // Only the two triggers pass as controls: "leftx" gives nullopt here, though padAxis takes it.
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text.c_str());
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
      return hosts::common::PadControl{hosts::common::PadControl::Kind::Trigger, static_cast<int>(axis)};
    }
    return std::nullopt;
  };
  return names;
}

hosts::common::KeyCode TypedKeyCode(char typed) {
  // SDL numbers letter keys by their lowercase character, so 'L' (76) becomes 'l' (108).
  if (typed >= 'A' && typed <= 'Z') typed = static_cast<char>(typed - 'A' + 'a');
  // Going through unsigned char keeps a byte above 127 from turning negative where char is signed.
  return static_cast<hosts::common::KeyCode>(static_cast<unsigned char>(typed));
}

}  // namespace hosts::window
