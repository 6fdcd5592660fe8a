#pragma once
// The window library's own key and gamepad names, for the bindings in the settings file.
#include "platform/bindings.hpp"

namespace hosts::window {

// SDL's key names ("Space", "Return", "Left", "L", "_", ...), its game-controller button names
// ("a", "start", "dpleft", ...) and axis names ("leftx", "lefttrigger", ...). The triggers are
// axes to SDL; here they are named like buttons, so `fire = righttrigger` works.
platform::InputNames SdlInputNames();

}  // namespace hosts::window
