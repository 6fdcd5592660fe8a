#pragma once
// The PC keyboard's typematic repeat, made by the game itself so a held key feels the same on every
// desktop. It is driven by modelled time alone: the caller reports real key presses and releases
// with their times and asks which repeats are due.
//
// The caller's side of the contract:
// - Report only the first key-down of a press. The desktop's own repeats (SDL's key-down events
//   with `repeat` set, and the text-input events that follow them) are dropped before they get
//   here; a key-down for a key already held is ignored anyway and answers false.
// - A press is pushed to the game once by the caller when KeyDown answers true; Due() gives only
//   the repeats after it.
// - On losing focus call FocusLost(): nothing repeats until a key is pressed again.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

struct TypematicSettings {
  // The PC keyboard's standard setting: the first repeat half a second after the press, then
  // 10.9 a second.
  double delaySeconds = 0.5;
  double ratePerSecond = 10.9;

  // The ranges a player may choose from.
  static constexpr double kShortestDelay = 0.25;
  static constexpr double kLongestDelay = 1.0;
  static constexpr double kSlowestRate = 2.0;
  static constexpr double kFastestRate = 30.0;
  static bool DelayInRange(double seconds) { return seconds >= kShortestDelay && seconds <= kLongestDelay; }
  static bool RateInRange(double perSecond) { return perSecond >= kSlowestRate && perSecond <= kFastestRate; }
};

class Typematic {
 public:
  // Any value the caller likes that tells one physical key (or gamepad control) from another.
  using KeyId = std::int64_t;
  using Nanoseconds = std::int64_t;

  struct Repeat {
    KeyId key;
    Nanoseconds at;
  };

  // Throws std::invalid_argument when the delay or the rate is outside its range.
  explicit Typematic(TypematicSettings settings = {});

  // A key goes down at `at`. True for a new press, which now repeats (the last key pressed is the
  // one that repeats); false when the key is already held.
  bool KeyDown(KeyId key, Nanoseconds at);
  // A key is let go. Repeats stop when it is the repeating key; letting go of another held key
  // changes nothing.
  void KeyUp(KeyId key);
  // The window lost focus: every key counts as let go.
  void FocusLost();

  // The repeats due at or before `until`, oldest first; each is given once.
  std::vector<Repeat> Due(Nanoseconds until);
  // When the next repeat is due, if a key is repeating: a waiting caller wakes up then.
  std::optional<Nanoseconds> NextRepeatAt() const;

  bool Held(KeyId key) const;

 private:
  Nanoseconds RepeatTime(std::int64_t index) const;

  Nanoseconds delayNs_;
  double intervalNs_;
  std::vector<KeyId> held_;
  std::optional<KeyId> repeating_;
  Nanoseconds pressedAt_ = 0;
  std::int64_t repeatsGiven_ = 0;
};

}  // namespace platform
