#pragma once
// The game in a web page: the picture drawn on the page's canvas, keys handed over by the page,
// the clock from the browser's time of day, and every wait of the game given back to the browser
// (the program is rebuilt with Asyncify, so a wait unwinds to the page and resumes later). The
// show rules and the pacing are the window's: the same moments on the same clock.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/held_controls.hpp"
#include "hosts/common/poll_pace.hpp"
#include "hosts/common/replay.hpp"
#include "platform/platform.hpp"
#include "platform/report.hpp"
#include "platform/typematic.hpp"

namespace hosts::browser {

class BrowserBackend : public platform::Backend {
 public:
  BrowserBackend();
  ~BrowserBackend() override;
  BrowserBackend(const BrowserBackend&) = delete;
  BrowserBackend& operator=(const BrowserBackend&) = delete;

  double TrueTimeOfDay(const platform::Platform& platform) override;
  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;

  // From the page: a key as the PC's buffer holds it (one character, or 0 and the scan code).
  void QueueKey(std::string key) { pending_.push_back(std::move(key)); }
  // From the page: a keyboard key, or a touch or gamepad control, goes down or up. `control` tells
  // one from another. The keyboard repeats as the PC's does (the last key pressed); touch and
  // gamepad controls all repeat, taking turns.
  void Press(std::int64_t control, bool keyboard, std::string key);
  void Release(std::int64_t control, bool keyboard);

  // What the page is told of the game (its scene, for the controls it shows and the live region).
  void SetReporter(platform::Reporter reporter) { reporter_ = std::move(reporter); }

  // A recording of the game hears of the focus pauses.
  void SetNotes(hosts::common::replay::Notes* notes) { notes_ = notes; }
  // The game is a replay watched: a `Player` stands before this backend, gives the game the
  // recorded keys and moves time as recorded; this backend shows the pictures at that pace and
  // takes no keys of its own.
  void WatchReplay() { watching_ = true; }
  // The same, as fast as it goes, each picture handed to the page with its moment (for a moving
  // picture) and none drawn.
  void ExportPictures() { watching_ = exporting_ = true; }
  // The time of day the game started at, in seconds after midnight.
  double timeOfDayAtStart() const { return timeOfDayAtStart_; }

 private:
  // Seconds of play since the start: the page's monotonic time less the time spent paused.
  double RealElapsed();
  double RealElapsedAt(double nowMs) const;
  // The page's monotonic clock in milliseconds, kept as the last reading.
  double ReadClockMs();
  // Moves the keys the page has handed over into the game's buffer.
  void TakeKeys(platform::Platform& platform);
  // Gives the browser the next `seconds` (at most); a key from the page ends the wait early.
  // Returns the page's clock when the game resumes.
  double Wait(double seconds);
  // Waits until the real clock is within a sliver of `modelledNow` (seconds of play), when it is
  // far enough behind to notice.
  void CatchUp(double modelledNow);
  // While the page is hidden or has lost focus (or, watching a replay, the viewer paused it) the
  // game stands still.
  void HoldWhilePaused();
  // The page asked the running program to end (another replay to watch, a fresh game, Escape in
  // a replay): it ends here, by the program's end.
  void EndIfAsked();

  // Tells the page the scene, whether a line is typed, and the screen's text, when they change.
  void TellPage(platform::Platform& platform);
  hosts::common::HeldControls::Nanoseconds NowNs();

  std::deque<std::string> pending_;
  platform::Typematic keyboard_;
  // What each held keyboard key gives, repeated as it was first given.
  std::vector<std::pair<platform::Typematic::KeyId, std::string>> heldKeys_;
  hosts::common::HeldControls controls_;
  platform::Reporter reporter_;
  hosts::common::replay::Notes* notes_ = nullptr;
  bool watching_ = false;
  bool exporting_ = false;
  double toldPageAtMs_ = -1e9;
  std::string toldScene_;
  std::string toldText_;
  double startMs_ = 0.0;
  double pausedMs_ = 0.0;
  double lastYieldMs_ = 0.0;
  double lastClockMs_ = 0.0;
  int timeAdvancesSinceClockRead_ = 0;
  double timeOfDayAtStart_ = 0.0;
  bool typing_ = false;
  bool toldTyping_ = false;
  // The title's pace: only a poll right after a poll gives the browser the time until a key.
  hosts::common::PollPace pollPace_;
  std::vector<std::uint8_t> shownAttributes_;
};

}  // namespace hosts::browser
