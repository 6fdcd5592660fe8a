/*
 * Checks that a window's state survives a round trip through text and through a file, and that
 * unusable input falls back to a default state. The first tests hand strings straight to the
 * parser and touch no disk; the rest run in a scratch folder that the fixture clears before and
 * after each one. Saving answers with an empty optional on success and a message on failure, and
 * loading pairs the state with a problem text, so outcomes are checked as plain values.
 */
#include "hosts/window/window_state.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "hostile_files.hpp"

namespace hosts::window {
namespace {

// Binary mode keeps the bytes as they are on disk, so the result can be compared exactly with the
// serialised text. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowState, SerialisedStateReadsBackTheSame) {
  // The rows cover a zero offset, negative positions, absent values and each flag. A y of 0 must
  // come back as a present 0, since an optional holding 0 does not equal an empty one.
  const WindowState states[] = {
      {1024, 768, 171, 0, false},
      {1280, 960, -20, -5, true},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
      {800, 600, 40, 60, false, true},
  };
  for (const WindowState& state : states) {
    EXPECT_EQ(ParseWindowState(SerialiseWindowState(state)), state) << SerialiseWindowState(state);
  }
}

TEST(WindowState, KeepsWhatItCanUseAndForgetsTheRest) {
  // Width and height stand or fall together, so the good 800 is dropped with the bad height, while
  // x and y survive. An unreadable flag stays false, and the unknown key and the line without an
  // equals sign do not cost the values already read.
  const WindowState state = ParseWindowState(
      "[window]\n"
      "width = 800\n"
      "height = lots\n"  // a size without its height is no size
      "x = 10\n"
      "y = 20\n"
      "fullscreen = true\n"
      "maximised = perhaps\n"
      "colour = blue\n"
      "garbage line\n");
  EXPECT_FALSE(state.width.has_value());
  EXPECT_FALSE(state.height.has_value());
  EXPECT_EQ(state.x, 10);
  EXPECT_EQ(state.y, 20);
  EXPECT_TRUE(state.fullscreen);
  EXPECT_FALSE(state.maximised);
}

TEST(WindowState, OldFilesWithoutMaximisedAreNotMaximised) {
  EXPECT_FALSE(ParseWindowState("[window]\nwidth = 800\nheight = 600\nfullscreen = false\n").maximised);
  EXPECT_TRUE(ParseWindowState("[window]\nmaximised = true\n").maximised);
}

TEST(WindowState, RejectsSizesNoScreenHas) {
  // One bad dimension discards the pair, so the result equals a default state. The third case is
  // beyond a 32-bit int, whose top is 2147483647, and must not wrap into a believable width.
  EXPECT_EQ(ParseWindowState("[window]\nwidth = 0\nheight = 480\n"), WindowState{});
  EXPECT_EQ(ParseWindowState("[window]\nwidth = 640\nheight = -480\n"), WindowState{});
  EXPECT_EQ(ParseWindowState("[window]\nwidth = 99999999999\nheight = 480\n"), WindowState{});
  EXPECT_EQ(ParseWindowState("width = 640\nheight = 480\n"), WindowState{});  // outside [window]
}

class StateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and neighbouring tests out of each other's
    // folder. The folder is only removed here, not created, so a test that needs it must make it
    // first.
    folder_ =
        std::filesystem::temp_directory_path() / ("window_state_test_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(StateFolder, SaveCreatesTheMissingFolderAndLoadReadsItBack) {
  const auto file = folder_ / "state" / "flightsim" / "window.ini";
  const WindowState state{1024, 768, 171, 0, false};
  ASSERT_EQ(SaveWindowState(file, state), std::nullopt);
  EXPECT_EQ(LoadWindowState(file).state, state);
  // Only the file itself is left: the temporary one was renamed into place.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(file.parent_path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(StateFolder, MissingFileRemembersNothing) {
  EXPECT_EQ(LoadWindowState(folder_ / "window.ini").state, WindowState{});
}

// Whatever stands where window.ini should be: the window opens afresh, with the reason, at once.
TEST_F(StateFolder, HostileFilesRememberNothingAndSayWhy) {
  // The text is a valid 800 by 600 state, so if any of it got through, the loaded state would
  // differ from the default.
  for (const HostileFile& c : HostileFiles("[window]\nwidth = 800\nheight = 600\n", 64u << 10)) {
    const auto file = folder_ / c.what / "window.ini";
    std::filesystem::create_directories(file.parent_path());
    c.make(file);
    // The second argument is the name the message shows in place of the real path.
    const LoadedWindowState loaded = LoadWindowState(file, "~/state/window.ini");
    EXPECT_EQ(loaded.state, WindowState{}) << c.what;
    EXPECT_EQ(loaded.problem, "~/state/window.ini: cannot be read (" + c.reason + "); the window opens afresh")
        << c.what;
  }
}

TEST_F(StateFolder, ReplaceOverwritesTheWholeFile) {
  std::filesystem::create_directories(folder_);
  const auto file = folder_ / "window.ini";
  // The temporary stream closes at the end of this statement, so the 5000 bytes are on disk before
  // the save. Writing over the start without truncating would leave a tail of o's.
  std::ofstream(file) << std::string(5000, 'o');
  const WindowState state{640, 480, 10, 20, false};
  ASSERT_EQ(SaveWindowState(file, state), std::nullopt);
  EXPECT_EQ(ReadAll(file), SerialiseWindowState(state));
}

TEST_F(StateFolder, FailureIsToldAndLeavesTheOldFileAndNoLitter) {
  std::filesystem::create_directories(folder_);
  const auto file = folder_ / "window.ini";
  std::ofstream(file) << "old\n";
  // A folder in the way of the rename fails even for root, after the temporary file was written.
  const auto blocked = folder_ / "blocked";
  std::filesystem::create_directories(blocked / "inside");
  const auto failure = SaveWindowState(blocked, WindowState{640, 480, 0, 0, false});
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("cannot write " + blocked.string()), std::string::npos) << *failure;
  EXPECT_EQ(ReadAll(file), "old\n");
  int entries = 0;
  // Directory order is unspecified, so each entry is compared with both expected paths; a leftover
  // temporary file would match neither and raise the count to 3.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++entries;
    EXPECT_TRUE(entry.path() == file || entry.path() == blocked) << entry.path();
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(StateFolder, FolderThatCannotBeMadeIsToldNotThrown) {
  std::filesystem::create_directories(folder_);
  // A regular file takes the place of a parent folder, so the folders below it cannot be created.
  std::ofstream(folder_ / "state") << "a file, not a folder\n";
  const auto failure = SaveWindowState(folder_ / "state" / "flightsim" / "window.ini", WindowState{});
  ASSERT_TRUE(failure.has_value());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The message names the folder, not window.ini.
  EXPECT_EQ(failure->rfind("cannot create " + (folder_ / "state" / "flightsim").string(), 0), 0u) << *failure;
}

}  // namespace
}  // namespace hosts::window
