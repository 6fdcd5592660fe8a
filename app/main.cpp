// flightsim: the command line, and the choice between the game window and the headless harness.
#include <CLI/CLI.hpp>

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "game/game.hpp"
#include "platform/harness.hpp"
#include "platform/stop_signal.hpp"
#include "platform/window.hpp"

#ifndef FLIGHTSIM_VERSION
#define FLIGHTSIM_VERSION "unknown"
#endif

namespace {

// Runs the game on a platform over the given backend until it ends; returns its exit status.
int Play(platform::Backend& backend, const platform::DisplayOptions& display) {
  platform::Platform machine(backend, display);
  game::GameContext context(machine);
  try {
    game::RunGame(context);
  } catch (const platform::ProgramEnd& end) {
    return backend.Finish(machine, end.status);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Quernlok Software Flight Simulator: fly a fighter against a squadron of enemies.", "flightsim"};
  app.set_version_flag("--version", std::string("flightsim ") + FLIGHTSIM_VERSION);

  bool headless = false;
  double clockStart = platform::VirtualBackend::kDefaultClockStart;
  std::string commandsFile;
  platform::WindowOptions window;
  platform::DisplayOptions display;
  app.add_flag("--headless", headless, "Run without a window on a virtual clock, driven by harness commands");
  app.add_option("--clock-start", clockStart, "Headless: seconds since midnight at which the virtual clock starts")
      ->check(CLI::Range(0.0, 86399.999))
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
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "flightsim: " << e.what() << "\n\n" << app.help();
    return 2;
  }

  platform::InstallStopSignalHandlers();
  try {
    if (headless) {
      std::ifstream file;
      std::istream* commands = &std::cin;
      if (!commandsFile.empty()) {
        file.open(commandsFile);
        if (!file) {
          std::cerr << "flightsim: cannot read commands file '" << commandsFile << "'\n";
          return 2;
        }
        commands = &file;
      }
      platform::Harness harness(*commands, std::cout, clockStart);
      return Play(harness, display);
    }
    platform::Window gameWindow(window);
    return Play(gameWindow, display);
  } catch (const std::exception& e) {
    std::cerr << "flightsim: " << e.what() << '\n';
    return 1;
  }
}
