// The explosion blob that enemy fire and the crash scene both splash over the screen.
#include "world/effects.hpp"

namespace world {
namespace {
constexpr int kBlobRim = 14;   // yellow
constexpr int kBlobFill = 4;   // red
}  // namespace

void DrawExplosionBlob(platform::Platform& platform, platform::Point centre, int size) {
  platform.Circle(centre, size + 1, kBlobRim);
  platform.Circle(centre, size, kBlobFill);
  platform.FloodFill(centre, kBlobFill, kBlobFill);
}

}  // namespace world
