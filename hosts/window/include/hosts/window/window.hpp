#pragma once
// The game window (SDL2): the picture shown 4:3 as the monitor showed it, sharp at any size, and
// the keyboard as the PC's key buffer saw it. Modelled time is made real here by sleeping it off.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/bindings.hpp"
#include "hosts/common/gamepad.hpp"
#include "hosts/common/held_controls.hpp"
#include "hosts/common/poll_pace.hpp"
#include "hosts/common/replay.hpp"
#include "hosts/window/scanlines.hpp"
#include "hosts/window/test_gamepad.hpp"
#include "hosts/window/window_state.hpp"
#include "platform/platform.hpp"
#include "platform/typematic.hpp"

struct SDL_KeyboardEvent;
struct SDL_Rect;

namespace hosts::window {

class StopWakeup;

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the default window size; N: N x 640 x 480
  bool squarePixels = false;
  Look look = Look::kSharp;
  bool accelerated = false;  // the accelerated renderer; else the picture is drawn into the window's surface
  bool verbose = false;
  bool pauseWhenUnfocused = true;
  platform::TypematicSettings repeat;
  // The window as the last run left it, when it is to be opened so again.
  std::optional<WindowState> remembered;
  std::optional<hosts::common::KeyBindings> keys;  // the defaults when not given
  std::optional<hosts::common::PadBindings> pad;
  std::string testGamepad;  // for the window tests: a virtual gamepad driven through this named pipe
  bool logLayout = false;   // for the window tests: each picture's layout size and the window's, told
  // Watching a replay: the replay gives the game its keys and moves its time, and the window's keys
  // are the watcher's own (Escape ends, p pauses, F12, Alt+Enter).
  bool watching = false;
};

class Window : public platform::Backend, public hosts::common::replay::Audience {
 public:
  static constexpr const char* kTitle = "Quernlok Software Flight Simulator";
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 960;

  explicit Window(const WindowOptions& options);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  double TrueTimeOfDay(const platform::Platform& platform) override;
  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;
  // Watching a replay that ends with the game's own end: its last picture stays, as at any other
  // replay's end.
  int Finish(platform::Platform& platform, int status) override;

  // The window as it is now, to be remembered for the next run: the windowed size and place
  // (the one it goes back to, while in fullscreen) and whether it is fullscreen.
  WindowState StateToRemember() const;
  // True once an F12 screenshot could not be saved: the program then ends with status 1.
  bool ScreenshotFailed() const { return screenshotFailed_; }

  // The game is being recorded: each F12 and each focus pause is noted, and the recording's first
  // failure to be written (`failure`, empty until then) is shown in the title once.
  void RecordInto(hosts::common::replay::Notes& notes, const std::string& failure);
  // The recording is over (its recorder is gone): nothing more is noted.
  void StopRecording();
  // Watching: the last picture stays with "(replay ended)" in the title until Escape or a close.
  [[noreturn]] void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) override;

 private:
  struct Sdl;
  double RealElapsed() const;
  double TimeOfDayNow() const;
  // Takes the window's events; waits at most `timeoutSeconds` for the first one.
  void TakeEvents(platform::Platform& platform, double timeoutSeconds);
  // Shows the picture, through the software or the accelerated renderer.
  void Render();
  void RenderSoftware();
  void RenderAccelerated();
  // Whether the look's scanlines are drawn on a picture `height` rows high (told once, when not).
  bool ScanlinesAt(int height);
  void NoteSizeChanging();
  void ToggleFullscreen();
  bool HoldWindowSize();
  void PlaceWindow(int& width, int& height);
  SDL_Rect WindowedBounds() const;
  void NoteNormalBounds();
  bool Paused() const;
  // While the window is unfocused or minimised the game stands still: this waits for it to come
  // back (or for the program to be asked to end), and real time spent here is not the game's.
  void WaitWhilePaused(platform::Platform& platform);
  void SetTitle();
  std::int64_t RealNanoseconds() const;
  // A key (or gamepad control) went down or up; `gameKey` is what the game gets for it.
  void PressKey(platform::Platform& platform, platform::Typematic::KeyId id, const std::string& gameKey);
  void ReleaseKey(platform::Typematic::KeyId id);
  void PushDueRepeats(platform::Platform& platform);
  void TakeKeyDown(platform::Platform& platform, const SDL_KeyboardEvent& key);
  // Watching: the watcher's few keys, the same whatever the [keys] bindings say.
  void TakeWatcherKey(platform::Platform& platform, const SDL_KeyboardEvent& key);
  void ShowTitleNote(const std::string& note);
  // Watching, at the replay's end: waits on the window's events for Escape, a close or a signal.
  void WaitAfterReplay(platform::Platform& platform);
  void TakeText(platform::Platform& platform, const char* text);
  void TakeScreenshot();
  void TakePadKeys(platform::Platform& platform, const std::vector<hosts::common::PadKeyEvent>& events);
  void UpdatePointer();

  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<TestGamepad> testGamepad_;
  std::unique_ptr<StopWakeup> stopWakeup_;
  WindowOptions options_;
  hosts::common::KeyBindings keyBindings_;
  std::chrono::steady_clock::time_point start_;
  // Real time the game stood still while the window was away; the time of day leaves it out too.
  double pausedSeconds_ = 0.0;
  bool focused_ = true;
  bool minimised_ = false;
  bool closeAsked_ = false;
  hosts::common::PollPace pollPace_;
  bool clockReadSincePoll_ = true;  // the game read the clock (or drew from chance) since its last poll
  platform::Typematic typematic_;
  hosts::common::GamepadMapper gamepad_;
  // The gamepad's held controls all repeat, taking turns; the keyboard keeps the typematic.
  hosts::common::HeldControls heldControls_;
  // What each held key gives the game, repeated as it was first given.
  std::vector<std::pair<platform::Typematic::KeyId, std::string>> heldKeys_;
  // A printable key's character comes in the text event after its key-down.
  std::optional<platform::Typematic::KeyId> printableDown_;
  // The desktop's own repeat of a key-down is dropped, and so is the text that follows it.
  bool dropNextText_ = false;
  std::vector<std::uint8_t> shownAttributes_;
  std::array<int, 16> shownPalette_{};
  bool havePicture_ = false;
  bool screenshotFailed_ = false;
  bool freshPicture_ = false;  // Render is showing a new picture, not redrawing for the window
  hosts::common::replay::Notes* replayNotes_ = nullptr;
  const std::string* recordingFailure_ = nullptr;
  bool recordingFailureShown_ = false;
  bool replayPaused_ = false;  // watching: p stopped the replay
  bool replayEnded_ = false;   // watching: the replay has nothing more to show
  bool escapeAsked_ = false;   // watching: Escape ends the replay
};

}  // namespace hosts::window
