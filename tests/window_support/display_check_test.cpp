/*
 * Checks how MissingDisplay judges from environment variables alone whether a window can open:
 * nullopt if so, otherwise a message for the user. FakeEnvironment supplies the variables, so the
 * machine running the tests has no influence.
 */
#include "hosts/window/display_check.hpp"

#include <gtest/gtest.h>

#include "fake_environment.hpp"

namespace hosts::window {
namespace {

TEST(DisplayCheck, ADisplayOrAnExplicitDriverIsEnough) {
  // One of the three variables suffices; in the last case the driver counts although DISPLAY is
  // empty.
  const std::map<std::string, std::string> enough[] = {
      {{"DISPLAY", ":0"}},
      {{"WAYLAND_DISPLAY", "wayland-0"}},
      {{"SDL_VIDEODRIVER", "offscreen"}},
      {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ""}},
  };
  for (const auto& environment : enough) {
    EXPECT_EQ(MissingDisplay(FakeEnvironment(environment)), std::nullopt);
  }
}

TEST(DisplayCheck, NoDisplayNamesWhatIsMissingAndTheHarness) {
  // Variables set to an empty string count as unset, and unrelated ones do not help.
  const std::map<std::string, std::string> missing[] = {
      {},
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
      {{"HOME", "/home/pat"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
  };
  for (const auto& environment : missing) {
    const auto message = MissingDisplay(FakeEnvironment(environment));
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("DISPLAY"), std::string::npos) << *message;
    EXPECT_NE(message->find("WAYLAND_DISPLAY"), std::string::npos) << *message;
    EXPECT_NE(message->find("--headless"), std::string::npos) << *message;
  }
}

}  // namespace
}  // namespace hosts::window
