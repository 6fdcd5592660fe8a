/*
 * Counts polls and pictures, and calls the hooks that are set.
 */
#include "hosts/harness/virtual_backend.hpp"

namespace hosts::harness {

void VirtualBackend::OnPoll(platform::Platform& platform) {
  ++polls_;
  if (!timeFromOutside_) platform.AdvanceTime(kPollSeconds);
  // After the time step, so `onPoll` runs with due pictures shown.
  platform.ShowIfDue();
  if (onPoll) onPoll(platform);
}

void VirtualBackend::Show(const platform::ShownPicture& picture, double now) {
  ++pictures_;
  if (onShow) onShow(picture, now);
}

}  // namespace hosts::harness
