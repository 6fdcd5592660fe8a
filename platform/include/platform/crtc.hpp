#pragma once
// The display adapter's CRT controller, as far as the game uses it: an index port (0x3D4) that
// selects a register and a data port (0x3D5) that writes it. Register 8, the preset row scan,
// moves where the adapter starts showing the picture.
#include <array>
#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr std::uint16_t kCrtcDataPort = 0x3D5;
inline constexpr std::uint8_t kPresetRowScanRegister = 8;

struct Displacement {
  int up = 0;    // scan lines the shown picture moves up
  int left = 0;  // pixels the shown picture moves left
  bool operator==(const Displacement&) const = default;
};

class CrtController {
 public:
  void Write(std::uint16_t port, std::uint8_t value);
  std::uint8_t presetRowScan() const { return registers_[kPresetRowScanRegister]; }
  // Low 5 bits: scan lines up; bits 5-6: whole bytes (8 pixels each) to the left.
  Displacement displacement() const;

 private:
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, 32> registers_{};
};

}  // namespace platform
