#include "hosts/common/held_controls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace hosts::common {

HeldControls::HeldControls(platform::TypematicSettings settings) {
  // The typematic checks the ranges and says what is wrong.
  const platform::Typematic checked(settings);
  delayNs_ = std::llround(settings.delaySeconds * 1e9);
  intervalNs_ = 1e9 / settings.ratePerSecond;
}

bool HeldControls::Press(ControlId control, std::string gameKey, Nanoseconds at) {
  if (Held(control)) return false;
  held_.push_back({control, std::move(gameKey), at + delayNs_, pressesMade_++});
  return true;
}

void HeldControls::Release(ControlId control) {
  std::erase_if(held_, [control](const Control& held) { return held.id == control; });
}

void HeldControls::StopAll() { held_.clear(); }

std::optional<HeldControls::Turn> HeldControls::NextTurn() const {
  if (held_.empty()) return std::nullopt;
  Nanoseconds earliest = std::numeric_limits<Nanoseconds>::max();
  for (const Control& held : held_) earliest = std::min(earliest, held.firstRepeatAt);
  // Within a run the next repeat keeps the pace; when nothing was ready at that moment the run
  // is over and the next one starts with the first control to become ready.
  Nanoseconds at = earliest;
  if (runStartedAt_) {
    const Nanoseconds paced = *runStartedAt_ + std::llround(static_cast<double>(repeatsInRun_) * intervalNs_);
    at = std::max(at, paced);
  }
  // The turn goes to the next ready control after the last one to repeat, in the order pressed.
  const Control* next = nullptr;
  const Control* first = nullptr;
  for (const Control& held : held_) {
    if (held.firstRepeatAt > at) continue;
    if (!first || held.order < first->order) first = &held;
    if (held.order > lastOrder_ && (!next || held.order < next->order)) next = &held;
  }
  return Turn{at, next ? next : first};
}

std::vector<HeldControls::Repeat> HeldControls::Due(Nanoseconds until) {
  std::vector<Repeat> due;
  for (auto turn = NextTurn(); turn && turn->at <= until; turn = NextTurn()) {
    const bool paced =
        runStartedAt_ && turn->at == *runStartedAt_ + std::llround(static_cast<double>(repeatsInRun_) * intervalNs_);
    if (paced) {
      ++repeatsInRun_;
    } else {
      runStartedAt_ = turn->at;
      repeatsInRun_ = 1;
    }
    lastOrder_ = turn->control->order;
    due.push_back({turn->control->id, turn->control->gameKey, turn->at});
  }
  return due;
}

std::optional<HeldControls::Nanoseconds> HeldControls::NextRepeatAt() const {
  const auto turn = NextTurn();
  if (!turn) return std::nullopt;
  return turn->at;
}

bool HeldControls::Held(ControlId control) const {
  return std::any_of(held_.begin(), held_.end(), [control](const Control& held) { return held.id == control; });
}

}  // namespace hosts::common
