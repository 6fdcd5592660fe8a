#pragma once
// The window library's own key and gamepad names, for the bindings in the settings file.
#include "hosts/common/bindings.hpp"

namespace hosts::window {

// SDL's key names ("Space", "Return", "Left", "L", "_", ...), its game-controller button names
// ("a", "start", "dpleft", ...) and axis names ("leftx", "lefttrigger", ...). The triggers are
// axes to SDL; here they are named like buttons, so `fire = righttrigger` works.
hosts::common::InputNames SdlInputNames();

// The key a typed printable character stands for. SDL numbers printable keys by their lower-case
// character, so a letter typed with Shift, or a character that needs Shift on the layout (_ on
// most), still finds its binding.
hosts::common::KeyCode TypedKeyCode(char typed);

}  // namespace hosts::window
