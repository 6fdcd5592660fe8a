// flightsim: the command line, and the choice between the game window and the headless harness.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line.hpp"
#include "game/game.hpp"
#include "hosts/common/atomic_file.hpp"
#include "hosts/common/replay.hpp"
#include "hosts/common/replay_file.hpp"
#include "hosts/common/small_file.hpp"
#include "hosts/common/stop_signal.hpp"
#include "hosts/common/terminal_text.hpp"
#include "hosts/harness/harness.hpp"
#include "hosts/harness/replay_film.hpp"
#include "hosts/window/display_check.hpp"
#include "hosts/window/gif_writer.hpp"
#include "hosts/window/input_names.hpp"
#include "hosts/window/kept_replays.hpp"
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
int Play(platform::Backend& backend, const platform::DisplayOptions& display,
         hosts::harness::Harness* harness = nullptr) {
  platform::Platform machine(backend, display);
  world::GameContext context(machine);
  if (harness) harness->SetReporter([&context] { return game::ReportGame(context); });
  try {
    game::RunGame(context);
  } catch (const platform::ProgramEnd& end) {
    return backend.Finish(machine, end.status);
  }
}

namespace replay = hosts::common::replay;

replay::Header RecordingHeader(const std::string& host, double startTimeOfDay, bool reduceFlashing) {
  return {.programVersion = FLIGHTSIM_VERSION,
          .host = host,
          .startTimeOfDayMs = std::llround(startTimeOfDay * 1000.0),
          .reduceFlashing = reduceFlashing};
}

// A recording's failure to be written, told; the status it leaves.
int ToldRecording(const replay::Recorder& recorder, int status) {
  if (recorder.failure().empty()) return status;
  std::cerr << "flightsim: the replay is not saved whole: " << hosts::common::EscapedForTerminal(recorder.failure())
            << '\n';
  return status == 0 ? 1 : status;
}

// The replay at `path`, or nothing after one line saying what is wrong with it.
std::optional<replay::Replay> LoadReplayOrTell(const std::string& path) {
  auto loaded = replay::Load(path);
  if (const auto* problem = std::get_if<std::string>(&loaded)) {
    std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(*problem) << '\n';
    return std::nullopt;
  }
  return std::move(std::get<replay::Replay>(loaded));
}

// --replay FILE --export OUT.gif: the replay played as fast as the machine goes, its pictures
// written as an animated GIF. Needs no display.
int ExportReplay(const app::CommandLine& options, platform::DisplayOptions display) {
  const std::optional<replay::Replay> loaded = LoadReplayOrTell(options.replayFile);
  if (!loaded) return 2;
  const replay::Replay& watched = *loaded;
  if (const std::string refused = hosts::common::CheckWritablePath(options.exportFile); !refused.empty()) {
    std::cerr << "flightsim: will not write '" << hosts::common::EscapedForTerminal(options.exportFile)
              << "': " << refused << '\n';
    return 2;
  }
  auto created = hosts::window::AnimatedGif::Create(options.exportFile);
  if (const auto* problem = std::get_if<std::string>(&created)) {
    std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(*problem) << '\n';
    return 1;
  }
  hosts::window::AnimatedGif& gif = std::get<hosts::window::AnimatedGif>(created);
  hosts::harness::ReplayFilm film(
      [&gif](const std::vector<std::uint8_t>& attributes, const std::array<int, 16>& palette, double seconds) {
        gif.Add(attributes, palette, seconds);
      },
      options.exportFrom.value_or(0.0), options.exportTo.value_or(std::numeric_limits<double>::infinity()));
  replay::Player player(film, watched, film);
  display.reduceFlashing = display.reduceFlashing || watched.header.reduceFlashing;
  int status = Play(player, display);
  if (!film.problem().empty()) std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(film.problem()) << '\n';
  if (const std::string failed = gif.Finish(); !failed.empty()) {
    std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(failed) << '\n';
    if (status == 0) status = 1;
  }
  return status;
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

std::vector<hosts::common::BindingEntry> Entries(const std::vector<hosts::window::RawBinding>& raw) {
  std::vector<hosts::common::BindingEntry> entries;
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
  hosts::window::Settings settings;
  hosts::common::KeyBindings keys;
  hosts::common::PadBindings pad;
};

WindowChoices ReadSettings(const std::optional<std::filesystem::path>& path, const std::string& home) {
  WindowChoices choices;
  const hosts::common::InputNames names = hosts::window::SdlInputNames();
  const std::string file = path ? hosts::common::ShownPath(path->string(), home) : std::string("settings.ini");
  std::vector<std::string> warnings;
  if (path) {
    hosts::window::LoadedSettings loaded = hosts::window::LoadSettings(*path, file);
    warnings = std::move(loaded.warnings);
    choices.settings = std::move(loaded.settings);
  }
  hosts::common::KeyBindingResult keys = hosts::common::ParseKeyBindings(Entries(choices.settings.keys), names);
  hosts::common::PadBindingResult pad = hosts::common::ParsePadBindings(Entries(choices.settings.gamepad), names);
  for (const auto* found : {&keys.warnings, &pad.warnings}) {
    for (const auto& warning : *found)
      warnings.push_back(file + ":" + std::to_string(warning.line) + ": " + warning.message);
  }
  // Mended: what the file holds reaches the terminal escaped, and a damaged file's flood of
  // warnings is cut short.
  for (const std::string& warning : hosts::window::CappedWarnings(std::move(warnings), file)) {
    std::cerr << "flightsim: warning: " << hosts::common::EscapedForTerminal(warning) << '\n';
  }
  choices.keys = std::move(keys.bindings);
  choices.pad = std::move(pad.bindings);
  return choices;
}

// The recording a window game goes into, when it is recorded: `--record FILE`, or one kept in
// the replays folder (`record_replays`), whose name the folder's list takes once it is in place.
struct WindowRecording {
  std::unique_ptr<replay::FileSink> sink;
  std::optional<std::filesystem::path> keptIn;
  std::string keptName;
};

// Seconds since local midnight of `now`, and `now` in local time.
double LocalTimeOfDay(std::time_t now, std::tm& local) {
  localtime_r(&now, &local);
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so that a stop signal at the very start ends the game the orderly way.
  const bool outputClosed = FillClosedStandardDescriptors();
  hosts::common::InstallStopSignalHandlers();
  const hosts::window::Environment environment = hosts::window::ProcessEnvironment();
  const auto settingsPath = hosts::window::SettingsPath(environment);
  const auto statePath = hosts::window::WindowStatePath(environment);
  const app::ParseResult parsed = app::ParseCommandLine(argc, argv, {Shown(settingsPath), Shown(statePath)},
                                                        FLIGHTSIM_VERSION, hosts::harness::ParseDecimal);
  if (parsed.exitStatus) return *parsed.exitStatus;
  const app::CommandLine& options = parsed.options;
  const bool headless = options.headless;
  const std::string& commandsFile = options.commandsFile;
  const std::string& rendererText = options.renderer;
  const double clockStart = options.clockStart.value_or(hosts::harness::VirtualBackend::kDefaultClockStart);
  platform::DisplayOptions display;
  display.reduceFlashing = options.reduceFlashing;
  hosts::window::WindowOptions window;
  window.fullscreen = options.fullscreen;
  window.scale = options.scale;
  window.squarePixels = options.squarePixels;
  window.verbose = options.verbose;
  window.testGamepad = options.testGamepad;
  window.logLayout = options.logLayout;
  const std::string& lookText = options.look;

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
      hosts::harness::Harness harness(*commands, std::cout, clockStart);
      if (!options.replayFile.empty()) {
        const std::optional<replay::Replay> loaded = LoadReplayOrTell(options.replayFile);
        if (!loaded) return 2;
        const replay::Replay& watched = *loaded;
        harness.WatchReplay();
        replay::Player player(harness, watched, harness);
        display.reduceFlashing = display.reduceFlashing || watched.header.reduceFlashing;
        return Play(player, display, &harness);
      }
      if (!options.recordFile.empty()) {
        auto created = replay::FileSink::Create(options.recordFile);
        if (const auto* problem = std::get_if<std::string>(&created)) {
          std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(*problem) << '\n';
          return 2;
        }
        replay::FileSink& sink = *std::get<std::unique_ptr<replay::FileSink>>(created);
        replay::Recorder recorder(harness, sink, RecordingHeader("harness", clockStart, display.reduceFlashing));
        harness.SetAfterAnswer([&recorder] { recorder.Flush(); });
        return ToldRecording(recorder, Play(recorder, display, &harness));
      }
      return Play(harness, display, &harness);
    }
    if (!options.exportFile.empty()) return ExportReplay(options, display);
    // A replay to watch is read before anything opens: a bad file is one message, and no window.
    std::optional<replay::Replay> watched;
    if (!options.replayFile.empty()) {
      watched = LoadReplayOrTell(options.replayFile);
      if (!watched) return 2;
    }
    // Without a display SDL would fall back to a driver that shows nothing, which looks like a hang.
    if (const auto missing = hosts::window::MissingDisplay(environment)) {
      std::cerr << "flightsim: " << *missing << '\n';
      return 1;
    }
    const std::string home = environment("HOME").value_or("");
    const WindowChoices choices = ReadSettings(settingsPath, home);
    const hosts::window::Settings& settings = choices.settings;
    display.reduceFlashing = display.reduceFlashing || settings.reduceFlashing;
    window.pauseWhenUnfocused = settings.pauseWhenUnfocused;
    window.repeat = {settings.repeatDelay, settings.repeatRate};
    window.keys = choices.keys;
    window.pad = choices.pad;
    const bool scanlines =
        lookText.empty() ? settings.look == hosts::window::LookSetting::kScanlines : lookText == "scanlines";
    window.look = scanlines ? hosts::window::Look::kScanlines : hosts::window::Look::kSharp;
    hosts::window::RendererSetting rendererSetting = settings.renderer;
    if (rendererText == "software") rendererSetting = hosts::window::RendererSetting::kSoftware;
    if (rendererText == "accelerated") rendererSetting = hosts::window::RendererSetting::kAccelerated;
    if (rendererText == "auto") rendererSetting = hosts::window::RendererSetting::kAuto;
    const hosts::window::RendererDecision renderer =
        hosts::window::ChooseRenderer(rendererSetting, hosts::window::RealSystem());
    window.accelerated = renderer.renderer == hosts::window::Renderer::kAccelerated;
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
      hosts::window::LoadedWindowState loaded =
          hosts::window::LoadWindowState(*statePath, hosts::common::ShownPath(statePath->string(), home));
      if (loaded.problem)
        std::cerr << "flightsim: warning: " << hosts::common::EscapedForTerminal(*loaded.problem) << '\n';
      window.remembered = loaded.state;
    }
    std::tm startedLocal{};
    const double startTimeOfDay = LocalTimeOfDay(std::time(nullptr), startedLocal);
    WindowRecording recording;
    if (!options.recordFile.empty()) {
      auto created = replay::FileSink::Create(options.recordFile);
      // Refused before the window opens: a recording never replaces a file.
      if (const auto* problem = std::get_if<std::string>(&created)) {
        std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(*problem) << '\n';
        return 2;
      }
      recording.sink = std::move(std::get<std::unique_ptr<replay::FileSink>>(created));
    } else if (settings.recordReplays && !watched) {
      // Not being kept is no reason not to play: told, and the game goes on unrecorded.
      const auto folder = hosts::window::KeptReplaysFolder(environment);
      auto started = folder ? hosts::window::StartKeptRecording(*folder, startedLocal)
                            : std::variant<hosts::window::KeptRecording, std::string>(
                                  "no home folder (neither XDG_STATE_HOME nor HOME names an absolute folder)");
      if (auto* kept = std::get_if<hosts::window::KeptRecording>(&started)) {
        recording.sink = std::move(kept->sink);
        recording.keptIn = folder;
        recording.keptName = kept->name;
      } else {
        std::cerr << "flightsim: warning: the game is not recorded: "
                  << hosts::common::EscapedForTerminal(std::get<std::string>(started)) << '\n';
      }
    }
    window.watching = watched.has_value();
    std::optional<hosts::window::Window> opened;
    try {
      opened.emplace(window);
    } catch (const std::exception&) {
      // No window, no game: the recording's `.part` file, still empty, is not left in the way.
      if (recording.sink) {
        const std::string part = replay::PartPath(recording.sink->path());
        recording.sink.reset();
        unlink(part.c_str());
      }
      throw;
    }
    hosts::window::Window& gameWindow = *opened;
    int status = 0;
    if (watched) {
      display.reduceFlashing = display.reduceFlashing || watched->header.reduceFlashing;
      replay::Player player(gameWindow, *watched, gameWindow);
      status = Play(player, display);
    } else if (recording.sink) {
      replay::Recorder recorder(gameWindow, *recording.sink,
                                RecordingHeader("window", startTimeOfDay, display.reduceFlashing));
      gameWindow.RecordInto(recorder, recorder.failure());
      status = ToldRecording(recorder, Play(recorder, display));
      gameWindow.StopRecording();
      if (recording.keptIn && recorder.failure().empty() && recorder.finished()) {
        if (const std::string kept = hosts::window::KeepLastReplays(*recording.keptIn, recording.keptName);
            !kept.empty()) {
          std::cerr << "flightsim: warning: the replays kept: " << hosts::common::EscapedForTerminal(kept) << '\n';
        }
      }
    } else {
      status = Play(gameWindow, display);
    }
    // Mended: what the player asked to keep and did not get (a screenshot, the window's size and
    // place) ends the program with status 1, not only with a line on the error stream.
    if (gameWindow.ScreenshotFailed() && status == 0) status = 1;
    if (remember) {
      if (const auto failure = hosts::window::SaveWindowState(*statePath, gameWindow.StateToRemember(), home)) {
        std::cerr << "flightsim: the window's size and place are not remembered: "
                  << hosts::common::EscapedForTerminal(*failure) << '\n';
        if (status == 0) status = 1;
      }
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "flightsim: " << e.what() << '\n';
    return 1;
  }
}
