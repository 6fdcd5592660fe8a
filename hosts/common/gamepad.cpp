/*
 * Translates gamepad button and axis readings into presses and releases of game keys. Button and
 * Axis give each physical control a source number, KeyFor picks the key, and Press and Release
 * keep `held_` in step with the events they emit. The key is remembered when pressed, so a release
 * names the same key even if `typingLine` has changed in between. The caller should report a lost
 * gamepad through Disconnected, which releases what is still held.
 */
#include "hosts/common/gamepad.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/keyboard.hpp"

namespace hosts::common {
namespace {

// Run while the mapper is constructed, so an unknown name throws there and the members can be
// plain values.
template <typename T>
T Known(const std::optional<T>& value, std::string_view name) {
  if (!value) throw std::logic_error("the gamepad name '" + std::string(name) + "' is not known");
  return *value;
}

platform::Typematic::KeyId ButtonSource(int button) { return GamepadMapper::kSourceBase + button; }
// Each direction of an axis is a source of its own: axis 1 uses offsets 1002 and 1003. Buttons
// keep their own number as offset, so those below 1000 cannot collide.
platform::Typematic::KeyId AxisSource(int axis, int direction) {
  return GamepadMapper::kSourceBase + 1000 + axis * 2 + (direction > 0 ? 1 : 0);
}

}  // namespace

GamepadMapper::GamepadMapper(PadBindings bindings, const InputNames& names)
    : bindings_(std::move(bindings)),
      a_(Known(names.padControl("a"), "a")),
      b_(Known(names.padControl("b"), "b")),
      y_(Known(names.padControl("y"), "y")),
      stickX_(Known(names.padAxis("leftx"), "leftx")),
      stickY_(Known(names.padAxis("lefty"), "lefty")),
      triggerAxes_{Known(names.padAxis("lefttrigger"), "lefttrigger"),
                   Known(names.padAxis("righttrigger"), "righttrigger")} {}

// The two answer buttons come first and work in both modes. While a line is typed, only one other
// control has a key, and it gives Enter.
std::optional<std::string> GamepadMapper::KeyFor(PadControl control, bool typingLine) const {
  if (control == b_) return "n";
  if (control == y_) return "y";
  if (typingLine) {
    if (control == a_) return std::string(1, platform::kEnterChar);
    return std::nullopt;
  }
  if (const auto action = bindings_.ActionFor(control)) return ActionKey(*action);
  return std::nullopt;
}

void GamepadMapper::Press(platform::Typematic::KeyId source, std::optional<std::string> gameKey,
                          std::vector<PadKeyEvent>& events) {
  // A control without a key leaves no trace in `held_`, so its later release emits nothing either.
  if (!gameKey || held_.count(source)) return;
  held_[source] = *gameKey;
  events.push_back({true, source, std::move(*gameKey)});
}

void GamepadMapper::Release(platform::Typematic::KeyId source, std::vector<PadKeyEvent>& events) {
  const auto found = held_.find(source);
  if (found == held_.end()) return;
  events.push_back({false, source, found->second});
  held_.erase(found);
}

std::vector<PadKeyEvent> GamepadMapper::Button(int button, bool down, bool typingLine) {
  std::vector<PadKeyEvent> events;
  if (down) {
    Press(ButtonSource(button), KeyFor({PadControl::Kind::Button, button}, typingLine), events);
  } else {
    Release(ButtonSource(button), events);
  }
  return events;
}

// A direction once taken is held until the axis falls back to kReleasedWithin, so jitter around
// kPressedPast does not repeat the press. With `before` at -1 and travel at -0.4 the product is
// 0.4, and that is what is compared.
int GamepadMapper::Direction(int value, int before) {
  const double travel = static_cast<double>(value) / kAxisTravel;
  if (before != 0 && travel * before > kReleasedWithin) return before;
  if (travel > kPressedPast) return 1;
  if (travel < -kPressedPast) return -1;
  return 0;
}

std::vector<PadKeyEvent> GamepadMapper::Axis(int axis, int value, bool typingLine) {
  std::vector<PadKeyEvent> events;
  const bool stick = axis == stickX_ || axis == stickY_;
  const bool trigger = std::find(triggerAxes_.begin(), triggerAxes_.end(), axis) != triggerAxes_.end();
  if (!stick && !trigger) return events;  // the right stick does nothing
  // An axis not seen before gets a 0 here, meaning at rest.
  const int before = axisDirection_[axis];
  int now = Direction(value, before);
  if (trigger && now < 0) now = 0;
  if (now == before) return events;
  // Recorded even when no key follows: a stick pushed while typing presses nothing once typing
  // ends, until its direction changes.
  axisDirection_[axis] = now;
  // When the stick flips from one side to the other in one reading, the old key is released before
  // the new one is pressed.
  if (before != 0) Release(AxisSource(axis, before), events);
  if (now == 0) return events;
  std::optional<std::string> key;
  if (trigger) {
    key = KeyFor({PadControl::Kind::Trigger, axis}, typingLine);
  } else if (!typingLine) {
    // Pushed forward, the stick is the up arrow, as a control column dives.
    const Action action =
        axis == stickX_ ? (now < 0 ? Action::Left : Action::Right) : (now < 0 ? Action::Up : Action::Down);
    key = ActionKey(action);
  }
  Press(AxisSource(axis, now), std::move(key), events);
  return events;
}

// Each Release erases its entry, which is what ends the loop.
std::vector<PadKeyEvent> GamepadMapper::Disconnected() {
  std::vector<PadKeyEvent> events;
  while (!held_.empty()) Release(held_.begin()->first, events);
  // Axes start from rest again, so a stick already pushed at the next connection counts as a new
  // press.
  axisDirection_.clear();
  return events;
}

}  // namespace hosts::common
