#pragma once
// The machine the game runs on: screen, palette, text, keyboard, clock, chance, counted loops and
// the display adapter's register, behind one object. The game reaches all of it through here and
// nothing else; a Backend (the SDL window or the headless harness) decides what time is and where
// pictures go.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/colours.hpp"
#include "platform/crtc.hpp"
#include "platform/flash_limiter.hpp"
#include "platform/keyboard.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"

namespace platform {

// Thrown to end the program: it unwinds every game procedure back to main, which shuts the
// window down properly and exits with the status.
struct ProgramEnd {
  int status = 0;
};

// A picture as the display shows it: the framebuffer, the palette and the register's shift.
struct ShownPicture {
  const Screen::Pixels& pixels;
  const std::array<int, 16>& palette;
  Displacement shift;
};
// Writes the shown picture's attributes (the strip the shift uncovers is attribute 0).
void ComposeShownPicture(const ShownPicture& picture, std::vector<std::uint8_t>& attributes);

// How the display shows the game: what the player asked for, never a rule of the game.
struct DisplayOptions {
  // Shows the flashing effects gently (see flash_limiter.hpp); the game runs exactly the same.
  bool reduceFlashing = false;
};

class Platform;

class Backend {
 public:
  virtual ~Backend() = default;
  // True time of day in seconds since midnight, before the clock's tick quantisation.
  virtual double TrueTimeOfDay(const Platform& platform) = 0;
  // Inside every keyboard poll, before the buffer is read: the harness advances its clock and
  // answers its commands; the window takes its events and may block while nothing is queued.
  virtual void OnPoll(Platform& platform) = 0;
  // After modelled time has moved on: the window sleeps it off.
  virtual void OnTimeAdvanced(Platform& platform) = 0;
  // The display looks at the picture.
  virtual void Show(const ShownPicture& picture, double now) = 0;
  // Once the program has ended with `status`: the exit status of the whole run.
  virtual int Finish(Platform& /*platform*/, int status) { return status; }
};

class Platform {
 public:
  explicit Platform(Backend& backend, DisplayOptions options = {}) : backend_(backend) { SetDisplayOptions(options); }
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- The screen ---
  void OpenScreen();
  void Clear();
  void SetColours(std::optional<Attribute> foreground, std::optional<DisplayColour> background);
  void SetForeground(Attribute foreground) { SetColours(foreground, std::nullopt); }
  void SetBackground(DisplayColour background) { SetColours(std::nullopt, background); }
  void Line(Point a, Point b, Attribute colour);
  void Box(Rect box, Attribute colour);
  void FilledBox(Rect box, Attribute colour);
  void Circle(Point centre, double radius, Attribute colour);
  void FloodFill(Point start, Attribute fill, Attribute border);
  void FloodFill(Point start, Attribute fill) { FloodFill(start, fill, fill); }
  void SetPixel(Point p, Attribute colour);
  void Locate(int row, int column);
  void Print(std::string_view text, After after = After::LineEnd);
  void PrintNumber(long value, After after = After::LineEnd);
  // An empty printed line: a line end alone.
  void PrintEmptyLine();

  // --- Keys, text entry ---
  // Never waits: empty text when no key is queued, else the oldest key.
  std::string PollKey();
  // Prints the prompt, takes a typed line ended by Enter and returns the answer by the entry's
  // rules, asking again after "Redo from start".
  std::string InputLine(std::string_view prompt);
  static constexpr std::size_t kLongestLine = 255;
  // True while InputLine takes a line (a gamepad's fire button then types Enter).
  bool typingLine() const { return typingLine_; }

  // --- Clock and chance ---
  float Clock();
  // Every draw: reseed from the clock, then one draw.
  float RandomDraw();

  // --- Time taken the original's way ---
  void CountLoop(long counts);
  void OutPort(std::uint16_t port, std::uint8_t value);
  // Shows what was drawn since the last clear and not yet shown, and holds it for one refresh.
  void ShowNow();

  [[noreturn]] void EndProgram(int status);

  // --- For the backends ---
  // Modelled seconds since the program started; kept in whole nanoseconds so runs repeat exactly.
  double now() const { return static_cast<double>(nowNs_) * 1e-9; }
  std::int64_t nowNanoseconds() const { return nowNs_; }
  // Moves modelled time on without any drawing (a harness poll).
  void AdvanceTime(double seconds);
  void AdvanceNanoseconds(std::int64_t nanoseconds);
  // The window catches modelled time up with real time after blocking, in whole milliseconds (the
  // part of a millisecond left over is caught up at a later poll), so a recording of the run
  // notes each catch-up in a byte.
  void CatchUpTo(double seconds);
  // Shows the picture if it changed and a refresh is due.
  void ShowIfDue();
  // When the next refresh would be due, or infinity when the picture has not changed.
  double NextRefreshAt() const;
  KeyQueue& keys() { return keys_; }
  const Screen& screen() const { return screen_; }
  const CrtController& crtc() const { return crtc_; }
  RandomGenerator& random() { return random_; }
  ShownPicture CurrentPicture() const { return {screen_.pixels(), screen_.palette(), crtc_.displacement()}; }
  // The player changes how the game is shown while it runs; it takes effect from the next
  // picture offered to the display (a picture held back is offered at the next refresh).
  void SetDisplayOptions(DisplayOptions options);
  DisplayOptions displayOptions() const { return {.reduceFlashing = flashLimiter_ != nullptr}; }
  // Asks the program to end with status 0 at the next call it makes (window closed, signal).
  void RequestStop() { stopRequested_ = true; }
  // True once the game itself ended the program (the farewell), not a stop from outside.
  bool endedByGame() const { return endedByGame_; }

 private:
  void CheckStop();
  // Charges drawing's modelled time; long drawing shows the picture as it builds up.
  void ChargeDrawing(double cost);
  void Charge(double seconds);
  void Present(FlashLimiter::Showing showing = FlashLimiter::Showing::kUntilChanged);
  // Hands the current picture to the display, through the flash limiter when there is one. Only
  // what is shown depends on it: the refresh bookkeeping, and so the game's time, never does.
  void OfferToDisplay(FlashLimiter::Showing showing = FlashLimiter::Showing::kUntilChanged);

  Backend& backend_;
  Screen screen_;
  KeyQueue keys_;
  CrtController crtc_;
  RandomGenerator random_;
  std::int64_t nowNs_ = 0;
  std::int64_t lastShownAtNs_ = std::numeric_limits<std::int64_t>::min() / 2;
  double drawingSinceShown_ = 0.0;
  bool changed_ = false;
  bool unshownSinceClear_ = false;
  bool stopRequested_ = false;
  std::unique_ptr<FlashLimiter> flashLimiter_;  // on the heap: it keeps pictures of its own
  bool pictureHeldBack_ = false;                // the limiter held back the current picture; offered again later
  std::int64_t lastOfferedAtNs_ = 0;
  bool typingLine_ = false;
  bool endedByGame_ = false;
};

}  // namespace platform
