#pragma once
// Plays a mission's frames on the virtual machine and stops them at the start of a chosen
// frame's wait, pressing keys at the first poll of chosen frames.
//
// A new frame's wait is recognised at a poll when the previous poll was more than one poll's time
// earlier (within a wait nothing else takes time) and the gun sight's corner is on the screen
// (the cockpit has been drawn since the clear; the pause and the quit question poll on a cleared
// screen).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "platform/pacing.hpp"
#include "support/game_machine.hpp"

namespace game_test {

// Thrown from a poll to stop the frames.
struct FramesStopped {};

class FrameDriver {
 public:
  // A frame that polls this often is stuck (a pause or question nobody answers): the test fails.
  static constexpr long kMostPollsInAFrame = 50000;

  explicit FrameDriver(hosts::harness::VirtualBackend& backend) {
    backend.onPoll = [this](platform::Platform& platform) { OnPoll(platform); };
  }

  // Queues keys at the first poll of that frame's wait (frames count from 1).
  void PressAt(int frame, std::vector<std::string> keys) { presses_[frame] = std::move(keys); }
  // The frames stop at the first poll of this frame's wait, before anything of it is read.
  void StopAt(int frame) { stopAt_ = frame; }
  // Called at the first poll of every frame's wait, before its keys are queued.
  std::function<void(platform::Platform&, int frame)> atFrameStart;
  // Called at every poll after the frame bookkeeping (with the current frame number).
  std::function<void(platform::Platform&, int frame)> atEveryPoll;

  int frame() const { return frame_; }
  long pollsInFrame() const { return pollsInFrame_; }

  // RunFrames until it returns, or nothing when the driver stopped it.
  std::optional<game::MissionOutcome> Play(world::GameContext& context) {
    try {
      return game::RunFrames(context);
    } catch (const FramesStopped&) {
      return std::nullopt;
    }
  }

 private:
  void OnPoll(platform::Platform& platform) {
    const std::int64_t now = platform.nowNanoseconds();
    const std::int64_t onePoll = static_cast<std::int64_t>(hosts::harness::VirtualBackend::kPollSeconds * 1e9 + 0.5);
    const platform::Point corner = game::kSightBox.topLeft;
    const bool cockpitShown = platform.screen().At(corner.x, corner.y) == game::kSightColour.value();
    if (lastPollAt_ && now - *lastPollAt_ > onePoll && cockpitShown) StartFrame(platform);
    if (!lastPollAt_) StartFrame(platform);
    lastPollAt_ = now;
    if (++pollsInFrame_ > kMostPollsInAFrame) {
      ADD_FAILURE() << "frame " << frame_ << " never ended";
      throw FramesStopped{};
    }
    if (atEveryPoll) atEveryPoll(platform, frame_);
  }

  void StartFrame(platform::Platform& platform) {
    ++frame_;
    pollsInFrame_ = 0;
    if (frame_ == stopAt_) throw FramesStopped{};
    if (atFrameStart) atFrameStart(platform, frame_);
    if (auto found = presses_.find(frame_); found != presses_.end()) {
      for (const std::string& key : found->second) platform.keys().Push(key);
    }
  }

  std::map<int, std::vector<std::string>> presses_;
  int stopAt_ = -1;
  int frame_ = 0;
  long pollsInFrame_ = 0;
  std::optional<std::int64_t> lastPollAt_;
};

// A mission context whose enemies cannot interfere: one slot, already destroyed, so the
// mission is neither won nor lost by itself.
struct QuietMission : test_support::GameMachine {
  FrameDriver driver{backend};

  explicit QuietMission(double clockStart = hosts::harness::VirtualBackend::kDefaultClockStart)
      : test_support::GameMachine(clockStart) {
    game::SetUpMission(context);
    context.enemies = world::EnemyTable(1);
  }
};

}  // namespace game_test
