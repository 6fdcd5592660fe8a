/*
 * Turns written lines of control names into the bindings from keys or gamepad controls to actions.
 * Each kind starts from the defaults in the action table; Parse reads every line into a Proposal,
 * settles controls wanted twice, and only then changes the bindings. A bad line never stops the
 * others: it becomes a warning and its action keeps its defaults. The templates serve both kinds,
 * which differ in the lookup function, the reserved names and the word used in messages.
 */
#include "hosts/common/bindings.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/keyboard.hpp"

namespace hosts::common {
namespace {

// An action's default names of one kind, from its row.
using DefaultNames = std::array<std::string_view, 2> world::ActionRow::*;

// The result is a view into `text`, so it lives no longer than that does. Text of only spaces and
// tabs gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) {
  // Appended in place: GCC 12 at -O3 takes `"'" + std::string(text)` for an overlapping copy.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

std::string ActionList() {
  std::string list;
  for (const auto& row : world::kActionRows) list += (list.empty() ? "" : ", ") + std::string(row.name);
  return list;
}

template <typename Control>
using Lookup = std::function<std::optional<Control>(std::string_view)>;

// `names` is a pointer to a member of the action row, so the same loop can read either the key
// names or the button names.
template <typename Control>
Bindings<Control> Defaults(DefaultNames names, const Lookup<Control>& lookup) {
  Bindings<Control> bindings;
  for (Action action : kActions) {
    std::vector<Control> controls;
    for (auto name : world::RowOf(action).*names) {
      // A row has two slots for names; an empty one means the action has fewer defaults.
      if (name.empty()) continue;
      const auto control = lookup(name);
      // The default names are built into the program, so an unknown one is a programming error and
      // throws, where an unknown name in a user's line only warns.
      if (!control) throw std::logic_error("the default name " + Quoted(name) + " is not known");
      controls.push_back(*control);
    }
    bindings.Set(action, std::move(controls));
  }
  bindings.SetDefaults();
  return bindings;
}

// One accepted line. `controls` and `names` have the same length and order, so a warning can quote
// a control as the user wrote it.
template <typename Control>
struct Proposal {
  int line;
  Action action;
  std::vector<Control> controls;
  std::vector<std::string> names;  // as written, beside each control
  // Cleared when the line loses a conflict. The entry stays in the list, so pointers and
  // references to the other proposals remain valid.
  bool active = true;
};

// A capital letter beyond ASCII, in the scripts whose keyboards have such keys: Latin-1, Latin
// Extended-A, Greek, Cyrillic. (ASCII capitals are looked up as their lower case already.)
bool IsCapitalLetter(KeyCode code) {
  if (code >= 0xC0 && code <= 0xDE) return code != 0xD7;  // À to Þ, less ×
  // Capitals and small letters alternate here, capital first: 0x100 is a capital and 0x101 its
  // small letter.
  if (code >= 0x100 && code <= 0x137) return code % 2 == 0;
  // 0x138 is a small letter with no capital, which shifts the pairs by one, so capitals are odd
  // until 0x149 shifts them back.
  if (code >= 0x139 && code <= 0x148) return code % 2 == 1;
  if (code >= 0x14A && code <= 0x177) return code % 2 == 0;
  if (code == 0x178 || (code >= 0x179 && code <= 0x17E && code % 2 == 1)) return true;
  if (code == 0x386 || (code >= 0x388 && code <= 0x38F) || (code >= 0x391 && code <= 0x3AB)) return code != 0x3A2;
  return code >= 0x400 && code <= 0x42F;
}

// Why a key that has a name can still never arrive as a press, if so. A key gives its character in
// lower case (Shift changes the text, not the key), so a capital letter names no key.
std::optional<std::string> WhyNeverPressed(KeyCode code) {
  if (IsCapitalLetter(code)) return "a key is named by its small letter, and a capital never arrives as a press";
  return std::nullopt;
}
// Chosen by the control's type, so that ReadLine can make the same call for keys and gamepad
// controls.
std::optional<std::string> WhyNeverPressed(PadControl) { return std::nullopt; }

// A line's names, or the warning that rejects the line.
template <typename Control>
std::variant<Proposal<Control>, std::string> ReadLine(const BindingEntry& entry, Action action,
                                                      const Lookup<Control>& lookup,
                                                      const std::vector<std::pair<Control, std::string>>& reserved,
                                                      std::string_view what) {
  Proposal<Control> proposal{entry.line, action, {}, {}};
  std::string_view rest = entry.value;
  for (;;) {
    const auto comma = rest.find(',');
    // When no comma is left, `comma` is npos and substr takes all the rest.
    const std::string_view name = Trim(rest.substr(0, comma));
    // Catches an empty value as well as a doubled or trailing comma: "a," yields "a" and then an
    // empty name, which rejects the whole line.
    if (name.empty()) {
      return std::string(ActionName(action)) + " needs a list of " + std::string(what) + " names, such as " +
             (what == "key" ? "'Space, Return'" : "'a, righttrigger'");
    }
    // Tested before the lookup so that this combination gets its own explanation whatever the
    // lookup makes of it.
    if (const std::string lowered = platform::LowerCase(name); lowered == "alt+enter" || lowered == "alt+return") {
      return Quoted(name) + " is reserved: Alt+Enter toggles fullscreen";
    }
    const auto control = lookup(name);
    if (!control) return "unknown " + std::string(what) + " name " + Quoted(name);
    for (const auto& [taken, why] : reserved) {
      // Controls are compared, not spellings, so another way of writing a reserved name is caught
      // too.
      if (taken == *control) return Quoted(name) + " is reserved: " + why;
    }
    if (const auto never = WhyNeverPressed(*control)) return Quoted(name) + " can never work: " + *never;
    // A control named twice is kept once, without a warning; its name is skipped as well to keep
    // the two lists in step.
    if (std::find(proposal.controls.begin(), proposal.controls.end(), *control) == proposal.controls.end()) {
      proposal.controls.push_back(*control);
      proposal.names.emplace_back(name);
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return proposal;
}

template <typename Control>
void Parse(const std::vector<BindingEntry>& entries, const Lookup<Control>& lookup,
           const std::vector<std::pair<Control, std::string>>& reserved, std::string_view what,
           Bindings<Control>& bindings, std::vector<BindingWarning>& warnings) {
  std::vector<Proposal<Control>> proposals;
  for (const auto& entry : entries) {
    const auto action = ActionFromName(Trim(entry.action));
    if (!action) {
      warnings.push_back(
          {entry.line, "unknown action " + Quoted(Trim(entry.action)) + " (the actions are " + ActionList() + ")"});
      continue;
    }
    // Only accepted lines are in `proposals`, so a line rejected for a bad name does not block a
    // later line for the same action.
    const auto earlier =
        std::find_if(proposals.begin(), proposals.end(), [&](const auto& p) { return p.action == *action; });
    if (earlier != proposals.end()) {
      warnings.push_back({entry.line, std::string(ActionName(*action)) + " is already given on line " +
                                          std::to_string(earlier->line) + "; this line is ignored"});
      continue;
    }
    auto read = ReadLine(entry, *action, lookup, reserved, what);
    if (auto* problem = std::get_if<std::string>(&read)) {
      warnings.push_back(
          {entry.line, *problem + "; " + std::string(ActionName(*action)) + " keeps its " + std::string(what) + "s"});
      continue;
    }
    proposals.push_back(std::move(std::get<Proposal<Control>>(read)));
  }

  // A control wanted by two actions: a default stands against a line, an earlier line against a
  // later one. Turning a line down brings its action's defaults back, which may turn down another
  // line, so this runs until nothing changes.
  const auto lineOf = [&](Action action) -> Proposal<Control>* {
    for (auto& p : proposals) {
      if (p.active && p.action == action) return &p;
    }
    return nullptr;
  };
  // What an action would have if parsing ended now: its active line's controls, or else its
  // defaults.
  const auto controlsOf = [&](Action action) -> const std::vector<Control>& {
    const auto* p = lineOf(action);
    return p ? p->controls : bindings.DefaultsOf(action);
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& mine : proposals) {
      if (!mine.active) continue;
      for (std::size_t i = 0; i < mine.controls.size() && !changed; ++i) {
        for (Action other : kActions) {
          if (other == mine.action) continue;
          const auto& theirs = controlsOf(other);
          if (std::find(theirs.begin(), theirs.end(), mine.controls[i]) == theirs.end()) continue;
          Proposal<Control>* otherLine = lineOf(other);
          // The other action holding the control by default always wins; between two lines the
          // smaller line number wins.
          const bool mineYields = !otherLine || otherLine->line < mine.line;
          Proposal<Control>& loser = mineYields ? mine : *otherLine;
          const Action keeper = mineYields ? other : mine.action;
          const std::string where =
              !otherLine ? "by default" : "on line " + std::to_string(mineYields ? otherLine->line : mine.line);
          // `i` counts within `mine`, so the position in the loser's list has to be looked up. It
          // is always found, since both sides hold the control.
          const auto at = std::find(loser.controls.begin(), loser.controls.end(), mine.controls[i]);
          const std::string& name = loser.names[static_cast<std::size_t>(at - loser.controls.begin())];
          warnings.push_back({loser.line, Quoted(name) + " is already " + std::string(ActionName(keeper)) + "'s " +
                                              std::string(what) + " " + where + ", which stands; " +
                                              std::string(ActionName(loser.action)) + " keeps its default " +
                                              std::string(what) + "s"});
          loser.active = false;
          changed = true;
          break;
        }
      }
      if (changed) break;
    }
  }
  // Lines turned down are skipped, which leaves their actions with the defaults `bindings` came in
  // with.
  for (const auto& p : proposals) {
    if (p.active) bindings.Set(p.action, p.controls);
  }
  // Conflict warnings were added after those from reading, so sorting puts them back in the order
  // of the user's lines.
  std::stable_sort(warnings.begin(), warnings.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
}

template <typename Control>
std::vector<std::pair<Control, std::string>> Reserved(
    const Lookup<Control>& lookup, const std::vector<std::pair<std::string_view, std::string>>& table) {
  std::vector<std::pair<Control, std::string>> reserved;
  for (const auto& [name, why] : table) {
    // A reserved name that the lookup does not know is left out, as no line could name it either.
    if (const auto control = lookup(name)) reserved.emplace_back(*control, why);
  }
  return reserved;
}

}  // namespace

std::string_view ActionName(Action action) { return world::RowOf(action).name; }

std::optional<Action> ActionFromName(std::string_view name) {
  // Only the given name is lowered, so the names in the action table must be in lower case to
  // match.
  const std::string lowered = platform::LowerCase(name);
  for (Action action : kActions) {
    if (ActionName(action) == lowered) return action;
  }
  return std::nullopt;
}

std::string ActionKey(Action action) { return std::string(world::GameKey(action)); }

// Searches the actions in kActions order and returns the first that has the control.
template <typename Control>
std::optional<Action> Bindings<Control>::ActionFor(Control control) const {
  for (Action action : kActions) {
    const auto& controls = ControlsOf(action);
    if (std::find(controls.begin(), controls.end(), control) != controls.end()) return action;
  }
  return std::nullopt;
}

// Looks at the defaults, not at the current bindings, so it still answers true for a control that
// has since been moved away.
template <typename Control>
bool Bindings<Control>::IsDefault(Control control) const {
  for (const auto& controls : defaults_) {
    if (std::find(controls.begin(), controls.end(), control) != controls.end()) return true;
  }
  return false;
}

// The member templates are defined in this source file, so the two types in use must be
// instantiated here for other files to link against them.
template class Bindings<KeyCode>;
template class Bindings<PadControl>;

// A bound key gives its action's game key. A default key that no action has any more gives
// nothing, so it does not fall back to typing its character. Any other key passes on the text it
// typed.
std::optional<std::string> KeyBindings::GameKeyForPress(KeyCode code, std::string_view asTyped) const {
  if (const auto action = ActionFor(code)) return ActionKey(*action);
  if (IsDefault(code)) return std::nullopt;
  return std::string(asTyped);
}

KeyBindings DefaultKeyBindings(const InputNames& names) {
  KeyBindings bindings;
  // Defaults returns the base class, so only the base part of the KeyBindings object is assigned.
  static_cast<Bindings<KeyCode>&>(bindings) = Defaults<KeyCode>(&world::ActionRow::windowKeys, names.key);
  return bindings;
}

PadBindings DefaultPadBindings(const InputNames& names) {
  return Defaults<PadControl>(&world::ActionRow::padButtons, names.padControl);
}

KeyBindingResult ParseKeyBindings(const std::vector<BindingEntry>& entries, const InputNames& names) {
  KeyBindingResult result{DefaultKeyBindings(names), {}};
  Parse<KeyCode>(entries, names.key, Reserved<KeyCode>(names.key, {{"F12", "F12 saves a screenshot"}}), "key",
                 result.bindings, result.warnings);
  return result;
}

PadBindingResult ParsePadBindings(const std::vector<BindingEntry>& entries, const InputNames& names) {
  PadBindingResult result{DefaultPadBindings(names), {}};
  // GamepadMapper::KeyFor answers for these two buttons before it consults the bindings, so a line
  // naming them could have no effect.
  Parse<PadControl>(
      entries, names.padControl,
      Reserved<PadControl>(names.padControl, {{"b", "B types the answer n"}, {"y", "Y types the answer y"}}), "button",
      result.bindings, result.warnings);
  return result;
}

}  // namespace hosts::common
