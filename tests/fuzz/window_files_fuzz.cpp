// The window's own files fed any bytes: settings.ini with its [keys] and [gamepad] bindings,
// window.ini and the desktop's user-dirs.dirs, and what is echoed of them to the terminal. Nothing
// throws; every setting read stays in its range; every warning names the file and a line of it;
// no key or button is bound to two actions, nor a reserved one to any; the remembered window
// reads back as it was written; the pictures folder is absolute; the echo holds no control byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/common/bindings.hpp"
#include "hosts/common/terminal_text.hpp"
#include "hosts/window/settings.hpp"
#include "hosts/window/window_state.hpp"
#include "hosts/window/xdg_paths.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/hosts/fake_input_names.hpp"

namespace {

std::vector<hosts::common::BindingEntry> Entries(const std::vector<hosts::window::RawBinding>& raw) {
  std::vector<hosts::common::BindingEntry> entries;
  for (const auto& binding : raw) {
    std::string value;
    for (const std::string& name : binding.names) value += (value.empty() ? "" : ", ") + name;
    entries.push_back({binding.line, binding.action, value});
  }
  return entries;
}

template <typename Control>
void CheckEachControlHasOneAction(const hosts::common::Bindings<Control>& bindings) {
  for (hosts::common::Action action : hosts::common::kActions) {
    for (const Control& control : bindings.ControlsOf(action)) {
      fuzz::Require(bindings.ActionFor(control) == action, "a control is bound to one action only");
    }
  }
}

void CheckSettings(std::string_view text) {
  const std::string file = "settings.ini";
  const hosts::window::LoadedSettings loaded = hosts::window::ParseSettings(text, file);
  const hosts::window::Settings& settings = loaded.settings;
  using hosts::window::Settings;
  fuzz::Require(
      settings.repeatDelay >= Settings::kShortestRepeatDelay && settings.repeatDelay <= Settings::kLongestRepeatDelay,
      "the repeat delay stays in its range");
  fuzz::Require(
      settings.repeatRate >= Settings::kSlowestRepeatRate && settings.repeatRate <= Settings::kFastestRepeatRate,
      "the repeat rate stays in its range");
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const std::string& warning : loaded.warnings) {
    fuzz::Require(warning.starts_with(file + ":"), "a warning names the file");
    const std::size_t number = std::strtoul(warning.c_str() + file.size() + 1, nullptr, 10);
    fuzz::Require(number >= 1 && number <= lines, "a warning names a line of the file");
  }
  const auto told = hosts::window::CappedWarnings(loaded.warnings, file);
  fuzz::Require(told.size() <= hosts::window::kWarningsTold + 1, "at most the cap of warnings is told");

  const hosts::common::InputNames names = hosts::common::testing::FakeInputNames();
  const hosts::common::KeyBindingResult keys = hosts::common::ParseKeyBindings(Entries(settings.keys), names);
  CheckEachControlHasOneAction(keys.bindings);
  fuzz::Require(!keys.bindings.ActionFor(hosts::common::testing::kF12Code), "F12 stays the screenshot's");
  const hosts::common::PadBindingResult pad = hosts::common::ParsePadBindings(Entries(settings.gamepad), names);
  CheckEachControlHasOneAction(pad.bindings);
  fuzz::Require(!pad.bindings.ActionFor(hosts::common::testing::pad::B) &&
                    !pad.bindings.ActionFor(hosts::common::testing::pad::Y),
                "B and Y stay the answers'");
  for (const std::string& warning : told) {
    for (unsigned char c : hosts::common::EscapedForTerminal(warning)) {
      fuzz::Require(c >= 0x20 && c != 0x7F, "no control byte reaches the terminal");
    }
  }
}

void CheckWindowState(std::string_view text) {
  const hosts::window::WindowState state = hosts::window::ParseWindowState(text);
  fuzz::Require(state.width.has_value() == state.height.has_value(), "a size is whole or absent");
  fuzz::Require(state.x.has_value() == state.y.has_value(), "a place is whole or absent");
  fuzz::Require(hosts::window::ParseWindowState(hosts::window::SerialiseWindowState(state)) == state,
                "the remembered window reads back as it was written");
}

void CheckUserDirs(std::string_view text) {
  const auto folder = hosts::window::PicturesDirFromUserDirs(text, "/home/pat");
  fuzz::Require(!folder || folder->is_absolute(), "the pictures folder is an absolute path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSettings(text);
  CheckWindowState(text);
  CheckUserDirs(text);
  return 0;
}
