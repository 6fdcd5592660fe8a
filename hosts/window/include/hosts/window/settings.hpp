#pragma once
// What the player chooses for the window, from settings.ini. The game only reads the file, so
// hand edits and comments stay as they are written.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::window {

enum class RendererSetting { kAuto, kSoftware, kAccelerated };
// How the picture looks: sharp pixels, or with a monitor's scanlines.
enum class LookSetting { kSharp, kScanlines };
std::string_view RendererSettingName(RendererSetting renderer);

// One line of the [keys] or [gamepad] section: an action and the names bound to it, as written.
// Which actions and names exist is the controls' business; they check these and name the line.
struct RawBinding {
  std::string action;
  std::vector<std::string> names;
  int line = 0;
};

struct Settings {
  // The PC keyboard's standard typematic setting: the first repeat after half a second, then
  // 10.9 a second.
  static constexpr double kDefaultRepeatDelay = 0.5;
  static constexpr double kDefaultRepeatRate = 10.9;
  static constexpr double kShortestRepeatDelay = 0.25;
  static constexpr double kLongestRepeatDelay = 1.0;
  static constexpr double kSlowestRepeatRate = 2.0;
  static constexpr double kFastestRepeatRate = 30.0;

  RendererSetting renderer = RendererSetting::kAuto;
  bool pauseWhenUnfocused = true;
  double repeatDelay = kDefaultRepeatDelay;  // seconds
  double repeatRate = kDefaultRepeatRate;    // repeats a second
  bool reduceFlashing = false;
  LookSetting look = LookSetting::kSharp;
  bool recordReplays = false;  // every window game kept as a replay in the state folder
  std::vector<RawBinding> keys;
  std::vector<RawBinding> gamepad;
};

struct LoadedSettings {
  Settings settings;
  // One line each, ready to print: the file, the line, what is wrong and what stands instead.
  std::vector<std::string> warnings;
};

// Reads settings from the text of a file; `fileName` names it in the warnings. Anything it cannot
// use leaves that setting at its default, with a warning.
LoadedSettings ParseSettings(std::string_view text, const std::string& fileName);
// Reads the file: a missing file is all defaults and no warning; one that cannot be read is all
// defaults and one warning. Warnings name the file as `shownAs` (its path when empty).
LoadedSettings LoadSettings(const std::filesystem::path& file, const std::string& shownAs = {});

// A damaged file can hold half a million bad lines: the first warnings are told, then how many
// more there are ("and N more in FILE").
inline constexpr std::size_t kWarningsTold = 20;
std::vector<std::string> CappedWarnings(std::vector<std::string> warnings, std::string_view fileName);

}  // namespace hosts::window
