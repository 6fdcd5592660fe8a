/*
 * Checks how the settings, window state and pictures paths follow from environment variables and
 * the text of a user-dirs file. Variables come in through a fake environment and the file's text
 * as a string, so each expected path is fixed by its own case. An empty optional means that no
 * path can be worked out.
 */
#include "hosts/window/xdg_paths.hpp"

#include <gtest/gtest.h>

#include "fake_environment.hpp"

namespace hosts::window {
namespace {

struct PathCase {
  std::map<std::string, std::string> environment;
  std::optional<std::string> settings;
  std::optional<std::string> windowState;
};

TEST(XdgPaths, SettingsAndStateFolders) {
  // The two paths are resolved independently: with XDG_CONFIG_HOME alone the settings have a
  // place, but the window state has neither its own variable nor HOME to start from.
  const PathCase cases[] = {
      {{{"HOME", "/home/pat"}},
       "/home/pat/.config/flightsim/settings.ini",
       "/home/pat/.local/state/flightsim/window.ini"},
      {{{"HOME", "/home/pat"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st"}},
       "/cfg/flightsim/settings.ini",
       "/st/flightsim/window.ini"},
      // Empty or relative values are not folders by the convention: HOME's defaults stand.
      {{{"HOME", "/home/pat"}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", "state"}},
       "/home/pat/.config/flightsim/settings.ini",
       "/home/pat/.local/state/flightsim/window.ini"},
      {{{"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/flightsim/settings.ini", std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const PathCase& c : cases) {
    const Environment environment = FakeEnvironment(c.environment);
    const auto settings = SettingsPath(environment);
    const auto state = WindowStatePath(environment);
    // Turning the path into an optional string lets an absent path be compared with an absent
    // expectation.
    EXPECT_EQ(settings ? std::optional<std::string>(settings->string()) : std::nullopt, c.settings);
    EXPECT_EQ(state ? std::optional<std::string>(state->string()) : std::nullopt, c.windowState);
  }
}

struct UserDirsCase {
  const char* text;
  std::optional<std::string> pictures;
};

TEST(XdgPaths, PicturesFolderFromUserDirs) {
  // Spaces around the name and value and a carriage return are tolerated, a trailing slash is
  // dropped, and the last of two entries wins. A value must be quoted and, once $HOME is replaced,
  // absolute. The name must match whole, so XDG_PICTURES_DIRS does not count.
  const UserDirsCase cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/pat/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"  XDG_PICTURES_DIR = \"$HOME/Pictures/Games\"  \r\n", "/home/pat/Pictures/Games"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/pat"},
      {"XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n", "/home/pat/Two"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"$HOME/Off\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/Unquoted\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/Other\"\n", std::nullopt},
  };
  for (const UserDirsCase& c : cases) {
    const auto found = PicturesDirFromUserDirs(c.text, "/home/pat");
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, c.pictures) << c.text;
  }
}

TEST(XdgPaths, PicturesFolderOrder) {
  const std::string userDirs = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // The variable wins over the file's entry, which wins over Pictures under HOME.
  const auto withEnvironment = PicturesFolder(FakeEnvironment({{"HOME", "/h"}, {"XDG_PICTURES_DIR", "/p"}}), userDirs);
  const auto fromUserDirs = PicturesFolder(FakeEnvironment({{"HOME", "/h"}}), userDirs);
  const auto fallback = PicturesFolder(FakeEnvironment({{"HOME", "/h"}}), std::nullopt);
  // A file that is present but lacks the entry must give the same fallback as no file at all.
  const auto userDirsWithoutIt = PicturesFolder(FakeEnvironment({{"HOME", "/h"}}), std::string("# nothing\n"));
  EXPECT_EQ(withEnvironment, std::filesystem::path("/p"));
  EXPECT_EQ(fromUserDirs, std::filesystem::path("/h/Bilder"));
  EXPECT_EQ(fallback, std::filesystem::path("/h/Pictures"));
  EXPECT_EQ(userDirsWithoutIt, std::filesystem::path("/h/Pictures"));
  // Without HOME neither the entry's $HOME nor the fallback can be resolved, so there is no folder
  // even though the text names one.
  EXPECT_EQ(PicturesFolder(FakeEnvironment({}), userDirs), std::nullopt);
  EXPECT_EQ(UserDirsPath(FakeEnvironment({{"HOME", "/h"}})), std::filesystem::path("/h/.config/user-dirs.dirs"));
}

}  // namespace
}  // namespace hosts::window
