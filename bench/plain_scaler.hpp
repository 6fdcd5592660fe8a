#pragma once
// The window's software scaler with its plain loops only (plain_scaler.cpp), behind the same
// calls as hosts::window::SoftwareScaler.
#include <cstdint>
#include <memory>

#include "hosts/window/argb.hpp"

namespace hosts::window {
class PlainSoftwareScaler;
}

namespace bench {

class PlainScaler {
 public:
  PlainScaler();
  ~PlainScaler();
  void Draw(const std::uint8_t* attributes, const hosts::window::ColourTable& colours, std::uint8_t* out, int pitch,
            int width, int height);
  void Forget();

 private:
  std::unique_ptr<hosts::window::PlainSoftwareScaler> scaler_;
};

}  // namespace bench
