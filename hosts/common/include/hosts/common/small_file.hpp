#pragma once
// The one way the window reads its own small files (the settings, the remembered window, the
// desktop's folder names): whatever stands at the path (a folder, a pipe, a device, an endless or
// huge file, a broken link) gives an answer at once, without blocking, throwing or filling memory.
#include <cstddef>
#include <string>

namespace hosts::common {

struct SmallFile {
  enum class Outcome {
    kRead,     // `text` holds the whole file
    kMissing,  // nothing at the path: not an error
    kRefused,  // `reason` says why, naming the path: "PATH: cannot be read (it is a pipe)"
  };
  Outcome outcome = Outcome::kMissing;
  std::string text;
  std::string reason;
};

// Opens `path` without blocking (a pipe with no writer, a device), takes it only if it is a
// regular file (reached through symbolic links), and reads at most `largest` bytes of it. A
// dangling symbolic link is refused, not missing: someone meant a file to be there. The reason
// names the file as `shownAs` (the path itself when empty).
SmallFile ReadSmallFile(const std::string& path, std::size_t largest, const std::string& shownAs = {});

// `path` as a player reads it in a message: the home folder as `~`.
std::string ShownPath(const std::string& path, const std::string& home);

}  // namespace hosts::common
