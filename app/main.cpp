// flightsim: the command line, and the choice between the game window and the headless harness.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/game.hpp"
#include "hosts/harness/harness.hpp"
#include "hosts/common/stop_signal.hpp"
#include "hosts/window/window.hpp"

#ifndef FLIGHTSIM_VERSION
#define FLIGHTSIM_VERSION "unknown"
#endif

namespace {

// Runs the game on a platform over the given backend until it ends; returns its exit status.
// `harness`, when given, answers `state` with the game's report.
int Play(platform::Backend& backend, const platform::DisplayOptions& display, platform::Harness* harness = nullptr) {
  platform::Platform machine(backend, display);
  game::GameContext context(machine);
  if (harness) harness->SetReporter([&context] { return game::ReportGame(context); });
  try {
    game::RunGame(context);
  } catch (const platform::ProgramEnd& end) {
    return backend.Finish(machine, end.status);
  }
}

// A closed standard descriptor would be handed to the next file opened, and answers or commands
// would go to a picture. Input and the error stream get /dev/null; a closed standard output is
// said, since the harness's answers cannot go anywhere.
bool StandardDescriptorsOpen(bool answersNeeded) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO && answersNeeded) {
      std::cerr << "flightsim: standard output is closed: the answers cannot be written\n";
      return false;
    }
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return true;
}

// Why `path` cannot serve as the commands, or empty.
std::string UnreadableCommands(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  // A file that opens but cannot be read (an I/O error) would otherwise read as no commands.
  char first = 0;
  if (pread(fd, &first, 1, 0) < 0 && errno != ESPIPE) return std::strerror(errno);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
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

  try {
    app.parse(argc, argv);
    if (!headless && (!commandsFile.empty() || app.count("--clock-start") > 0)) {
      throw CLI::ValidationError("--commands and --clock-start", "only with --headless");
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

  if (!StandardDescriptorsOpen(headless)) return 1;
  platform::InstallStopSignalHandlers();
  try {
    if (headless) {
      std::ifstream file;
      std::istream* commands = &std::cin;
      if (!commandsFile.empty()) {
        file.open(commandsFile);
        if (!file) {
          std::cerr << "flightsim: cannot read commands file '" << commandsFile << "': " << std::strerror(errno) << '\n';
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
    platform::Window gameWindow(window);
    return Play(gameWindow, display);
  } catch (const std::exception& e) {
    std::cerr << "flightsim: " << e.what() << '\n';
    return 1;
  }
}
