#include "hosts/common/stop_signal.hpp"

#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace hosts::common {
namespace {
// A signal handler can only talk to the program through flags like these.
volatile std::sig_atomic_t stopSignalled = 0;
volatile std::sig_atomic_t nothingToRead = -1;  // a descriptor of /dev/null, opened beforehand
// A pipe the handler writes a byte into, so a thread blocked on its other end wakes.
volatile std::sig_atomic_t wakeRead = -1;
volatile std::sig_atomic_t wakeWrite = -1;

// Raises the flag, and puts /dev/null in place of standard input so that the harness, reading its
// commands there, is not left waiting for a line that may never come. (dup2 is safe in a handler;
// unlike a close, it leaves no free descriptor 0 for the next file opened.)
extern "C" void OnStopSignal(int) {
  stopSignalled = 1;
  if (nothingToRead >= 0) dup2(nothingToRead, STDIN_FILENO);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);  // a full pipe is woken already
  }
}
}  // namespace

void InstallStopSignalHandlers() {
  if (nothingToRead < 0) nothingToRead = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (wakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the flag is seen at once
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

bool StopSignalled() { return stopSignalled != 0; }

int StopSignalWakeDescriptor() { return wakeRead; }

}  // namespace hosts::common
