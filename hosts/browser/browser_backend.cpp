#include "hosts/browser/browser_backend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"

// The page's side of the backend lives in web/page.js as Module.flightsimPage; these are the few
// calls into it.
EM_JS(void, flightsim_page_attach, (void* backend), { Module["flightsimPage"].attach(backend); });
EM_JS(void, flightsim_page_detach, (), { Module["flightsimPage"].detach(); });
EM_JS(double, flightsim_page_time_of_day, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) + d.getMilliseconds() / 1000;
});
EM_JS(int, flightsim_page_paused, (), { return Module["flightsimPage"].paused() ? 1 : 0; });
EM_JS(int, flightsim_page_end_asked, (), { return Module["flightsimPage"].endAsked() ? 1 : 0; });
EM_JS(void, flightsim_page_typing, (int typing), { Module["flightsimPage"].typing(!!typing); });
EM_JS(void, flightsim_page_screen, (const char* scene, int typing, const char* text),
      { Module["flightsimPage"].screen(UTF8ToString(scene), !!typing, UTF8ToString(text)); });
EM_JS(int, flightsim_page_reduce_flashing, (), { return Module["flightsimPage"].reduceFlashing() ? 1 : 0; });
EM_JS(void, flightsim_page_present, (const void* attributes, const void* colours),
      { Module["flightsimPage"].present(attributes, colours); });
EM_JS(void, flightsim_page_exported, (const void* attributes, const void* colours, double now),
      { Module["flightsimPage"].exported(attributes, colours, now); });
// Resumes after `ms` milliseconds, or earlier when the page hands over a key or comes back from a
// pause; `ms` < 0 waits for one of those alone.
EM_JS(void, flightsim_page_wait, (double ms),
      { Asyncify.handleSleep(function(wakeUp) { Module["flightsimPage"].wait(ms, wakeUp); }); });

extern "C" {
// The page hands a key over: `character`, or an extended key (character 0) with its scan code.
EMSCRIPTEN_KEEPALIVE void flightsim_key(hosts::browser::BrowserBackend* backend, int character, int scanCode) {
  if (!backend) return;
  if (character == 0) {
    backend->QueueKey(platform::ExtendedKey(static_cast<char>(scanCode)));
  } else if (character > 0 && character < 128) {
    backend->QueueKey(std::string(1, static_cast<char>(character)));
  }
}

// The page's keys and controls going down and up; `keyboard` is 1 for a keyboard key.
EMSCRIPTEN_KEEPALIVE void flightsim_press(hosts::browser::BrowserBackend* backend, int control, int keyboard,
                                          int character, int scanCode) {
  if (!backend) return;
  if (character == 0) {
    backend->Press(control, keyboard != 0, platform::ExtendedKey(static_cast<char>(scanCode)));
  } else if (character > 0 && character < 128) {
    backend->Press(control, keyboard != 0, std::string(1, static_cast<char>(character)));
  }
}
EMSCRIPTEN_KEEPALIVE void flightsim_release(hosts::browser::BrowserBackend* backend, int control, int keyboard) {
  if (backend) backend->Release(control, keyboard != 0);
}
}

namespace hosts::browser {

namespace {
// However busy the game is, the page gets the processor back this often, to draw and take keys.
constexpr double kLongestRunMs = 1000.0 / 60.0;
// The page hears of the scene and the screen's text this often at most.
constexpr double kTellPageEveryMs = 100.0;
// Modelled time runs ahead of real time while the game draws and counts; it is waited off, once
// there is enough of it to notice (as the window does), before anything the player can tell: a
// picture shown, a poll of the keys, a reading of the clock.
constexpr double kSleepThreshold = 0.004;
// Between those the page's clock is read only at every few pieces of drawing (each read crosses
// into the page's script), to give the page its turn after a long run.
constexpr int kTimeAdvancesBetweenClockReads = 8;
}  // namespace

BrowserBackend::BrowserBackend()
    : startMs_(emscripten_get_now()),
      lastYieldMs_(startMs_),
      timeOfDayAtStart_(flightsim_page_time_of_day()),
      shownAttributes_(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight, 0) {
  flightsim_page_attach(this);
}

BrowserBackend::~BrowserBackend() { flightsim_page_detach(); }

double BrowserBackend::RealElapsed() { return RealElapsedAt(ReadClockMs()); }

double BrowserBackend::ReadClockMs() {
  lastClockMs_ = emscripten_get_now();
  return lastClockMs_;
}

double BrowserBackend::RealElapsedAt(double nowMs) const { return (nowMs - startMs_ - pausedMs_) / 1000.0; }

double BrowserBackend::TrueTimeOfDay(const platform::Platform& platform) {
  CatchUp(platform.now());
  // The time of day read once at the start, moved on by the page's monotonic time: the clock
  // stands still while the game is paused, as the rest of the machine does.
  return std::fmod(timeOfDayAtStart_ + RealElapsed(), platform::kSecondsPerDay);
}

hosts::common::HeldControls::Nanoseconds BrowserBackend::NowNs() {
  return static_cast<hosts::common::HeldControls::Nanoseconds>(ReadClockMs() * 1e6);
}

void BrowserBackend::Press(std::int64_t control, bool keyboard, std::string key) {
  if (keyboard) {
    if (!keyboard_.KeyDown(control, NowNs())) return;
    // A key pressed stops the touch and gamepad repeats, as a new key stops the PC's repeat.
    controls_.StopAll();
    std::erase_if(heldKeys_, [control](const auto& held) { return held.first == control; });
    heldKeys_.emplace_back(control, key);
  } else {
    // Mended: every held touch or gamepad control acts, in turns, where the keyboard's rule let
    // only the last one pressed repeat. A press stops the keyboard's repeat, so the game never gets
    // more than one repeating stream.
    if (!controls_.Press(control, key, NowNs())) return;
    keyboard_.FocusLost();
    heldKeys_.clear();
  }
  QueueKey(std::move(key));
}

void BrowserBackend::Release(std::int64_t control, bool keyboard) {
  if (keyboard) {
    keyboard_.KeyUp(control);
    std::erase_if(heldKeys_, [control](const auto& held) { return held.first == control; });
  } else {
    controls_.Release(control);
  }
}

void BrowserBackend::TakeKeys(platform::Platform& platform) {
  const hosts::common::HeldControls::Nanoseconds now = NowNs();
  for (const platform::Typematic::Repeat& repeat : keyboard_.Due(now)) {
    for (const auto& [id, key] : heldKeys_) {
      if (id == repeat.key) pending_.push_back(key);
    }
  }
  for (const hosts::common::HeldControls::Repeat& repeat : controls_.Due(now)) pending_.push_back(repeat.gameKey);
  while (!pending_.empty()) {
    platform.keys().Push(std::move(pending_.front()));
    pending_.pop_front();
  }
}

void BrowserBackend::TellPage(platform::Platform& platform) {
  if (!reporter_) return;
  const double nowMs = ReadClockMs();
  if (nowMs - toldPageAtMs_ < kTellPageEveryMs && toldTyping_ == platform.typingLine()) return;
  toldPageAtMs_ = nowMs;
  std::string scene = reporter_().scene;
  std::string text;
  for (std::string row : platform.screen().TextRows()) {
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    for (char& c : row) {
      if (c < 32 || c > 126) c = ' ';
    }
    text += row;
    text += '\n';
  }
  if (scene == toldScene_ && text == toldText_ && toldTyping_ == platform.typingLine()) return;
  toldScene_ = std::move(scene);
  toldText_ = std::move(text);
  toldTyping_ = platform.typingLine();
  flightsim_page_screen(toldScene_.c_str(), toldTyping_ ? 1 : 0, toldText_.c_str());
}

double BrowserBackend::Wait(double seconds) {
  flightsim_page_wait(seconds < 0 ? -1.0 : seconds * 1000.0);
  lastYieldMs_ = ReadClockMs();
  return lastYieldMs_;
}

void BrowserBackend::EndIfAsked() {
  if (flightsim_page_end_asked()) throw platform::ProgramEnd{0};
}

void BrowserBackend::HoldWhilePaused() {
  if (exporting_ || !flightsim_page_paused()) return;
  // Keys let go while the page was away are never seen let go.
  keyboard_.FocusLost();
  heldKeys_.clear();
  controls_.StopAll();
  const double pausedAt = ReadClockMs();
  double resumedAt = pausedAt;
  // An end asked for is taken at the next poll.
  while (flightsim_page_paused() && !flightsim_page_end_asked()) resumedAt = Wait(-1.0);
  pausedMs_ += resumedAt - pausedAt;
  if (notes_) notes_->NoteFocusPause((resumedAt - pausedAt) / 1000.0);
}

void BrowserBackend::CatchUp(double modelledNow) {
  if (exporting_) return;  // no pace to keep
  double ahead = modelledNow - RealElapsed();
  if (ahead < kSleepThreshold) return;
  while (ahead > 0.0005 && !flightsim_page_end_asked()) {
    Wait(ahead);
    HoldWhilePaused();
    ahead = modelledNow - RealElapsedAt(lastClockMs_);
  }
}

void BrowserBackend::OnPoll(platform::Platform& platform) {
  EndIfAsked();
  CatchUp(platform.now());
  // The page's "Reduce flashing" switch acts at once; setting the same option again does nothing.
  // In a replay the switch turned on shows the flashing gently whatever was recorded; turned off,
  // the recording's own changes hold.
  const bool reduceFlashing = flightsim_page_reduce_flashing() != 0;
  if (!watching_ || reduceFlashing)
    platform.SetDisplayOptions(platform::DisplayOptions{.reduceFlashing = reduceFlashing});
  if (platform.typingLine() != typing_) {
    typing_ = platform.typingLine();
    flightsim_page_typing(typing_ ? 1 : 0);
  }
  HoldWhilePaused();
  if (!exporting_) TellPage(platform);
  if (watching_) {
    // The replay's player has given the keys and moved time; what is left is the page's turn.
    if (ReadClockMs() - lastYieldMs_ >= kLongestRunMs) Wait(0.0);
    EndIfAsked();
    return;
  }
  TakeKeys(platform);
  // Only a waiting loop's poll (one right after another poll) waits for a key; the title's one
  // poll a frame goes straight on, or its frames would stretch to the next clock tick.
  const bool maySleep = pollPace_.PollMaySleep();
  if (maySleep && platform.keys().Empty()) {
    // Nothing queued: give the browser the time until a key, the next clock tick or the next
    // refresh, whichever is first, as the window sleeps.
    platform.ShowIfDue();
    const double timeOfDay = TrueTimeOfDay(platform);
    double until = platform::NextTickTime(timeOfDay) - timeOfDay;
    const double refresh = platform.NextRefreshAt() - platform.now();
    until = std::min(until, std::max(0.0, refresh));
    for (const auto repeatAt : {keyboard_.NextRepeatAt(), controls_.NextRepeatAt()}) {
      if (repeatAt) until = std::min(until, std::max(0.0, static_cast<double>(*repeatAt - NowNs()) * 1e-9));
    }
    if (until > 0.0 || ReadClockMs() - lastYieldMs_ >= kLongestRunMs) {
      Wait(until);
      HoldWhilePaused();
      TakeKeys(platform);
    }
  } else if (ReadClockMs() - lastYieldMs_ >= kLongestRunMs) {
    Wait(0.0);
  }
  EndIfAsked();
  platform.CatchUpTo(RealElapsed());
}

void BrowserBackend::OnTimeAdvanced(platform::Platform&) {
  pollPace_.NoteWork();
  // The time the game runs ahead is waited off at the next thing the player can tell (see
  // CatchUp), not here: a screen shake's port writes would otherwise wait a few times a picture.
  if (++timeAdvancesSinceClockRead_ < kTimeAdvancesBetweenClockReads) return;
  timeAdvancesSinceClockRead_ = 0;
  if (ReadClockMs() - lastYieldMs_ >= kLongestRunMs) Wait(0.0);
}

void BrowserBackend::Show(const platform::ShownPicture& picture, double now) {
  CatchUp(now);
  pollPace_.NoteWork();
  platform::ComposeShownPicture(picture, shownAttributes_);
  // The page looks each pixel's colour up itself (on the GPU, or in its drawing worker): it takes
  // the attributes and the 16 colours as bytes red, green, blue, alpha (little-endian 0xAABBGGRR).
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb c = platform::PaletteColour(picture.palette[i]);
    colours[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
  }
  if (exporting_) {
    flightsim_page_exported(shownAttributes_.data(), colours.data(), now);
  } else {
    flightsim_page_present(shownAttributes_.data(), colours.data());
  }
}

}  // namespace hosts::browser
