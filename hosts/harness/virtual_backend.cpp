#include "hosts/harness/virtual_backend.hpp"

namespace platform {

void VirtualBackend::OnPoll(Platform& platform) {
  ++polls_;
  platform.AdvanceTime(kPollSeconds);
  platform.ShowIfDue();
  if (onPoll) onPoll(platform);
}

void VirtualBackend::Show(const ShownPicture& picture, double now) {
  ++pictures_;
  if (onShow) onShow(picture, now);
}

}  // namespace platform
