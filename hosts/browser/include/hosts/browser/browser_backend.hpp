#pragma once
// The game in a web page: the picture drawn on the page's canvas, keys handed over by the page,
// the clock from the browser's time of day, and every wait of the game given back to the browser
// (the program is rebuilt with Asyncify, so a wait unwinds to the page and resumes later). The
// show rules and the pacing are the window's: the same moments on the same clock.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/poll_pace.hpp"

namespace platform {

class BrowserBackend : public Backend {
 public:
  BrowserBackend();
  ~BrowserBackend() override;
  BrowserBackend(const BrowserBackend&) = delete;
  BrowserBackend& operator=(const BrowserBackend&) = delete;

  double TrueTimeOfDay(const Platform& platform) override;
  void OnPoll(Platform& platform) override;
  void OnTimeAdvanced(Platform& platform) override;
  void Show(const ShownPicture& picture, double now) override;

  // From the page: a key as the PC's buffer holds it (one character, or 0 and the scan code).
  void QueueKey(std::string key) { pending_.push_back(std::move(key)); }

 private:
  // Seconds of play since the start: the page's monotonic time less the time spent paused.
  double RealElapsed() const;
  double RealElapsedAt(double nowMs) const;
  // Moves the keys the page has handed over into the game's buffer.
  void TakeKeys(Platform& platform);
  // Gives the browser the next `seconds` (at most); a key from the page ends the wait early.
  void Wait(double seconds);
  // While the page is hidden or has lost focus the game stands still.
  void HoldWhilePaused();

  std::deque<std::string> pending_;
  double startMs_ = 0.0;
  double pausedMs_ = 0.0;
  double lastYieldMs_ = 0.0;
  double timeOfDayAtStart_ = 0.0;
  bool typing_ = false;
  // The title's pace: only a poll right after a poll gives the browser the time until a key.
  platform::PollPace pollPace_;
  std::vector<std::uint8_t> shownAttributes_;
};

}  // namespace platform
