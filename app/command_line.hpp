// flightsim's command line, read into plain values. Kept apart from everything else the program
// includes, so that a change elsewhere never recompiles the command-line parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct CommandLine {
  bool headless = false;
  std::optional<double> clockStart;  // Headless: seconds since midnight; the harness's default when absent.
  std::string commandsFile;          // Headless: empty reads standard input.
  bool reduceFlashing = false;
  bool fullscreen = false;
  int scale = 0;  // 0: the remembered or the largest fitting size.
  bool squarePixels = false;
  std::string renderer;  // auto, software, accelerated, or empty for the settings' choice.
  std::string look;      // sharp, scanlines, or empty for the settings' choice.
  bool verbose = false;
  std::string recordFile;                      // --record: the replay written as the game goes
  std::string replayFile;                      // --replay: the replay watched (or looked into, headless)
  std::string exportFile;                      // --export: the replay written as an animated GIF
  std::optional<double> exportFrom, exportTo;  // seconds of the replay
  std::string testGamepad;                     // Test builds only.
  bool logLayout = false;                      // Test builds only.
};

// What --help says of the files, as found for this user.
struct FilesShown {
  std::string settings;
  std::string windowState;
};

struct ParseResult {
  CommandLine options;
  std::optional<int> exitStatus;  // Set when the program ends here: --help, --version or a mistake.
};

// The harness's reading of a decimal number, for --clock-start.
using DecimalParser = std::optional<double> (*)(std::string_view);

// Reads the arguments; --help, --version and mistakes are printed here.
ParseResult ParseCommandLine(int argc, char** argv, const FilesShown& files, const std::string& version,
                             DecimalParser parseDecimal);

}  // namespace app
