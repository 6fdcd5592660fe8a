#include "platform/stop_signal.hpp"

#include <csignal>

#include <unistd.h>

namespace platform {
namespace {
// A signal handler can only talk to the program through a flag like this one.
volatile std::sig_atomic_t stopSignalled = 0;

// Raises the flag, and closes standard input so that the harness, reading its commands there, is
// not left waiting for a line that may never come (close is safe to call in a handler).
extern "C" void OnStopSignal(int) {
  stopSignalled = 1;
  close(STDIN_FILENO);
}
}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the flag is seen at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return stopSignalled != 0; }

}  // namespace platform
