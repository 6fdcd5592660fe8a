/*
 * Replaces a file's contents by writing a temporary file beside it, flushing that to disk and
 * renaming it over the target. Until the rename succeeds the old file is untouched, and a failure
 * before then returns its reason.
 */
#include "hosts/window/replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace window_support {

namespace {

std::string Reason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

std::optional<std::string> ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  // The same folder means the same file system, which rename needs.
  std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkstemp fills in the X's within the string itself, so `temporary` afterwards holds the real
  // name.
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return Reason("cannot create a file in " + folder.string(), errno);

  // From here on the temporary file is ours, and is removed on any failure.
  const auto fail = [&](const std::string& what, int error) -> std::optional<std::string> {
    ::unlink(temporary.c_str());
    return Reason(what, error);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      // Saved first, as close may overwrite errno.
      const int error = errno;
      ::close(descriptor);
      return fail("cannot write " + temporary, error);
    }
    // A write may take only part of the bytes; the next turn goes on from there.
    written += static_cast<std::size_t>(count);
  }
  if (::fsync(descriptor) != 0) {
    const int error = errno;
    ::close(descriptor);
    return fail("cannot flush " + temporary, error);
  }
  if (::close(descriptor) != 0) return fail("cannot close " + temporary, errno);
  if (std::rename(temporary.c_str(), file.c_str()) != 0) return fail("cannot rename into " + file.string(), errno);
  // The rename itself lasts once the folder is on the disk too.
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new contents are already in place, so failing to open the folder is not reported.
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
  return std::nullopt;
}

}  // namespace window_support
