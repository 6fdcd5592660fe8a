// The explosion blob that enemy fire and the crash scene both splash over the screen.
#include "platform/colours.hpp"
#include "world/effects.hpp"

namespace world {
namespace {
constexpr platform::Attribute kBlobRim = platform::Attribute::kYellow;
constexpr platform::Attribute kBlobFill = platform::Attribute::kRed;
}  // namespace

void DrawExplosionBlob(platform::Platform& platform, platform::Point centre, int size) {
  platform.Circle(centre, size + 1, kBlobRim);
  platform.Circle(centre, size, kBlobFill);
  platform.FloodFill(centre, kBlobFill, kBlobFill);
}

}  // namespace world
