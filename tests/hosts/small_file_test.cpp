// The window's own small files read safely: whatever stands at the path gives an answer at once,
// naming the file, without blocking, throwing or reading without end.
#include "hosts/common/small_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using hosts::common::SmallFile;
using ::testing::HasSubstr;

struct Folder {
  // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
  // not a pointer to a literal.
  Folder() {
    char name[] = "/tmp/flightsim-small-XXXXXX";
    path = mkdtemp(name);
  }
  // Runs also when an ASSERT leaves the test early. remove_all deletes a symbolic link itself and
  // does not follow it, so /dev/zero is not touched.
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// 1 << 20 is 1048576, the number the refusal of the 200 MB file spells out; the two must change
// together.
constexpr std::size_t kLargest = 1 << 20;

struct HostileFile {
  const char* what;
  // An ASSERT in here returns from the lambda alone; the loop still goes on to read the path.
  std::function<void(const std::string& path)> make;
  const char* reason;  // in the refusal, after the path
};

TEST(SmallFile, RefusesAtOnceWhatIsNotASmallRegularFile) {
  const HostileFile cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }, "it is a folder"},
      {"a pipe with no writer", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "it is a pipe"},
      {"a link to an endless device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       "it is a device"},
      {"a 200 MB file",
       [](const std::string& path) {
         std::ofstream(path) << "x";
         // Sets the length to 209715200 bytes, far over the limit, though only one byte was
         // written.
         fs::resize_file(path, 200u << 20);  // sparse: no disk spent
       },
       "it is larger than such a file can be (1048576 bytes)"},
      {"a dangling symbolic link", [](const std::string& path) { fs::create_symlink("/nowhere/at/all", path); },
       "it is a symbolic link to nothing"},
      {"a socket",
       [](const std::string& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Copies at most one byte less than the array holds. The address was zeroed above, so the
         // path always ends in a null.
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         // bind creates the socket's entry in the folder, and the entry stays after close. Opening
         // it as a file then fails with the system error whose text is expected below.
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       "No such device or address"},
  };
  for (const HostileFile& hostile : cases) {
    // A new folder for each case lets all of them use the same file name without meeting what the
    // last one made.
    Folder folder;
    const std::string path = folder / "window.ini";
    hostile.make(path);
    // Taken after the file is made, so the two seconds cover the read alone.
    const auto started = std::chrono::steady_clock::now();
    const SmallFile file = hosts::common::ReadSmallFile(path, kLargest);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << hostile.what;
    EXPECT_EQ(file.outcome, SmallFile::Outcome::kRefused) << hostile.what;
    EXPECT_EQ(file.reason, path + ": cannot be read (" + hostile.reason + ")") << hostile.what;
    EXPECT_TRUE(file.text.empty()) << hostile.what;
  }
}

TEST(SmallFile, AnUnreadableFileIsRefusedWithTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  Folder folder;
  const std::string path = folder / "settings.ini";
  std::ofstream(path) << "renderer = software\n";
  // Comes after the write, which needs the permission. The folder can still be removed afterwards,
  // because deleting a file depends on the rights of its folder.
  fs::permissions(path, fs::perms::none);
  const SmallFile file = hosts::common::ReadSmallFile(path, kLargest);
  EXPECT_EQ(file.outcome, SmallFile::Outcome::kRefused);
  EXPECT_EQ(file.reason, path + ": cannot be read (Permission denied)");
}

TEST(SmallFile, ReadsARegularFileWholeAlsoThroughALinkAndUpToTheLimit) {
  Folder folder;
  const std::string text(kLargest, 'x');
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the first read.
  std::ofstream(folder / "full.ini") << text;
  fs::create_symlink(folder / "full.ini", folder / "link.ini");
  for (const std::string& path : {folder / "full.ini", folder / "link.ini"}) {
    const SmallFile file = hosts::common::ReadSmallFile(path, kLargest);
    EXPECT_EQ(file.outcome, SmallFile::Outcome::kRead) << path;
    EXPECT_EQ(file.text, text) << path;
  }
  // The same file with a limit one byte lower: a file of exactly the limit is read, and one byte
  // more is refused.
  const SmallFile overByOne = hosts::common::ReadSmallFile(folder / "full.ini", kLargest - 1);
  EXPECT_EQ(overByOne.outcome, SmallFile::Outcome::kRefused);
}

TEST(SmallFile, NothingThereIsMissingWithoutAReasonAndTheShownNameIsUsed) {
  Folder folder;
  EXPECT_EQ(hosts::common::ReadSmallFile(folder / "none.ini", kLargest).outcome, SmallFile::Outcome::kMissing);
  // A missing parent folder counts as missing too, unlike the dangling link above, which is
  // refused.
  EXPECT_EQ(hosts::common::ReadSmallFile(folder / "no/such/folder.ini", kLargest).outcome,
            SmallFile::Outcome::kMissing);
  fs::create_directory(folder / "dir.ini");
  // The third argument only replaces the path in the message; the file is still looked up by the
  // first.
  EXPECT_EQ(hosts::common::ReadSmallFile(folder / "dir.ini", kLargest, "~/dir.ini").reason,
            "~/dir.ini: cannot be read (it is a folder)");
}

TEST(SmallFile, ShownPathWritesTheHomeFolderAsATilde) {
  // The home folder must match up to a slash or the end of the path, which is why /home/patricia
  // is not shortened for /home/pat. A slash at the end of the home makes no difference.
  const struct {
    const char* path;
    const char* home;
    const char* shown;
  } cases[] = {
      {"/home/pat/Pictures/a.png", "/home/pat", "~/Pictures/a.png"},
      {"/home/pat/Pictures/a.png", "/home/pat/", "~/Pictures/a.png"},
      {"/home/pat", "/home/pat", "~"},
      {"/home/patricia/a.png", "/home/pat", "/home/patricia/a.png"},  // not inside it
      {"/srv/a.png", "/home/pat", "/srv/a.png"},
      {"/srv/a.png", "", "/srv/a.png"},        // no home
      {"/srv/a.png", "/", "/srv/a.png"},       // a home of / would make every path ~
      {"/h/a.png", "relative/h", "/h/a.png"},  // not a home the conventions accept
  };
  for (const auto& c : cases)
    EXPECT_EQ(hosts::common::ShownPath(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

}  // namespace

#include "hosts/common/terminal_text.hpp"

namespace {

// Tab, newline and carriage return are written as letters, other control bytes as \x and two
// lower-case hex digits. A broken sequence is written out byte by byte, so the three bytes of a
// surrogate give three escapes. A backslash already in the text is not doubled, so the output
// cannot always be turned back into the input.
TEST(TerminalText, ControlCharactersAndBrokenUtf8AreWrittenOutValidTextPasses) {
  const struct {
    // The text with a null inside needs its length given, 3 + 1 + 4 = 8, as a view made from a
    // plain literal ends at the null. The literal with \x9b is split in two because a hex escape
    // takes in every hex digit that follows, and 31 would become part of it.
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"renderer = fast", "renderer = fast"},
      {"line\rhidden", "line\\rhidden"},
      {"a\tb\nc", "a\\tb\\nc"},
      {"\x1b[2J\x1b[8mgone", "\\x1b[2J\\x1b[8mgone"},
      {std::string_view("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"\x01\x1f", "\\x01\\x1f"},
      {"fire = \xC3\x84", "fire = \xC3\x84"},                                      // Ä, valid
      {"\xE2\x82\xAC and \xF0\x9F\x9B\xA9", "\xE2\x82\xAC and \xF0\x9F\x9B\xA9"},  // € and a plane
      {"lone \xC3", "lone \\xc3"},                                                 // cut short
      {"\xC0\xAF", "\\xc0\\xaf"},                                                  // overlong
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                                         // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},                                // past U+10FFFF
      {"\x9b"
       "31m",
       "\\x9b31m"},  // the 8-bit escape
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(hosts::common::EscapedForTerminal(c.text), c.shown) << c.shown;
}

}  // namespace
