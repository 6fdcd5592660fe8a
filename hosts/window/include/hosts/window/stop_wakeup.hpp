#pragma once
// While it lives, a stop signal (SIGINT, SIGTERM, ...) wakes the window's wait for events at once:
// a thread blocked on the signal handler's pipe hands SDL an event. So the window can wait for
// events as long as it likes instead of waking now and then to look at the flag.
#include <thread>

namespace hosts::window {

class StopWakeup {
 public:
  StopWakeup();
  ~StopWakeup();
  StopWakeup(const StopWakeup&) = delete;
  StopWakeup& operator=(const StopWakeup&) = delete;

  // False when the thread could not start: the window must then look at the flag itself.
  bool running() const { return thread_.joinable(); }

 private:
  int quit_[2] = {-1, -1};  // written when the window closes, so the thread ends
  std::thread thread_;
};

}  // namespace hosts::window
