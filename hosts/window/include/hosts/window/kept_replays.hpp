#pragma once
// The replays kept without asking (`record_replays = true`): every window game recorded in the
// state folder's replays/ as flightsim-YYYYMMDD-HHMMSS.replay, the last few kept. The program
// removes only replays it wrote there itself, which it lists in replays/written.txt; a file it did
// not write, or one still growing as `.part`, is never removed.
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hosts/common/replay_file.hpp"
#include "hosts/window/xdg_paths.hpp"

namespace hosts::window {

// How many of its own replays the program keeps: a player who turned the setting on and forgot it
// would otherwise fill the disk.
inline constexpr int kKeptReplays = 20;
// The list of the replays the program wrote, in the replays folder.
inline constexpr std::string_view kWrittenList = "written.txt";

// $XDG_STATE_HOME/flightsim/replays, ~/.local/state/flightsim/replays when unset.
std::optional<std::filesystem::path> KeptReplaysFolder(const Environment& environment);

// The `sequence`-th replay's name (1 for the first) of a game started at `localTime`.
std::string KeptReplayName(const std::tm& localTime, int sequence);
// Whether `name` is such a name (without `.part`).
bool IsKeptReplayName(std::string_view name);

struct KeptRecording {
  std::unique_ptr<hosts::common::replay::FileSink> sink;
  std::string name;  // in the folder
};

// Creates the folder when missing and starts a recording under the first name of `localTime` that
// neither a file nor a `.part` file has; the `.part` file's creation takes the name, so two games
// started in the same second get a name each. The recording, or why none could be started.
std::variant<KeptRecording, std::string> StartKeptRecording(const std::filesystem::path& folder,
                                                            const std::tm& localTime);

// Once the replay `name` is in place in `folder`: adds it to the written list and removes the
// oldest of the listed replays beyond the last `keep`. A listed replay is removed only while it
// is still the very file the program wrote (its name, a regular file, its inode and size). Empty,
// or what went wrong (naming the file).
std::string KeepLastReplays(const std::filesystem::path& folder, const std::string& name, int keep = kKeptReplays);

}  // namespace hosts::window
