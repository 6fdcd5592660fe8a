/*
 * Keeps the picture on the screen until the next one, the film's end or the program's end tells
 * how long it stayed, then hands it to `take_`. Once `done_` is set, nothing more goes out.
 */
#include "hosts/harness/replay_film.hpp"

#include <algorithm>

namespace hosts::harness {

ReplayFilm::ReplayFilm(Take take, double fromSeconds, double toSeconds)
    : take_(std::move(take)), from_(fromSeconds), to_(toSeconds) {
  TakeTimeFromOutside();
}

void ReplayFilm::TakeUntil(double until) {
  if (!shownAt_ || done_) return;
  // Clips the stay to the film: a picture shown from 4 s to 9 s, in a film from 5 s to 8 s, counts
  // 3 s.
  const double start = std::max(*shownAt_, from_);
  const double end = std::min(until, to_);
  if (end > start) {
    take_(attributes_, palette_, end - start);
    ++taken_;
  }
}

void ReplayFilm::StopIfPast(platform::Platform& platform) {
  if (done_ || platform.now() < to_) return;
  TakeUntil(to_);
  // Set before the throw, so a later Finish hands on nothing twice.
  done_ = true;
  throw platform::ProgramEnd{0};
}

void ReplayFilm::OnPoll(platform::Platform& platform) {
  VirtualBackend::OnPoll(platform);
  StopIfPast(platform);
}

void ReplayFilm::OnTimeAdvanced(platform::Platform& platform) { StopIfPast(platform); }

void ReplayFilm::Show(const platform::ShownPicture& picture, double now) {
  VirtualBackend::Show(picture, now);
  if (done_) return;
  // The old picture must go out before its attributes and palette are overwritten.
  TakeUntil(now);
  platform::ComposeShownPicture(picture, attributes_);
  palette_ = picture.palette;
  shownAt_ = now;
}

void ReplayFilm::ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) {
  if (!complete) problem_ = why;
  TakeUntil(platform.now());
  done_ = true;
  throw platform::ProgramEnd{complete ? 0 : 1};
}

int ReplayFilm::Finish(platform::Platform& platform, int status) {
  // The game ended itself (the farewell): its last picture is held to that moment.
  TakeUntil(platform.now());
  done_ = true;
  return status;
}

}  // namespace hosts::harness
