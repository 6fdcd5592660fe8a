// When the window's polls may sleep (hosts/common/poll_pace.hpp), checked on the game's own
// scenes with the virtual clock: the title's one poll a frame follows the frame's drawing and
// never sleeps, so the glide keeps its counted pace; the menu's waiting polls follow each other
// and do, so the processor idles there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/common/poll_pace.hpp"
#include "machine.hpp"
#include "screens/screens.hpp"

namespace screens_test {
namespace {

// The virtual backend, asking the window's rule at each poll as the window does. The virtual
// poll's own millisecond is the poll's time, as the window's wait is, not the game's work.
class PacedBackend : public hosts::harness::VirtualBackend {
 public:
  using VirtualBackend::VirtualBackend;
  void OnPoll(platform::Platform& platform) override {
    maySleep.push_back(pace.PollMaySleep());
    insidePoll_ = true;
    VirtualBackend::OnPoll(platform);
    insidePoll_ = false;
  }
  void OnTimeAdvanced(platform::Platform& platform) override {
    if (!insidePoll_) pace.NoteWork();
    VirtualBackend::OnTimeAdvanced(platform);
  }
  void Show(const platform::ShownPicture& picture, double now) override {
    pace.NoteWork();
    VirtualBackend::Show(picture, now);
  }

  hosts::common::PollPace pace;
  std::vector<bool> maySleep;

 private:
  bool insidePoll_ = false;
};

using PacedMachine = test_support::BasicGameMachine<PacedBackend>;

struct SceneCase {
  const char* scene;
  std::function<void(PacedMachine&)> run;
  int polls;          // polls before a key is given
  int sleepingLeast;  // of them, at least this many may sleep
  int sleepingMost;   // and at most this many
};

TEST(PollPace, SleepsOnlyInWaitingLoops) {
  const SceneCase cases[] = {
      // Two hundred frames: the glide and the hold, each frame's single poll after its drawing.
      {"title", [](PacedMachine& m) { screens::RunTitle(m.context); }, 200, 0, 0},
      // The menu drawn, then a wait: every poll after the first follows a poll.
      {"menu",
       [](PacedMachine& m) {
         m.platform.OpenScreen();
         try {
           screens::RunMainMenu(m.context);
         } catch (const platform::ProgramEnd&) {
         }
       },
       200, 198, 199},
  };
  for (const SceneCase& scene : cases) {
    PacedMachine machine;
    int polls = 0;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (++polls == scene.polls) p.keys().Push(std::string(scene.scene) == "menu" ? "3" : "k");
      if (polls > scene.polls + 5000) p.RequestStop();  // the scene went on past its key: end it
    };
    scene.run(machine);
    std::vector<bool> waited(
        machine.backend.maySleep.begin(),
        machine.backend.maySleep.begin() + std::min<std::size_t>(scene.polls, machine.backend.maySleep.size()));
    int sleeping = 0;
    for (bool may : waited) sleeping += may;
    EXPECT_GE(sleeping, scene.sleepingLeast) << scene.scene;
    EXPECT_LE(sleeping, scene.sleepingMost) << scene.scene;
  }
}

}  // namespace
}  // namespace screens_test
