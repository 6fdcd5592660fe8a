#include "hosts/window/kept_replays.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>
#include <vector>

#include "hosts/common/atomic_file.hpp"
#include "hosts/common/small_file.hpp"

namespace hosts::window {

namespace {

constexpr std::string_view kPrefix = "flightsim-";
constexpr std::string_view kSuffix = ".replay";
// No player starts this many games in one second; a folder that claims them is not worth filling.
constexpr int kMostInOneSecond = 9999;
// The written list holds a line a replay, a few dozen at most; more is not that list.
constexpr std::size_t kLargestWrittenList = 64 * 1024;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// One replay the program wrote, as the written list has it: what it was when it was put in place.
struct WrittenReplay {
  std::string name;
  unsigned long long inode = 0;
  long long size = 0;
};

std::optional<WrittenReplay> AsWritten(const std::filesystem::path& folder, const std::string& name) {
  struct stat st {};
  if (lstat((folder / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return WrittenReplay{name, static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size)};
}

// Lines of "NAME INODE SIZE"; a line that is not one is dropped (its file is then never removed).
std::vector<WrittenReplay> ParseWrittenList(const std::string& text) {
  std::vector<WrittenReplay> written;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    WrittenReplay replay;
    std::string rest;
    if (!(fields >> replay.name >> replay.inode >> replay.size) || (fields >> rest)) continue;
    if (!IsKeptReplayName(replay.name)) continue;
    written.push_back(replay);
  }
  return written;
}

bool Exists(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::filesystem::path> KeptReplaysFolder(const Environment& environment) {
  const auto state = WindowStatePath(environment);
  if (!state) return std::nullopt;
  return state->parent_path() / "replays";
}

std::string KeptReplayName(const std::tm& localTime, int sequence) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
  std::string name = std::string(kPrefix) + stamp;
  if (sequence > 1) name.append("-").append(std::to_string(sequence));
  name.append(kSuffix);
  return name;
}

bool IsKeptReplayName(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  std::string_view stamp = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // YYYYMMDD-HHMMSS, then perhaps -N (N from 2).
  if (stamp.size() < 15 || !AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9, 6))) {
    return false;
  }
  const std::string_view sequence = stamp.substr(15);
  if (sequence.empty()) return true;
  return sequence.size() >= 2 && sequence[0] == '-' && AllDigits(sequence.substr(1)) && sequence[1] != '0' &&
         sequence != "-1";
}

std::variant<KeptRecording, std::string> StartKeptRecording(const std::filesystem::path& folder,
                                                            const std::tm& localTime) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder.string() + ": cannot be created (" + error.message() + ")";
  for (int sequence = 1; sequence <= kMostInOneSecond; ++sequence) {
    const std::string name = KeptReplayName(localTime, sequence);
    const std::filesystem::path path = folder / name;
    const std::string part = hosts::common::replay::PartPath(path.string());
    if (Exists(path) || Exists(part)) continue;
    auto created = hosts::common::replay::FileSink::Create(path.string());
    if (auto* sink = std::get_if<std::unique_ptr<hosts::common::replay::FileSink>>(&created)) {
      return KeptRecording{std::move(*sink), name};
    }
    // Another game took the name in the meantime: the next one.
    if (Exists(path) || Exists(part)) continue;
    return std::get<std::string>(created);
  }
  return folder.string() + ": holds " + std::to_string(kMostInOneSecond) + " replays of this second already";
}

// Mended: the one place the program removes files it did not just make as temporaries; kept to
// its own listed replays, so the setting cannot fill the disk nor take anything else.
std::string KeepLastReplays(const std::filesystem::path& folder, const std::string& name, int keep) {
  const std::string listPath = (folder / kWrittenList).string();
  const hosts::common::SmallFile list = hosts::common::ReadSmallFile(listPath, kLargestWrittenList);
  // A list that cannot be read is not replaced: the replays it names would be forgotten.
  if (list.outcome == hosts::common::SmallFile::Outcome::kRefused) return list.reason;
  std::vector<WrittenReplay> written = list.outcome == hosts::common::SmallFile::Outcome::kRead
                                           ? ParseWrittenList(list.text)
                                           : std::vector<WrittenReplay>{};
  std::erase_if(written, [&](const WrittenReplay& replay) { return replay.name == name; });
  const auto added = AsWritten(folder, name);
  if (!added) return (folder / name).string() + ": not in place, so not listed";
  written.push_back(*added);
  std::string problem;
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
  std::vector<WrittenReplay> still;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const WrittenReplay& replay = written[i];
    if (i + kept >= written.size()) {
      still.push_back(replay);
      continue;
    }
    const auto now = AsWritten(folder, replay.name);
    // Gone, or no longer the file the program wrote (replaced by another): forgotten, left alone.
    if (!now || now->inode != replay.inode || now->size != replay.size) continue;
    if (unlink((folder / replay.name).c_str()) != 0 && errno != ENOENT) {
      if (problem.empty())
        problem = (folder / replay.name).string() + ": cannot be removed (" + std::strerror(errno) + ")";
      still.push_back(replay);  // tried again next time
    }
  }
  std::string text;
  for (const WrittenReplay& replay : still) {
    text += replay.name + " " + std::to_string(replay.inode) + " " + std::to_string(replay.size) + "\n";
  }
  if (const std::string failed = hosts::common::WriteFileAtomically(listPath, text); !failed.empty()) {
    return listPath + ": cannot be written (" + failed + ")";
  }
  return problem;
}

}  // namespace hosts::window
