// The window library's names for keys and gamepad buttons, as the settings' bindings use them.
#include <gtest/gtest.h>

#include "hosts/common/bindings.hpp"
#include "hosts/common/gamepad.hpp"
#include "hosts/window/input_names.hpp"

namespace {

using hosts::common::Action;
using hosts::common::PadControl;

// It is enough here that none of the three calls throws; the tests below check what the names
// resolve to.
TEST(SdlInputNames, EveryDefaultNameIsKnown) {
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  EXPECT_NO_THROW(hosts::common::DefaultKeyBindings(names));
  EXPECT_NO_THROW(hosts::common::DefaultPadBindings(names));
  EXPECT_NO_THROW(hosts::common::GamepadMapper(hosts::common::DefaultPadBindings(names), names));
}

TEST(SdlInputNames, KeysAreTheNumbersTheWindowSees) {
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  // A printable key is its lower-case character, so the window can match what was typed.
  const struct {
    const char* name;
    hosts::common::KeyCode code;
  } printable[] = {{"L", 'l'}, {"l", 'l'}, {"Space", ' '}, {"space", ' '}, {"_", '_'}, {"1", '1'}, {"Return", '\r'}};
  // An unknown name gives an empty optional, which equals no code, so a failed lookup fails here
  // too.
  for (const auto& p : printable) EXPECT_EQ(names.key(p.name), p.code) << p.name;
  // Keys that print nothing have no character to compare with, so their codes need only differ
  // from each other.
  EXPECT_NE(names.key("Up"), names.key("Down"));
  EXPECT_EQ(names.key("left"), names.key("Left"));
  EXPECT_EQ(names.key("Bogus"), std::nullopt);
  // An empty name is unknown like any other, not a key of its own.
  EXPECT_EQ(names.key(""), std::nullopt);
}

TEST(SdlInputNames, TypedCharactersFindTheirKeys) {
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  const struct {
    char typed;
    const char* name;
  } cases[] = {{'l', "L"}, {'L', "L"}, {'_', "_"}, {' ', "Space"}, {'1', "1"}, {'X', "x"}};
  // Case must not matter: 'l' and 'L' both have to give the code of "L", which the test above
  // fixes as 'l'.
  for (const auto& c : cases) EXPECT_EQ(hosts::window::TypedKeyCode(c.typed), names.key(c.name)) << c.typed;
}

TEST(SdlInputNames, ButtonsAndTriggers) {
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  // Asserted, not expected, because the next lines dereference the result.
  ASSERT_TRUE(names.padControl("righttrigger").has_value());
  EXPECT_EQ(names.padControl("righttrigger")->kind, PadControl::Kind::Trigger);
  // A trigger's index is its axis number, the one padAxis gives for the same name.
  EXPECT_EQ(names.padControl("righttrigger")->index, names.padAxis("righttrigger"));
  EXPECT_EQ(names.padControl("a")->kind, PadControl::Kind::Button);
  EXPECT_EQ(names.padControl("leftx"), std::nullopt);  // a stick is no button
  EXPECT_EQ(names.padControl("bogus"), std::nullopt);
  EXPECT_TRUE(names.padAxis("lefty").has_value());
}

TEST(SdlInputNames, ASettingsLineWithRealNames) {
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  const auto keys = hosts::common::ParseKeyBindings({{4, "fire", "space, Return"}, {5, "pause", "F12"}}, names);
  ASSERT_EQ(keys.warnings.size(), 1u);
  EXPECT_EQ(keys.warnings[0].line, 5);
  EXPECT_EQ(keys.bindings.ActionFor(*names.key("Return")), Action::Fire);
  const auto pad = hosts::common::ParsePadBindings({{7, "fire", "rightshoulder, lefttrigger"}}, names);
  ASSERT_EQ(pad.warnings.size(), 1u);  // the left trigger is menu3's
  // The warning carries the number given in the entry, 7, not the entry's position in the list.
  EXPECT_EQ(pad.warnings[0].line, 7);
}

}  // namespace
