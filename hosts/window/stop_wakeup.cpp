#include "hosts/window/stop_wakeup.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "hosts/common/stop_signal.hpp"

namespace hosts::window {

StopWakeup::StopWakeup() {
  const int signalled = hosts::common::StopSignalWakeDescriptor();
  if (signalled < 0 || pipe2(quit_, O_CLOEXEC) != 0) return;
  try {
    thread_ = std::thread([signalled, quit = quit_[0]] {
      pollfd waits[2] = {{signalled, POLLIN, 0}, {quit, POLLIN, 0}};
      for (;;) {
        if (poll(waits, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (waits[1].revents != 0) return;
        if (waits[0].revents != 0) {
          // The flag is raised already; the event only ends the window's wait.
          SDL_Event wake{};
          wake.type = SDL_USEREVENT;
          SDL_PushEvent(&wake);
          return;
        }
      }
    });
  } catch (const std::system_error&) {
    // No thread: the window looks at the flag between short waits instead.
  }
}

StopWakeup::~StopWakeup() {
  if (thread_.joinable()) {
    const char byte = 1;
    if (write(quit_[1], &byte, 1) == 1)
      thread_.join();
    else
      thread_.detach();
  }
  for (int end : quit_) {
    if (end >= 0) close(end);
  }
}

}  // namespace hosts::window
