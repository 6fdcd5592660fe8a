// The window's software scaler built a second time with its plain loops only (left to the
// compiler's vectoriser), under another name, so that one benchmark run times both.
#define FLIGHTSIM_SCALER_PLAIN_LOOPS 1
#define SoftwareScaler PlainSoftwareScaler
#include "hosts/window/software_scaler.cpp"  // NOLINT(bugprone-suspicious-include)
#undef SoftwareScaler

#include "bench/plain_scaler.hpp"

namespace bench {

PlainScaler::PlainScaler() : scaler_(std::make_unique<hosts::window::PlainSoftwareScaler>()) {}
PlainScaler::~PlainScaler() = default;

void PlainScaler::Draw(const std::uint8_t* attributes, const hosts::window::ColourTable& colours, std::uint8_t* out,
                       int pitch, int width, int height) {
  scaler_->Draw(attributes, colours, out, pitch, width, height);
}

void PlainScaler::Forget() { scaler_->Forget(); }

}  // namespace bench
