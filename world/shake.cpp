// The shake of the shown picture: a sweep of the preset row scan register, which moves where the
// display adapter starts showing the picture, then the register back at 0.
#include "platform/crtc.hpp"
#include "world/effects.hpp"

namespace world {

void ShakeScreen(platform::Platform& platform, int sweepLimit) {
  for (int value = 1; value <= sweepLimit; ++value) {
    platform.OutPort(platform::kCrtcIndexPort, platform::kPresetRowScanRegister);
    // The data port takes a byte: the register cycles 1 .. 255, 0, 1, ...
    platform.OutPort(platform::kCrtcDataPort, static_cast<std::uint8_t>(value & 0xFF));
  }
  // Steady again, in the normal place.
  platform.OutPort(platform::kCrtcIndexPort, platform::kPresetRowScanRegister);
  platform.OutPort(platform::kCrtcDataPort, 0);
}

}  // namespace world
