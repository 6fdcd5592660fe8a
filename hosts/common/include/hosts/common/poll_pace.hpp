#pragma once
// When a host's keyboard poll may sleep: a rule for the hosts that sleep off the game's waits
// (the window and the page), kept beside them so the machine needs to know nothing of sleeping. The game's waiting
// loops (the mission's wait, the pause, the menu) poll again and again with nothing in between: those polls sleep until
// a key, a tick or a refresh so the processor stays idle. A poll that follows drawing, counting or showing is part of a
// frame's work (the title polls once a frame) and sleeping there would stretch the frame to the next tick.
namespace hosts::common {

class PollPace {
 public:
  // Something other than a poll happened: a picture drawn, loops counted, a picture shown.
  void NoteWork() { lastCallWasPoll_ = false; }
  // Called at each poll; whether this poll may sleep.
  bool PollMaySleep() {
    const bool maySleep = lastCallWasPoll_;
    lastCallWasPoll_ = true;
    return maySleep;
  }

 private:
  bool lastCallWasPoll_ = false;
};

}  // namespace hosts::common
