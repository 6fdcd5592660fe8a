#pragma once
// Held gamepad and touch controls, repeated as a player expects of a pad: every held control acts.
// They take turns at the PC keyboard's typematic pace (10.9 repeats a second in all), handed round
// the held controls in the order they were pressed, so two held controls repeat 5.45 times a
// second each. Each control's first repeat still comes the typematic's delay after its press.
//
// The game sees only keys a PC player could have typed by alternating taps, through the same key
// buffer; the keyboard keeps the PC's own rule (platform::Typematic: the last key pressed repeats).
// A keyboard press stops these repeats too, as a new key stops the PC's repeat: the caller calls
// StopAll() then.
//
// Driven by the caller's clock alone: it reports presses and releases with their times and asks
// which repeats are due.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/typematic.hpp"

namespace hosts::common {

class HeldControls {
 public:
  using ControlId = std::int64_t;
  using Nanoseconds = std::int64_t;

  struct Repeat {
    ControlId control;
    std::string gameKey;
    Nanoseconds at;
  };

  // Throws std::invalid_argument when the delay or the rate is outside the typematic's range.
  explicit HeldControls(platform::TypematicSettings settings = {});

  // A control goes down at `at`, giving `gameKey`. True for a new press, whose key the caller
  // pushes once; false when the control is already held.
  bool Press(ControlId control, std::string gameKey, Nanoseconds at);
  // A control is let go; the others go on taking turns.
  void Release(ControlId control);
  // Everything counts as let go: a keyboard press, a lost focus, a paused page.
  void StopAll();

  // The repeats due at or before `until`, oldest first; each is given once.
  std::vector<Repeat> Due(Nanoseconds until);
  // When the next repeat is due, if any control is held: a waiting caller wakes up then.
  std::optional<Nanoseconds> NextRepeatAt() const;

  bool Held(ControlId control) const;

 private:
  struct Control {
    ControlId id;
    std::string gameKey;
    Nanoseconds firstRepeatAt;
    std::int64_t order;  // counts presses, so the turn goes round in the order they were made
  };
  // The next repeat: when, and which control gives it, if any is held.
  struct Turn {
    Nanoseconds at;
    const Control* control;
  };
  std::optional<Turn> NextTurn() const;

  Nanoseconds delayNs_;
  double intervalNs_;
  std::vector<Control> held_;  // in the order pressed
  std::int64_t pressesMade_ = 0;
  // The pace: repeats come `intervalNs_` apart, counted from the first of an unbroken run so a
  // long hold does not drift.
  std::optional<Nanoseconds> runStartedAt_;
  std::int64_t repeatsInRun_ = 0;
  std::int64_t lastOrder_ = -1;  // the order of the control that gave the last repeat
};

}  // namespace hosts::common
