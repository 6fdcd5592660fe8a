// The browser edition's entry point: the page calls flightsim_play() (asynchronously, as the game
// gives its waits back to the browser) and gets the run's exit status once the game has ended.
// `reduceFlashing` (0 or 1) is the page's "Reduce flashing" switch at the start; the backend
// follows the switch from then on.
#include <emscripten.h>

#include "game/game.hpp"
#include "hosts/browser/browser_backend.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE int flightsim_play(int reduceFlashing) {
  hosts::browser::BrowserBackend backend;
  platform::Platform machine(backend, platform::DisplayOptions{.reduceFlashing = reduceFlashing != 0});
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
    return backend.Finish(machine, end.status);
  }
  return 0;
}
