// The harness's command parser and its answers, on a tiny stand-in program that only polls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "hosts/harness/harness.hpp"

namespace hosts::harness {
namespace {

using nlohmann::json;

struct HarnessRun {
  std::vector<json> answers;
  int status = -1;
  std::vector<std::string> keysRead;
  std::vector<std::int64_t> keysReadAtNs;
};

// Runs `commands` against a program that polls for ever, drawing a pixel every 10th poll, and
// ends the program with status 7 when it reads the key "q". The key "z" sets it to work for 3 s
// without a poll.
HarnessRun RunCommands(const std::string& commands) {
  std::istringstream in(commands);
  std::ostringstream out;
  Harness harness(in, out);
  platform::Platform machine(harness);
  harness.SetReporter([] {
    platform::Report report;
    report.scene = "mission";
    report.groups = {{"mission", {{"level", 3L}, {"frameKey", std::string("\0H", 2)}}}};
    report.lists = {{"enemies", {{{"bearing", 12.0}, {"screenY", 50.0}, {"range", 5.5}, {"status", 1.0}}}}};
    return report;
  });
  HarnessRun run;
  try {
    machine.OpenScreen();
    for (long i = 0;; ++i) {
      if (i % 10 == 0) machine.SetPixel({static_cast<int>(i % 640), 5}, platform::Attribute::kRed);
      const std::string key = machine.PollKey();
      if (!key.empty()) {
        run.keysRead.push_back(key);
        run.keysReadAtNs.push_back(machine.nowNanoseconds());
      }
      if (key == "q") machine.EndProgram(7);
      if (key == "z") machine.AdvanceTime(3.0);
    }
  } catch (const platform::ProgramEnd& end) {
    run.status = harness.Finish(machine, end.status);
  }
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.answers.push_back(json::parse(line));
  return run;
}

TEST(Harness, WaitsRunTheProgramToAPollAtOrAfterTheTime) {
  const auto run = RunCommands("wait 1\nwait +0.25\nwait 0.5\nend\n");
  ASSERT_EQ(run.answers.size(), 4u);
  // The stand-in draws now and then, so polls do not fall exactly on whole milliseconds.
  const double first = run.answers[0]["time"].get<double>();
  const double second = run.answers[1]["time"].get<double>();
  EXPECT_TRUE(run.answers[0]["ok"].get<bool>());
  EXPECT_GE(first, 1.0);
  EXPECT_LT(first, 1.0011);
  EXPECT_GE(second, first + 0.25);
  EXPECT_LT(second, first + 0.2511);
  EXPECT_EQ(run.answers[2]["time"].get<double>(), second);  // not after now: answered at once
  EXPECT_EQ(run.status, 0);
}

TEST(Harness, KeysAndTypedTextReachTheBufferInOrder) {
  const auto run = RunCommands("key up enter space backspace escape tab _ 1\ntype a b\nwait 1\nend\n");
  const std::vector<std::string> expected = {
      std::string("\0H", 2), "\r", " ", "\b", "\x1b", "\t", "_", "1", "a", " ", "b"};
  EXPECT_EQ(run.keysRead, expected);
}

TEST(Harness, OverflowingTheBufferDropsTheRest) {
  std::string commands = "key";
  for (int i = 0; i < 40; ++i) commands += " k";
  const auto run = RunCommands(commands + "\nwait 1\nend\n");
  EXPECT_EQ(run.keysRead.size(), 15u);
}

TEST(Harness, BadLinesAreRefusedWithTheirNumberAndQueueNothing) {
  const auto run = RunCommands("# comment\n\nkey up nope\ntype caf\xc3\xa9\nbogus\nwait x\nwait 1\nend\n");
  ASSERT_EQ(run.answers.size(), 6u);
  const char* expected[] = {"line 3: ", "line 4: ", "line 5: ", "line 6: "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(run.answers[i]["ok"].get<bool>());
    EXPECT_EQ(run.answers[i]["error"].get<std::string>().rfind(expected[i], 0), 0u) << run.answers[i];
  }
  EXPECT_TRUE(run.keysRead.empty());
  EXPECT_EQ(run.status, 2);
}

TEST(Harness, BytesThatAreNotUtf8AreQuotedInTheErrorNotFatal) {
  const auto run = RunCommands("\xff\xfe\nkey \xc3\nwait 1\nend\n");
  ASSERT_EQ(run.answers.size(), 4u);
  EXPECT_FALSE(run.answers[0]["ok"].get<bool>());
  EXPECT_FALSE(run.answers[1]["ok"].get<bool>());
  EXPECT_TRUE(run.answers[2]["ok"].get<bool>());
  EXPECT_EQ(run.status, 2);
}

TEST(Harness, ProgramEndAnswersThePendingWaitWithItsStatus) {
  const auto run = RunCommands("key q\nwait 5\n");
  ASSERT_EQ(run.answers.size(), 2u);
  EXPECT_EQ(run.answers[1]["exit"], 7);
  EXPECT_LT(run.answers[1]["time"].get<double>(), 5.0);
  EXPECT_EQ(run.status, 7);
}

TEST(Harness, StateReportsTheGameAndTheScreen) {
  const auto run = RunCommands("state\nend\n");
  const json& state = run.answers.at(0);
  EXPECT_EQ(state["scene"], "mission");
  EXPECT_EQ(state["mission"]["level"], 3);
  EXPECT_EQ(state["mission"]["frameKey"], std::string("\0H", 2));
  EXPECT_EQ(state["enemies"][0]["bearing"], 12);
  EXPECT_TRUE(state["enemies"][0]["bearing"].is_number_integer());  // a whole real as an integer
  EXPECT_EQ(state["enemies"][0]["range"], 5.5);
  EXPECT_EQ(state["screen"]["background"], 0);
  EXPECT_EQ(state["screen"]["presetRowScan"], 0);
  EXPECT_EQ(run.answers.at(0).dump().find("\\u0000H") != std::string::npos, true);
}

TEST(Harness, FramesRecordEveryShownPictureAndScreenshotsWriteFiles) {
  const auto dir = std::filesystem::temp_directory_path() / "flightsim-harness-test";
  std::filesystem::remove_all(dir);
  const auto run = RunCommands("frames " + (dir / "f").string() + "\nwait 0.5\nframes off\nscreenshot " +
                               (dir / "s.png").string() + "\nscreenshot /no/such/dir/s.png\nend\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "s.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "f" / "000001.png"));
  std::ifstream index(dir / "f" / "index.txt");
  int lines = 0;
  for (std::string line; std::getline(index, line);) ++lines;
  EXPECT_GE(lines, 20);  // a changing picture is shown up to 60 times a second
  EXPECT_FALSE(run.answers.at(4)["ok"].get<bool>());
  std::filesystem::remove_all(dir);
}

TEST(Harness, FramesGoOnlyIntoANewOrEmptyFolderNamedAfterAnyBlanks) {
  const auto dir = std::filesystem::temp_directory_path() / ("flightsim-harness-frames-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "empty");
  std::filesystem::create_directories(dir / "used");
  std::ofstream(dir / "used" / "000001.png") << "an earlier run's picture";
  const struct {
    std::string command;
    bool ok;
    const char* says;  // in the error
  } cases[] = {
      {"frames " + (dir / "new").string(), true, ""},
      {"frames " + (dir / "empty").string(), true, ""},
      {"frames    " + (dir / "spaced").string(), true, ""},
      {"frames " + (dir / "used").string(), false, "is not empty"},
      {"frames  off", true, ""},
  };
  for (const auto& c : cases) {
    const auto run = RunCommands(c.command + "\nwait 0.1\nend\n");
    ASSERT_FALSE(run.answers.empty()) << c.command;
    EXPECT_EQ(run.answers[0]["ok"].get<bool>(), c.ok) << c.command << ": " << run.answers[0];
    if (!c.ok) {
      EXPECT_NE(run.answers[0]["error"].get<std::string>().find(c.says), std::string::npos) << run.answers[0];
      EXPECT_EQ(run.status, 2) << c.command;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "spaced" / "index.txt"));
  EXPECT_FALSE(std::filesystem::exists(" off"));
  // The used folder is as it was: its picture, and no index beside it.
  EXPECT_FALSE(std::filesystem::exists(dir / "used" / "index.txt"));
  std::ifstream kept(dir / "used" / "000001.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier run's picture");
  std::filesystem::remove_all(dir);
}

// A held key repeats on the modelled clock: the first repeat 0.5 s after the press, then every
// 1/10.9 s, each read at the first poll at or after its time (polls are 1 ms apart, a little more
// when the stand-in draws).
TEST(Harness, AHeldKeyRepeatsAtThePcRateUntilItIsLetGo) {
  const auto run = RunCommands("wait 1\npress left\nwait 3\nrelease left\nwait 4\nend\n");
  ASSERT_FALSE(run.keysRead.empty());
  const std::int64_t pressedAt = run.keysReadAtNs.front();
  std::vector<std::int64_t> due = {pressedAt};
  for (int k = 0; pressedAt + 500'000'000 + std::llround(k * 1e9 / 10.9) <= 3'001'000'000; ++k) {
    due.push_back(pressedAt + 500'000'000 + std::llround(k * 1e9 / 10.9));
  }
  ASSERT_EQ(run.keysRead.size(), due.size());  // 1 press + 22 repeats in 2 s; none after the release
  for (std::size_t i = 0; i < due.size(); ++i) {
    EXPECT_EQ(run.keysRead[i], std::string("\0K", 2)) << i;
    EXPECT_GE(run.keysReadAtNs[i], due[i]) << i;
    EXPECT_LT(run.keysReadAtNs[i], due[i] + 1'100'000) << i;
  }
  EXPECT_EQ(run.status, 0);
}

TEST(Harness, TheLastOfTwoHeldKeysRepeatsAndTheFirstDoesNotTakeOver) {
  const auto run = RunCommands("press a\nwait 0.2\npress b\nwait 1\nrelease b\nwait 2\nrelease a\nend\n");
  // a, then b and its repeats from 0.7 s on, every 1/10.9 s until its release at 1 s: 4 repeats.
  const std::vector<std::string> expected = {"a", "b", "b", "b", "b", "b"};
  EXPECT_EQ(run.keysRead, expected);
}

// Repeats that find the buffer full are dropped, as on the PC, and the wait they were dropped in
// says how many.
TEST(Harness, RepeatsThatFindTheBufferFullAreDroppedAndTold) {
  // The press at 1 ms, the stand-in then works until 3.001 s: the repeats due by its next poll
  // (28 of them) meet the press still in the buffer, and 14 fit.
  const auto run = RunCommands("key z\npress a\nwait 4\nrelease a\nwait 5\nend\n");
  ASSERT_EQ(run.answers.size(), 6u);
  EXPECT_EQ(run.answers[2]["dropped"], 14) << run.answers[2];
  EXPECT_TRUE(run.answers[2]["ok"].get<bool>());
  EXPECT_FALSE(run.answers[4].contains("dropped")) << run.answers[4];
}

TEST(Harness, PressAndReleaseRefuseWhatCannotBeHeldOrLetGo) {
  const auto run = RunCommands("press\npress nope\nrelease up\npress up\npress up\nrelease up\nrelease up\nend\n");
  const std::vector<json> expected = {
      {{"ok", false}, {"error", "line 1: press needs a key name"}},
      {{"ok", false}, {"error", "line 2: unknown key 'nope'"}},
      {{"ok", false}, {"error", "line 3: key 'up' is not held"}},
      {{"ok", true}},
      {{"ok", false}, {"error", "line 5: key 'up' is held already"}},
      {{"ok", true}},
      {{"ok", false}, {"error", "line 7: key 'up' is not held"}},
      {{"ok", true}},
  };
  EXPECT_EQ(run.answers, expected);
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace hosts::harness
