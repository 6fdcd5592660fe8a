#pragma once
// What the game remembers of its window from one run to the next: window.ini in the state folder,
// rewritten whole at every orderly end.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::window {

struct WindowState {
  // The window's inner size and the position of its top-left corner, as it was last left.
  std::optional<int> width;
  std::optional<int> height;
  std::optional<int> x;
  std::optional<int> y;
  bool fullscreen = false;
  // Maximised when last left; the size and place above are then the window's un-maximised ones.
  bool maximised = false;

  bool operator==(const WindowState&) const = default;
};

// Reads the file's text, keeping every value it can use and passing over the rest: the file is
// the game's own, so anything else in it only means that part is forgotten.
WindowState ParseWindowState(std::string_view text);
// The file's text for `state`.
std::string SerialiseWindowState(const WindowState& state);

struct LoadedWindowState {
  WindowState state;
  std::optional<std::string> problem;  // why the file could not be read, naming it, for a warning
};

// The state in `file`; nothing remembered when it is missing or cannot be read (then with the
// reason, naming the file as `shownAs`, or its path when empty).
LoadedWindowState LoadWindowState(const std::filesystem::path& file, const std::string& shownAs = {});
// Writes `state` to `file` the safe way, creating its folder when missing. Returns the reason
// when it could not, naming the file (the home folder `home` as ~).
std::optional<std::string> SaveWindowState(const std::filesystem::path& file, const WindowState& state,
                                           const std::string& home = {});

}  // namespace hosts::window
