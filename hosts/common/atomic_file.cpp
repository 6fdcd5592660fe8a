/*
 * Puts new content in place by writing a temporary file in the destination's folder and renaming
 * it, since a rename cannot cross filesystems. WriteFileAtomically does this in one call, and
 * AtomicFileWriter spreads it over Open, Write and Commit; both start in OpenBeside and end in
 * Finish. WriteNewFileAtomically has its own ending, because it must not replace anything. Errors
 * travel as strings, where an empty one means success.
 */
#include "hosts/common/atomic_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosts::common {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// "shots/a.png" gives "shots", "/a.png" gives "/" and "a.png" gives ".", so the result can always
// be opened as a folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new file beside `path` that no one else uses: ".NAME.PID.N.tmp".
int OpenTemporaryBeside(const std::string& path, mode_t mode, std::string& tempPath, std::string& error) {
  const std::string folder = FolderOf(path);
  // The root folder becomes an empty prefix so that the name does not start with two slashes. For
  // "shots/a.png" in process 42 the first attempt is "shots/.a.png.42.0.tmp".
  const std::string prefix = (folder == "/" ? "" : folder) + "/." + NameOf(path) + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + "." + std::to_string(attempt) + ".tmp";
    // O_EXCL makes the call fail when the name exists, even as a symbolic link, so a file found
    // there is never opened or truncated.
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return fd;
    // Only a taken name is worth another attempt; a full disk or a missing folder would fail the
    // same way each time.
    if (errno != EEXIST) {
      error = Reason(errno);
      return -1;
    }
  }
  error = "no free temporary name";
  return -1;
}

// What the new file's permissions should be: those of the file it replaces, else the usual
// 0666 less the umask (which open applies).
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return 0666;
}

// Takes over `fd` and the temporary file, whatever `error` holds on entry. Each step runs only
// while `error` is empty, except close, which must happen on every path. The first failure is the
// one reported.
std::string Finish(int fd, const std::string& tempPath, const std::string& path, std::string error,
                   Durability durability, mode_t mode, bool replacing) {
  // The umask cuts down the mode given to open but not the one given to fchmod. Replacing a 0664
  // file under umask 022, open yields 0644 and this restores 0664.
  if (error.empty() && replacing && fchmod(fd, mode) != 0) error = Reason(errno);
  // Must come before the rename, or a crash could leave the final name on a file whose data never
  // reached the disk.
  if (error.empty() && durability == Durability::kSynced && fsync(fd) != 0) error = Reason(errno);
  if (close(fd) != 0 && error.empty()) error = Reason(errno);
  if (error.empty() && rename(tempPath.c_str(), path.c_str()) != 0) error = Reason(errno);
  if (!error.empty()) unlink(tempPath.c_str());  // only ever our own temporary file
  return error;
}

}  // namespace

std::string CheckWritablePath(const std::string& path) {
  if (path.empty()) return "the name is empty";
  // The system calls take c_str(), which would end at the NUL and name a different file.
  if (path.find('\0') != std::string::npos) return "a name cannot hold a NUL byte";
  if (path.back() == '/') return "it names a folder";
  struct stat st {};
  // lstat looks at a link itself, where stat would report on its target and the link test below
  // could not match.
  if (lstat(path.c_str(), &st) != 0) {
    // ENOENT also comes back when the folder is missing, so the folder is checked before the name
    // counts as free.
    if (errno != ENOENT) return Reason(errno);
    struct stat folder {};
    if (stat(FolderOf(path).c_str(), &folder) != 0) return Reason(errno);
    if (!S_ISDIR(folder.st_mode)) return Reason(ENOTDIR);
    return {};
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "it is a pipe";
  if (S_ISSOCK(st.st_mode)) return "it is a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  // Root may write anything; a file without write permission is still not ours to replace.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0) {
    return "it is a read-only file";
  }
  return {};
}

namespace {

// The temporary file beside `path` for its new content, and what putting it in place needs.
struct Beside {
  // Stays -1 when the check or the open failed; callers test this rather than the error text.
  int fd = -1;
  std::string tempPath;
  mode_t mode = 0;
  bool replacing = false;  // a file is there, to be replaced
};

// Checks `path` as CheckWritablePath does and opens its temporary file; `error` says why not.
Beside OpenBeside(const std::string& path, std::string& error) {
  Beside beside;
  error = CheckWritablePath(path);
  if (!error.empty()) return beside;
  beside.mode = ModeFor(path);
  struct stat st {};
  beside.replacing = lstat(path.c_str(), &st) == 0;
  beside.fd = OpenTemporaryBeside(path, 0666, beside.tempPath, error);
  return beside;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  std::string error;
  const Beside beside = OpenBeside(path, error);
  if (beside.fd < 0) return error;
  // The write's result goes straight into Finish, so a failed write is still closed and its
  // temporary file removed.
  return Finish(beside.fd, beside.tempPath, path, WriteAll(beside.fd, bytes), durability, beside.mode,
                beside.replacing);
}

// The content is written and synced once under a temporary name, then offered to one name after
// another. With `most` at 3 and the first two names taken, the third pass places the file; a
// fourth would report that every name is taken.
std::string WriteNewFileAtomically(const std::string& folder, const std::function<std::string(int)>& names, int most,
                                   std::string_view bytes, std::string& placedAs) {
  const std::string base = folder == "/" ? "" : folder;
  std::string tempPath, error;
  const int fd = OpenTemporaryBeside(base + "/" + names(1), 0666, tempPath, error);
  if (fd < 0) return error;
  error = WriteAll(fd, bytes);
  if (error.empty() && fsync(fd) != 0) error = Reason(errno);
  if (close(fd) != 0 && error.empty()) error = Reason(errno);
  for (int sequence = 1; error.empty(); ++sequence) {
    if (sequence > most) {
      error = "every name is taken";
      break;
    }
    const std::string path = base + "/" + names(sequence);
    if (renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      placedAs = path;
      return {};
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      error = Reason(errno);
      break;
    }
    // A filesystem without the no-replace rename: a hard link takes the name just as surely.
    if (link(tempPath.c_str(), path.c_str()) == 0) {
      // The link gave the file a second name, so removing the temporary one leaves the content
      // under `path`.
      unlink(tempPath.c_str());
      placedAs = path;
      return {};
    }
    if (errno != EEXIST) error = Reason(errno);
  }
  unlink(tempPath.c_str());  // only ever our own temporary file
  return error;
}

std::variant<AtomicFileWriter, std::string> AtomicFileWriter::Open(const std::string& path) {
  std::string error;
  const Beside beside = OpenBeside(path, error);
  if (beside.fd < 0) return error;
  // The temporary object is moved into the variant; its descriptor becomes -1, so destroying it
  // does not remove the file.
  return AtomicFileWriter(beside.fd, path, beside.tempPath, beside.mode, beside.replacing);
}

AtomicFileWriter::AtomicFileWriter(int fd, std::string path, std::string tempPath, unsigned mode, bool replacing)
    : fd_(fd), path_(std::move(path)), tempPath_(std::move(tempPath)), mode_(mode), replacing_(replacing) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      tempPath_(std::move(other.tempPath_)),
      mode_(other.mode_),
      replacing_(other.replacing_) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    // The file this writer was still building is given up first, or its descriptor and temporary
    // file would be left behind.
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    tempPath_ = std::move(other.tempPath_);
    mode_ = other.mode_;
    replacing_ = other.replacing_;
  }
  return *this;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(tempPath_.c_str());  // only ever our own temporary file
  fd_ = -1;
}

// A failed write leaves the writer open, and Commit does not look back at it, so the caller must
// act on the returned reason.
std::string AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return "the file is already closed";
  return WriteAll(fd_, bytes);
}

std::string AtomicFileWriter::Commit(Durability durability) {
  if (fd_ < 0) return "the file is already closed";
  // Finish closes the descriptor and cleans up on failure, so the writer lets go of it first; the
  // destructor and a second Commit then find nothing open.
  const int fd = std::exchange(fd_, -1);
  return Finish(fd, tempPath_, path_, {}, durability, static_cast<mode_t>(mode_), replacing_);
}

std::string AppendToFile(const std::string& path, std::string_view bytes) {
  // Without O_CREAT a missing file is an error, and O_APPEND puts each write at the current end of
  // the file.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Reason(errno);
  std::string error = WriteAll(fd, bytes);
  if (close(fd) != 0 && error.empty()) error = Reason(errno);
  return error;
}

std::string WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes: if 4 of 10 go out, the loop comes round with the
    // other 6.
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Reason(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::string SyncFilesystemOf(const std::string& folder) {
  // The descriptor only tells syncfs which filesystem is meant.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  std::string error;
  if (syncfs(fd) != 0) error = Reason(errno);
  close(fd);
  return error;
}

}  // namespace hosts::common
