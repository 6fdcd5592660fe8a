/*
 * Takes writes to the display controller's index and data ports and reads the picture's
 * displacement back from the preset row scan register.
 */
#include "platform/crtc.hpp"

namespace platform {

void CrtController::Write(std::uint16_t port, std::uint8_t value) {
  if (port == kCrtcIndexPort) {
    // The masked index stays selected for all data writes until the next index write.
    index_ = value & 0x1F;
  } else if (port == kCrtcDataPort) {
    registers_[index_] = value;
  }
}

Displacement CrtController::displacement() const {
  const std::uint8_t v = presetRowScan();
  // The low five bits count rows up, the next two count steps of 8 pixels left: 0x45 gives up 5,
  // left 16.
  return Displacement{v & 0x1F, ((v >> 5) & 0x3) * 8};
}

}  // namespace platform
