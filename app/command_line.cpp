#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

namespace app {

ParseResult ParseCommandLine(int argc, char** argv, const FilesShown& files, const std::string& version,
                             DecimalParser parseDecimal) {
  ParseResult result;
  CommandLine& options = result.options;
  CLI::App app{"Quernlok Software Flight Simulator: fly a fighter against a squadron of enemies.", "flightsim"};
  app.set_version_flag("--version", "flightsim " + version);

  std::string clockStartText;
  app.add_flag("--headless", options.headless, "Run without a window on a virtual clock, driven by harness commands");
  app.add_option("--clock-start", clockStartText,
                 "Headless: seconds since midnight at which the virtual clock starts (0 to 86399.999)")
      ->type_name("SECONDS")
      ->default_str("36000");
  app.add_option("--commands", options.commandsFile, "Headless: read commands from FILE instead of standard input")
      ->type_name("FILE");
  app.add_flag("--reduce-flashing", options.reduceFlashing,
               "Show the shakes, bursts and blinks gently (at most three flashes a second); the game is unchanged");
  app.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (Alt+Enter toggles)");
  // The checks' own descriptions are emptied so that --help shows the option as the manual
  // page does (`--scale N`), not CLI11's `INT:INT in [1 - 16]`; their error messages stay.
  app.add_option("--scale", options.scale, "Open the window at N x 640 x 480, for N from 1 to 16")
      ->type_name("N")
      ->check(CLI::Range(1, 16).description(""));
  app.add_flag("--square-pixels", options.squarePixels, "Show the 640 x 350 picture without the 4:3 correction");
  app.add_option("--look", options.look,
                 "How the picture looks: sharp, or scanlines (a monitor's dark lines, at 700 rows and more)")
      ->type_name("sharp|scanlines")
      ->check(CLI::IsMember({"sharp", "scanlines"}).description(""));
  app.add_option("--renderer", options.renderer,
                 "How the picture reaches the screen: auto (accelerated only where a real GPU is behind it), "
                 "software or accelerated")
      ->type_name("auto|software|accelerated")
      ->check(CLI::IsMember({"auto", "software", "accelerated"}).description(""));
  app.add_flag("--verbose", options.verbose, "Say which renderer the window uses and why");
#ifdef FLIGHTSIM_TEST_GAMEPAD
  // Only in a test build, for the window tests, and left out of --help: a virtual gamepad played
  // through a named pipe. The player's program has exactly the options --help lists.
  app.add_option("--test-gamepad", options.testGamepad)->group("");
  // Also for the window tests alone: each shown picture's layout size beside the window's size.
  app.add_flag("--test-layout-log", options.logLayout)->group("");
#endif

  app.footer(
      "Files (the window only; --headless reads and writes neither):\n"
      "  settings, read and never written: " +
      files.settings +
      "\n"
      "    ($XDG_CONFIG_HOME/flightsim/settings.ini, ~/.config/flightsim/settings.ini when unset)\n"
      "  the window as last left, written at each end: " +
      files.windowState +
      "\n"
      "    ($XDG_STATE_HOME/flightsim/window.ini, ~/.local/state/flightsim/window.ini when unset)\n"
      "Options on the command line win over the settings and are not saved.");

  try {
    app.parse(argc, argv);
    if (!options.headless && (!options.commandsFile.empty() || app.count("--clock-start") > 0)) {
      throw CLI::ValidationError("--commands and --clock-start", "only with --headless");
    }
    // Mended: an empty --clock-start was taken as the default.
    if (app.count("--clock-start") > 0 && clockStartText.empty()) {
      throw CLI::ValidationError("--clock-start", "'' is not a decimal number of seconds from 0 to 86399.999");
    }
    if (!clockStartText.empty()) {
      const auto seconds = parseDecimal(clockStartText);
      if (!seconds || *seconds < 0.0 || *seconds > 86399.999) {
        throw CLI::ValidationError("--clock-start",
                                   "'" + clockStartText + "' is not a decimal number of seconds from 0 to 86399.999");
      }
      options.clockStart = *seconds;
    }
  } catch (const CLI::CallForHelp& e) {
    result.exitStatus = app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    result.exitStatus = app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "flightsim: " << e.what() << "\n\n" << app.help();
    result.exitStatus = 2;
  }
  return result;
}

}  // namespace app
