// Files written whole or not at all: what may be written, what a failed write leaves, and that
// nothing but the writer's own temporary file is ever removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hosts/common/atomic_file.hpp"
#include "hosts/harness/harness.hpp"

namespace {

namespace fs = std::filesystem;

// A new folder for one test, removed with all it holds when the test ends. Because it starts
// empty, a listing of it shows exactly what the test and the writer made.
struct Folder {
  Folder() {
    // This has to be an array and not a pointer to the literal, because mkdtemp writes the chosen
    // name over the X's.
    char name[] = "/tmp/flightsim-atomic-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  // The parts are joined as they are, with nothing tidied, so a trailing slash or a NUL byte in
  // the name reaches the writer unchanged.
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// A file that cannot be opened reads as empty, so comparing with a text that is not empty also
// shows that the file is there.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary: it is closed, and the text handed to the system, by the end of the
// statement. A file already there is emptied first.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Names in the folder, to show that nothing was left or removed.
std::vector<std::string> Names(const Folder& folder) {
  // The iterator passes over only "." and "..", so a temporary file left behind would be listed
  // even if its name began with a dot.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path)) names.push_back(entry.path().filename());
  // A folder is listed in no particular order; sorting lets the tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// One path that must be refused. The reason is a part of the message and not the whole of it,
// since the check looks for it anywhere in the answer.
struct RefusedCase {
  const char* what;
  std::function<std::string(const Folder&)> make;  // returns the path to write
  const char* reason;
};

// The check made beforehand and the write itself must both refuse, with the same reason, and the
// folder must list the same names afterwards. Each case gets a folder of its own, so names such as
// "l" can be used again.
TEST(AtomicFile, RefusesEverythingButARegularFileOrAFreeName) {
  const RefusedCase cases[] = {
      {"a folder",
       [](const Folder& f) {
         fs::create_directory(f / "d");
         return f / "d";
       },
       "it is a folder"},
      {"a trailing slash", [](const Folder& f) { return f / "x/"; }, "it names a folder"},
      {"a symbolic link",
       [](const Folder& f) {
         // The link leads to an ordinary file that could be written, so it is refused for being a
         // link and not for what it points at.
         Put(f / "t", "t");
         fs::create_symlink("t", f / "l");
         return f / "l";
       },
       "it is a symbolic link"},
      {"a dangling link",
       [](const Folder& f) {
         // A look that followed the link would find nothing and take the name for a free one.
         fs::create_symlink("none", f / "l");
         return f / "l";
       },
       "it is a symbolic link"},
      {"a pipe",
       [](const Folder& f) {
         // Nobody reads from this pipe, so opening it just for writing would wait for a reader; it
         // has to be recognised by its kind first.
         mkfifo((f / "p").c_str(), 0600);
         return f / "p";
       },
       "it is a pipe"},
      {"a device", [](const Folder&) { return std::string("/dev/null"); }, "it is a device"},
      {"a read-only file",
       [](const Folder& f) {
         // Renaming a new file over this one needs permission on the folder only, so the system
         // would not stop it: the refusal has to come from a look at the file's own permissions.
         Put(f / "r", "old");
         chmod((f / "r").c_str(), 0444);
         return f / "r";
       },
       "it is a read-only file"},
      {"a missing folder", [](const Folder& f) { return f / "none/x"; }, "No such file or directory"},
      {"a file as folder",
       [](const Folder& f) {
         // A regular file stands where the path needs a folder, which the system reports
         // differently from a folder that does not exist.
         Put(f / "file", "x");
         return f / "file/x";
       },
       "Not a directory"},
      {"a NUL byte", [](const Folder& f) { return f / std::string("a\0b", 3); }, "NUL"},
      {"an empty name", [](const Folder&) { return std::string(); }, "empty"},
  };
  for (const auto& c : cases) {
    Folder folder;
    const std::string path = c.make(folder);
    // The listing is taken after the case has made its obstacle, so that the obstacle counts among
    // the names that must remain.
    const auto before = Names(folder);
    EXPECT_NE(hosts::common::CheckWritablePath(path).find(c.reason), std::string::npos) << c.what;
    EXPECT_NE(hosts::common::WriteFileAtomically(path, "new").find(c.reason), std::string::npos) << c.what;
    EXPECT_EQ(Names(folder), before) << c.what << ": nothing made, nothing removed";
  }
}

TEST(AtomicFile, ReplacesAFileWholeKeepingItsPermissionsAndLeavesNothingElse) {
  Folder folder;
  Put(folder / "f", "old contents");
  // 0640 is neither the 0600 that mkstemp gives nor the 0644 that comes of the usual umask, so
  // finding it afterwards means it was carried over from the old file.
  chmod((folder / "f").c_str(), 0640);
  EXPECT_EQ(hosts::common::WriteFileAtomically(folder / "f", "new"), "");
  EXPECT_EQ(Contents(folder / "f"), "new");
  struct stat st {};
  ASSERT_EQ(stat((folder / "f").c_str(), &st), 0);
  // st_mode also holds the kind of file; the mask keeps the permission bits alone.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A free name and an empty text are both accepted, here with the folder synced as well.
  EXPECT_EQ(hosts::common::WriteFileAtomically(folder / "g", "", hosts::common::Durability::kFolderSync), "");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"f", "g"}));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndRemovesOnlyItsOwnTemporary) {
  Folder folder;
  Put(folder / "f", "old contents");
  // Over the file-size limit: the write fails with EFBIG, told in the system's words.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  rlimit small = old;
  // The text written below has 20 bytes, so it cannot fit within 4.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write return an error instead.
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  const std::string error = hosts::common::WriteFileAtomically(folder / "f", "more than four bytes");
  // The signal and the limit belong to the whole process, so both are put back before any check
  // can print to a file or end the test.
  signal(SIGXFSZ, previous);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Contents(folder / "f"), "old contents");
  // Only "f" is left, so the half-written temporary has been removed and the file it was to
  // replace has not.
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"f"}));
}

TEST(AtomicFile, AppendsOnlyToAFileThatIsThere) {
  Folder folder;
  EXPECT_EQ(hosts::common::WriteFileAtomically(folder / "index.txt", ""), "");
  EXPECT_EQ(hosts::common::AppendToFile(folder / "index.txt", "1 0.1\n"), "");
  EXPECT_EQ(hosts::common::AppendToFile(folder / "index.txt", "2 0.2\n"), "");
  EXPECT_EQ(Contents(folder / "index.txt"), "1 0.1\n2 0.2\n");
  // Appending never creates the file: a missing one is an error, and the listing that follows
  // shows that nothing was made.
  EXPECT_EQ(hosts::common::AppendToFile(folder / "gone.txt", "x"), "No such file or directory");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"index.txt"}));
  EXPECT_EQ(hosts::common::SyncFilesystemOf(folder.path), "");
  EXPECT_NE(hosts::common::SyncFilesystemOf(folder / "none"), "");
}

TEST(AtomicFile, AFileWrittenInPiecesAppearsWholeOnlyAtCommit) {
  Folder folder;
  Put(folder / "f", "old contents");
  chmod((folder / "f").c_str(), 0640);
  {
    // Open gives either a writer or, when it refuses, the reason as a string.
    auto opened = hosts::common::AtomicFileWriter::Open(folder / "f");
    ASSERT_TRUE(std::holds_alternative<hosts::common::AtomicFileWriter>(opened));
    auto& writer = std::get<hosts::common::AtomicFileWriter>(opened);
    EXPECT_EQ(writer.Write("new "), "");
    EXPECT_EQ(writer.Write("contents"), "");
    // The pieces have not touched the file itself, so a reader at this moment still gets the old
    // text whole.
    EXPECT_EQ(Contents(folder / "f"), "old contents") << "unseen until the commit";
    EXPECT_EQ(writer.Commit(), "");
    EXPECT_NE(writer.Write("more"), "") << "nothing after the commit";
  }
  // The writer has been destroyed with the block above, so this also shows that its destructor
  // leaves a committed file alone.
  EXPECT_EQ(Contents(folder / "f"), "new contents");
  struct stat st {};
  ASSERT_EQ(stat((folder / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"f"}));
}

// Two ways of giving up are tried: an explicit Discard, and a writer destroyed without a Commit.
// The block ends before the folder is listed, so that the destructors have run by then.
TEST(AtomicFile, AFileWrittenInPiecesThatIsGivenUpLeavesNothing) {
  Folder folder;
  {
    auto discarded = hosts::common::AtomicFileWriter::Open(folder / "discarded");
    auto& writer = std::get<hosts::common::AtomicFileWriter>(discarded);
    EXPECT_EQ(writer.Write("half"), "");
    writer.Discard();
    // Once discarded there is nothing left to put in place, and Commit says so instead of
    // succeeding.
    EXPECT_NE(writer.Commit(), "");
    auto dropped = hosts::common::AtomicFileWriter::Open(folder / "dropped");
    EXPECT_EQ(std::get<hosts::common::AtomicFileWriter>(dropped).Write("half"), "");
    // Moved, the file stays one: the moved-from writer removes nothing.
    hosts::common::AtomicFileWriter moved = std::move(std::get<hosts::common::AtomicFileWriter>(dropped));
    // The moved-to writer goes on with the same file, so the bytes written before the move and
    // after it belong together.
    EXPECT_EQ(moved.Write(" more"), "");
  }
  EXPECT_TRUE(Names(folder).empty());
  fs::create_directory(folder / "d");
  // The refusal comes from Open itself, before a single byte is offered.
  auto refused = hosts::common::AtomicFileWriter::Open(folder / "d");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused), "it is a folder");
}

// Names 1, 2, 3...: "shot.png", "shot-2.png", ...
std::string ShotName(int sequence) { return sequence == 1 ? "shot.png" : "shot-" + std::to_string(sequence) + ".png"; }

TEST(AtomicFile, ANewFileTakesTheFirstFreeNameAndNeverReplacesOne) {
  Folder folder;
  Put(folder / "shot.png", "someone else's");
  std::string placed;
  // The 10 bounds how many names are tried. "shot.png" is taken, so the second name is the first
  // free one, and the path chosen comes back in placed.
  ASSERT_EQ(hosts::common::WriteNewFileAtomically(folder.path, ShotName, 10, "mine", placed), "");
  EXPECT_EQ(placed, folder / "shot-2.png");
  EXPECT_EQ(Contents(folder / "shot.png"), "someone else's");
  EXPECT_EQ(Contents(placed), "mine");
  // The search starts from the first name again and passes over both the other's file and the one
  // just written, ending at number 3.
  ASSERT_EQ(hosts::common::WriteNewFileAtomically(folder.path, ShotName, 10, "again", placed), "");
  EXPECT_EQ(placed, folder / "shot-3.png");
  // A dangling link holds its name too: it is not followed and not replaced.
  fs::create_symlink(folder / "nowhere", folder / "shot-4.png");
  ASSERT_EQ(hosts::common::WriteNewFileAtomically(folder.path, ShotName, 10, "fourth", placed), "");
  EXPECT_EQ(placed, folder / "shot-5.png");
  // "shot.png" comes last because '-' sorts before '.'.
  EXPECT_EQ(Names(folder),
            (std::vector<std::string>{"shot-2.png", "shot-3.png", "shot-4.png", "shot-5.png", "shot.png"}));
}

TEST(AtomicFile, ANewFileGivesUpWhenEveryNameIsTakenAndLeavesNothing) {
  Folder folder;
  Put(folder / "shot.png", "1");
  Put(folder / "shot-2.png", "2");
  std::string placed;
  // With a bound of 2 only "shot.png" and "shot-2.png" are tried, although number 3 would be free.
  EXPECT_EQ(hosts::common::WriteNewFileAtomically(folder.path, ShotName, 2, "mine", placed), "every name is taken");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"shot-2.png", "shot.png"}));
}

TEST(AtomicFile, NewFilesWrittenAtOnceFromManyProcessesAllKeepTheirOwnName) {
  // The race two games pressing F12 in the same second run: every writer's file survives.
  Folder folder;
  // Eight writers of twenty files need 160 names, well within the bound of 1000 given below, so no
  // writer can fail for want of a name.
  constexpr int kWriters = 8;
  constexpr int kEach = 20;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Returning from the test would run the destructor of its
    // copy of the folder, deleting the files while the other writers are still at work, and would
    // go on to run the remaining tests.
    if (child == 0) {
      for (int i = 0; i < kEach; ++i) {
        std::string placed;
        if (!hosts::common::WriteNewFileAtomically(folder.path, ShotName, 1000,
                                                   std::to_string(writer) + "/" + std::to_string(i), placed)
                 .empty()) {
          _exit(1);
        }
      }
      _exit(0);
    }
    children.push_back(child);
  }
  // Every child is waited for before the folder is read, so the listing is complete and nobody
  // writes to it while it is removed.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Each text names its writer and its turn, as in "3/17", so no two are alike. Had one writer
  // replaced another's file, there would be fewer than 160 texts left.
  std::vector<std::string> contents;
  for (const auto& name : Names(folder)) contents.push_back(Contents(folder / name));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters * kEach));
  // unique compares neighbours only, hence the sort before it; it returns the end when no two are
  // equal.
  EXPECT_EQ(std::unique(contents.begin(), contents.end()), contents.end());
}

// The whole text must be a plain decimal number with digits on both sides of any point. Many of
// the refused texts would pass strtod: "0x10", "nan", "inf", ".5", "5." and the one with a leading
// blank. "1e999" is well formed but too large for a double.
TEST(HarnessNumbers, DecimalOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},  {"+1.5", 1.5}, {"-2", -2.0}, {"15E-1", 1.5}, {"2e+3", 2000.0}, {"0x10", {}}, {"nan", {}},
      {"inf", {}}, {"1e999", {}}, {".5", {}},   {"5.", {}},     {"1e", {}},       {"+-1", {}},  {"", {}},
      {"1 ", {}},  {" 1", {}},    {"1,5", {}},  {"0x1p3", {}},  {"-", {}},        {"1e+", {}},
  };
  // The quotes in the message make a leading or trailing blank visible.
  for (const auto& c : cases) EXPECT_EQ(hosts::harness::ParseDecimal(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
