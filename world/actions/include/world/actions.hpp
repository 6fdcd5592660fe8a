#pragma once
// The game's actions, one row each: what the player does, the name the settings file gives it, the
// key the game reads for it, and the window's keys and the gamepad's buttons that do it unless the
// player binds others. The frame and the menu read the keys here, the window's and the browser's
// bindings the names, and the build writes the page's copy (actions.js) from these rows.
//
// A new action is a new enumerator and its row; what it does is the frame's or the menu's.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/keyboard.hpp"

namespace world {

enum class Action { Up, Down, Left, Right, Fire, Autolevel, Pause, Quit, Freeze, Menu1, Menu2, Menu3 };

// The PC's extended keys arrive as two characters, a zero and the scan code.
namespace extended_key {
inline constexpr char kUp[] = {'\0', platform::scan::kUp};
inline constexpr char kDown[] = {'\0', platform::scan::kDown};
inline constexpr char kLeft[] = {'\0', platform::scan::kLeft};
inline constexpr char kRight[] = {'\0', platform::scan::kRight};
}  // namespace extended_key

struct ActionRow {
  Action action;
  std::string_view name;  // in the settings' [keys] and [gamepad] sections
  std::string_view key;   // what the game reads, as the keyboard buffer holds it
  // The window library's names, up to two each; an empty name is none. A letter's name stands
  // for its key in either case.
  std::array<std::string_view, 2> windowKeys;
  std::array<std::string_view, 2> padButtons;
};

inline constexpr ActionRow kActionRows[] = {
    {Action::Up, "up", {extended_key::kUp, 2}, {"Up"}, {"dpup"}},  // dives; down climbs, left and right bank
    {Action::Down, "down", {extended_key::kDown, 2}, {"Down"}, {"dpdown"}},
    {Action::Left, "left", {extended_key::kLeft, 2}, {"Left"}, {"dpleft"}},
    {Action::Right, "right", {extended_key::kRight, 2}, {"Right"}, {"dpright"}},
    {Action::Fire, "fire", " ", {"Space"}, {"a", "righttrigger"}},
    {Action::Autolevel, "autolevel", "l", {"L"}, {"x"}},
    {Action::Pause, "pause", "p", {"P"}, {"start"}},
    {Action::Quit, "quit", "x", {"X"}, {"back"}},
    {Action::Freeze, "freeze", "_", {"_"}, {}},  // no button: a gamepad player pauses instead
    {Action::Menu1, "menu1", "1", {"1"}, {"leftshoulder"}},
    {Action::Menu2, "menu2", "2", {"2"}, {"rightshoulder"}},
    {Action::Menu3, "menu3", "3", {"3"}, {"lefttrigger"}},
};

inline constexpr std::size_t kActionCount = std::size(kActionRows);

// The rows stand in the enumeration's order, so an action finds its row by its number.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (static_cast<std::size_t>(kActionRows[i].action) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "kActionRows must list the actions in the order of enum Action");

constexpr const ActionRow& RowOf(Action action) { return kActionRows[static_cast<std::size_t>(action)]; }
constexpr std::string_view GameKey(Action action) { return RowOf(action).key; }

inline constexpr std::array<Action, kActionCount> kActions = [] {
  std::array<Action, kActionCount> actions{};
  for (std::size_t i = 0; i < kActionCount; ++i) actions[i] = kActionRows[i].action;
  return actions;
}();

}  // namespace world
