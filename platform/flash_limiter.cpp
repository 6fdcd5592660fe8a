/*
 * Decides whether a new picture may replace the shown one, so that large areas do not flash
 * between light and dark in quick succession. Offer composes the picture into one attribute per
 * pixel and compares each pixel's luminance with the point its running change has reached. If too
 * many pixels would turn back soon after their last turn, it returns nothing and the record of the
 * last shown picture stands; otherwise it brings that record up to date. Each decision rests on
 * the earlier ones, so pictures must be offered in time order.
 */
#include "platform/flash_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/platform.hpp"
#include "platform/screen.hpp"

namespace platform {
namespace {

std::int64_t ToNanoseconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }

float LinearChannel(std::uint8_t value) {
  const double c = value / 255.0;
  // Undoes the sRGB curve, straight near black and a power above: a value of 10 (0.039) takes the
  // straight part, 11 (0.043) the power.
  return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

}  // namespace

float RelativeLuminance(int sixBitColour) {
  const Rgb c = PaletteColour(sixBitColour);
  // The weights add up to 1, so black gives 0 and full white 1.
  return 0.2126f * LinearChannel(c.r) + 0.7152f * LinearChannel(c.g) + 0.0722f * LinearChannel(c.b);
}

Displacement FlashLimiter::ShakeShown(Displacement displacement, std::int64_t nowNs) const {
  // A return to rest is let through at once. Any other shift within kShakeStepInterval of the last
  // move keeps the shown one, and after that it is reduced by kShakeReachDivisor.
  if (displacement == Displacement{}) return {};
  if (shiftEverMoved_ && nowNs - shiftMovedAtNs_ < ToNanoseconds(kShakeStepInterval)) return shownShift_;
  return {displacement.up / kShakeReachDivisor, displacement.left / kShakeReachDivisor};
}

void LayOverShown(const Screen::Pixels& shown, const Screen::Pixels& drawnOnEmpty, Screen::Pixels& laidOver) {
  // Attribute 0 counts as not drawn and lets the shown picture through.
  for (std::size_t i = 0; i < laidOver.size(); ++i) laidOver[i] = drawnOnEmpty[i] != 0 ? drawnOnEmpty[i] : shown[i];
}

std::optional<FlashLimiter::Allowed> FlashLimiter::Offer(const ShownPicture& picture, std::int64_t nowNs,
                                                         Showing showing) {
  const Displacement shift = ShakeShown(picture.shift, nowNs);
  const Screen::Pixels* allowed = &picture.pixels;
  // Overwrites attributes_ even if the picture is then refused; it is working space, filled anew
  // by each offer.
  ComposeShownPicture({picture.pixels, picture.palette, shift}, attributes_);
  std::array<float, 16> luminance{};
  for (std::size_t a = 0; a < luminance.size(); ++a) luminance[a] = RelativeLuminance(picture.palette[a]);
  if (extreme_.empty()) {
    extreme_.resize(attributes_.size());
    for (std::size_t i = 0; i < attributes_.size(); ++i) extreme_[i] = luminance[attributes_[i] & 15];
    direction_.assign(attributes_.size(), 0);
    // Older than any real time, so a first change is never quick, yet still above the minimum that
    // the check for momentary pictures passes, so that check counts every pixel. The very first
    // picture is accepted unchecked.
    lastChangeNs_.assign(attributes_.size(), std::numeric_limits<std::int64_t>::min() / 2);
  } else {
    // A picture shown for a moment may not change much at all: it would flash there and back.
    // What was drawn on it is shown over the last picture instead, which, as any other picture,
    // may not change much of what changed within the last kQuickReturn.
    if (showing == Showing::kForAMoment && ChangesMuch(luminance, std::numeric_limits<std::int64_t>::min())) {
      LayOverShown(shownPixels_, picture.pixels, laidOver_);
      allowed = &laidOver_;
      // The check below must judge the picture that would really be shown, so the attributes are
      // composed again.
      ComposeShownPicture({laidOver_, picture.palette, shift}, attributes_);
    }
    if (ChangesMuch(luminance, nowNs - ToNanoseconds(kQuickReturn))) return std::nullopt;
    TakeAsShown(luminance, nowNs);
  }
  // From here on the picture is accepted. Its pixels are kept unshifted, as the base for a later
  // momentary picture.
  shownPixels_ = *allowed;
  if (!(shift == shownShift_)) {
    shownShift_ = shift;
    shiftMovedAtNs_ = nowNs;
    shiftEverMoved_ = true;
  }
  return Allowed{*allowed, shift};
}

namespace {
// Whether showing `now` after the running change at `extreme` (going `direction`) turns it.
bool Turns(float now, float extreme, std::int8_t direction) {
  // Direction 0, a pixel that has not changed yet, can turn either way. A turn counts only from
  // kSmallestChange on, and only if the darker of the two luminances is below kDarkerBelow.
  const float step = now - extreme;
  const bool turned = (direction >= 0 && step <= -kSmallestChange) || (direction <= 0 && step >= kSmallestChange);
  return turned && std::min(now, extreme) < kDarkerBelow;
}
}  // namespace

bool FlashLimiter::ChangesMuch(const std::array<float, 16>& luminance, std::int64_t sinceNs) const {
  const auto largest = static_cast<std::size_t>(kLargestQuickArea * static_cast<double>(attributes_.size()));
  std::size_t quick = 0;
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    if (lastChangeNs_[i] > sinceNs && Turns(luminance[attributes_[i] & 15], extreme_[i], direction_[i])) {
      // Exactly `largest` pixels are still allowed; one more refuses the picture.
      if (++quick > largest) return true;
    }
  }
  return false;
}

void FlashLimiter::TakeAsShown(const std::array<float, 16>& luminance, std::int64_t nowNs) {
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    const float now = luminance[attributes_[i] & 15];
    if (Turns(now, extreme_[i], direction_[i])) {
      direction_[i] = now > extreme_[i] ? 1 : -1;
      extreme_[i] = now;
      lastChangeNs_[i] = nowNs;
    } else if ((direction_[i] > 0 && now > extreme_[i]) || (direction_[i] < 0 && now < extreme_[i])) {
      // The time stays that of the turn, not of this step. Small steps back change nothing at all,
      // so a slow drift adds up against the same extreme until it counts as a turn.
      extreme_[i] = now;  // the running change goes on the same way
    }
  }
}

}  // namespace platform
