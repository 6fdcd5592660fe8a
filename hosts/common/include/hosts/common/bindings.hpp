#pragma once
// Which keys and gamepad controls do what. The game reads a handful of keys, each of them an
// action's (world/actions.hpp: the arrows, Space, l, p, x, _ and the menu's 1, 2, 3), and the player may give an action
// other keys in the settings' [keys] section and other gamepad buttons in [gamepad]. The window
// then hands the game the action's own key, so the game never knows a key was remapped.
//
// Names are the window library's own key and button names, looked up through InputNames so this
// part needs no window library (the window's lookup is hosts/window/input_names.hpp).
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/actions.hpp"

namespace hosts::common {

// The actions and their rows are the game's (world/actions.hpp); here they are bound.
using world::Action;
using world::kActionCount;
using world::kActions;

// The name in the settings file: up, down, ..., menu1, menu2, menu3.
std::string_view ActionName(Action action);
std::optional<Action> ActionFromName(std::string_view name);
// The key the game reads for the action, as the keyboard buffer holds it.
std::string ActionKey(Action action);

// A key as the window library numbers it (printable keys are their lower-case character).
using KeyCode = std::int32_t;

// A gamepad button, or a trigger (an axis that counts as pressed past a part of its travel).
struct PadControl {
  enum class Kind { Button, Trigger };
  Kind kind = Kind::Button;
  int index = 0;
  auto operator<=>(const PadControl&) const = default;
};

// Name lookups, case-insensitive as the window library's are; nullopt for an unknown name.
struct InputNames {
  std::function<std::optional<KeyCode>(std::string_view)> key;
  // Buttons and the two triggers.
  std::function<std::optional<PadControl>(std::string_view)> padControl;
  // Any axis: the sticks and the triggers.
  std::function<std::optional<int>(std::string_view)> padAxis;
};

// One `action = name, name, ...` line of a settings section.
struct BindingEntry {
  int line = 0;
  std::string action;
  std::string value;
};
struct BindingWarning {
  int line = 0;
  std::string message;
};

template <typename Control>
class Bindings {
 public:
  // The action a control is bound to, if any.
  std::optional<Action> ActionFor(Control control) const;
  const std::vector<Control>& ControlsOf(Action action) const { return controls_[Index(action)]; }
  // True for a control that some action has by default.
  bool IsDefault(Control control) const;

  // For building: an action's controls, and the defaults they replace.
  void Set(Action action, std::vector<Control> controls) { controls_[Index(action)] = std::move(controls); }
  void SetDefaults() { defaults_ = controls_; }
  const std::vector<Control>& DefaultsOf(Action action) const { return defaults_[Index(action)]; }

 private:
  static std::size_t Index(Action action) { return static_cast<std::size_t>(action); }
  std::array<std::vector<Control>, kActionCount> controls_;
  std::array<std::vector<Control>, kActionCount> defaults_;
};

struct KeyBindings : Bindings<KeyCode> {
  // What the game gets for a key pressed outside a typed line: the action's key for a bound key;
  // nothing for a key some action had by default and no longer has (so remapping Space away
  // stops it firing); any other key as typed. Typed lines always take keys as typed and do not
  // come here.
  std::optional<std::string> GameKeyForPress(KeyCode code, std::string_view asTyped) const;
};
using PadBindings = Bindings<PadControl>;

// The keys the game has always used. Throws std::logic_error if `names` does not know one of them.
KeyBindings DefaultKeyBindings(const InputNames& names);
// The gamepad's buttons: the d-pad for the arrows, A and the right trigger fire, X levels, Start
// pauses, Back asks to quit, the shoulders and the left trigger choose 1, 2, 3 in the menu.
PadBindings DefaultPadBindings(const InputNames& names);

// Reserved and refused in the [keys] section: F12 (the screenshot) and Alt+Enter (fullscreen;
// with Alt held any Enter toggles fullscreen, so Enter alone stays free). In [gamepad], B and Y,
// which type the answers n and y.

struct KeyBindingResult {
  KeyBindings bindings;
  std::vector<BindingWarning> warnings;
};
struct PadBindingResult {
  PadBindings bindings;
  std::vector<BindingWarning> warnings;
};

// The [keys] and [gamepad] sections. A line's list replaces that action's defaults. A line with an
// unknown action or name, a reserved key, no names, an action given twice, or a key another
// action keeps gives one warning naming the line and changes nothing: a default stands against a
// line, and the first of two lines stands against the later.
KeyBindingResult ParseKeyBindings(const std::vector<BindingEntry>& entries, const InputNames& names);
PadBindingResult ParsePadBindings(const std::vector<BindingEntry>& entries, const InputNames& names);

}  // namespace hosts::common
