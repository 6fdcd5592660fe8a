// Any bytes read as a replay: nothing throws or hangs; a refusal is one line naming the file; a
// file that is taken reads back to its end through the same events its check counted, and plays
// on a virtual clock, in a bounded game of polls and clock readings, to an orderly end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/common/replay.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

namespace replay = hosts::common::replay;

class Watcher : public hosts::harness::VirtualBackend, public replay::Audience {
 public:
  Watcher() { TakeTimeFromOutside(); }
  void ReplayEnded(platform::Platform&, bool complete, const std::string&) override {
    throw platform::ProgramEnd{complete ? 0 : 1};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = replay::Parse(std::string(reinterpret_cast<const char*>(data), size), "f.replay");
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    fuzz::Require(problem->rfind("f.replay: ", 0) == 0, "a refusal names the file");
    fuzz::Require(problem->find('\n') == std::string::npos, "a refusal is one line");
    return 0;
  }
  const replay::Replay& r = std::get<replay::Replay>(parsed);
  fuzz::Require(r.complete == r.end.has_value(), "complete exactly when it has its end");
  // Played by a game that polls, reads the clock and draws, for at most a bounded while.
  Watcher watcher;
  replay::Player player(watcher, r, watcher);
  platform::Platform machine(player, {.reduceFlashing = r.header.reduceFlashing});
  try {
    for (int i = 0; i < 20000; ++i) {
      machine.Clock();
      machine.PollKey();
      machine.Line({0, 0}, {i % 640, 100}, platform::Attribute::kWhite);
    }
  } catch (const platform::ProgramEnd&) {
  }
  return 0;
}
