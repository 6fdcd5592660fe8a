#pragma once
// A backend with a virtual clock: time moves only by the pacing model and by 1 ms per keyboard
// poll, so a run is a pure function of its inputs. The headless harness builds on it, and tests
// use it directly with a hook that is called inside every poll.
#include <functional>

#include "platform/platform.hpp"

namespace hosts::harness {

class VirtualBackend : public platform::Backend {
 public:
  static constexpr double kDefaultClockStart = 36000.0;  // 10:00 in the morning
  // Each keyboard poll takes exactly this long, seconds.
  static constexpr double kPollSeconds = 0.001;

  explicit VirtualBackend(double clockStart = kDefaultClockStart) : clockStart_(clockStart) {}

  double TrueTimeOfDay(const platform::Platform& platform) override { return clockStart_ + platform.now(); }
  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform&) override {}
  void Show(const platform::ShownPicture& picture, double now) override;

  // Called inside every poll, after its 1 ms, before the key buffer is read.
  std::function<void(platform::Platform&)> onPoll;
  // Called for every picture the display shows.
  std::function<void(const platform::ShownPicture&, double)> onShow;

  // A replay moves the time at each poll instead (it recorded how far each one went).
  void TakeTimeFromOutside() { timeFromOutside_ = true; }

  long polls() const { return polls_; }
  long pictures() const { return pictures_; }
  double clockStart() const { return clockStart_; }

 private:
  double clockStart_;
  bool timeFromOutside_ = false;
  long polls_ = 0;
  long pictures_ = 0;
};

}  // namespace hosts::harness
