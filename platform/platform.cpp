/*
 * Carries out the game's calls on the screen, keys and register, charges their modelled time and
 * decides when the backend gets a picture. Drawing goes through ChargeDrawing, which moves the
 * clock and presents once a slice of drawing has built up; polls, clock readings, counted loops
 * and port writes show a changed picture when a refresh is due. A requested stop surfaces as a
 * ProgramEnd thrown by CheckStop, so nearly any call may leave by exception.
 */
#include "platform/platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/clock.hpp"
#include "platform/pacing.hpp"
#include "platform/text_entry.hpp"

namespace platform {

void ComposeShownPicture(const ShownPicture& picture, std::vector<std::uint8_t>& attributes) {
  attributes.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  const int up = picture.shift.up;
  const int left = picture.shift.left;
  // With up 3 and left 8, shown row 0 starts at pixel 8 of picture row 3; the last 3 rows and last
  // 8 columns keep attribute 0. Copying the width less `left` keeps each read inside its row.
  for (int y = 0; y + up < kScreenHeight; ++y) {
    const std::uint8_t* src = picture.pixels.data() + (y + up) * kScreenWidth + left;
    std::memcpy(attributes.data() + y * kScreenWidth, src, static_cast<std::size_t>(kScreenWidth - left));
  }
}

void Platform::CheckStop() {
  if (stopRequested_) throw ProgramEnd{0};
}

namespace {
// Rounds each charge by itself, so the clock is a sum of integers and gathers no floating-point
// drift.
std::int64_t ToNanoseconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }
}  // namespace

void Platform::Charge(double seconds) {
  nowNs_ += ToNanoseconds(seconds);
  backend_.OnTimeAdvanced(*this);
  // Checked after the backend call, so a stop requested during it takes effect at once.
  CheckStop();
}

void Platform::ChargeDrawing(double cost) {
  changed_ = true;
  unshownSinceClear_ = true;
  drawingSinceShown_ += cost;
  Charge(cost);
  // A fill of 100000 pixels costs 0.0028 s, so the twelfth in a row without a show passes 1/30 s
  // and presents.
  if (drawingSinceShown_ >= pacing::kLongDrawingSlice) Present();
}

void Platform::OfferToDisplay(FlashLimiter::Showing showing) {
  const ShownPicture picture = CurrentPicture();
  if (!flashLimiter_) {
    pictureHeldBack_ = false;
    backend_.Show(picture, now());
    return;
  }
  lastOfferedAtNs_ = nowNs_;
  const std::optional<FlashLimiter::Allowed> allowed = flashLimiter_->Offer(picture, nowNs_, showing);
  // A refused picture sends nothing to the backend; this flag makes ShowIfDue offer the picture
  // again a refresh later.
  pictureHeldBack_ = !allowed;
  if (allowed) backend_.Show({allowed->pixels, picture.palette, allowed->shift}, now());
}

void Platform::SetDisplayOptions(DisplayOptions options) {
  // Keeps the running limiter, with its record of what was shown, when the setting is unchanged.
  if (options.reduceFlashing == (flashLimiter_ != nullptr)) return;
  flashLimiter_ = options.reduceFlashing ? std::make_unique<FlashLimiter>() : nullptr;
}

void Platform::Present(FlashLimiter::Showing showing) {
  OfferToDisplay(showing);
  // Reset even if the limiter refused the picture; the retry hangs on pictureHeldBack_ alone.
  lastShownAtNs_ = nowNs_;
  drawingSinceShown_ = 0.0;
  changed_ = false;
  unshownSinceClear_ = false;
}

void Platform::ShowIfDue() {
  const std::int64_t refresh = ToNanoseconds(pacing::kRefreshInterval);
  // lastShownAtNs_ starts at half the lowest value, so the first change is due at once and the
  // subtraction cannot overflow.
  if (changed_ && nowNs_ - lastShownAtNs_ >= refresh) {
    Present();
  } else if (pictureHeldBack_ && nowNs_ - lastOfferedAtNs_ >= refresh) {
    // Not Present: a retry must leave lastShownAtNs_ alone, or the limiter would shift later
    // refreshes.
    OfferToDisplay();
  }
}

double Platform::NextRefreshAt() const {
  const std::int64_t refresh = ToNanoseconds(pacing::kRefreshInterval);
  double next = std::numeric_limits<double>::infinity();
  if (changed_) next = static_cast<double>(lastShownAtNs_ + refresh) * 1e-9;
  // A held-back picture sets a time even when nothing has changed since. The result may lie in the
  // past, meaning due already.
  if (pictureHeldBack_) next = std::min(next, static_cast<double>(lastOfferedAtNs_ + refresh) * 1e-9);
  return next;
}

void Platform::AdvanceTime(double seconds) { Charge(seconds); }

void Platform::AdvanceNanoseconds(std::int64_t nanoseconds) {
  nowNs_ += nanoseconds;
  backend_.OnTimeAdvanced(*this);
  CheckStop();
}

void Platform::CatchUpTo(double seconds) {
  constexpr std::int64_t kMillisecond = 1'000'000;
  const std::int64_t behind = ToNanoseconds(seconds) - nowNs_;
  // Integer division drops the remainder: 5.7 ms behind moves the clock 5 ms. Being ahead changes
  // nothing, so time never runs backwards.
  if (behind >= kMillisecond) nowNs_ += behind / kMillisecond * kMillisecond;
}

// --- The screen ---

void Platform::OpenScreen() {
  CheckStop();
  if (screen_.isOpen()) return;
  screen_.Open();
  changed_ = true;
}

void Platform::Clear() {
  CheckStop();
  screen_.Clear();
  changed_ = true;
  // Counts towards the slice without testing it, so the slice rule does not present the empty
  // picture here.
  drawingSinceShown_ += pacing::kClear;
  Charge(pacing::kClear);
  // Makes ShowNow do nothing until something is drawn on the empty picture.
  unshownSinceClear_ = false;
}

void Platform::SetColours(std::optional<Attribute> foreground, std::optional<DisplayColour> background) {
  CheckStop();
  if (foreground) screen_.SetForeground(foreground->value());
  // Setting the same background again asks for no refresh.
  if (background && background->value() != screen_.background()) {
    screen_.SetBackground(background->value());
    changed_ = true;
  }
}

void Platform::Line(Point a, Point b, Attribute colour) {
  CheckStop();
  ChargeDrawing(pacing::LineCost(screen_.Line(a, b, colour.value())));
}

void Platform::Box(Rect box, Attribute colour) {
  CheckStop();
  ChargeDrawing(pacing::LineCost(screen_.Box(box.topLeft, box.bottomRight, colour.value())));
}

void Platform::FilledBox(Rect box, Attribute colour) {
  CheckStop();
  ChargeDrawing(pacing::FilledBoxCost(screen_.FilledBox(box.topLeft, box.bottomRight, colour.value())));
}

void Platform::Circle(Point centre, double radius, Attribute colour) {
  CheckStop();
  const DrawWork work = screen_.Circle(centre, radius, colour.value());
  // A radius that is not a number draws nothing and costs only the set-up.
  ChargeDrawing(pacing::CircleCost(std::isfinite(radius) ? std::nearbyint(radius) : 0.0, work));
}

void Platform::FloodFill(Point start, Attribute fill, Attribute border) {
  CheckStop();
  ChargeDrawing(pacing::FillCost(screen_.FloodFill(start, fill.value(), border.value())));
}

void Platform::SetPixel(Point p, Attribute colour) {
  CheckStop();
  screen_.SetPixel(p, colour.value());
  ChargeDrawing(pacing::kSetPixel);
}

void Platform::Locate(int row, int column) {
  CheckStop();
  screen_.Locate(row, column);
}

void Platform::Print(std::string_view text, After after) {
  CheckStop();
  ChargeDrawing(pacing::TextCost(screen_.Print(text, after)));
}

void Platform::PrintNumber(long value, After after) {
  CheckStop();
  ChargeDrawing(pacing::TextCost(screen_.PrintNumber(value, after)));
}

void Platform::PrintEmptyLine() {
  CheckStop();
  ChargeDrawing(pacing::TextCost(screen_.LineEnd()));
}

// --- Keys ---

std::string Platform::PollKey() {
  CheckStop();
  backend_.OnPoll(*this);
  // OnPoll may have requested a stop; this ends the program before a key is handed out.
  CheckStop();
  ShowIfDue();
  return keys_.Pop();
}

std::string Platform::InputLine(std::string_view prompt) {
  // The destructor clears the flag even when a ProgramEnd unwinds through the loop.
  struct Typing {
    bool& flag;
    explicit Typing(bool& f) : flag(f) { flag = true; }
    ~Typing() { flag = false; }
  } typing(typingLine_);
  for (;;) {
    Print(prompt, After::Nothing);
    std::string line;
    for (;;) {
      const std::string key = PollKey();
      if (key.size() != 1) continue;  // nothing yet, or an extended key
      const char c = key[0];
      if (c == kEnterChar) break;
      if (c == kBackspaceChar) {
        // On an empty line backspace does nothing, so the prompt cannot be erased.
        if (!line.empty()) {
          line.pop_back();
          CheckStop();
          ChargeDrawing(pacing::TextCost(screen_.EraseBack()));
        }
        continue;
      }
      const bool typeable = (c >= 32 && c < 127) || c == kTabChar;
      if (!typeable || line.size() >= kLongestLine) continue;
      line.push_back(c);
      // A tab is kept in the line and shows as a blank cell.
      const char shown = c == kTabChar ? ' ' : c;
      Print(std::string_view(&shown, 1), After::Nothing);
    }
    PrintEmptyLine();
    // A rejected line such as a,b goes round the outer loop: the prompt is printed again and the
    // line starts empty.
    if (auto answer = ParseAnswer(line)) return *answer;
    Print(kRedoFromStart, After::LineEnd);
  }
}

// --- Clock and chance ---

float Platform::Clock() {
  CheckStop();
  ShowIfDue();
  return ClockReading(backend_.TrueTimeOfDay(*this));
}

float Platform::RandomDraw() {
  // The reseed reads the clock too, but it is not a moment to show the picture: draws happen in
  // the middle of a frame's drawing (the radar's blips) and right after its clear (turbulence),
  // and showing then would flash a half-drawn or empty frame.
  CheckStop();
  random_.Reseed(ClockReading(backend_.TrueTimeOfDay(*this)));
  return random_.Draw();
}

// --- Time taken the original's way ---

void Platform::CountLoop(long counts) {
  CheckStop();
  ShowIfDue();
  if (counts > 0) Charge(pacing::kCount * static_cast<double>(counts));
  // Catches a picture that was too early for the first check but fell due during the loop; 5000
  // counts last 50 ms, three refreshes.
  ShowIfDue();
}

void Platform::OutPort(std::uint16_t port, std::uint8_t value) {
  CheckStop();
  const Displacement before = crtc_.displacement();
  crtc_.Write(port, value);
  // A write that leaves the displacement as it was still costs its time but marks no change.
  if (!(crtc_.displacement() == before)) changed_ = true;
  Charge(pacing::kPortWrite);
  ShowIfDue();
}

void Platform::ShowNow() {
  CheckStop();
  if (!unshownSinceClear_) return;
  // Presented before the charge, so the picture is up while the refresh passes.
  Present(FlashLimiter::Showing::kForAMoment);
  Charge(pacing::kRefreshInterval);
}

void Platform::EndProgram(int status) {
  // Set before the throw, as a stop from outside throws the same type and the status alone may not
  // tell them apart.
  endedByGame_ = true;
  throw ProgramEnd{status};
}

}  // namespace platform
