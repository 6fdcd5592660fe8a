/*
 * Turns argv into a ParseResult using CLI11, then checks the rules that span several options.
 * CLI11 writes most values straight into the result's fields, while the three times arrive as text
 * and go through the caller's decimal parser afterwards. Library errors and the checks made here
 * end in the same handlers, which print and set an exit status. The caller must look at that
 * status before using the options, since a failed parse can leave them half filled.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <tuple>

namespace app {

// `parseDecimal` is called without a null check once --clock-start, --from or --to has a value to
// read, so it must point to a function. `files` serves only the help text; nothing is opened here.
ParseResult ParseCommandLine(int argc, char** argv, const FilesShown& files, const std::string& version,
                             DecimalParser parseDecimal) {
  ParseResult result;
  // CLI11 keeps references to these fields and to the local strings below, and fills them during
  // parse(), so all of them must stay in place until then.
  CommandLine& options = result.options;
  CLI::App app{"Quernlok Software Flight Simulator: fly a fighter against a squadron of enemies.", "flightsim"};
  app.set_version_flag("--version", "flightsim " + version);

  std::string clockStartText;
  app.add_flag("--headless", options.headless, "Run without a window on a virtual clock, driven by harness commands");
  // The default string is for --help alone and assigns nothing: without the option the text stays
  // empty, `clockStart` stays unset and main supplies the harness's default.
  app.add_option("--clock-start", clockStartText,
                 "Headless: seconds since midnight at which the virtual clock starts (0 to 86399.999)")
      ->type_name("SECONDS")
      ->default_str("36000");
  app.add_option("--commands", options.commandsFile, "Headless: read commands from FILE instead of standard input")
      ->type_name("FILE");
  // The flag can only switch the gentler effects on: main combines it by "or" with the settings
  // file and with a watched replay's header.
  app.add_flag("--reduce-flashing", options.reduceFlashing,
               "Show the shakes, bursts and blinks gently (at most three flashes a second); the game is unchanged");
  app.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (Alt+Enter toggles)");
  // The checks' own descriptions are emptied so that --help shows the option as the manual
  // page does (`--scale N`), not CLI11's `INT:INT in [1 - 16]`; their error messages stay.
  app.add_option("--scale", options.scale, "Open the window at N x 640 x 480, for N from 1 to 16")
      ->type_name("N")
      ->check(CLI::Range(1, 16).description(""));
  app.add_flag("--square-pixels", options.squarePixels, "Show the 640 x 350 picture without the 4:3 correction");
  // The check runs only on a value that was given, so an absent option stays empty and main falls
  // back on the settings. A name added here needs a branch in main too, where anything but
  // "scanlines" is shown sharp.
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
  std::string fromText, toText;
  app.add_option("--record", options.recordFile,
                 "Record the game as a replay in FILE (refused when FILE or FILE.part is there)")
      ->type_name("FILE");
  app.add_option("--replay", options.replayFile,
                 "Watch the replay in FILE (Esc ends it, p pauses it); with --headless, look into it with commands")
      ->type_name("FILE");
  app.add_option("--export", options.exportFile, "With --replay: write it as an animated GIF, 640 x 480, to OUT.gif")
      ->type_name("OUT.gif");
  app.add_option("--from", fromText, "With --export: start at this second of the replay")->type_name("S");
  app.add_option("--to", toText, "With --export: stop at this second of the replay")->type_name("S");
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
    // count() tells whether the option was given at all, which the text alone cannot when its
    // value is empty.
    if (!options.headless && (!options.commandsFile.empty() || app.count("--clock-start") > 0)) {
      throw CLI::ValidationError("--commands and --clock-start", "only with --headless");
    }
    // Mended: an empty --clock-start was taken as the default.
    if (app.count("--clock-start") > 0 && clockStartText.empty()) {
      throw CLI::ValidationError("--clock-start", "'' is not a decimal number of seconds from 0 to 86399.999");
    }
    if (!clockStartText.empty()) {
      const auto seconds = parseDecimal(clockStartText);
      // Both ends are allowed: 0 and 86399.999 pass, while 86400 is refused with status 2.
      if (!seconds || *seconds < 0.0 || *seconds > 86399.999) {
        throw CLI::ValidationError("--clock-start",
                                   "'" + clockStartText + "' is not a decimal number of seconds from 0 to 86399.999");
      }
      options.clockStart = *seconds;
    }
    // The checks further down take an empty name to mean "not given", so an explicitly empty one
    // has to be refused first.
    if (app.count("--record") > 0 && options.recordFile.empty())
      throw CLI::ValidationError("--record", "needs a file name");
    if (app.count("--replay") > 0 && options.replayFile.empty())
      throw CLI::ValidationError("--replay", "needs a file name");
    if (app.count("--export") > 0 && options.exportFile.empty())
      throw CLI::ValidationError("--export", "needs a file name");
    if (!options.recordFile.empty() && !options.replayFile.empty()) {
      throw CLI::ValidationError("--record and --replay", "a replay is watched or recorded, not both at once");
    }
    if (!options.exportFile.empty() && options.replayFile.empty()) {
      throw CLI::ValidationError("--export", "only with --replay");
    }
    // main handles --headless first and returns from that branch, so the export would never be
    // reached.
    if (!options.exportFile.empty() && options.headless) {
      throw CLI::ValidationError("--export", "not with --headless (it needs no display either way)");
    }
    if (!options.replayFile.empty() && app.count("--clock-start") > 0) {
      throw CLI::ValidationError("--clock-start", "not with --replay (the replay keeps its own clock)");
    }
    // The tuples hold pointers, so the copies made by `auto` still write into `options`.
    for (auto [name, text, value] :
         {std::tuple{"--from", &fromText, &options.exportFrom}, std::tuple{"--to", &toText, &options.exportTo}}) {
      if (app.count(name) == 0) continue;
      if (options.exportFile.empty()) throw CLI::ValidationError(name, "only with --export");
      const auto seconds = parseDecimal(*text);
      // No upper limit, as the replay's length is not known here.
      if (!seconds || *seconds < 0.0) {
        throw CLI::ValidationError(name, "'" + *text + "' is not a decimal number of seconds, 0 or more");
      }
      *value = *seconds;
    }
    // Equal times would leave an empty stretch: --from 10 --to 10 is refused, --from 10 --to 12.5
    // passes.
    if (options.exportFrom && options.exportTo && *options.exportTo <= *options.exportFrom) {
      throw CLI::ValidationError("--to", "must come after --from");
    }
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests derive from ParseError, so their handlers must come before the
    // general one. The status stored is 0, which still ends the program because main tests whether
    // a status is present, not its value.
    result.exitStatus = app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    result.exitStatus = app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Printed here instead of through app.exit(), whose codes differ by kind of error: every
    // mistake gives status 2.
    std::cerr << "flightsim: " << e.what() << "\n\n" << app.help();
    result.exitStatus = 2;
  }
  return result;
}

}  // namespace app
