#pragma once
// Gentler flashing, for players who cannot look at the game's flashing effects: decides what the
// display shows, never what the game does. No area larger than a quarter of the picture may flash
// (change its brightness back and forth) more than three times in any one second, as the general
// flash threshold of WCAG 2.3.1 asks. Three rules keep the shown picture within it:
//
// - A picture the game shows for a moment only (what it drew just after clearing the screen:
//   the tracers of a shot, a hit's explosion, an enemy's burst, on an empty picture) is not shown
//   as it is when it would change much of the picture: what was drawn on the empty picture is
//   laid over the last shown picture instead, so the cockpit stays, with the tracers on it. Only
//   if even that would flash (an explosion right after another change) is the last shown picture
//   kept as it is.
// - A picture that would turn much of the screen back within a third of a second of its last
//   change (the cockpit coming back right after the blank picture of a shot, a burst or a hit)
//   is held back: the display keeps the last picture it showed until the third of a second is
//   over, then shows whatever the game has drawn by then.
// - The shake of the shown picture (the preset row scan register) is shown smaller and slower:
//   at a quarter of its reach, moving at most four times a second, and back at rest at once.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/crtc.hpp"
#include "platform/screen.hpp"

namespace platform {

struct ShownPicture;

// A brightness change is a rise or fall of a pixel's relative luminance by at least this much
// (of the largest, 1.0), while the darker of the two is below kDarkerBelow: WCAG's flash pair.
inline constexpr float kSmallestChange = 0.10f;
inline constexpr float kDarkerBelow = 0.80f;
// Two changes of a pixel within this time are a quick flash: a flash and a half a second at most.
inline constexpr double kQuickReturn = 1.0 / 3.0;
// A picture is held back when more than this part of it would flash quickly. An eighth, not the
// threshold's quarter, so that areas flashing in turn never add up to a quarter in one second.
inline constexpr double kLargestQuickArea = 1.0 / 8.0;
// The shake, shown: a quarter of the register's displacement, moving at most this often.
inline constexpr int kShakeReachDivisor = 4;
inline constexpr double kShakeStepInterval = 0.25;

// The picture shown when a picture for a moment may not be: every pixel drawn on the empty
// picture (any but the cleared background, attribute 0) over the last shown picture.
void LayOverShown(const Screen::Pixels& shown, const Screen::Pixels& drawnOnEmpty, Screen::Pixels& laidOver);

class FlashLimiter {
 public:
  enum class Showing { kUntilChanged, kForAMoment };
  // What the display may show: the offered pixels, or the limiter's own laid-over picture.
  struct Allowed {
    const Screen::Pixels& pixels;
    Displacement shift;
  };
  // What the display may show for `picture` now, and with which shift; nullopt holds the last
  // shown picture instead. A picture it allows is taken as shown.
  std::optional<Allowed> Offer(const ShownPicture& picture, std::int64_t nowNs,
                               Showing showing = Showing::kUntilChanged);

  // The shift the display would show for the register's `displacement` now.
  Displacement ShakeShown(Displacement displacement, std::int64_t nowNs) const;

 private:
  // Whether more than kLargestQuickArea of the picture would change, counting only pixels that
  // changed since `sinceNs`.
  bool ChangesMuch(const std::array<float, 16>& luminance, std::int64_t sinceNs) const;
  void TakeAsShown(const std::array<float, 16>& luminance, std::int64_t nowNs);

  std::vector<std::uint8_t> attributes_;  // the offered picture, as the display would show it
  Screen::Pixels shownPixels_{};          // the last shown picture, before its shift
  Screen::Pixels laidOver_{};
  // For each pixel of the shown picture: where its running brightness change has got to, which
  // way it runs (+1 rising, -1 falling, 0 none yet) and when it last changed.
  std::vector<float> extreme_;
  std::vector<std::int8_t> direction_;
  std::vector<std::int64_t> lastChangeNs_;
  Displacement shownShift_;
  std::int64_t shiftMovedAtNs_ = 0;
  bool shiftEverMoved_ = false;
};

// WCAG's relative luminance of a 6-bit palette colour, as the display shows it.
float RelativeLuminance(int sixBitColour);

}  // namespace platform
