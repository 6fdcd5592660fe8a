/*
 * Works out where the program's settings, window state and pictures belong under the XDG folder
 * conventions. Each function takes the environment as a callable, so the variables can come from
 * the process or from elsewhere, and only computes a path: no folder is created and no file is
 * read. The text of user-dirs.dirs is handed in by the caller, who can find the file through
 * UserDirsPath. An empty result means that neither the variable nor HOME holds an absolute path.
 */
#include "hosts/window/xdg_paths.hpp"

#include <cstdlib>

namespace hosts::window {

namespace {

constexpr const char* kProgramFolder = "flightsim";

// The conventions ignore a variable that is unset, empty or not an absolute path.
std::optional<std::filesystem::path> AbsoluteFolder(const Environment& environment, std::string_view name) {
  const std::optional<std::string> value = environment(name);
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> BaseFolder(const Environment& environment, std::string_view variable,
                                                const char* underHome) {
  if (auto folder = AbsoluteFolder(environment, variable)) return folder;
  // With HOME set to /home/me and XDG_CONFIG_HOME unset, ".config" gives /home/me/.config.
  if (auto home = AbsoluteFolder(environment, "HOME")) return *home / underHome;
  return std::nullopt;
}

std::string_view Trim(std::string_view text) {
  // The carriage return is trimmed too, so lines ending in CR LF parse like the others.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

Environment ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy of
    // the name.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> SettingsPath(const Environment& environment) {
  auto base = BaseFolder(environment, "XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / kProgramFolder / "settings.ini";
}

std::optional<std::filesystem::path> WindowStatePath(const Environment& environment) {
  auto base = BaseFolder(environment, "XDG_STATE_HOME", ".local/state");
  if (!base) return std::nullopt;
  return *base / kProgramFolder / "window.ini";
}

std::optional<std::filesystem::path> UserDirsPath(const Environment& environment) {
  auto base = BaseFolder(environment, "XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / "user-dirs.dirs";
}

std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view userDirsText,
                                                             const std::filesystem::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR";
  std::optional<std::filesystem::path> found;
  while (!userDirsText.empty()) {
    const auto end = userDirsText.find('\n');
    const std::string_view line = Trim(userDirsText.substr(0, end));
    // On the last line, with no newline after it, the text becomes empty and the loop ends.
    userDirsText = end == std::string_view::npos ? std::string_view{} : userDirsText.substr(end + 1);
    if (!line.starts_with(kKey)) continue;
    std::string_view rest = Trim(line.substr(kKey.size()));
    // Turns away longer names that begin with the key: XDG_PICTURES_DIR_OLD="/x" leaves a rest
    // starting with an underscore. Comment lines have already failed the test for the key, as they
    // start with #.
    if (!rest.starts_with('=')) continue;
    rest = Trim(rest.substr(1));
    // The file's own form is one double-quoted value, "$HOME/..." or an absolute path.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') continue;
    std::string_view value = rest.substr(1, rest.size() - 2);
    if (value == "$HOME" || value == "$HOME/") {
      found = home;
    } else if (value.starts_with("$HOME/")) {
      // Drops the six characters of "$HOME/", so "$HOME/Photos" becomes home / "Photos". Keeping
      // the slash would make the right side absolute, and joining would then discard home.
      found = home / std::string(value.substr(6));
    } else if (value.starts_with('/')) {
      found = std::filesystem::path(std::string(value));
    }
    // Like the shell that reads the file, the last assignment wins.
  }
  // A value in none of the accepted forms, such as a relative path, leaves an earlier find in
  // place.
  return found;
}

std::optional<std::filesystem::path> PicturesFolder(const Environment& environment,
                                                    const std::optional<std::string>& userDirsText) {
  // The variable outranks the file, and the file outranks the "Pictures" folder under HOME.
  // Without a usable HOME the file is not consulted, even if it names an absolute path.
  if (auto folder = AbsoluteFolder(environment, "XDG_PICTURES_DIR")) return folder;
  const auto home = AbsoluteFolder(environment, "HOME");
  if (!home) return std::nullopt;
  if (userDirsText) {
    if (auto folder = PicturesDirFromUserDirs(*userDirsText, *home)) return folder;
  }
  return *home / "Pictures";
}

}  // namespace hosts::window
