/*
 * Loads a replay by reading the whole file and parsing its text, and records a new one through a
 * sink. Recorded bytes go to a `.part` name beside the target, which takes the final name only
 * after sync and close have succeeded. Failures come back as text; an empty string means success.
 */
#include "hosts/common/replay_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/small_file.hpp"

namespace hosts::common::replay {

std::variant<Replay, std::string> Load(const std::string& path, const std::string& shownAs) {
  const std::string& name = shownAs.empty() ? path : shownAs;
  const SmallFile file = ReadSmallFile(path, kLargestFile, name);
  if (file.outcome == SmallFile::Outcome::kMissing) return name + ": no such file";
  // The reason already starts with the shown name, so no prefix is added here.
  if (file.outcome == SmallFile::Outcome::kRefused) return file.reason;
  return Parse(file.text, name);
}

std::string PartPath(const std::string& path) { return path + ".part"; }

std::variant<std::unique_ptr<FileSink>, std::string> FileSink::Create(const std::string& path) {
  if (path.empty()) return std::string("the replay's file name is empty");
  struct stat st {};
  const std::string part = PartPath(path);
  // lstat does not follow links, so even a symbolic link to nothing counts as a taken name.
  if (lstat(path.c_str(), &st) == 0) return path + ": already there (a recording never replaces a file)";
  if (lstat(part.c_str(), &st) == 0) {
    return part + ": already there (perhaps a recording that was cut: play it, or move it away)";
  }
  if (const std::string why = CheckWritablePath(path); !why.empty()) return path + ": cannot be written (" + why + ")";
  // O_EXCL repeats the check in one step with the creation: a `.part` that appeared since the
  // lstat makes open fail instead of being written into.
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return part + ": cannot be written (" + std::strerror(errno) + ")";
  return std::unique_ptr<FileSink>(new FileSink(path, fd));
}

FileSink::~FileSink() {
  // Not closed in order (the program ended some other way): the `.part` file stays, playable.
  if (fd_ >= 0) ::close(fd_);
}

std::string FileSink::Append(std::string_view bytes) {
  if (fd_ < 0) return PartPath(path_) + ": closed";
  if (const std::string why = WriteAll(fd_, bytes); !why.empty())
    return PartPath(path_) + ": cannot be written (" + why + ")";
  return {};
}

std::string FileSink::Close() {
  if (fd_ < 0) return {};
  const std::string part = PartPath(path_);
  std::string failed;
  if (fsync(fd_) != 0) failed = part + ": cannot be written (" + std::strerror(errno) + ")";
  // The descriptor is closed even when the sync failed, and the first error is the one kept.
  if (::close(fd_) != 0 && failed.empty()) failed = part + ": cannot be written (" + std::strerror(errno) + ")";
  // Cleared before any return, so the destructor cannot close a number that may by then belong to
  // another file.
  fd_ = -1;
  if (!failed.empty()) return failed;
  // Into place without replacing anything: a link fails where the name is taken.
  if (link(part.c_str(), path_.c_str()) == 0) {
    unlink(part.c_str());
    return {};
  }
  // Saved at once, since later calls may change errno.
  const int linkError = errno;
  if (linkError == EEXIST) return path_ + ": appeared while recording; the replay stays in " + part;
  // A filesystem without links: renamed, after a last look.
  struct stat st {};
  // rename would replace an existing file without an error, hence the look first.
  if (lstat(path_.c_str(), &st) == 0) return path_ + ": appeared while recording; the replay stays in " + part;
  if (rename(part.c_str(), path_.c_str()) != 0) {
    return path_ + ": cannot be put in place (" + std::strerror(errno) + "); the replay stays in " + part;
  }
  return {};
}

}  // namespace hosts::common::replay
