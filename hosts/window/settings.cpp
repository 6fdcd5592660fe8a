/*
 * Turns ini text into a Settings value plus a list of warnings, so a bad line costs a warning and
 * not the whole file. LoadSettings reads the file and hands its text to ParseSettings, which goes
 * over the lines twice: first inih pulls them through ReadLine and gives name and value pairs to
 * TakeSetting, then CheckOtherLines looks at the lines that gave no setting. Both passes share one
 * Parse, whose line counter ties a callback to the line just read. Settings before the first
 * heading go through the kSettingRules table, while those in a key or gamepad section are stored
 * as lists of names.
 */
#include "hosts/window/settings.hpp"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "hosts/common/small_file.hpp"

namespace hosts::window {

namespace {

// The result is a view into the same text, so it lives no longer than that text does. Blank input
// gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Stream formatting drops trailing zeros, so 20.0 is shown as 20 and 0.25 as 0.25.
std::string FormatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// --- The settings before any section: each reads its value or says what is wrong with it. ---

using Problem = std::optional<std::string>;

// Case is ignored, so YES and On are accepted, but the complaint quotes the value as it was
// written. A refused value leaves `into` as it was.
Problem ReadBool(std::string_view name, std::string_view value, bool& into) {
  std::string lower(value);
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") {
    into = true;
    return std::nullopt;
  }
  if (lower == "false" || lower == "no" || lower == "off" || lower == "0") {
    into = false;
    return std::nullopt;
  }
  return std::string(name) + " = '" + std::string(value) + "' is not true or false";
}

// `into` is written only once the number has passed both checks. Both limits are themselves
// allowed.
Problem ReadNumber(std::string_view name, std::string_view value, double lowest, double highest, std::string_view unit,
                   double& into) {
  double number = 0.0;
  // from_chars reads a point as the decimal mark whatever the locale, and accepts neither leading
  // blanks nor a plus sign.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The number must use up the whole value: for '0.5s' the parse stops at the s, short of the end,
  // and the value is refused.
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return std::string(name) + " = '" + std::string(value) + "' is not a number";
  }
  if (!(number >= lowest && number <= highest)) {  // NaN is out of range too
    return std::string(name) + " = " + std::string(value) + " is outside " + FormatNumber(lowest) + " to " +
           FormatNumber(highest) + " " + std::string(unit);
  }
  into = number;
  return std::nullopt;
}

// One row for each setting that may stand before the first heading. The functions are plain
// pointers, so the lambdas in the table cannot capture anything and carry their setting's name
// themselves.
struct SettingRule {
  std::string_view name;
  Problem (*read)(std::string_view value, Settings& settings);
  std::string (*shown)(const Settings& settings);  // the setting's value as the file writes it
};

const SettingRule kSettingRules[] = {
    {"renderer",
     [](std::string_view value, Settings& settings) -> Problem {
       // The choices are compared through RendererSettingName, which `shown` uses too, so the
       // words read and the words shown stay the same. A new renderer has to join this list as
       // well as that switch. Unlike ReadBool, the match is case-sensitive.
       for (auto choice : {RendererSetting::kAuto, RendererSetting::kSoftware, RendererSetting::kAccelerated}) {
         if (value == RendererSettingName(choice)) {
           settings.renderer = choice;
           return std::nullopt;
         }
       }
       return "renderer = '" + std::string(value) + "' is not auto, software or accelerated";
     },
     [](const Settings& settings) { return std::string(RendererSettingName(settings.renderer)); }},
    {"pause_when_unfocused",
     [](std::string_view value, Settings& settings) {
       return ReadBool("pause_when_unfocused", value, settings.pauseWhenUnfocused);
     },
     [](const Settings& settings) { return std::string(settings.pauseWhenUnfocused ? "true" : "false"); }},
    {"repeat_delay",
     [](std::string_view value, Settings& settings) {
       return ReadNumber("repeat_delay", value, Settings::kShortestRepeatDelay, Settings::kLongestRepeatDelay,
                         "seconds", settings.repeatDelay);
     },
     [](const Settings& settings) { return FormatNumber(settings.repeatDelay); }},
    {"repeat_rate",
     [](std::string_view value, Settings& settings) {
       return ReadNumber("repeat_rate", value, Settings::kSlowestRepeatRate, Settings::kFastestRepeatRate,
                         "repeats a second", settings.repeatRate);
     },
     [](const Settings& settings) { return FormatNumber(settings.repeatRate); }},
    {"reduce_flashing",
     [](std::string_view value, Settings& settings) {
       return ReadBool("reduce_flashing", value, settings.reduceFlashing);
     },
     [](const Settings& settings) { return std::string(settings.reduceFlashing ? "true" : "false"); }},
    {"look",
     [](std::string_view value, Settings& settings) -> Problem {
       if (value == "sharp" || value == "scanlines") {
         settings.look = value == "sharp" ? LookSetting::kSharp : LookSetting::kScanlines;
         return std::nullopt;
       }
       return "look = '" + std::string(value) + "' is not sharp or scanlines";
     },
     [](const Settings& settings) {
       return std::string(settings.look == LookSetting::kSharp ? "sharp" : "scanlines");
     }},
    {"record_replays",
     [](std::string_view value, Settings& settings) {
       return ReadBool("record_replays", value, settings.recordReplays);
     },
     [](const Settings& settings) { return std::string(settings.recordReplays ? "true" : "false"); }},
};

// The pointer leads into the static table, so it stays valid and can serve as the setting's
// identity in Parse::givenOn. Names must match exactly, case included.
const SettingRule* FindRule(std::string_view name) {
  for (const SettingRule& rule : kSettingRules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// The value is taken from a fresh Settings, so the text follows the defaults declared there and
// needs no list of its own.
std::string DefaultOf(const SettingRule& rule) {
  return "using the default " + std::string(rule.name) + " = " + rule.shown(Settings{});
}

// Sections of name lists, read as written and checked later by the controls.
std::vector<RawBinding>* BindingSection(Settings& settings, std::string_view section) {
  if (section == "keys") return &settings.keys;
  if (section == "gamepad") return &settings.gamepad;
  return nullptr;
}

// Empty entries are dropped: 'a, ,b' gives a and b, and an empty value gives no names at all.
std::vector<std::string> SplitNames(std::string_view value) {
  std::vector<std::string> names;
  while (true) {
    const auto comma = value.find(',');
    const std::string_view name = Trim(value.substr(0, comma));
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return names;
}

// --- Feeding the file to inih one line at a time, so every warning can name its line. ---

struct Parse {
  // These are views into the text given to ParseSettings, which must outlive the Parse.
  std::vector<std::string_view> lines;
  std::size_t nextLine = 0;
  std::vector<bool> handled;     // inih took a setting from this line
  std::vector<bool> unreadable;  // too long for inih, or with a NUL in it
  Settings settings;
  std::vector<std::pair<int, std::string>> warnings;  // by line number
  // The section of the line being read, its name trimmed as every check of it trims it; none
  // before the first heading.
  std::optional<std::string> section;
  std::vector<std::pair<const SettingRule*, int>> givenOn;  // each top-level setting's last good line

  // Valid as a line number only after ReadLine has given a line, since it has moved nextLine past
  // it: after index 0 is read, this is 1.
  int CurrentLine() const { return static_cast<int>(nextLine); }  // 1-based: the line just given
  void Warn(int line, std::string text) { warnings.emplace_back(line, std::move(text)); }
};

// The reader inih calls in place of fgets: it fills `into` with one line and returns null when no
// lines are left.
char* ReadLine(char* into, int room, void* stream) {
  Parse& parse = *static_cast<Parse*>(stream);
  if (parse.nextLine >= parse.lines.size()) return nullptr;
  const std::size_t index = parse.nextLine++;
  // Leading blanks are dropped so an indented line is never taken as the continuation of the
  // line before it: every setting stands on a line of its own.
  std::string_view line = Trim(parse.lines[index]);
  // The extra one is the closing NUL: with room for 200, a line of 199 bytes fits and one of 200
  // does not. An embedded NUL would cut the C string short. Such a line goes to inih as a blank
  // one, which keeps the line count in step.
  if (line.size() + 1 > static_cast<std::size_t>(room) || line.find('\0') != std::string_view::npos) {
    parse.unreadable[index] = true;
    line = {};
  }
  std::string_view heading = index == 0 && line.starts_with("\xEF\xBB\xBF") ? line.substr(3) : line;
  if (heading.starts_with('[')) {
    // inih hands on a heading's name as written, blanks and all; it is read here the one way.
    if (const auto close = heading.find(']'); close != std::string_view::npos) {
      // For '[ keys ]' the bracket is found at 7, the six characters between are taken, and
      // trimming leaves 'keys'.
      parse.section = std::string(Trim(heading.substr(1, close - 1)));
    }
  }
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!line.empty()) std::memcpy(into, line.data(), line.size());
  into[line.size()] = '\0';
  return into;
}

int TakeSetting(void* user, const char* /*section: read by ReadLine, trimmed*/, const char* name, const char* value) {
  Parse& parse = *static_cast<Parse*>(user);
  const int line = parse.CurrentLine();
  // Marked before the setting is judged, so a line refused below is not reported a second time by
  // CheckOtherLines.
  parse.handled[static_cast<std::size_t>(line - 1)] = true;
  const std::string_view settingName(name);
  if (settingName.empty()) {
    parse.Warn(line, "a setting without a name; ignored");
    return 1;
  }
  // An absent section differs from an empty one: after '[]' the section is set but nameless, so
  // what follows is not taken for a top-level setting.
  if (!parse.section) {
    const SettingRule* rule = FindRule(settingName);
    if (!rule) {
      parse.Warn(line, "unknown setting '" + std::string(settingName) + "'; ignored");
    } else if (Problem problem = rule->read(value, parse.settings)) {
      parse.Warn(line, *problem + "; " + DefaultOf(*rule));
    } else {
      const auto earlier = std::find_if(parse.givenOn.begin(), parse.givenOn.end(),
                                        [&](const auto& given) { return given.first == rule; });
      if (earlier != parse.givenOn.end()) {
        parse.Warn(line, std::string(rule->name) + " is given again (also on line " + std::to_string(earlier->second) +
                             "); this line stands");
        earlier->second = line;
      } else {
        parse.givenOn.emplace_back(rule, line);
      }
    }
  } else if (auto* bindings = BindingSection(parse.settings, *parse.section)) {
    // Entries keep the order of the file and repeated names are not merged. The line number goes
    // along, and the name and value are copied because inih reuses its buffer.
    bindings->push_back({std::string(settingName), SplitNames(value), line});
  }
  // Settings of an unknown section are passed over: its heading has the one warning.
  return 1;
}

// Empty lines are kept so that an index plus one is the line number, but a final newline adds no
// extra line. A carriage return stays on the line until Trim removes it.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The lines inih passed over without a setting: headings, comments, blanks, and the damaged.
void CheckOtherLines(Parse& parse) {
  // The headings are followed afresh here, because parse.section holds only the last one once inih
  // is done.
  std::string_view section;
  bool inSection = false;
  for (std::size_t index = 0; index < parse.lines.size(); ++index) {
    const int line = static_cast<int>(index) + 1;
    // A heading that could not be read leaves the previous section in force, as it does in
    // ReadLine. The same goes for one without its bracket below.
    if (parse.unreadable[index]) {
      parse.Warn(line, "the line is too long or not text; ignored");
      continue;
    }
    std::string_view text = Trim(parse.lines[index]);
    if (index == 0 && text.starts_with("\xEF\xBB\xBF")) text = Trim(text.substr(3));
    if (text.empty() || text.front() == ';' || text.front() == '#' || parse.handled[index]) continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      if (close == std::string_view::npos) {
        parse.Warn(line, "a section heading without its ']'; ignored");
        continue;
      }
      section = Trim(text.substr(1, close - 1));
      // Set for nameless and unknown sections too, so the lines under them are not matched against
      // top-level settings.
      inSection = true;
      if (section.empty()) {
        parse.Warn(line, "a section heading without a name; its settings are ignored");
      } else if (!BindingSection(parse.settings, section)) {
        parse.Warn(line, "unknown section [" + std::string(section) + "]; its settings are ignored");
      }
      continue;
    }
    // Not a setting: if it starts with a setting's name, say which default stands.
    const std::string_view firstWord = text.substr(0, text.find_first_of(" \t"));
    // 'repeat_rate 20' before any heading finds its rule by the first word; under a heading the
    // same word is no setting's name.
    const SettingRule* rule = inSection ? nullptr : FindRule(firstWord);
    parse.Warn(line, "cannot read '" + std::string(text) + "' (a setting is written name = value); " +
                         (rule ? DefaultOf(*rule) : std::string("ignored")));
  }
}

}  // namespace

std::string_view RendererSettingName(RendererSetting renderer) {
  switch (renderer) {
    case RendererSetting::kAuto:
      return "auto";
    case RendererSetting::kSoftware:
      return "software";
    case RendererSetting::kAccelerated:
      return "accelerated";
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, compilers
  // can warn when a new renderer is left out.
  return "auto";
}

LoadedSettings ParseSettings(std::string_view text, const std::string& fileName) {
  Parse parse;
  parse.lines = SplitLines(text);
  // Both lists need their full size before inih starts, since the callbacks index them by line.
  parse.handled.assign(parse.lines.size(), false);
  parse.unreadable.assign(parse.lines.size(), false);
  // The result is not used: inih reports just the first line it failed on, while CheckOtherLines
  // goes through them all.
  ini_parse_stream(ReadLine, &parse, TakeSetting, &parse);
  CheckOtherLines(parse);
  // The two passes add their warnings one after the other, so sorting by line puts them back in
  // the order of the file.
  std::stable_sort(parse.warnings.begin(), parse.warnings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  LoadedSettings loaded{std::move(parse.settings), {}};
  for (auto& [line, warning] : parse.warnings) {
    loaded.warnings.push_back(fileName + ":" + std::to_string(line) + ": " + warning);
  }
  return loaded;
}

// A list at or under the limit comes back unchanged. A longer one ends up one entry over it: three
// too many become a last line 'and 3 more in' the file.
std::vector<std::string> CappedWarnings(std::vector<std::string> warnings, std::string_view fileName) {
  if (warnings.size() <= kWarningsTold) return warnings;
  const std::size_t more = warnings.size() - kWarningsTold;
  warnings.resize(kWarningsTold);
  warnings.push_back("and " + std::to_string(more) + " more in " + std::string(fileName));
  return warnings;
}

// A missing file is normal and gives no warning, while a refused one gives the defaults with a
// single warning. `shownAs` is the name used in messages, and when empty the path itself is used.
LoadedSettings LoadSettings(const std::filesystem::path& file, const std::string& shownAs) {
  const std::string shown = shownAs.empty() ? file.string() : shownAs;
  // A settings file is a few lines; anything this large is not one (a device, a wrong link).
  constexpr std::size_t kLargestFile = 1 << 20;
  const hosts::common::SmallFile read = hosts::common::ReadSmallFile(file.string(), kLargestFile, shown);
  switch (read.outcome) {
    case hosts::common::SmallFile::Outcome::kMissing:
      return LoadedSettings{};  // no file: the defaults, as a new player has them
    case hosts::common::SmallFile::Outcome::kRefused:
      return LoadedSettings{Settings{}, {read.reason + "; using the defaults for every setting"}};
    case hosts::common::SmallFile::Outcome::kRead:
      break;
  }
  return ParseSettings(read.text, shown);
}

}  // namespace hosts::window
