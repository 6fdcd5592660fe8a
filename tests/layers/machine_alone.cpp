// Draws and prints on the machine with no game and no host: a backend of nothing.
#include <cstdio>

#include "platform/platform.hpp"

namespace {

// Runs the machine on virtual time: the time of day starts at 36000 s, ten o'clock, and each poll
// moves it on a millisecond. main reads the printed text back from the screen to choose the exit
// status.
class NoHost : public platform::Backend {
 public:
  double TrueTimeOfDay(const platform::Platform& machine) override { return 36000.0 + machine.now(); }
  void OnPoll(platform::Platform& machine) override { machine.AdvanceTime(0.001); }
  void OnTimeAdvanced(platform::Platform&) override {}
  void Show(const platform::ShownPicture&, double) override { ++shown; }
  int shown = 0;
};

}  // namespace

int main() {
  NoHost host;
  platform::Platform machine(host);
  machine.OpenScreen();
  machine.Line({0, 0}, {639, 349}, platform::Attribute::kWhite);
  machine.Locate(1, 1);
  machine.Print("MACHINE ALONE");
  // Searching back from position 0 can match only at the row's start, so whatever follows the text
  // doesn't matter.
  const bool drawn = machine.screen().TextRows().front().rfind("MACHINE ALONE", 0) == 0;
  std::printf("%s\n", drawn ? "the machine draws and prints on its own" : "the text did not reach the screen");
  return drawn ? 0 : 1;
}
