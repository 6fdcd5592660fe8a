#include "platform/typematic.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

// The messages leave the value out: formatting a double brings printf's float code into the
// browser edition, and the hosts check a player's setting, with its value, before it gets here.
Typematic::Typematic(TypematicSettings settings) {
  if (!TypematicSettings::DelayInRange(settings.delaySeconds)) {
    throw std::invalid_argument("the repeat delay is outside 0.25 to 1.0 s");
  }
  if (!TypematicSettings::RateInRange(settings.ratePerSecond)) {
    throw std::invalid_argument("the repeat rate is outside 2 to 30 a second");
  }
  delayNs_ = std::llround(settings.delaySeconds * 1e9);
  intervalNs_ = 1e9 / settings.ratePerSecond;
}

// Each repeat's time is worked out from the press, never by adding intervals, so a long hold does
// not drift.
Typematic::Nanoseconds Typematic::RepeatTime(std::int64_t index) const {
  return pressedAt_ + delayNs_ + std::llround(static_cast<double>(index) * intervalNs_);
}

bool Typematic::KeyDown(KeyId key, Nanoseconds at) {
  if (Held(key)) return false;
  held_.push_back(key);
  repeating_ = key;
  pressedAt_ = at;
  repeatsGiven_ = 0;
  return true;
}

void Typematic::KeyUp(KeyId key) {
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  // As on the PC, the key held before the repeating one does not take over when it is let go.
  if (repeating_ == key) repeating_.reset();
}

void Typematic::FocusLost() {
  held_.clear();
  repeating_.reset();
}

std::vector<Typematic::Repeat> Typematic::Due(Nanoseconds until) {
  std::vector<Repeat> due;
  if (!repeating_) return due;
  for (Nanoseconds at = RepeatTime(repeatsGiven_); at <= until; at = RepeatTime(repeatsGiven_)) {
    due.push_back({*repeating_, at});
    ++repeatsGiven_;
  }
  return due;
}

std::optional<Typematic::Nanoseconds> Typematic::NextRepeatAt() const {
  if (!repeating_) return std::nullopt;
  return RepeatTime(repeatsGiven_);
}

bool Typematic::Held(KeyId key) const { return std::find(held_.begin(), held_.end(), key) != held_.end(); }

}  // namespace platform
