/*
 * These tests pin how finished games are stored as replay files: which folder is used, how a file
 * is named, which names count as the program's own, and which old replays are removed. Recording
 * goes in two steps, StartKeptRecording giving a sink that grows a .part file, then Append and
 * Close leaving it under its final name. KeepLastReplays follows with that name and works from a
 * list file, kWrittenList, kept beside the replays. A file is removed only while the list, the
 * name pattern and the file itself all agree, so the player's files stay.
 */
#include "hosts/window/kept_replays.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fake_environment.hpp"

namespace hosts::window {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A std::tm counts years from 1900 and months from 0, so 2026-01-02 is stored as year 126, month
// 0, day 2. The fields not set here, such as the weekday, stay zero.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

// XDG_STATE_HOME wins over HOME when both are set; HOME alone gets .local/state added. With
// neither there is no folder at all, told as nullopt rather than as an empty or relative path.
TEST(KeptReplays, FolderIsTheStateFolders) {
  EXPECT_EQ(KeptReplaysFolder(FakeEnvironment({{"HOME", "/home/pat"}, {"XDG_STATE_HOME", "/st"}})),
            std::filesystem::path("/st/flightsim/replays"));
  EXPECT_EQ(KeptReplaysFolder(FakeEnvironment({{"HOME", "/home/pat"}})),
            std::filesystem::path("/home/pat/.local/state/flightsim/replays"));
  EXPECT_EQ(KeptReplaysFolder(FakeEnvironment({})), std::nullopt);
}

// Sequence 1 adds nothing to the name; from 2 on the number follows the time. Every date and time
// field is padded with zeros, so names of different seconds sort by age.
TEST(KeptReplays, NameIsTheLocalTimeThenTheSequence) {
  EXPECT_EQ(KeptReplayName(At(2026, 1, 2, 3, 4, 5), 1), "flightsim-20260102-030405.replay");
  EXPECT_EQ(KeptReplayName(At(2026, 12, 31, 23, 59, 59), 2), "flightsim-20261231-235959-2.replay");
  EXPECT_EQ(KeptReplayName(At(2026, 12, 31, 23, 59, 59), 17), "flightsim-20261231-235959-17.replay");
}

// Only the names the program gives are ever taken for its own.
struct NameCase {
  const char* name;
  bool kept;
};

class KeptReplayNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeptReplayNames, AreRecognised) { EXPECT_EQ(IsKeptReplayName(GetParam().name), GetParam().kept); }

// A suffix of -1 or -02 is refused because the naming never writes them: the first game of a
// second has no suffix, and numbers carry no leading zero. The .part name is refused too, so a
// recording still growing is not taken for a finished one, and a path in front of a good name
// spoils it.
INSTANTIATE_TEST_SUITE_P(
    Names, KeptReplayNames,
    ::testing::Values(
        NameCase{"flightsim-20260102-030405.replay", true}, NameCase{"flightsim-20260102-030405-2.replay", true},
        NameCase{"flightsim-20260102-030405-10.replay", true}, NameCase{"flightsim-20260102-030405.replay.part", false},
        NameCase{"flightsim-20260102-030405-1.replay", false}, NameCase{"flightsim-20260102-030405-02.replay", false},
        NameCase{"flightsim-20260102-030405-.replay", false}, NameCase{"flightsim-2026012-030405.replay", false},
        NameCase{"flightsim-20260102_030405.replay", false}, NameCase{"flightsim-20260102-030405.png", false},
        NameCase{"mine-20260102-030405.replay", false}, NameCase{"flightsim-20260102-030405x.replay", false},
        NameCase{"../flightsim-20260102-030405.replay", false}));

class ReplaysFolder : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests running side by side apart. Only leftovers are
  // cleared here: folder_ does not exist yet, so a test that calls Put before any recording has to
  // create it first.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kept_replays_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
              "replays";
    std::filesystem::remove_all(folder_.parent_path());
  }
  // The parent goes, not just folder_, because some tests also put things beside it.
  void TearDown() override { std::filesystem::remove_all(folder_.parent_path()); }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk when
  // Put returns.
  void Put(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  // Everything in the folder is listed, part files and links included, so comparing the whole set
  // also catches a file left over or removed by mistake.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename());
    return names;
  }
  // One game recorded and put in place as the program does; its name.
  std::string Record(const std::tm& started, const std::string& bytes) {
    auto started_ = StartKeptRecording(folder_, started);
    auto* recording = std::get_if<KeptRecording>(&started_);
    // The message is evaluated only when the check fails, which is when the variant holds the
    // error text; on success std::get<std::string> would throw.
    EXPECT_NE(recording, nullptr) << std::get<std::string>(started_);
    if (!recording) return {};
    // Append and Close both answer with an empty string on success and a problem text otherwise.
    EXPECT_EQ(recording->sink->Append(bytes), "");
    EXPECT_EQ(recording->sink->Close(), "");
    return recording->name;
  }

  std::filesystem::path folder_;
};

// The recording is still held in started when the folder is read, so only the .part name may be
// there, while the name handed out is already the final one.
TEST_F(ReplaysFolder, StartCreatesTheFolderAndGrowsAPartFile) {
  auto started = StartKeptRecording(folder_, At(2026, 5, 6, 7, 8, 9));
  ASSERT_TRUE(std::holds_alternative<KeptRecording>(started)) << std::get<std::string>(started);
  EXPECT_EQ(std::get<KeptRecording>(started).name, "flightsim-20260506-070809.replay");
  EXPECT_EQ(Names(), std::set<std::string>{"flightsim-20260506-070809.replay.part"});
}

// Sequence 1 is taken by a finished file and 2 by a part file, so the first recording gets 3. Its
// own part file then takes 3, and the second recording gets 4.
TEST_F(ReplaysFolder, AClashTakesTheNextSequenceWhetherFileOrPart) {
  const std::tm second = At(2026, 5, 6, 7, 8, 9);
  std::filesystem::create_directories(folder_);
  Put("flightsim-20260506-070809.replay", "someone's");
  Put("flightsim-20260506-070809-2.replay.part", "a game still going, or cut");
  // Two games of the same second, both still recording: a name each.
  auto first = StartKeptRecording(folder_, second);
  auto other = StartKeptRecording(folder_, second);
  ASSERT_TRUE(std::holds_alternative<KeptRecording>(first));
  ASSERT_TRUE(std::holds_alternative<KeptRecording>(other));
  EXPECT_EQ(std::get<KeptRecording>(first).name, "flightsim-20260506-070809-3.replay");
  EXPECT_EQ(std::get<KeptRecording>(other).name, "flightsim-20260506-070809-4.replay");
}

TEST_F(ReplaysFolder, AFolderThatCannotBeMadeIsTold) {
  std::filesystem::create_directories(folder_.parent_path());
  std::ofstream(folder_) << "a file where the folder should be";
  auto started = StartKeptRecording(folder_, At(2026, 5, 6, 7, 8, 9));
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_THAT(std::get<std::string>(started), HasSubstr(folder_.string()));
}

// KeepLastReplays runs after every game with its default limit. Of 22 games, numbers 0 and 1 go
// and the last 20 stay, next to three files the list never named and the list itself.
TEST_F(ReplaysFolder, KeepsTheLastTwentyOfItsOwnAndNothingElseIsRemoved) {
  std::filesystem::create_directories(folder_);
  // Older by their names than any game below, and never written by the program.
  Put("flightsim-20200101-000000.replay", "a replay the player put here");
  Put("flightsim-20200101-000001.replay.part", "a recording cut by a crash");
  Put("notes.txt", "the player's");
  std::vector<std::string> games;
  for (int i = 0; i < 22; ++i) {
    games.push_back(Record(At(2026, 5, 6, 7, 8, i), std::string(10 + i, 'r')));
    EXPECT_EQ(KeepLastReplays(folder_, games.back()), "") << i;
  }
  std::set<std::string> expected(games.begin() + 2, games.end());
  expected.insert({"flightsim-20200101-000000.replay", "flightsim-20200101-000001.replay.part", "notes.txt",
                   std::string(kWrittenList)});
  EXPECT_EQ(Names(), expected);
}

// A listed name is not enough to remove a file: the list also holds its inode and size. Here
// "ours" is 4 bytes and its replacement is longer, so the two differ even if the file system hands
// out the same inode again.
TEST_F(ReplaysFolder, AListedReplayNoLongerTheOneWrittenIsLeftAlone) {
  std::filesystem::create_directories(folder_);
  const std::string replaced = Record(At(2026, 5, 6, 7, 8, 0), "ours");
  ASSERT_EQ(KeepLastReplays(folder_, replaced, 2), "");
  const std::string linked = Record(At(2026, 5, 6, 7, 8, 1), "ours too");
  ASSERT_EQ(KeepLastReplays(folder_, linked, 2), "");
  // The player put another file under the first name, and a link to elsewhere under the second.
  std::filesystem::remove(folder_ / replaced);
  Put(replaced, "the player's own, under the same name");
  std::filesystem::remove(folder_ / linked);
  Put("elsewhere", "kept");
  std::filesystem::create_symlink(folder_ / "elsewhere", folder_ / linked);
  const std::string third = Record(At(2026, 5, 6, 7, 8, 2), "third");
  // With a limit of 1 both older entries are due for removal, yet neither file is the one
  // recorded, so the files stay and only their entries go.
  ASSERT_EQ(KeepLastReplays(folder_, third, 1), "");
  EXPECT_EQ(Names(), (std::set<std::string>{replaced, linked, "elsewhere", third, std::string(kWrittenList)}));
  // Forgotten: the list names only the last.
  std::ifstream list(folder_ / kWrittenList);
  std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, ::testing::StartsWith(third + " "));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// Each line carries the true inode and size, so that check passes and only the name can save the
// file. The third has a good file name but a path leading out of the folder.
TEST_F(ReplaysFolder, AListNamingOtherFilesRemovesNone) {
  std::filesystem::create_directories(folder_);
  Put("settings.ini", "x");
  Put("flightsim-20200101-000000.replay.part", "x");
  std::filesystem::create_directories(folder_.parent_path() / "elsewhere");
  std::ofstream(folder_.parent_path() / "elsewhere" / "flightsim-20200101-000000.replay") << "x";
  // Hand-written or damaged lines, each naming a file as it is (its inode and size): a name outside
  // the pattern, or past the folder, is never taken for the program's own.
  std::string list;
  for (const std::string name :
       {"settings.ini", "flightsim-20200101-000000.replay.part", "../elsewhere/flightsim-20200101-000000.replay"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / name).c_str(), &st), 0) << name;
    list += name + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + "\n";
  }
  // The last line has no inode or size and starts with a control character; it must not upset the
  // reading of the others.
  Put(std::string(kWrittenList), list + "\x01garbage\n");
  const std::string game = Record(At(2026, 5, 6, 7, 8, 0), "ours");
  EXPECT_EQ(KeepLastReplays(folder_, game, 1), "");
  EXPECT_TRUE(std::filesystem::exists(folder_.parent_path() / "elsewhere" / "flightsim-20200101-000000.replay"));
  EXPECT_EQ(Names(), (std::set<std::string>{"settings.ini", "flightsim-20200101-000000.replay.part", game,
                                            std::string(kWrittenList)}));
}

// A folder stands where the list should be, so it cannot be read as a file. Even with a limit of 0
// the replay has to survive, and the problem text has to name the list.
TEST_F(ReplaysFolder, AListThatCannotBeReadIsToldAndNothingIsRemoved) {
  std::filesystem::create_directories(folder_ / kWrittenList);
  const std::string first = Record(At(2026, 5, 6, 7, 8, 0), "ours");
  const std::string problem = KeepLastReplays(folder_, first, 0);
  EXPECT_THAT(problem, HasSubstr(std::string(kWrittenList)));
  EXPECT_TRUE(std::filesystem::exists(folder_ / first));
}

}  // namespace
}  // namespace hosts::window
