#pragma once
// Waiting for a key, as the menu, the pause and the freeze do.
#include <string>

#include "platform/platform.hpp"

namespace world {

// Polls with no pause between polls until a key comes, and returns it (used up).
inline std::string WaitForKey(platform::Platform& platform) {
  for (;;) {
    std::string key = platform.PollKey();
    if (!key.empty()) return key;
  }
}

}  // namespace world
