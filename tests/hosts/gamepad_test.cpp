// The gamepad as keys: which key each button, trigger and stick direction gives, and when.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_input_names.hpp"
#include "hosts/common/bindings.hpp"
#include "hosts/common/gamepad.hpp"
#include "platform/keyboard.hpp"
#include "platform/typematic.hpp"

namespace hosts::common {
namespace {

namespace pad = testing::pad;

// "+Space" for a key going down, "-Space" for its release.
std::string Readable(const PadKeyEvent& event) {
  // Keys without a line below, such as letters and digits, keep their own text.
  std::string name = event.gameKey;
  if (name == platform::ExtendedKey(platform::scan::kUp)) name = "Up";
  if (name == platform::ExtendedKey(platform::scan::kDown)) name = "Down";
  if (name == platform::ExtendedKey(platform::scan::kLeft)) name = "Left";
  if (name == platform::ExtendedKey(platform::scan::kRight)) name = "Right";
  if (name == " ") name = "Space";
  if (name == std::string(1, platform::kEnterChar)) name = "Enter";
  return (event.down ? "+" : "-") + name;
}

// One step of a test's script; `kind` decides which GamepadMapper call KeysFrom makes and which of
// the other fields count. Unplug uses none of them.
struct Input {
  enum Kind { Press, Release, Axis, Unplug } kind;
  int id = 0;  // a button or an axis
  // The raw axis position, read only for Axis.
  int value = 0;
  // Whether the program is reading a typed line at this step; it is handed on to the mapper with
  // each button or axis change.
  bool typing = false;
};
// Only the index is kept, not the control's kind, so triggers have to be moved with Axis:
// Press(pad::LeftTrigger) would press button 4, which is Back.
Input Press(PadControl button, bool typing = false) { return {Input::Press, button.index, 0, typing}; }
Input Release(PadControl button, bool typing = false) { return {Input::Release, button.index, 0, typing}; }
// `travel` is a fraction of the full travel, from -1.0 to 1.0; the cast cuts toward zero.
Input Axis(int axis, double travel, bool typing = false) {
  return {Input::Axis, axis, static_cast<int>(travel * GamepadMapper::kAxisTravel), typing};
}

struct MappingCase {
  const char* what;
  std::vector<Input> inputs;
  std::vector<std::string> keys;
};

// Feeds the steps to one mapper in order and joins the events they give. The mapper keeps what is
// held between steps, so a release is judged by the presses before it.
std::vector<std::string> KeysFrom(GamepadMapper& mapper, const std::vector<Input>& inputs) {
  std::vector<std::string> keys;
  for (const auto& input : inputs) {
    std::vector<PadKeyEvent> events;
    switch (input.kind) {
      case Input::Press:
        events = mapper.Button(input.id, true, input.typing);
        break;
      case Input::Release:
        events = mapper.Button(input.id, false, input.typing);
        break;
      case Input::Axis:
        events = mapper.Axis(input.id, input.value, input.typing);
        break;
      case Input::Unplug:
        events = mapper.Disconnected();
        break;
    }
    // One step may give several events, as when the stick crosses from left to right: "-Left" and
    // then "+Right". Their order is part of what is checked.
    for (const auto& e : events) keys.push_back(Readable(e));
  }
  return keys;
}

TEST(Gamepad, DefaultMapping) {
  const MappingCase cases[] = {
      {"the d-pad is the arrows",
       {Press(pad::DpUp), Release(pad::DpUp), Press(pad::DpDown), Press(pad::DpLeft), Press(pad::DpRight)},
       {"+Up", "-Up", "+Down", "+Left", "+Right"}},
      {"A and the right trigger fire",
       {Press(pad::A), Release(pad::A), Axis(pad::kRightTriggerAxis, 1.0)},
       {"+Space", "-Space", "+Space"}},
      {"the letters",
       {Press(pad::B), Press(pad::Y), Press(pad::X), Press(pad::Start), Press(pad::Back)},
       {"+n", "+y", "+l", "+p", "+x"}},
      {"the menu",
       {Press(pad::LeftShoulder), Press(pad::RightShoulder), Axis(pad::kLeftTriggerAxis, 0.5)},
       {"+1", "+2", "+3"}},
      {"while a line is typed A is Enter, B and Y the answers, the rest nothing",
       {Press(pad::Y, true), Press(pad::A, true), Release(pad::A, true), Press(pad::B, true), Press(pad::Start, true),
        Press(pad::DpUp, true), Axis(pad::kLeftX, -1.0, true), Axis(pad::kRightTriggerAxis, 1.0, true)},
       {"+y", "+Enter", "-Enter", "+n"}},
      {"a button is let go as the key it gave, though typing began meanwhile",
       {Press(pad::A), Release(pad::A, true)},
       {"+Space", "-Space"}},
      {"a second press of a held button is no new key", {Press(pad::A), Press(pad::A)}, {"+Space"}},
      {"a release without a press gives nothing", {Release(pad::A)}, {}},
      {"the stick counts past 30 % of its travel",
       {Axis(pad::kLeftX, -0.29), Axis(pad::kLeftX, -0.31), Axis(pad::kLeftX, -1.0)},
       {"+Left"}},
      {"and lets go once back within 25 %",
       {Axis(pad::kLeftX, 0.31), Axis(pad::kLeftX, 0.26), Axis(pad::kLeftX, 0.24)},
       {"+Right", "-Right"}},
      {"forward is up, back is down",
       {Axis(pad::kLeftY, -0.5), Axis(pad::kLeftY, 0.0), Axis(pad::kLeftY, 0.5)},
       {"+Up", "-Up", "+Down"}},
      {"straight across from one side to the other",
       {Axis(pad::kLeftX, -1.0), Axis(pad::kLeftX, 1.0)},
       {"+Left", "-Left", "+Right"}},
      {"the full negative travel", {{Input::Axis, pad::kLeftX, -32768}}, {"+Left"}},
      {"the right stick does nothing", {Axis(pad::kRightX, 1.0), Axis(pad::kRightY, -1.0)}, {}},
      {"a trigger has no negative side", {Axis(pad::kLeftTriggerAxis, -1.0)}, {}},
      {"unplugged: everything held is let go",
       {Press(pad::A), Axis(pad::kLeftX, -1.0), {Input::Unplug}, Axis(pad::kLeftX, -1.0)},
       {"+Space", "+Left", "-Space", "-Left", "+Left"}},
  };
  const InputNames names = testing::FakeInputNames();
  for (const auto& c : cases) {
    // A new mapper for each case, or a button left held by one case would swallow its press in the
    // next.
    GamepadMapper mapper(DefaultPadBindings(names), names);
    EXPECT_EQ(KeysFrom(mapper, c.inputs), c.keys) << c.what;
  }
}

TEST(Gamepad, RemappedButtons) {
  const InputNames names = testing::FakeInputNames();
  auto parsed = ParsePadBindings({{1, "fire", "rightshoulder"}, {2, "menu2", "a"}}, names);
  // A warning would mean that a binding was not taken as written, and the keys expected below
  // would then prove nothing.
  ASSERT_TRUE(parsed.warnings.empty());
  GamepadMapper mapper(parsed.bindings, names);
  // Binding fire to the right shoulder takes it away from its default controls, which is why the
  // full pull of the right trigger adds no key between "+2" and "-2".
  EXPECT_EQ(KeysFrom(mapper, {Press(pad::RightShoulder), Press(pad::A), Axis(pad::kRightTriggerAxis, 1.0),
                              Release(pad::A), Press(pad::A, true)}),
            (std::vector<std::string>{"+Space", "+2", "-2", "+Enter"}))
      << "A gives menu2 and the trigger nothing; in a typed line A is still Enter";
}

// Two controls can give the same game key, as the d-pad's left and the stick's left do here, and
// still need a source each, so that letting one go is not taken for the other.
TEST(Gamepad, SourcesAreDistinctFromEachOtherAndFromKeys) {
  const InputNames names = testing::FakeInputNames();
  GamepadMapper mapper(DefaultPadBindings(names), names);
  std::set<platform::Typematic::KeyId> sources;
  std::vector<PadKeyEvent> events;
  for (PadControl b : {pad::A, pad::X, pad::Start, pad::DpLeft}) {
    for (const auto& e : mapper.Button(b.index, true, false)) events.push_back(e);
  }
  for (int axis : {pad::kLeftX, pad::kLeftY, pad::kLeftTriggerAxis}) {
    for (const auto& e : mapper.Axis(axis, GamepadMapper::kAxisTravel, false)) events.push_back(e);
  }
  // The stick is still fully right from the loop above, so this gives the release of Right as well
  // as the press of Left.
  for (const auto& e : mapper.Axis(pad::kLeftX, -GamepadMapper::kAxisTravel, false)) events.push_back(e);
  for (const auto& e : events) {
    // A release carries the source of its press, so inserting it too would look like a duplicate.
    if (!e.down) continue;
    EXPECT_GE(e.source, GamepadMapper::kSourceBase);
    EXPECT_TRUE(sources.insert(e.source).second) << Readable(e);
  }
  // Four buttons, three axes and the stick's other side make 8. Without the count, a control that
  // gave no event at all would go unnoticed.
  EXPECT_EQ(sources.size(), 8u);
}

}  // namespace
}  // namespace hosts::common
