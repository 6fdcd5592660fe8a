#include "hosts/harness/harness.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <istream>
#include <ostream>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/png_writer.hpp"
#include "hosts/common/stop_signal.hpp"

namespace hosts::harness {
namespace {

using nlohmann::json;

// Numbers as JSON numbers; a real holding a whole number is written as an integer.
json Number(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
    return json(static_cast<long long>(value));
  }
  return json(value);
}

// Times in seconds to the microsecond, so they read as short decimals.
json Seconds(std::int64_t ns) {
  const std::int64_t us = (ns + 500) / 1000;
  if (us % 1000000 == 0) return json(us / 1000000);
  return json(static_cast<double>(us) / 1e6);
}

json TimeOf(const platform::Platform& platform) { return Seconds(platform.nowNanoseconds()); }

std::optional<std::string> KeyForName(std::string_view name) {
  if (name == "up") return platform::ExtendedKey(platform::scan::kUp);
  if (name == "down") return platform::ExtendedKey(platform::scan::kDown);
  if (name == "left") return platform::ExtendedKey(platform::scan::kLeft);
  if (name == "right") return platform::ExtendedKey(platform::scan::kRight);
  if (name == "enter") return std::string(1, platform::kEnterChar);
  if (name == "space") return std::string(" ");
  if (name == "backspace") return std::string(1, platform::kBackspaceChar);
  if (name == "escape") return std::string(1, platform::kEscapeChar);
  if (name == "tab") return std::string(1, platform::kTabChar);
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return std::string(name);
  return std::nullopt;
}

// A held key as the typematic repeat tells it from others: an ordinary key by its character, an
// extended key by its scan code above them.
constexpr platform::Typematic::KeyId kFirstExtendedKeyId = 0x100;

platform::Typematic::KeyId HeldKeyId(const std::string& key) {
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  return kFirstExtendedKeyId + static_cast<unsigned char>(key[1]);
}

std::string KeyOfHeldKeyId(platform::Typematic::KeyId id) {
  if (id < kFirstExtendedKeyId) return std::string(1, static_cast<char>(id));
  return platform::ExtendedKey(static_cast<char>(id - kFirstExtendedKeyId));
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A piece of a command line as an error answer quotes it: at most its first characters.
std::string Quote(std::string_view text) {
  if (text.size() <= Harness::kLongestQuote) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, Harness::kLongestQuote)) + "...'";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class LineRead { kLine, kEnd, kTooLong };

// Reads one line, but never more than `longest` bytes of it: a source like /dev/zero has no line
// end to skip to.
LineRead ReadBoundedLine(std::istream& in, std::string& line, std::size_t longest) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::kEnd : LineRead::kLine;
    if (c == '\n') return LineRead::kLine;
    if (line.size() == longest) return LineRead::kTooLong;
    line.push_back(static_cast<char>(c));
  }
}

std::string PathJoin(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Repeats of a held key that found the buffer full are dropped, as on the PC (which beeped), and
// a wait's answer says how many when there were some.
void AddDropped(json& answer, long dropped) {
  if (dropped > 0) answer["dropped"] = dropped;
}

json ValueJson(const platform::Report::Value& value) {
  if (const auto* i = std::get_if<long>(&value)) return json(*i);
  if (const auto* d = std::get_if<double>(&value)) return Number(*d);
  return json(std::get<std::string>(value));
}

json FieldsJson(const platform::Report::Fields& fields) {
  json object = json::object();
  for (const auto& [name, value] : fields) object[name] = ValueJson(value);
  return object;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!digits()) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

Harness::Harness(std::istream& commands, std::ostream& answers, double clockStart)
    : VirtualBackend(clockStart), commands_(commands), answers_(answers) {}

void Harness::Answer(const std::string& json) {
  if (answersLost_) return;
  errno = 0;
  answers_ << json << '\n' << std::flush;
  if (answers_ && afterAnswer_) afterAnswer_();
  if (!answers_) {
    const int error = errno;
    answersLost_ = true;
    // A stop signal that cut the write short: the run ends as the signal asks, no failure.
    if (error == EINTR && hosts::common::StopSignalled()) throw platform::ProgramEnd{0};
    // No one can be told anything any more: say so where someone may see it, and stop.
    answersFailed_ = true;
    std::cerr << "flightsim: cannot write the answers: " << (error ? std::strerror(error) : "write failed") << '\n';
    throw platform::ProgramEnd{1};
  }
}

namespace {
// Answers quote what was read; bytes that are not UTF-8 are replaced rather than refused by the
// JSON writer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

namespace {
// The recording's F12 presses the running wait passed, if any: each picture then shown and its
// frame's number.
void AddScreenshots(json& answer, std::vector<std::pair<std::int64_t, long>>& passed) {
  if (passed.empty()) return;
  json shots = json::array();
  for (const auto& [picture, frame] : passed) {
    json shot = {{"picture", picture}};
    if (frame > 0) shot["frame"] = frame;
    shots.push_back(shot);
  }
  answer["screenshots"] = shots;
  passed.clear();
}
}  // namespace

void Harness::Refuse(std::string_view why) {
  refused_ = true;
  Answer(Dump(json{{"ok", false}, {"error", "line " + std::to_string(lineNumber_) + ": " + std::string(why)}}));
}

void Harness::AnswerWait(const platform::Platform& platform) {
  waitPending_ = false;
  json answer = {{"ok", true}, {"time", TimeOf(platform)}};
  if (replayEnded_) answer["replayEnded"] = true;
  AddScreenshots(answer, screenshotsSinceAnswer_);
  if (lostSinceAnswer_ > 0) {
    answer["ok"] = false;
    answer["error"] = "line " + std::to_string(lineNumber_) + ": " + firstLossSinceAnswer_;
    answer["lost"] = lostSinceAnswer_;
    lostSinceAnswer_ = 0;
  }
  AddDropped(answer, TakeDroppedRepeats());
  Answer(Dump(answer));
}

long Harness::TakeDroppedRepeats() {
  const long dropped = repeatsDroppedSinceAnswer_;
  repeatsDroppedSinceAnswer_ = 0;
  return dropped;
}

void Harness::AnswerKeys(long dropped) {
  // The key buffer holds 15 keys, as the PC's did; what does not fit is dropped, and said so.
  if (dropped > 0) {
    Answer(Dump(json{{"ok", true}, {"dropped", dropped}}));
  } else {
    Answer(R"({"ok":true})");
  }
}

void Harness::LosePicture(const std::string& why) {
  writeFailed_ = true;
  if (lostSinceAnswer_++ == 0) firstLossSinceAnswer_ = why;
  if (lostSinceFrames_++ == 0) firstLossSinceFrames_ = why;
}

void Harness::OnTimeAdvanced(platform::Platform& platform) {
  if (hosts::common::StopSignalled()) platform.RequestStop();
}

void Harness::OnPoll(platform::Platform& platform) {
  VirtualBackend::OnPoll(platform);
  if (hosts::common::StopSignalled()) {
    platform.RequestStop();
    return;
  }
  DeliverRepeats(platform);
  if (!readingStarted_) {
    // The program has run to its first poll: now the first command is read.
    readingStarted_ = true;
    ReadCommands(platform);
    return;
  }
  if (waitPending_ && platform.nowNanoseconds() >= waitUntilNs_) {
    AnswerWait(platform);
    ReadCommands(platform);
  }
}

void Harness::ReadCommands(platform::Platform& platform) {
  std::string line;
  for (;;) {
    // A signal ends the program at once, even with commands still waiting to be read. (A read
    // that starts after the signal returns at once: the handler empties standard input.)
    if (hosts::common::StopSignalled()) throw platform::ProgramEnd{0};
    const LineRead read = ReadBoundedLine(commands_, line, kLongestLine);
    if (read == LineRead::kEnd) break;
    ++lineNumber_;
    if (read == LineRead::kTooLong) {
      Refuse("a line longer than " + std::to_string(kLongestLine) + " bytes: " + Quote(line));
      endedByCommand_ = true;
      throw platform::ProgramEnd{2};
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Execute(platform, line)) return;
  }
  // End of the commands acts as `end`; so does a signal that interrupted the read.
  endedByCommand_ = true;
  throw platform::ProgramEnd{0};
}

void Harness::RunCommandLine(platform::Platform& platform, std::string_view line) {
  ++lineNumber_;
  Execute(platform, line);
}

// One row per command: its name, how it takes what follows the name, and what runs it; what each
// does is the README's table of commands. A refusal of missing or extra arguments names the command
// and says what it takes.
const std::vector<Harness::Command>& Harness::Commands() {
  using Rule = ArgumentRule;
  static const std::vector<Command> commands = {
      {"wait", Rule::kOneWord, "a time", "time", &Harness::Wait},
      {"key", Rule::kWords, "at least one key name", "", &Harness::Key},
      {"type", Rule::kText, "a text", "", &Harness::Type},
      {"state", Rule::kNone, "", "", &Harness::State},
      {"text", Rule::kNone, "", "", &Harness::Text},
      {"screenshot", Rule::kName, "a file name", "", &Harness::Screenshot},
      {"frames", Rule::kName, "a folder or 'off'", "", &Harness::Frames},
      {"press", Rule::kOneWord, "a key name", "key name", &Harness::Press},
      {"release", Rule::kOneWord, "a key name", "key name", &Harness::Release},
      {"end", Rule::kNone, "", "", &Harness::End},
  };
  return commands;
}

bool Harness::Execute(platform::Platform& platform, std::string_view line) {
  if (line.empty() || line.front() == '#') return false;
  // The command is everything before the first space, blanks after it included.
  const std::string_view name = line.substr(0, line.find(' '));
  const auto& commands = Commands();
  const auto row = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
  if (row == commands.end()) {
    Refuse("unknown command " + Quote(name));
    return false;
  }
  // Blanks after the last argument mean nothing, but a text to type is the whole rest of its line.
  if (row->rule != ArgumentRule::kText) {
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  }
  const std::size_t space = line.find(' ');
  Arguments arguments;
  arguments.rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  // Mended: blanks between a command and its argument are one separator (`frames  off` made a
  // folder named " off"), except before a text to type.
  if (row->rule != ArgumentRule::kText) {
    while (!arguments.rest.empty() && IsBlank(arguments.rest.front())) arguments.rest.remove_prefix(1);
  }
  arguments.words = SplitWords(arguments.rest);
  const std::string command(row->name);
  switch (row->rule) {
    case ArgumentRule::kNone:
      if (!arguments.words.empty()) {
        Refuse(command + " takes no argument");
        return false;
      }
      break;
    case ArgumentRule::kOneWord:
      if (arguments.words.size() != 1) {
        Refuse(command + (arguments.words.empty() ? " needs " + std::string(row->needs)
                                                  : " takes one " + std::string(row->takesOne)));
        return false;
      }
      break;
    case ArgumentRule::kWords:
      if (arguments.words.empty()) {
        Refuse(command + " needs " + std::string(row->needs));
        return false;
      }
      break;
    case ArgumentRule::kText:
      if (space == std::string_view::npos) {
        Refuse(command + " needs " + std::string(row->needs));
        return false;
      }
      break;
    case ArgumentRule::kName:
      if (arguments.rest.empty()) {
        Refuse(command + " needs " + std::string(row->needs));
        return false;
      }
      break;
  }
  return (this->*(row->run))(platform, arguments);
}

bool Harness::RefusedForReplay() {
  if (!watchingReplay_) return false;
  Refuse("the replay owns the keys (key, type, press and release are for a game being played)");
  return true;
}

void Harness::WatchReplay() {
  watchingReplay_ = true;
  TakeTimeFromOutside();
}

void Harness::ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) {
  replayEnded_ = true;
  replayComplete_ = complete;
  replayProblem_ = why;
  if (waitPending_) AnswerWait(platform);
  // The game stands where the recording stopped: what follows reads it, and waits answer at once.
  ReadCommands(platform);
}

void Harness::RecordedScreenshot(std::int64_t picturesShown) {
  const long frame = framesDir_.empty() ? 0 : static_cast<long>(picturesShown) - picturesBeforeFrames_;
  screenshotsSinceAnswer_.emplace_back(picturesShown, frame > 0 ? frame : 0);
}

bool Harness::Wait(platform::Platform& platform, const Arguments& arguments) {
  const std::string_view time = arguments.words[0];
  const bool relative = time.front() == '+';
  const auto seconds = ParseDecimal(time);
  if (!seconds) {
    Refuse("bad time " + Quote(time) + " (a decimal number of seconds)");
    return false;
  }
  const double target = relative ? platform.now() + *seconds : *seconds;
  if (target > kLatestWait) {
    Refuse("a wait reaches at most " + std::to_string(static_cast<long>(kLatestWait)) + " seconds after start");
    return false;
  }
  const auto targetNs = static_cast<std::int64_t>(std::llround(target * 1e9));
  if (targetNs <= platform.nowNanoseconds() || replayEnded_) {
    AnswerWait(platform);
    return false;
  }
  waitUntilNs_ = targetNs;
  waitPending_ = true;
  return true;
}

bool Harness::Key(platform::Platform& platform, const Arguments& arguments) {
  if (RefusedForReplay()) return false;
  std::vector<std::string> keys;
  for (auto name : arguments.words) {
    auto key = KeyForName(name);
    if (!key) {
      Refuse("unknown key " + Quote(name));
      return false;
    }
    keys.push_back(std::move(*key));
  }
  long dropped = 0;
  for (auto& key : keys) dropped += platform.keys().Push(std::move(key)) ? 0 : 1;
  AnswerKeys(dropped);
  return false;
}

bool Harness::Type(platform::Platform& platform, const Arguments& arguments) {
  if (RefusedForReplay()) return false;
  for (char c : arguments.rest) {
    if (c < 32 || c > 126) {
      Refuse("type takes printable characters only");
      return false;
    }
  }
  long dropped = 0;
  for (char c : arguments.rest) dropped += platform.keys().Push(std::string(1, c)) ? 0 : 1;
  AnswerKeys(dropped);
  return false;
}

bool Harness::State(platform::Platform& platform, const Arguments&) {
  const platform::Report report = reporter_ ? reporter_() : platform::Report{};
  json answer = {{"ok", true}, {"time", TimeOf(platform)}, {"scene", report.scene}};
  for (const auto& [group, fields] : report.groups) answer[group] = FieldsJson(fields);
  for (const auto& [list, records] : report.lists) {
    json rows = json::array();
    for (const platform::Report::Fields& record : records) rows.push_back(FieldsJson(record));
    answer[list] = rows;
  }
  answer["screen"] = {{"background", platform.screen().background()},
                      {"presetRowScan", platform.crtc().presetRowScan()}};
  Answer(Dump(answer));
  return false;
}

bool Harness::Text(platform::Platform& platform, const Arguments&) {
  Answer(Dump(json{{"ok", true}, {"rows", platform.screen().TextRows()}}));
  return false;
}

bool Harness::Screenshot(platform::Platform& platform, const Arguments& arguments) {
  const std::string path(arguments.rest);
  if (const std::string refused = hosts::common::CheckWritablePath(path); !refused.empty()) {
    Refuse("will not write '" + path + "': " + refused);
    return false;
  }
  const auto& screen = platform.screen();
  const std::string failed =
      hosts::common::WritePalettePng(path, screen.pixels().data(), platform::kScreenWidth, platform::kScreenHeight,
                                     hosts::common::PaletteColours(screen.palette()));
  if (!failed.empty()) {
    // Not a bad command but a failed write: told, and the exit status becomes 1.
    writeFailed_ = true;
    Answer(Dump(json{{"ok", false},
                     {"error", "line " + std::to_string(lineNumber_) + ": cannot write '" + path + "': " + failed}}));
    return false;
  }
  Answer(R"({"ok":true})");
  return false;
}

bool Harness::Frames(platform::Platform&, const Arguments& arguments) {
  if (arguments.rest == "off") {
    AnswerFramesOff();
    return false;
  }
  if (const std::string failed = StopFrames(); !failed.empty()) {
    writeFailed_ = true;
    std::cerr << "flightsim: " << failed << '\n';
  }
  const std::string dir(arguments.rest);
  if (dir.find('\0') != std::string::npos) {
    Refuse("a folder name cannot hold a NUL byte");
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  std::string why = error ? error.message() : std::string();
  if (why.empty() && !std::filesystem::is_directory(dir, error)) why = "it is not a folder";
  // Mended: an earlier run's pictures would be overwritten from 000001.png on, and its later ones
  // left beside an index that does not list them.
  if (why.empty()) {
    const std::filesystem::directory_iterator entries(dir, error);
    if (error) {
      why = error.message();
    } else if (entries != std::filesystem::directory_iterator()) {
      why = "the folder is not empty (frames go into a new or an empty folder)";
    }
  }
  // The index starts empty and grows a line per picture, each line on disk as it is written.
  if (why.empty())
    why = hosts::common::WriteFileAtomically(PathJoin(dir, "index.txt"), "", hosts::common::Durability::kFolderSync);
  if (!why.empty()) {
    Refuse("cannot write frames to '" + dir + "': " + why);
    return false;
  }
  framesDir_ = dir;
  framesWritten_ = 0;
  picturesBeforeFrames_ = pictures();
  lostSinceFrames_ = 0;
  Answer(R"({"ok":true})");
  return false;
}

bool Harness::Press(platform::Platform& platform, const Arguments& arguments) {
  if (RefusedForReplay()) return false;
  const std::string_view name = arguments.words[0];
  auto key = KeyForName(name);
  if (!key) {
    Refuse("unknown key " + Quote(name));
    return false;
  }
  if (!typematic_.KeyDown(HeldKeyId(*key), platform.nowNanoseconds())) {
    Refuse("key " + Quote(name) + " is held already");
    return false;
  }
  AnswerKeys(platform.keys().Push(std::move(*key)) ? 0 : 1);
  return false;
}

bool Harness::Release(platform::Platform&, const Arguments& arguments) {
  if (RefusedForReplay()) return false;
  const std::string_view name = arguments.words[0];
  const auto key = KeyForName(name);
  if (!key) {
    Refuse("unknown key " + Quote(name));
    return false;
  }
  const platform::Typematic::KeyId id = HeldKeyId(*key);
  if (!typematic_.Held(id)) {
    Refuse("key " + Quote(name) + " is not held");
    return false;
  }
  typematic_.KeyUp(id);
  Answer(R"({"ok":true})");
  return false;
}

void Harness::DeliverRepeats(platform::Platform& platform) {
  // Each repeat reaches the buffer at the first poll at or after its time: nothing reads the
  // buffer between polls, so the game sees what a key repeating on its own clock would give.
  for (const auto& repeat : typematic_.Due(platform.nowNanoseconds())) {
    if (!platform.keys().Push(KeyOfHeldKeyId(repeat.key))) ++repeatsDroppedSinceAnswer_;
  }
}

bool Harness::End(platform::Platform&, const Arguments&) {
  Answer(R"({"ok":true})");
  endedByCommand_ = true;
  throw platform::ProgramEnd{0};
}

void Harness::AnswerFramesOff() {
  const std::string failed = StopFrames();
  const long lost = lostSinceFrames_;
  lostSinceFrames_ = 0;
  const std::string where = "line " + std::to_string(lineNumber_) + ": ";
  if (lost > 0) {
    Answer(Dump(json{{"ok", false},
                     {"error", where + std::to_string(lost) + " pictures lost, the first: " + firstLossSinceFrames_},
                     {"lost", lost}}));
  } else if (!failed.empty()) {
    writeFailed_ = true;
    Answer(Dump(json{{"ok", false}, {"error", where + failed}, {"lost", 0}}));
  } else {
    Answer(R"({"ok":true})");
  }
}

std::string Harness::StopFrames() {
  if (framesDir_.empty()) return {};
  std::string failed;
  // The pictures were not synced one by one: one sync here brings them all to the disk.
  if (const std::string unsynced = hosts::common::SyncFilesystemOf(framesDir_); !unsynced.empty()) {
    failed = "cannot sync '" + framesDir_ + "': " + unsynced;
  }
  framesDir_.clear();
  return failed;
}

void Harness::Show(const platform::ShownPicture& picture, double now) {
  VirtualBackend::Show(picture, now);
  if (framesDir_.empty()) return;
  std::vector<std::uint8_t> shown;
  platform::ComposeShownPicture(picture, shown);
  ++framesWritten_;
  char name[32];
  std::snprintf(name, sizeof name, "%06ld.png", framesWritten_);
  const std::string path = PathJoin(framesDir_, name);
  if (const std::string failed = hosts::common::WritePalettePng(
          path, shown.data(), platform::kScreenWidth, platform::kScreenHeight,
          hosts::common::PaletteColours(picture.palette), hosts::common::Durability::kFolderSync);
      !failed.empty()) {
    LosePicture("cannot write '" + path + "': " + failed);
    return;
  }
  const std::string entry = std::to_string(framesWritten_) + ' ' + Seconds(std::llround(now * 1e9)).dump() + '\n';
  if (const std::string failed = hosts::common::AppendToFile(PathJoin(framesDir_, "index.txt"), entry);
      !failed.empty()) {
    LosePicture("cannot write '" + PathJoin(framesDir_, "index.txt") + "': " + failed);
  }
}

int Harness::Finish(platform::Platform& platform, int status) {
  try {
    if (waitPending_ && !endedByCommand_) {
      waitPending_ = false;
      json answer = {{"ok", lostSinceAnswer_ == 0}, {"exit", status}, {"time", TimeOf(platform)}};
      AddScreenshots(answer, screenshotsSinceAnswer_);
      if (lostSinceAnswer_ > 0) {
        answer["error"] = "line " + std::to_string(lineNumber_) + ": " + firstLossSinceAnswer_;
        answer["lost"] = lostSinceAnswer_;
      }
      AddDropped(answer, TakeDroppedRepeats());
      Answer(Dump(answer));
    }
  } catch (const platform::ProgramEnd&) {
    // The answers could not be written; that is already told.
  }
  if (const std::string failed = StopFrames(); !failed.empty()) {
    writeFailed_ = true;
    std::cerr << "flightsim: " << failed << '\n';
  }
  if (!replayComplete_) std::cerr << "flightsim: " << replayProblem_ << '\n';
  if (refused_) return 2;
  if (answersFailed_ || writeFailed_ || !replayComplete_) return 1;
  return endedByCommand_ ? 0 : status;
}

}  // namespace hosts::harness
