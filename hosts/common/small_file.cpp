#include "hosts/common/small_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosts::common {
namespace {

SmallFile Refused(const std::string& path, const std::string& why) {
  return SmallFile{SmallFile::Outcome::kRefused, {}, path + ": cannot be read (" + why + ")"};
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a pipe";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is not a regular file";
}

std::string TooLarge(std::size_t largest) {
  return "it is larger than such a file can be (" + std::to_string(largest) + " bytes)";
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t largest, const std::string& shownAs) {
  const std::string& shown = shownAs.empty() ? path : shownAs;
  if (path.find('\0') != std::string::npos) return Refused(shown, "a name cannot hold a NUL byte");
  // Mended: a folder, a pipe or /dev/zero where the window's file should be ended the game, hung
  // it or filled its memory. O_NONBLOCK: a pipe with no writer or a device opens at once.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return Refused(shown, "it is a symbolic link to nothing");
    }
    if (error == ENOENT) return SmallFile{};
    return Refused(shown, std::strerror(error));
  }
  struct stat st {};
  SmallFile file;
  if (fstat(fd, &st) != 0) {
    file = Refused(shown, std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    file = Refused(shown, KindOf(st.st_mode));
  } else if (static_cast<unsigned long long>(st.st_size) > largest) {
    file = Refused(shown, TooLarge(largest));
  } else {
    file.outcome = SmallFile::Outcome::kRead;
    // The size is a hint only: the file may grow or shrink while it is read.
    char buffer[8192];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        file = Refused(shown, std::strerror(errno));
        break;
      }
      if (got == 0) break;
      if (file.text.size() + static_cast<std::size_t>(got) > largest) {
        file = Refused(shown, TooLarge(largest));
        break;
      }
      file.text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  return file;
}

std::string ShownPath(const std::string& path, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty() || base == "/" || base[0] != '/') return path;
  if (path == base) return "~";
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
    // Appended in place: GCC 12 at -O3 warns (-Wrestrict) of `"~" + std::string`.
    std::string shown = "~";
    shown.append(path, base.size(), std::string::npos);
    return shown;
  }
  return path;
}

}  // namespace hosts::common
