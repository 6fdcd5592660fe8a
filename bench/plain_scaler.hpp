#pragma once
// The window's software scaler with its plain loops only (plain_scaler.cpp), behind the same
// calls as platform::SoftwareScaler.
#include <cstdint>
#include <memory>

#include "hosts/window/argb.hpp"

namespace platform {
class PlainSoftwareScaler;
}

namespace bench {

class PlainScaler {
 public:
  PlainScaler();
  ~PlainScaler();
  void Draw(const std::uint8_t* attributes, const platform::ColourTable& colours, std::uint8_t* out, int pitch,
            int width, int height);
  void Forget();

 private:
  std::unique_ptr<platform::PlainSoftwareScaler> scaler_;
};

}  // namespace bench
