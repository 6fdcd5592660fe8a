// The harness's command parser fed any lines, two ways: each line run on its own, and all of
// them read as a command stream by a small program that polls, draws now and then, works a while
// without polling now and then (so held keys repeat), and stops after a while. Every command is
// answered by one line of JSON and nothing else is ever written. Pictures go only into a private
// temporary folder: screenshot and frames lines are rewritten to point there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hosts/harness/harness.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

// Made once for the whole run and removed when it ends, so the fuzzer does not litter /tmp.
std::string& PictureFolderName() {
  static std::string folder;
  return folder;
}

void RemovePictureFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(PictureFolderName(), ignored);
}

const std::string& PictureFolder() {
  std::string& folder = PictureFolderName();
  if (folder.empty()) {
    char name[] = "/tmp/flightsim-fuzz-XXXXXX";
    fuzz::Require(mkdtemp(name) != nullptr, "a temporary folder for pictures");
    folder = name;
    std::atexit(RemovePictureFolder);
  }
  return folder;
}

// The harness's own reading of a line: the command is everything before the first space.
std::string Confined(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  // A name holding a NUL byte is refused before anything is written: it is left as it is.
  if (rest.find('\0') != std::string::npos) return line;
  if (command == "screenshot" && !rest.empty()) return "screenshot " + PictureFolder() + "/shot.png";
  if (command == "frames" && !rest.empty() && rest != "off") return "frames " + PictureFolder() + "/frames";
  return line;
}

// Lines the harness answers: all but blank ones and comments.
bool Answered(std::string_view line) { return !line.empty() && line.front() != '#'; }

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.size() < 64) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    lines.push_back(Confined(std::string(text.substr(start, stop - start))));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The longest error answer: a quoted piece of a line is at most 80 characters, each at most six
// when escaped, and the only paths are the short confined ones.
constexpr std::size_t kLongestError = 80 * 6 + 300;

// Every answer is one JSON object with an "ok" flag; returns how many there were.
std::size_t CheckAnswers(const std::string& out) {
  std::istringstream lines(out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const auto answer = nlohmann::json::parse(line, nullptr, false);
    fuzz::Require(!answer.is_discarded(), "every answer is JSON");
    fuzz::Require(answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean(),
                  "every answer says whether it was ok");
    if (answer.contains("error")) {
      fuzz::Require(answer["error"].is_string() && answer["error"].get<std::string>().size() <= kLongestError,
                    "an error answer quotes only the start of its line");
    }
    if (answer.contains("dropped")) {
      fuzz::Require(answer["dropped"].is_number_integer() && answer["dropped"].get<long>() > 0,
                    "dropped keys are said only when some were dropped");
    }
  }
  return count;
}

void RunEachLine(const std::vector<std::string>& lines) {
  std::istringstream noCommands;
  std::ostringstream out;
  hosts::harness::Harness harness(noCommands, out);
  platform::Platform machine(harness);
  machine.OpenScreen();
  std::size_t answers = 0;
  for (const auto& line : lines) {
    const bool isWait = line.rfind("wait", 0) == 0;
    try {
      harness.RunCommandLine(machine, line);
    } catch (const platform::ProgramEnd& end) {
      fuzz::Require(end.status == 0, "end stops the program with status 0");
      fuzz::Require(CheckAnswers(out.str()) == answers + 1, "end is answered before the program stops");
      return;
    }
    const std::size_t now = CheckAnswers(out.str());
    if (isWait && now == answers) continue;  // a wait for a later time is answered when it comes
    fuzz::Require(now == answers + (Answered(line) ? 1 : 0), "one answer per command");
    answers = now;
  }
}

void RunAsStream(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t commands = 0;
  for (const auto& line : lines) {
    text += line + "\n";
    if (Answered(line)) ++commands;
  }
  std::istringstream in(text);
  std::ostringstream out;
  hosts::harness::Harness harness(in, out);
  platform::Platform machine(harness);
  constexpr long kLongestRun = 300;  // polls; a long wait is cut short here
  // Now and then the program works a while without a poll, so a run reaches past a held key's
  // first repeat and more repeats come due together than the key buffer holds.
  constexpr long kPollsBetweenLongWork = 100;
  constexpr double kLongWorkSeconds = 2.0;
  int status = -1;
  try {
    machine.OpenScreen();
    for (long poll = 0; poll < kLongestRun; ++poll) {
      if (poll % 50 == 0) machine.SetPixel({static_cast<int>(poll % 640), 5}, platform::Attribute::kRed);
      if (poll % kPollsBetweenLongWork == kPollsBetweenLongWork - 1) machine.AdvanceTime(kLongWorkSeconds);
      machine.PollKey();
    }
    machine.EndProgram(0);
  } catch (const platform::ProgramEnd& end) {
    status = harness.Finish(machine, end.status);
  }
  fuzz::Require(status == 0 || status == 2, "the harness ends with status 0, or 2 after a refused command");
  fuzz::Require(CheckAnswers(out.str()) <= commands, "no answer without a command");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
  RunEachLine(lines);
  RunAsStream(lines);
  return 0;
}
