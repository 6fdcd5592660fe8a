/*
 * Keeps the window's size, position and two flags in a small INI file between runs. Loading reads
 * the file under a size limit and parses it key by key into a state whose unusable values stay
 * unset; saving turns the state back into text and replaces the file atomically. Problems come
 * back as text for the caller to show, not as exceptions thrown here.
 */
#include "hosts/window/window_state.hpp"

#include <ini.h>

#include <charconv>
#include <sstream>
#include <system_error>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/small_file.hpp"

namespace hosts::window {

namespace {

// Bounds that no real screen reaches; a value past them is damage, not a window.
constexpr int kLargestSize = 32768;
constexpr int kFarthestPosition = 65536;

// Accepts a value only if the number takes up all of it and lies within both bounds, so "800px"
// and an empty value give nullopt. from_chars also refuses a leading plus sign or space.
std::optional<int> ReadInt(std::string_view value, int lowest, int highest) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

// Any other spelling, "True" or "1" included, leaves the flag as it was.
void ReadFlag(std::string_view value, bool& flag) {
  if (value == "true") flag = true;
  if (value == "false") flag = false;
}

// Called by inih for each name and value pair, with user pointing at the state being filled. An
// unusable value changes nothing, so for a repeated key the last usable one wins.
int TakeValue(void* user, const char* section, const char* name, const char* value) {
  WindowState& state = *static_cast<WindowState*>(user);
  if (std::string_view(section) != "window") return 1;
  const std::string_view key(name);
  if (key == "width") {
    if (auto v = ReadInt(value, 1, kLargestSize)) state.width = v;
  } else if (key == "height") {
    if (auto v = ReadInt(value, 1, kLargestSize)) state.height = v;
  } else if (key == "x") {
    if (auto v = ReadInt(value, -kFarthestPosition, kFarthestPosition)) state.x = v;
  } else if (key == "y") {
    if (auto v = ReadInt(value, -kFarthestPosition, kFarthestPosition)) state.y = v;
  } else if (key == "fullscreen") {
    ReadFlag(value, state.fullscreen);
  } else if (key == "maximised") {
    ReadFlag(value, state.maximised);
  }
  // Nonzero tells inih the pair was handled; unknown keys get the same answer, so they don't count
  // as errors.
  return 1;
}

}  // namespace

WindowState ParseWindowState(std::string_view text) {
  WindowState state;
  const std::string terminated(text);  // inih reads a C string
  ini_parse_string(terminated.c_str(), TakeValue, &state);
  // A size is only of use whole.
  if (!state.width || !state.height) state.width = state.height = std::nullopt;
  // Likewise x without y is dropped, but a missing position leaves a good size in place.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  return state;
}

// Writes size and position only as complete pairs, matching what ParseWindowState keeps, under the
// same key names and flag spellings that TakeValue compares against.
std::string SerialiseWindowState(const WindowState& state) {
  std::ostringstream out;
  out << "; The game's window as it was last left. flightsim rewrites this file each time it ends;\n"
         "; the player's own choices go in settings.ini.\n"
         "[window]\n";
  if (state.width && state.height) out << "width = " << *state.width << "\nheight = " << *state.height << '\n';
  if (state.x && state.y) out << "x = " << *state.x << "\ny = " << *state.y << '\n';
  out << "fullscreen = " << (state.fullscreen ? "true" : "false") << '\n';
  out << "maximised = " << (state.maximised ? "true" : "false") << '\n';
  return out.str();
}

LoadedWindowState LoadWindowState(const std::filesystem::path& file, const std::string& shownAs) {
  // The game writes a handful of lines; anything near this size was put there by something else.
  constexpr std::size_t kLargestFile = 64 * 1024;
  const hosts::common::SmallFile read = hosts::common::ReadSmallFile(file.string(), kLargestFile, shownAs);
  // Only a refusal yields a note and a default state; every other outcome goes through the parser
  // with whatever text it carries.
  if (read.outcome == hosts::common::SmallFile::Outcome::kRefused)
    return {{}, read.reason + "; the window opens afresh"};
  return {ParseWindowState(read.text), std::nullopt};
}

std::optional<std::string> SaveWindowState(const std::filesystem::path& file, const WindowState& state,
                                           const std::string& home) {
  const auto shown = [&](const std::filesystem::path& path) { return hosts::common::ShownPath(path.string(), home); };
  std::error_code error;
  // A bare file name has an empty parent path, so there is no directory to create. Directories
  // that already exist are not an error.
  if (!file.parent_path().empty()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return "cannot create " + shown(file.parent_path()) + ": " + error.message();
  }
  const std::string failure = hosts::common::WriteFileAtomically(file.string(), SerialiseWindowState(state));
  // An empty string from the writer means success, which this function reports as nullopt.
  if (failure.empty()) return std::nullopt;
  return "cannot write " + shown(file) + ": " + failure;
}

}  // namespace hosts::window
