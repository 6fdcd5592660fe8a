// flightsim: the command line, and the choice between the game window and the headless harness.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/game.hpp"
#include "hosts/common/small_file.hpp"
#include "hosts/common/stop_signal.hpp"
#include "hosts/common/terminal_text.hpp"
#include "hosts/harness/harness.hpp"
#include "hosts/window/display_check.hpp"
#include "hosts/window/input_names.hpp"
#include "hosts/window/renderer_choice.hpp"
#include "hosts/window/settings.hpp"
#include "hosts/window/window.hpp"
#include "hosts/window/window_state.hpp"
#include "hosts/window/xdg_paths.hpp"

#ifndef FLIGHTSIM_VERSION
#define FLIGHTSIM_VERSION "unknown"
#endif

namespace {

// Runs the game on a platform over the given backend until it ends; returns its exit status.
// `harness`, when given, answers `state` with the game's report.
int Play(platform::Backend& backend, const platform::DisplayOptions& display, platform::Harness* harness = nullptr) {
  platform::Platform machine(backend, display);
  world::GameContext context(machine);
  if (harness) harness->SetReporter([&context] { return game::ReportGame(context); });
  try {
    game::RunGame(context);
  } catch (const platform::ProgramEnd& end) {
    return backend.Finish(machine, end.status);
  }
}

// A closed standard descriptor would be handed to the next file opened, and answers or commands
// would go to a picture: each gets /dev/null. Returns whether standard output was closed, which
// the harness must say, since its answers cannot go anywhere.
bool FillClosedStandardDescriptors() {
  bool outputClosed = false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return outputClosed;
}

// Why the open file `fd` (the commands file or standard input) cannot serve as the commands, or
// empty.
std::string UnreadableCommands(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  // A file that opens but cannot be read (an I/O error) would otherwise read as no commands.
  char first = 0;
  if (pread(fd, &first, 1, 0) < 0 && errno != ESPIPE) return std::strerror(errno);
  return {};
}

std::string Shown(const std::optional<std::filesystem::path>& path) {
  return path ? path->string() : std::string("(no home folder: none)");
}

std::vector<platform::BindingEntry> Entries(const std::vector<window_support::RawBinding>& raw) {
  std::vector<platform::BindingEntry> entries;
  for (const auto& binding : raw) {
    std::string value;
    for (const std::string& name : binding.names) value += (value.empty() ? "" : ", ") + name;
    entries.push_back({binding.line, binding.action, value});
  }
  return entries;
}

// The window's part of the settings file: what it says, each warning told on the error stream.
// Command-line options win over it.
struct WindowChoices {
  window_support::Settings settings;
  platform::KeyBindings keys;
  platform::PadBindings pad;
};

WindowChoices ReadSettings(const std::optional<std::filesystem::path>& path, const std::string& home) {
  WindowChoices choices;
  const platform::InputNames names = hosts::window::SdlInputNames();
  const std::string file = path ? platform::ShownPath(path->string(), home) : std::string("settings.ini");
  std::vector<std::string> warnings;
  if (path) {
    window_support::LoadedSettings loaded = window_support::LoadSettings(*path, file);
    warnings = std::move(loaded.warnings);
    choices.settings = std::move(loaded.settings);
  }
  platform::KeyBindingResult keys = platform::ParseKeyBindings(Entries(choices.settings.keys), names);
  platform::PadBindingResult pad = platform::ParsePadBindings(Entries(choices.settings.gamepad), names);
  for (const auto* found : {&keys.warnings, &pad.warnings}) {
    for (const auto& warning : *found)
      warnings.push_back(file + ":" + std::to_string(warning.line) + ": " + warning.message);
  }
  // Mended: what the file holds reaches the terminal escaped, and a damaged file's flood of
  // warnings is cut short.
  for (const std::string& warning : window_support::CappedWarnings(std::move(warnings), file)) {
    std::cerr << "flightsim: warning: " << platform::EscapedForTerminal(warning) << '\n';
  }
  choices.keys = std::move(keys.bindings);
  choices.pad = std::move(pad.bindings);
  return choices;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so that a stop signal at the very start ends the game the orderly way.
  const bool outputClosed = FillClosedStandardDescriptors();
  platform::InstallStopSignalHandlers();
  CLI::App app{"Quernlok Software Flight Simulator: fly a fighter against a squadron of enemies.", "flightsim"};
  app.set_version_flag("--version", std::string("flightsim ") + FLIGHTSIM_VERSION);

  bool headless = false;
  std::string clockStartText;
  double clockStart = platform::VirtualBackend::kDefaultClockStart;
  std::string commandsFile;
  platform::WindowOptions window;
  platform::DisplayOptions display;
  app.add_flag("--headless", headless, "Run without a window on a virtual clock, driven by harness commands");
  app.add_option("--clock-start", clockStartText,
                 "Headless: seconds since midnight at which the virtual clock starts (0 to 86399.999)")
      ->type_name("SECONDS")
      ->default_str("36000");
  app.add_option("--commands", commandsFile, "Headless: read commands from FILE instead of standard input")
      ->type_name("FILE");
  app.add_flag("--reduce-flashing", display.reduceFlashing,
               "Show the shakes, bursts and blinks gently (at most three flashes a second); the game is unchanged");
  app.add_flag("--fullscreen", window.fullscreen, "Start in fullscreen (Alt+Enter toggles)");
  app.add_option("--scale", window.scale, "Open the window at N x 640 x 480")->check(CLI::Range(1, 16));
  app.add_flag("--square-pixels", window.squarePixels, "Show the 640 x 350 picture without the 4:3 correction");
  std::string lookText;
  app.add_option("--look", lookText,
                 "How the picture looks: sharp, or scanlines (a monitor's dark lines, at 700 rows and more)")
      ->type_name("sharp|scanlines")
      ->check(CLI::IsMember({"sharp", "scanlines"}));
  std::string rendererText;
  app.add_option("--renderer", rendererText,
                 "How the picture reaches the screen: auto (accelerated only where a real GPU is behind it), "
                 "software or accelerated")
      ->type_name("auto|software|accelerated")
      ->check(CLI::IsMember({"auto", "software", "accelerated"}));
  app.add_flag("--verbose", window.verbose, "Say which renderer the window uses and why");
#ifdef FLIGHTSIM_TEST_GAMEPAD
  // Only in a test build, for the window tests, and left out of --help: a virtual gamepad played
  // through a named pipe. The player's program has exactly the options --help lists.
  app.add_option("--test-gamepad", window.testGamepad)->group("");
  // Also for the window tests alone: each shown picture's layout size beside the window's size.
  app.add_flag("--test-layout-log", window.logLayout)->group("");
#endif

  const window_support::Environment environment = window_support::ProcessEnvironment();
  const auto settingsPath = window_support::SettingsPath(environment);
  const auto statePath = window_support::WindowStatePath(environment);
  app.footer(
      "Files (the window only; --headless reads and writes neither):\n"
      "  settings, read and never written: " +
      Shown(settingsPath) +
      "\n"
      "    ($XDG_CONFIG_HOME/flightsim/settings.ini, ~/.config/flightsim/settings.ini when unset)\n"
      "  the window as last left, written at each end: " +
      Shown(statePath) +
      "\n"
      "    ($XDG_STATE_HOME/flightsim/window.ini, ~/.local/state/flightsim/window.ini when unset)\n"
      "Options on the command line win over the settings and are not saved.");

  try {
    app.parse(argc, argv);
    if (!headless && (!commandsFile.empty() || app.count("--clock-start") > 0)) {
      throw CLI::ValidationError("--commands and --clock-start", "only with --headless");
    }
    // Mended: an empty --clock-start was taken as the default.
    if (app.count("--clock-start") > 0 && clockStartText.empty()) {
      throw CLI::ValidationError("--clock-start", "'' is not a decimal number of seconds from 0 to 86399.999");
    }
    if (!clockStartText.empty()) {
      const auto seconds = platform::ParseDecimal(clockStartText);
      if (!seconds || *seconds < 0.0 || *seconds > 86399.999) {
        throw CLI::ValidationError("--clock-start",
                                   "'" + clockStartText + "' is not a decimal number of seconds from 0 to 86399.999");
      }
      clockStart = *seconds;
    }
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "flightsim: " << e.what() << "\n\n" << app.help();
    return 2;
  }

  if (headless && outputClosed) {
    std::cerr << "flightsim: standard output is closed: the answers cannot be written\n";
    return 1;
  }
  try {
    if (headless) {
      std::ifstream file;
      std::istream* commands = &std::cin;
      if (!commandsFile.empty()) {
        file.open(commandsFile);
        if (!file) {
          std::cerr << "flightsim: cannot read commands file '" << commandsFile << "': " << std::strerror(errno)
                    << '\n';
          return 2;
        }
        const int fd = open(commandsFile.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string why = fd >= 0 ? UnreadableCommands(fd) : std::strerror(errno);
        if (fd >= 0) close(fd);
        if (!why.empty()) {
          std::cerr << "flightsim: cannot read commands file '" << commandsFile << "': " << why << '\n';
          return 2;
        }
        commands = &file;
      } else if (const std::string why = UnreadableCommands(STDIN_FILENO); !why.empty()) {
        std::cerr << "flightsim: cannot read commands from standard input: " << why << '\n';
        return 2;
      }
      platform::Harness harness(*commands, std::cout, clockStart);
      return Play(harness, display, &harness);
    }
    // Without a display SDL would fall back to a driver that shows nothing, which looks like a hang.
    if (const auto missing = window_support::MissingDisplay(environment)) {
      std::cerr << "flightsim: " << *missing << '\n';
      return 1;
    }
    const std::string home = environment("HOME").value_or("");
    const WindowChoices choices = ReadSettings(settingsPath, home);
    const window_support::Settings& settings = choices.settings;
    display.reduceFlashing = display.reduceFlashing || settings.reduceFlashing;
    window.pauseWhenUnfocused = settings.pauseWhenUnfocused;
    window.repeat = {settings.repeatDelay, settings.repeatRate};
    window.keys = choices.keys;
    window.pad = choices.pad;
    const bool scanlines =
        lookText.empty() ? settings.look == window_support::LookSetting::kScanlines : lookText == "scanlines";
    window.look = scanlines ? platform::Look::kScanlines : platform::Look::kSharp;
    window_support::RendererSetting rendererSetting = settings.renderer;
    if (rendererText == "software") rendererSetting = window_support::RendererSetting::kSoftware;
    if (rendererText == "accelerated") rendererSetting = window_support::RendererSetting::kAccelerated;
    if (rendererText == "auto") rendererSetting = window_support::RendererSetting::kAuto;
    const window_support::RendererDecision renderer =
        window_support::ChooseRenderer(rendererSetting, window_support::RealSystem());
    window.accelerated = renderer.renderer == window_support::Renderer::kAccelerated;
    if (window.verbose) {
      std::cerr << "flightsim: renderer: " << (window.accelerated ? "accelerated" : "software") << " ("
                << renderer.reason << ")\n";
    }
    // A size or fullscreen asked on the command line is for this run only: neither the window
    // it opens nor what becomes of it is remembered.
    const bool remember = statePath && window.scale == 0 && !window.fullscreen;
    if (!statePath && window.scale == 0 && !window.fullscreen) {
      std::cerr << "flightsim: warning: no home folder (neither XDG_STATE_HOME nor HOME names an absolute folder): "
                   "the window's size and place are not remembered\n";
    }
    if (remember) {
      window_support::LoadedWindowState loaded =
          window_support::LoadWindowState(*statePath, platform::ShownPath(statePath->string(), home));
      if (loaded.problem) std::cerr << "flightsim: warning: " << platform::EscapedForTerminal(*loaded.problem) << '\n';
      window.remembered = loaded.state;
    }
    platform::Window gameWindow(window);
    int status = Play(gameWindow, display);
    // Mended: what the player asked to keep and did not get (a screenshot, the window's size and
    // place) ends the program with status 1, not only with a line on the error stream.
    if (gameWindow.ScreenshotFailed() && status == 0) status = 1;
    if (remember) {
      if (const auto failure = window_support::SaveWindowState(*statePath, gameWindow.StateToRemember(), home)) {
        std::cerr << "flightsim: the window's size and place are not remembered: "
                  << platform::EscapedForTerminal(*failure) << '\n';
        if (status == 0) status = 1;
      }
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "flightsim: " << e.what() << '\n';
    return 1;
  }
}
