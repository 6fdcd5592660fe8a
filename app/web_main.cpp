// The browser edition's entry points: the page calls flightsim_play() to play a game, or
// flightsim_watch() to watch a replay (both asynchronously, as the game gives its waits back to the
// browser), and gets the run's exit status once it has ended. `reduceFlashing` (0 or 1) is the
// page's "Reduce flashing" switch at the start; the backend follows the switch from then on.
// Every game played is recorded in memory: the page can take the replay so far at any time
// (flightsim_replay_snapshot) and is handed the whole of it at the game's end.
#include <emscripten.h>

#include <cmath>
#include <string>
#include <variant>

#include "game/game.hpp"
#include "hosts/browser/browser_backend.hpp"
#include "hosts/common/replay.hpp"

namespace replay = hosts::common::replay;

namespace {

// What the page may ask of a game while it is recorded.
struct RecordedGame {
  const replay::Recorder& recorder;
  const platform::Platform& machine;
};

// A replay's end, told to the page, which keeps the last picture.
class PageAudience : public replay::Audience {
 public:
  void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) override;
};

}  // namespace

EM_JS(void, flightsim_page_recording, (const void* game), { Module["flightsimPage"].recording(game); });
EM_JS(void, flightsim_page_replay, (const char* bytes, int size),
      { Module["flightsimPage"].replay(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, flightsim_page_replay_ended, (int complete, const char* why, double now),
      { Module["flightsimPage"].replayEnded(!!complete, UTF8ToString(why), now); });
EM_JS(void, flightsim_page_replay_problem, (const char* message),
      { Module["flightsimPage"].replayProblem(UTF8ToString(message)); });
// The replay the page offers to watch: its size, then its bytes copied into `into`; the same of
// its name in messages (UTF-8). Pulled from the page: a call from the page while the game waits
// cannot be handed a string, which needs emscripten's ccall, and ccall mistakes a call made then
// for an asynchronous one.
EM_JS(int, flightsim_page_offered_size, (), { return Module["flightsimPage"].offeredReplay().bytes.length; });
EM_JS(void, flightsim_page_offered_copy, (char* into),
      { HEAPU8.set(Module["flightsimPage"].offeredReplay().bytes, into); });
EM_JS(int, flightsim_page_offered_name_size, (),
      { return lengthBytesUTF8(Module["flightsimPage"].offeredReplay().name); });
EM_JS(void, flightsim_page_offered_name_copy, (char* into, int size),
      { stringToUTF8(Module["flightsimPage"].offeredReplay().name, into, size); });

namespace {

void PageAudience::ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) {
  flightsim_page_replay_ended(complete ? 1 : 0, why.c_str(), platform.now());
  throw platform::ProgramEnd{complete ? 0 : 1};
}

void TellReplay(const std::string& bytes) { flightsim_page_replay(bytes.data(), static_cast<int>(bytes.size())); }

// The replay the page offers, checked; its problem (naming it) is told to the page.
std::variant<replay::Replay, std::string> OfferedReplay() {
  std::string bytes(static_cast<std::size_t>(flightsim_page_offered_size()), '\0');
  flightsim_page_offered_copy(bytes.data());
  const int nameSize = flightsim_page_offered_name_size();
  std::string name(static_cast<std::size_t>(nameSize) + 1, '\0');
  flightsim_page_offered_name_copy(name.data(), nameSize + 1);
  name.resize(static_cast<std::size_t>(nameSize));
  auto parsed = replay::Parse(std::move(bytes), name);
  if (const auto* problem = std::get_if<std::string>(&parsed)) flightsim_page_replay_problem(problem->c_str());
  return parsed;
}

// Runs the game on `machine` until it ends; returns the run's exit status.
int Run(platform::Platform& machine, platform::Backend& outer, hosts::browser::BrowserBackend& backend) {
  world::GameContext context(machine);
  // The page's live region tells only the scene, so the page's report holds nothing else: the
  // whole report (its variants, lists and number fields) would weigh on the first download.
  backend.SetReporter([&context] {
    platform::Report report;
    report.scene = world::SceneName(context.scene);
    return report;
  });
  try {
    game::RunGame(context);
  } catch (const platform::ProgramEnd& end) {
    return outer.Finish(machine, end.status);
  }
  return 0;
}

// Plays the replay the page offers: 0 for a whole replay played to its end (or ended by the
// viewer), 1 for a cut one, 2 for one that does not play (nothing is shown).
int Watch(int reduceFlashing, bool exporting) {
  const auto parsed = OfferedReplay();
  if (!std::holds_alternative<replay::Replay>(parsed)) return 2;
  const replay::Replay& watched = std::get<replay::Replay>(parsed);
  hosts::browser::BrowserBackend backend;
  if (exporting) {
    backend.ExportPictures();
  } else {
    backend.WatchReplay();
  }
  PageAudience audience;
  replay::Player player(backend, watched, audience);
  platform::Platform machine(
      player, platform::DisplayOptions{.reduceFlashing = reduceFlashing != 0 || watched.header.reduceFlashing});
  return Run(machine, player, backend);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int flightsim_play(int reduceFlashing) {
  hosts::browser::BrowserBackend backend;
  replay::MemorySink sink;
  replay::Recorder recorder(backend, sink,
                            {.programVersion = FLIGHTSIM_VERSION,
                             .host = "browser",
                             .startTimeOfDayMs = std::llround(backend.timeOfDayAtStart() * 1000.0),
                             .reduceFlashing = reduceFlashing != 0});
  recorder.KeepBytes();
  backend.SetNotes(&recorder);
  platform::Platform machine(recorder, platform::DisplayOptions{.reduceFlashing = reduceFlashing != 0});
  const RecordedGame game{recorder, machine};
  flightsim_page_recording(&game);
  const int status = Run(machine, recorder, backend);
  flightsim_page_recording(nullptr);
  TellReplay(sink.bytes());
  return status;
}

// The replay the page offers: 0 when it plays, else 2 with its problem told to the page.
EMSCRIPTEN_KEEPALIVE int flightsim_replay_check() {
  return std::holds_alternative<replay::Replay>(OfferedReplay()) ? 0 : 2;
}
// The replay the page offers, watched at its recorded pace.
EMSCRIPTEN_KEEPALIVE int flightsim_watch(int reduceFlashing) { return Watch(reduceFlashing, false); }
// The same as fast as it goes, its pictures handed to the page with their moments.
EMSCRIPTEN_KEEPALIVE int flightsim_export(int reduceFlashing) { return Watch(reduceFlashing, true); }

// The game's replay so far, with an end as if it stopped now, handed to the page.
EMSCRIPTEN_KEEPALIVE void flightsim_replay_snapshot(const RecordedGame* game) {
  if (game) TellReplay(game->recorder.SnapshotWithEnd(game->machine));
}
}
