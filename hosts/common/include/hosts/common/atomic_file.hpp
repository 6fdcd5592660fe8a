#pragma once
// Files the program writes (pictures, later the settings and the state) are written whole or not
// at all: into a temporary file beside the destination, then renamed over it. A reader never sees
// a half-written file, a failure leaves what was there untouched, and nothing but our own
// temporary file is ever removed.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace hosts::common {

// Empty when `path` may be written: it names a regular file we may write, or a name not yet
// taken. Otherwise the reason (a folder, a device, a pipe, a symbolic link, a read-only file, a
// NUL byte in the name, ...), checked before anything is opened.
std::string CheckWritablePath(const std::string& path);

enum class Durability {
  kSynced,      // the file's data reaches the disk before the rename
  kFolderSync,  // the caller syncs the folder's filesystem later (SyncFilesystemOf)
};

// Writes `bytes` as the new content of `path`. Returns an empty string, or the reason it failed
// (the system's own words, e.g. "No space left on device"), with `path` as it was.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes,
                                Durability durability = Durability::kSynced);

// Writes `bytes` as a new file named by the first of `names` (1, 2, ... up to `most`) that nothing
// has, never replacing a file: the name is taken in the same step as the file is put there, so
// another program choosing names the same way at the same moment moves on to the next. Empty and
// the path taken in `placedAs`, or the reason.
std::string WriteNewFileAtomically(const std::string& folder, const std::function<std::string(int)>& names, int most,
                                   std::string_view bytes, std::string& placedAs);

// Appends `bytes` to the existing regular file `path` (open, write, close: no descriptor stays
// open between lines); empty, or the reason. For a file that grows line by line.
std::string AppendToFile(const std::string& path, std::string_view bytes);

// A file too large to hold in memory first, written piece by piece and still whole or not at all:
// it grows as a temporary file beside `path` and takes that name only at Commit. Dropped before
// then, or when the commit fails, its temporary file is removed.
class AtomicFileWriter {
 public:
  // Checks `path` as CheckWritablePath does and opens the temporary file; or the reason.
  static std::variant<AtomicFileWriter, std::string> Open(const std::string& path);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // Appends `bytes`; empty, or the reason.
  std::string Write(std::string_view bytes);
  // Puts the file in place (replacing a file there, keeping its permissions); empty, or the
  // reason, with `path` as it was. Nothing can be written after it.
  std::string Commit(Durability durability = Durability::kSynced);
  // Gives the file up: the temporary file is removed, nothing is put in place.
  void Discard();

 private:
  AtomicFileWriter(int fd, std::string path, std::string tempPath, unsigned mode, bool replacing);

  int fd_ = -1;
  std::string path_, tempPath_;
  unsigned mode_ = 0;
  bool replacing_ = false;
};

// Writes all of `bytes` to `fd`; empty, or the reason.
std::string WriteAll(int fd, std::string_view bytes);

// Flushes to the disk everything written on the filesystem that holds `folder`; empty, or the
// reason.
std::string SyncFilesystemOf(const std::string& folder);

}  // namespace hosts::common
