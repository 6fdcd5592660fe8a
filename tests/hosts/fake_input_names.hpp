/*
 * Builds an InputNames from three capture-free lambdas: one for key names, one for pad buttons and
 * triggers, one for pad axes. Each lower-cases the name it is given, looks it up in a table of its
 * own and answers std::nullopt for a name it lacks. The constants above the function are the
 * values in those tables, so a test can press pad::A and bind "a" and mean the same control.
 */
#pragma once
// Key and button names as the window library gives them, for tests that run without it: the same
// kinds of numbers (printable keys are their lower-case character), case-insensitive names.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/bindings.hpp"
#include "platform/keyboard.hpp"

namespace hosts::common::testing {

// The values lie outside 33 to 126, the range that one-character names give, and differ from the
// other codes in the key table, so no two keys share a code.
inline constexpr KeyCode kUpCode = 1001, kDownCode = 1002, kLeftCode = 1003, kRightCode = 1004;
inline constexpr KeyCode kReturnCode = 13, kSpaceCode = 32, kF12Code = 2012;

namespace pad {
// A control is its kind together with its index: Back and LeftTrigger both have index 4 and differ
// only in Kind.
inline constexpr PadControl A{PadControl::Kind::Button, 0}, B{PadControl::Kind::Button, 1},
    X{PadControl::Kind::Button, 2}, Y{PadControl::Kind::Button, 3}, Back{PadControl::Kind::Button, 4},
    Start{PadControl::Kind::Button, 6}, LeftShoulder{PadControl::Kind::Button, 9},
    RightShoulder{PadControl::Kind::Button, 10}, DpUp{PadControl::Kind::Button, 11},
    DpDown{PadControl::Kind::Button, 12}, DpLeft{PadControl::Kind::Button, 13}, DpRight{PadControl::Kind::Button, 14},
    LeftTrigger{PadControl::Kind::Trigger, 4}, RightTrigger{PadControl::Kind::Trigger, 5};
// The two trigger axes must keep the indices of LeftTrigger and RightTrigger above, since a
// trigger moves as an axis but is bound as a control.
inline constexpr int kLeftX = 0, kLeftY = 1, kRightX = 2, kRightY = 3, kLeftTriggerAxis = 4, kRightTriggerAxis = 5;
}  // namespace pad

inline InputNames FakeInputNames() {
  InputNames names;
  names.key = [](std::string_view name) -> std::optional<KeyCode> {
    // A two-byte name is the UTF-8 form of the character whose code point stands beside it: C3 84
    // gives 3 * 64 + 4 = 0xC4.
    static const std::map<std::string, KeyCode> kNamed = {
        {"up", kUpCode},         {"down", kDownCode},   {"left", kLeftCode}, {"right", kRightCode},
        {"return", kReturnCode}, {"space", kSpaceCode}, {"f12", kF12Code},   {"\xC3\x84", 0xC4},
        {"\xC3\xA4", 0xE4},      {"\xD0\x96", 0x416},   {"\xD0\xB6", 0x436}, {"\xC3\x97", 0xD7}};
    const std::string lowered = platform::LowerCase(name);
    // A single printable character is its own code, so "K" gives 107, the code of 'k'. A blank
    // fails the test and has to be named "space"; an empty name falls through to the table and is
    // not found.
    if (lowered.size() == 1 && lowered[0] > ' ' && lowered[0] < 127) return lowered[0];
    const auto found = kNamed.find(lowered);
    if (found == kNamed.end()) return std::nullopt;
    return found->second;
  };
  names.padControl = [](std::string_view name) -> std::optional<PadControl> {
    static const std::map<std::string, PadControl> kNamed = {{"a", pad::A},
                                                             {"b", pad::B},
                                                             {"x", pad::X},
                                                             {"y", pad::Y},
                                                             {"back", pad::Back},
                                                             {"start", pad::Start},
                                                             {"leftshoulder", pad::LeftShoulder},
                                                             {"rightshoulder", pad::RightShoulder},
                                                             {"dpup", pad::DpUp},
                                                             {"dpdown", pad::DpDown},
                                                             {"dpleft", pad::DpLeft},
                                                             {"dpright", pad::DpRight},
                                                             {"lefttrigger", pad::LeftTrigger},
                                                             {"righttrigger", pad::RightTrigger}};
    const auto found = kNamed.find(platform::LowerCase(name));
    if (found == kNamed.end()) return std::nullopt;
    return found->second;
  };
  names.padAxis = [](std::string_view name) -> std::optional<int> {
    // The trigger names are in this table and in the one for controls: "lefttrigger" gives the
    // plain number 4 here and a Trigger control there.
    static const std::map<std::string, int> kNamed = {{"leftx", pad::kLeftX},
                                                      {"lefty", pad::kLeftY},
                                                      {"rightx", pad::kRightX},
                                                      {"righty", pad::kRightY},
                                                      {"lefttrigger", pad::kLeftTriggerAxis},
                                                      {"righttrigger", pad::kRightTriggerAxis}};
    const auto found = kNamed.find(platform::LowerCase(name));
    if (found == kNamed.end()) return std::nullopt;
    return found->second;
  };
  return names;
}

}  // namespace hosts::common::testing
