// The explosion blob that enemy fire and the crash scene both splash over the screen.
#include "world/colours.hpp"
#include "world/effects.hpp"

namespace world {
namespace {
constexpr Attribute kBlobRim = Attribute::kYellow;
constexpr Attribute kBlobFill = Attribute::kRed;
}  // namespace

void DrawExplosionBlob(platform::Platform& platform, platform::Point centre, int size) {
  platform.Circle(centre, size + 1, kBlobRim.value());
  platform.Circle(centre, size, kBlobFill.value());
  platform.FloodFill(centre, kBlobFill.value(), kBlobFill.value());
}

}  // namespace world
