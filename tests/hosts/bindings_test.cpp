// Which keys and gamepad buttons do what, and the settings' lines that change it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_input_names.hpp"
#include "hosts/common/bindings.hpp"
#include "platform/keyboard.hpp"

namespace hosts::common {
namespace {

using ::testing::HasSubstr;
using testing::kDownCode;
using testing::kF12Code;
using testing::kLeftCode;
using testing::kReturnCode;
using testing::kRightCode;
using testing::kSpaceCode;
using testing::kUpCode;
namespace pad = testing::pad;

// What is looked up is the key the game receives, not the action, so this ties the defaults to the
// exact strings the game gets.
TEST(KeyBindings, DefaultsAreTheKeysTheGameReads) {
  const KeyBindings bindings = DefaultKeyBindings(testing::FakeInputNames());
  const std::map<KeyCode, std::string> expected = {{kUpCode, platform::ExtendedKey(platform::scan::kUp)},
                                                   {kDownCode, platform::ExtendedKey(platform::scan::kDown)},
                                                   {kLeftCode, platform::ExtendedKey(platform::scan::kLeft)},
                                                   {kRightCode, platform::ExtendedKey(platform::scan::kRight)},
                                                   {kSpaceCode, " "},
                                                   {'l', "l"},
                                                   {'p', "p"},
                                                   {'x', "x"},
                                                   {'_', "_"},
                                                   {'1', "1"},
                                                   {'2', "2"},
                                                   {'3', "3"}};
  // The second argument is what the press would type. The "?" matches none of the expected keys,
  // so a code that was not bound and merely passed through would fail here.
  for (const auto& [code, key] : expected) EXPECT_EQ(bindings.GameKeyForPress(code, "?"), key) << code;
  // Keys no action has pass as typed: any key on the title, Enter, the answers.
  EXPECT_EQ(bindings.GameKeyForPress('q', "q"), "q");
  // A key without an action gives back the typed text, which for Return is "\r".
  EXPECT_EQ(bindings.GameKeyForPress(kReturnCode, "\r"), "\r");
}

// One set of settings lines and what must come of it. Each entry holds the line number, the name
// of the action and the list of controls as written.
struct BindingCase {
  const char* what;
  std::vector<BindingEntry> entries;
  // The lines that must be warned about, in the order in which the warnings come.
  std::vector<int> warnedLines;
  const char* firstWarningMentions;                // nullptr when there is no warning
  // An action is listed here only when its line is accepted; a refused line leaves its action out.
  std::map<Action, std::vector<KeyCode>> changed;  // every other action keeps its defaults
};

TEST(KeyBindings, SettingsLines) {
  const BindingCase cases[] = {
      {"a list replaces the defaults",
       {{3, "fire", "space, return"}},
       {},
       nullptr,
       {{Action::Fire, {kSpaceCode, kReturnCode}}}},
      {"names and actions in any case, spaces around",
       {{3, " Fire ", "  RETURN ,Space  "}},
       {},
       nullptr,
       {{Action::Fire, {kReturnCode, kSpaceCode}}}},
      {"a letter in either case", {{3, "autolevel", "A"}}, {}, nullptr, {{Action::Autolevel, {'a'}}}},
      {"unknown action", {{4, "jump", "j"}}, {4}, "'jump'", {}},
      {"unknown key name: the whole line is refused", {{5, "fire", "return, Bogus"}}, {5}, "'Bogus'", {}},
      {"F12 is the screenshot's", {{6, "fire", "F12"}}, {6}, "reserved", {}},
      {"Alt+Enter is fullscreen's", {{6, "fire", "Alt+Enter"}}, {6}, "reserved", {}},
      {"no names", {{7, "fire", ""}}, {7}, "needs a list", {}},
      {"an empty name in the list", {{7, "fire", "return,"}}, {7}, "needs a list", {}},
      {"an action given twice: the first stands",
       {{2, "fire", "return"}, {8, "fire", "k"}},
       {8},
       "line 2",
       {{Action::Fire, {kReturnCode}}}},
      {"a key another action has by default: the default stands", {{9, "fire", "l"}}, {9}, "autolevel", {}},
      {"a key freed by another line may be taken",
       {{2, "fire", "l"}, {3, "autolevel", "a"}},
       {},
       nullptr,
       {{Action::Fire, {'l'}}, {Action::Autolevel, {'a'}}}},
      {"two lines want one key: the first stands",
       {{3, "fire", "return"}, {5, "pause", "return, k"}},
       {5},
       "line 3",
       {{Action::Fire, {kReturnCode}}}},
      {"a refused line brings its defaults back, which refuse a later line",
       {{2, "fire", "l, return"}, {4, "pause", "space"}},
       {2, 4},
       "autolevel",
       {}},
      {"a capital beyond ASCII names no key that is ever pressed",
       {{4, "fire", "\xC3\x84"}},
       {4},
       "'\xC3\x84' can never work",
       {}},
      {"the same in Cyrillic, among good names", {{4, "fire", "return, \xD0\x96"}}, {4}, "can never work", {}},
      {"small letters beyond ASCII are keys",
       {{4, "fire", "\xC3\xA4, \xD0\xB6"}},
       {},
       nullptr,
       {{Action::Fire, {0xE4, 0x436}}}},
      {"a sign that is no letter is a key", {{4, "fire", "\xC3\x97"}}, {}, nullptr, {{Action::Fire, {0xD7}}}},
      {"the same key twice in one line counts once",
       {{2, "fire", "return, Return"}},
       {},
       nullptr,
       {{Action::Fire, {kReturnCode}}}},
  };
  const InputNames names = testing::FakeInputNames();
  // Made from the same names as the parsed bindings, so that an untouched action must compare
  // equal to its default.
  const KeyBindings defaults = DefaultKeyBindings(names);
  for (const auto& c : cases) {
    const auto result = ParseKeyBindings(c.entries, names);
    std::vector<int> lines;
    for (const auto& w : result.warnings) lines.push_back(w.line);
    EXPECT_EQ(lines, c.warnedLines) << c.what;
    // The list may be empty although a warning was expected. The comparison of lines has then
    // failed already, and front() must not be called.
    if (c.firstWarningMentions && !result.warnings.empty()) {
      EXPECT_THAT(result.warnings.front().message, HasSubstr(c.firstWarningMentions)) << c.what;
    }
    // All actions are checked, not just those the lines mention, so a line that disturbs another
    // action's keys is noticed.
    for (Action action : kActions) {
      const auto changed = c.changed.find(action);
      const auto& expected = changed == c.changed.end() ? defaults.ControlsOf(action) : changed->second;
      EXPECT_EQ(result.bindings.ControlsOf(action), expected) << c.what << ": " << ActionName(action);
    }
  }
}

TEST(KeyBindings, AKeyRemappedAwayNoLongerActs) {
  const auto result = ParseKeyBindings({{1, "fire", "return"}, {2, "autolevel", "a"}}, testing::FakeInputNames());
  ASSERT_TRUE(result.warnings.empty());
  const KeyBindings& bindings = result.bindings;
  EXPECT_EQ(bindings.GameKeyForPress(kReturnCode, "\r"), " ");         // Return fires
  // No value means that the press is swallowed. Passing on the typed " " would still fire, because
  // that is the very key the game gets for Fire.
  EXPECT_EQ(bindings.GameKeyForPress(kSpaceCode, " "), std::nullopt);  // Space no longer does
  EXPECT_EQ(bindings.GameKeyForPress('a', "a"), "l");
  // Likewise "l" must not get through as typed, or it would still reach the game as the autolevel
  // key.
  EXPECT_EQ(bindings.GameKeyForPress('l', "l"), std::nullopt);
  // A key that never had an action is a different matter: it still passes as typed.
  EXPECT_EQ(bindings.GameKeyForPress('q', "q"), "q");
  // The answer is the empty typed text and not the missing value that a remapped key gives.
  EXPECT_EQ(bindings.GameKeyForPress(kF12Code, ""), "");  // the window keeps F12 before this
}

TEST(PadBindings, DefaultsAndSettingsLines) {
  const InputNames names = testing::FakeInputNames();
  const PadBindings defaults = DefaultPadBindings(names);
  // An action can have several controls, and their order counts in this comparison.
  EXPECT_EQ(defaults.ControlsOf(Action::Fire), (std::vector<PadControl>{pad::A, pad::RightTrigger}));
  EXPECT_EQ(defaults.ActionFor(pad::LeftTrigger), Action::Menu3);
  EXPECT_EQ(defaults.ActionFor(pad::Start), Action::Pause);
  EXPECT_EQ(defaults.ActionFor(pad::B), std::nullopt);
  // An action may have no button at all by default.
  EXPECT_TRUE(defaults.ControlsOf(Action::Freeze).empty());

  const BindingCase cases[] = {
      {"a list replaces the defaults",
       {{2, "fire", "rightshoulder"}, {3, "menu2", "start"}, {4, "pause", "x"}, {5, "autolevel", "a"}},
       {},
       nullptr,
       {{Action::Fire, {}}, {Action::Menu2, {}}, {Action::Pause, {}}, {Action::Autolevel, {}}}},
      {"B and Y type the answers", {{2, "fire", "b"}, {3, "pause", "Y"}}, {2, 3}, "reserved", {}},
      {"a trigger another action has", {{4, "menu1", "lefttrigger"}}, {4}, "menu3", {}},
      {"unknown button", {{5, "fire", "z"}}, {5}, "'z'", {}},
  };
  // Controls for the first case, written here as the PadControl values they name.
  const std::map<Action, std::vector<PadControl>> firstCase = {{Action::Fire, {pad::RightShoulder}},
                                                               {Action::Menu2, {pad::Start}},
                                                               {Action::Pause, {pad::X}},
                                                               {Action::Autolevel, {pad::A}}};
  for (const auto& c : cases) {
    const auto result = ParsePadBindings(c.entries, names);
    std::vector<int> lines;
    for (const auto& w : result.warnings) lines.push_back(w.line);
    EXPECT_EQ(lines, c.warnedLines) << c.what;
    if (c.firstWarningMentions && !result.warnings.empty()) {
      EXPECT_THAT(result.warnings.front().message, HasSubstr(c.firstWarningMentions)) << c.what;
    }
    for (Action action : kActions) {
      const bool changed = c.changed.count(action) != 0;
      // The one table of controls serves the first case only. Another case that changes an action
      // would need a table of its own: it would be compared with these controls, and at() throws
      // for an action the table lacks.
      const auto& expected = changed ? firstCase.at(action) : defaults.ControlsOf(action);
      EXPECT_EQ(result.bindings.ControlsOf(action), expected) << c.what << ": " << ActionName(action);
    }
  }
}

TEST(Bindings, ActionNames) {
  // Each name must lead back to its own action, which also shows that no two actions share a name.
  for (Action action : kActions) EXPECT_EQ(ActionFromName(ActionName(action)), action);
  // Names are matched in any case, and an unknown one gives no value instead of some default
  // action.
  EXPECT_EQ(ActionFromName("MENU1"), Action::Menu1);
  EXPECT_EQ(ActionFromName("menu4"), std::nullopt);
}

}  // namespace
}  // namespace hosts::common
