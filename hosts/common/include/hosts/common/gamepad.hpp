#pragma once
// A gamepad as keys. Each button, trigger and stick direction acts as one key of its own that goes
// down and up, so the window gives it the keyboard's repeat (Typematic) like any held key.
//
// Outside a typed line: the bound buttons give their action's key (PadBindings), B types n and
// Y types y, and the left stick is the arrows. While a line is being typed (the quit question,
// the closing texts) only A (Enter), B (n) and Y (y) type.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/bindings.hpp"
#include "platform/typematic.hpp"

namespace hosts::common {

struct PadKeyEvent {
  bool down = false;
  // Tells this button, trigger or stick direction from every keyboard key and from each other.
  platform::Typematic::KeyId source = 0;
  std::string gameKey;
  auto operator<=>(const PadKeyEvent&) const = default;
};

class GamepadMapper {
 public:
  // Axis values as the window library gives them: -32768 to 32767 for a stick, 0 to 32767 for a
  // trigger.
  static constexpr int kAxisTravel = 32767;
  // A stick or a trigger counts as pressed past 30 % of its travel, and let go once back within
  // 25 %, so a stick resting near the edge does not chatter.
  static constexpr double kPressedPast = 0.30;
  static constexpr double kReleasedWithin = 0.25;
  // Keyboard keys use small numbers as their ids; the gamepad's are far above them.
  static constexpr platform::Typematic::KeyId kSourceBase = platform::Typematic::KeyId{1} << 40;

  // Throws std::logic_error if `names` does not know A, B, Y, the left stick or the triggers.
  GamepadMapper(PadBindings bindings, const InputNames& names);

  std::vector<PadKeyEvent> Button(int button, bool down, bool typingLine);
  std::vector<PadKeyEvent> Axis(int axis, int value, bool typingLine);
  // The gamepad was unplugged: everything it held is let go.
  std::vector<PadKeyEvent> Disconnected();

 private:
  // What a control gives when pressed now, if anything.
  std::optional<std::string> KeyFor(PadControl control, bool typingLine) const;
  void Press(platform::Typematic::KeyId source, std::optional<std::string> gameKey, std::vector<PadKeyEvent>& events);
  void Release(platform::Typematic::KeyId source, std::vector<PadKeyEvent>& events);
  // -1, 0 or +1: where an axis now points, given where it pointed.
  static int Direction(int value, int before);

  PadBindings bindings_;
  PadControl a_, b_, y_;
  int stickX_, stickY_;
  std::vector<int> triggerAxes_;
  std::map<int, int> axisDirection_;
  // What each held source gave when it went down, so it is let go as the same key.
  std::map<platform::Typematic::KeyId, std::string> held_;
};

}  // namespace hosts::common
