#pragma once
// The two effects that enemy fire, the title and the crash scene share: the explosion blob and
// the shake of the shown picture.
#include "platform/platform.hpp"

namespace world {

// A red disc with a yellow rim: a circle of radius size + 1 in yellow, one of radius size in red,
// and a red fill from the centre bounded by red.
void DrawExplosionBlob(platform::Platform& platform, platform::Point centre, int size);
// Shakes the shown picture by sweeping the preset row scan register from 1 to sweepLimit.
void ShakeScreen(platform::Platform& platform, int sweepLimit);

}  // namespace world
