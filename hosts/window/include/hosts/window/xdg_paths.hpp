#pragma once
// Where the game keeps its files, as the XDG base-directory and user-directory conventions say:
// what the player chooses under the config folder, what the game remembers under the state
// folder, screenshots in the pictures folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::window {

// One environment variable: nullopt when it is unset. Injected so the rules are tested without
// touching the process's own environment.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;
Environment ProcessEnvironment();

// $XDG_CONFIG_HOME/flightsim/settings.ini, ~/.config/flightsim/settings.ini when unset. nullopt
// when neither that variable nor HOME gives an absolute folder.
std::optional<std::filesystem::path> SettingsPath(const Environment& environment);
// $XDG_STATE_HOME/flightsim/window.ini, ~/.local/state/flightsim/window.ini when unset.
std::optional<std::filesystem::path> WindowStatePath(const Environment& environment);

// The user-dirs.dirs file that names the pictures folder: $XDG_CONFIG_HOME/user-dirs.dirs.
std::optional<std::filesystem::path> UserDirsPath(const Environment& environment);
// XDG_PICTURES_DIR as user-dirs.dirs writes it (`XDG_PICTURES_DIR="$HOME/Pictures"`, or an
// absolute path), with $HOME expanded; nullopt when the text does not name one.
std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view userDirsText,
                                                             const std::filesystem::path& home);
// $XDG_PICTURES_DIR, else the folder user-dirs.dirs names (its text given, nullopt when it cannot
// be read), else ~/Pictures. nullopt only without any home folder.
std::optional<std::filesystem::path> PicturesFolder(const Environment& environment,
                                                    const std::optional<std::string>& userDirsText);

}  // namespace hosts::window
