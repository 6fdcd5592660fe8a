#pragma once
// What a host can be asked to tell of the game: its scene, groups of named values and lists of
// records, each record a row of named values, all in the game's order. The game fills one in; the
// machine and the hosts only pass the names and values on, knowing nothing of what they mean.
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

struct Report {
  using Value = std::variant<long, double, std::string>;
  using Fields = std::vector<std::pair<std::string, Value>>;
  std::string scene = "none";
  std::vector<std::pair<std::string, Fields>> groups;
  std::vector<std::pair<std::string, std::vector<Fields>>> lists;
};
using Reporter = std::function<Report()>;

}  // namespace platform
