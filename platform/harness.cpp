/*
 * Drives the program from text commands and answers each with a line of JSON. Control passes back
 * and forth at the program's polls: the first poll starts ReadCommands, which executes lines until
 * a wait lies in the future, then returns so that the program runs on. A later poll at or past
 * that time answers the wait and reads further. The `end` command, the end of input and a stop
 * signal leave by throwing ProgramEnd, and Finish then settles an unanswered wait and the exit
 * status. Each picture shown meanwhile can also be written to a folder as a PNG.
 */
#include "platform/harness.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/png_writer.hpp"
#include "platform/stop_signal.hpp"

namespace platform {
namespace {

using nlohmann::json;

// Numbers as JSON numbers; a real holding a whole number is written as an integer.
json Number(double value) {
  // Below 9e15 a double still holds every whole number exactly, so the integer loses nothing: 3.0
  // becomes 3, while 2.5 stays a real.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
    return json(static_cast<long long>(value));
  }
  return json(value);
}

// Times in seconds to the microsecond, so they read as short decimals.
json Seconds(std::int64_t ns) {
  // Adding 500 rounds to the nearest microsecond: 1499999600 ns becomes 1500000 us, written as
  // 1.5.
  const std::int64_t us = (ns + 500) / 1000;
  if (us % 1000000 == 0) return json(us / 1000000);
  return json(static_cast<double>(us) / 1e6);
}

json TimeOf(const Platform& platform) { return Seconds(platform.nowNanoseconds()); }

std::optional<std::string> KeyForName(std::string_view name) {
  if (name == "up") return ExtendedKey(scan::kUp);
  if (name == "down") return ExtendedKey(scan::kDown);
  if (name == "left") return ExtendedKey(scan::kLeft);
  if (name == "right") return ExtendedKey(scan::kRight);
  if (name == "enter") return std::string(1, kEnterChar);
  if (name == "space") return std::string(" ");
  if (name == "backspace") return std::string(1, kBackspaceChar);
  if (name == "escape") return std::string(1, kEscapeChar);
  if (name == "tab") return std::string(1, kTabChar);
  // Any other printable character names itself. The space needs its own name above, because the
  // command's words are split at spaces.
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return std::string(name);
  return std::nullopt;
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

std::optional<double> ParseSeconds(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // strtod needs a terminated string, and the view may end in the middle of a line.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole word must be a number: "5x" stops early and is refused, as are "inf" and "nan".
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

json ValueJson(const GameReport::Value& value) {
  if (const auto* i = std::get_if<long>(&value)) return json(*i);
  if (const auto* d = std::get_if<double>(&value)) return Number(*d);
  return json(std::get<std::string>(value));
}

}  // namespace

Harness::Harness(std::istream& commands, std::ostream& answers, double clockStart)
    : VirtualBackend(clockStart), commands_(commands), answers_(answers) {}

void Harness::Answer(const std::string& json) { answers_ << json << '\n' << std::flush; }

namespace {
// Answers quote what was read; bytes that are not UTF-8 are replaced rather than refused by the
// JSON writer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

void Harness::Refuse(std::string_view why) {
  // Never reset: one refused command makes Finish return 2, though the commands after it are still
  // carried out.
  refused_ = true;
  Answer(Dump(json{{"ok", false}, {"error", "line " + std::to_string(lineNumber_) + ": " + std::string(why)}}));
}

void Harness::AnswerWait(const Platform& platform) {
  Answer(Dump(json{{"ok", true}, {"time", TimeOf(platform)}}));
  waitPending_ = false;
}

void Harness::OnTimeAdvanced(Platform& platform) {
  // Lets a signal take effect as the virtual time moves, without waiting for the next poll.
  if (StopSignalled()) platform.RequestStop();
}

void Harness::OnPoll(Platform& platform) {
  VirtualBackend::OnPoll(platform);
  if (StopSignalled()) {
    platform.RequestStop();
    return;
  }
  if (!readingStarted_) {
    // The program has run to its first poll: now the first command is read.
    readingStarted_ = true;
    ReadCommands(platform);
    return;
  }
  // The answer carries the time actually reached, which may be later than the time asked for.
  if (waitPending_ && platform.nowNanoseconds() >= waitUntilNs_) {
    AnswerWait(platform);
    ReadCommands(platform);
  }
}

void Harness::ReadCommands(Platform& platform) {
  std::string line;
  for (;;) {
    // A signal ends the program at once, even with commands still waiting to be read. (A read
    // that starts after the signal returns at once: the handler closes standard input.)
    if (StopSignalled()) throw ProgramEnd{0};
    // The read blocks while the program stands still, so virtual time does not move between
    // commands.
    if (!std::getline(commands_, line)) break;
    // Counts blank and comment lines too, so the number in a refusal matches the line in the
    // input.
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Execute(platform, line)) return;
  }
  // End of the commands acts as `end`; so does a signal that interrupted the read.
  endedByCommand_ = true;
  throw ProgramEnd{0};
}

void Harness::RunCommandLine(Platform& platform, std::string_view line) {
  ++lineNumber_;
  Execute(platform, line);
}

bool Harness::Execute(Platform& platform, std::string_view line) {
  // Blank lines and comments get no answer at all.
  if (line.empty() || line.front() == '#') return false;
  const std::size_t space = line.find(' ');
  const std::string_view command = line.substr(0, space);
  // Kept unsplit because the text of `type` and the names for `screenshot` and `frames` may
  // contain spaces.
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  const auto words = SplitWords(rest);

  if (command == "wait") {
    if (words.size() != 1) {
      Refuse(words.empty() ? "wait needs a time" : "wait takes one time");
      return false;
    }
    const bool relative = words[0].front() == '+';
    const auto seconds = ParseSeconds(relative ? words[0].substr(1) : words[0]);
    // "+-0" needs the last test: it parses to minus zero, which is not below zero. A lone "+"
    // leaves an empty number and is refused too.
    if (!seconds || (relative && *seconds < 0) || (relative && words[0].size() > 1 && words[0][1] == '-')) {
      Refuse("bad time '" + std::string(words[0]) + "'");
      return false;
    }
    const double target = relative ? platform.now() + *seconds : *seconds;
    // Capping at 9e9 seconds keeps large targets within 64 bits: 9e18 ns is below the limit of
    // about 9.22e18.
    const auto targetNs = static_cast<std::int64_t>(std::llround(std::min(target, 9e9) * 1e9));
    // A time already reached is answered at once, and reading goes on without letting the program
    // run.
    if (targetNs <= platform.nowNanoseconds()) {
      AnswerWait(platform);
      return false;
    }
    waitUntilNs_ = targetNs;
    waitPending_ = true;
    return true;
  }
  if (command == "key") {
    if (words.empty()) {
      Refuse("key needs at least one key name");
      return false;
    }
    // All names are resolved before the first key is pushed, so a line with an unknown name pushes
    // none.
    std::vector<std::string> keys;
    for (auto name : words) {
      auto key = KeyForName(name);
      if (!key) {
        Refuse("unknown key '" + std::string(name) + "'");
        return false;
      }
      keys.push_back(std::move(*key));
    }
    for (auto& key : keys) platform.keys().Push(std::move(key));
    Answer(R"({"ok":true})");
    return false;
  }
  if (command == "type") {
    if (space == std::string_view::npos) {
      Refuse("type needs a text");
      return false;
    }
    // Checked in full first, so that a refused text types nothing. A signed char above 127 is
    // negative and fails the lower bound.
    for (char c : rest) {
      if (c < 32 || c > 126) {
        Refuse("type takes printable characters only");
        return false;
      }
    }
    for (char c : rest) platform.keys().Push(std::string(1, c));
    Answer(R"({"ok":true})");
    return false;
  }
  if (command == "state" || command == "text" || command == "end") {
    if (!words.empty()) {
      Refuse(std::string(command) + " takes no argument");
      return false;
    }
  }
  if (command == "state") {
    const GameReport report = platform.Report();
    json mission = json::object();
    for (const auto& [name, value] : report.mission) mission[name] = ValueJson(value);
    json enemies = json::array();
    for (const auto& e : report.enemies) {
      enemies.push_back({{"bearing", Number(e.bearing)},
                         {"screenY", Number(e.screenY)},
                         {"range", Number(e.range)},
                         {"status", Number(e.status)}});
    }
    json answer = {{"ok", true},
                   {"time", TimeOf(platform)},
                   {"scene", report.scene},
                   {"mission", mission},
                   {"enemies", enemies},
                   {"screen",
                    {{"background", platform.screen().background()},
                     {"presetRowScan", platform.crtc().presetRowScan()}}}};
    Answer(Dump(answer));
    return false;
  }
  if (command == "text") {
    Answer(Dump(json{{"ok", true}, {"rows", platform.screen().TextRows()}}));
    return false;
  }
  if (command == "screenshot") {
    if (rest.empty()) {
      Refuse("screenshot needs a file name");
      return false;
    }
    const std::string path(rest);
    const auto& screen = platform.screen();
    // Saves the screen's own pixels and palette; unlike a frame, they do not pass through
    // ComposeShownPicture.
    if (!WritePalettePng(path, screen.pixels().data(), kScreenWidth, kScreenHeight,
                         PaletteColours(screen.palette()))) {
      Refuse("cannot write '" + path + "'");
      return false;
    }
    Answer(R"({"ok":true})");
    return false;
  }
  if (command == "frames") {
    if (rest.empty()) {
      Refuse("frames needs a folder or 'off'");
      return false;
    }
    if (rest == "off") {
      // A frame that could not be written is reported here, as the refusal of `frames off`, and
      // then forgotten so that a later series starts afresh.
      if (!StopFrames()) {
        Refuse(framesFailure_);
        framesFailure_.clear();
        return false;
      }
      Answer(R"({"ok":true})");
      return false;
    }
    // The running series ends before the new folder is tried, so a refusal below leaves recording
    // off.
    StopFrames();
    framesFailure_.clear();
    std::error_code error;
    std::filesystem::create_directories(std::string(rest), error);
    framesIndex_.open(std::filesystem::path(std::string(rest)) / "index.txt", std::ios::trunc);
    if (error || !framesIndex_) {
      framesIndex_.close();
      Refuse("cannot write frames to '" + std::string(rest) + "'");
      return false;
    }
    // Set only once the index file is open: a folder name that is not empty is what makes Show
    // record.
    framesDir_ = std::string(rest);
    framesWritten_ = 0;
    Answer(R"({"ok":true})");
    return false;
  }
  if (command == "end") {
    // Answered before the throw, since nothing after it in this function runs.
    Answer(R"({"ok":true})");
    endedByCommand_ = true;
    throw ProgramEnd{0};
  }
  Refuse("unknown command '" + std::string(command) + "'");
  return false;
}

bool Harness::StopFrames() {
  if (framesIndex_.is_open()) framesIndex_.close();
  framesDir_.clear();
  return framesFailure_.empty();
}

void Harness::Show(const ShownPicture& picture, double now) {
  VirtualBackend::Show(picture, now);
  if (framesDir_.empty()) return;
  std::vector<std::uint8_t> shown;
  ComposeShownPicture(picture, shown);
  // Counted before the write, so a failed frame uses up its number and leaves a gap in the index.
  // The third picture is 000003.png.
  ++framesWritten_;
  char name[32];
  std::snprintf(name, sizeof name, "%06ld.png", framesWritten_);
  const std::string path = (std::filesystem::path(framesDir_) / name).string();
  if (!WritePalettePng(path, shown.data(), kScreenWidth, kScreenHeight, PaletteColours(picture.palette))) {
    // Only the first failure is kept; later pictures are still tried.
    if (framesFailure_.empty()) framesFailure_ = "could not write frame '" + path + "'";
    return;
  }
  // An index line pairs the number with the time in seconds, such as "3 1.5", and is flushed so
  // that it can be read while the program runs.
  framesIndex_ << framesWritten_ << ' ' << Seconds(std::llround(now * 1e9)).dump() << '\n' << std::flush;
}

int Harness::Finish(Platform& platform, int status) {
  // The program ended by itself during a wait: the answer gives its exit status in place of a
  // plain time, so the reader is not left without a reply.
  if (waitPending_ && !endedByCommand_) {
    Answer(Dump(json{{"ok", true}, {"exit", status}, {"time", TimeOf(platform)}}));
    waitPending_ = false;
  }
  StopFrames();
  // A refusal outranks everything else. Otherwise a run ended by `end` or the end of input gives
  // 0, and any other passes on the program's own status.
  if (refused_) return 2;
  return endedByCommand_ ? 0 : status;
}

}  // namespace platform
