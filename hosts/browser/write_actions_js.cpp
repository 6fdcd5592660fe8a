// Writes the page's copy of the game's actions (actions.js) from their rows in world/actions.hpp,
// so the page's keys and gamepad buttons are the game's and never a hand copy. The build runs it:
//   write_actions_js OUTPUT
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "world/actions.hpp"

namespace {

// The window library's gamepad names as the browser's standard mapping numbers the buttons.
constexpr std::pair<std::string_view, int> kStandardButtons[] = {
    {"a", 0},
    {"b", 1},
    {"x", 2},
    {"y", 3},
    {"leftshoulder", 4},
    {"rightshoulder", 5},
    {"lefttrigger", 6},
    {"righttrigger", 7},
    {"back", 8},
    {"start", 9},
    {"leftstick", 10},
    {"rightstick", 11},
    {"dpup", 12},
    {"dpdown", 13},
    {"dpleft", 14},
    {"dpright", 15},
    {"guide", 16},
};

// Needs an exact match. Index 0 is a real button ("a"), so a caller must test for a negative
// result, not for zero.
int StandardButton(std::string_view name) {
  for (const auto& [known, index] : kStandardButtons) {
    if (known == name) return index;
  }
  return -1;
}

// An unknown button sets `problem` but does not stop the loop: the text is still finished, with -1
// in it, and a later unknown name replaces the earlier message. The caller must look at `problem`
// before using the result.
std::string ActionsScript(std::string& problem) {
  std::string script =
      "// Written by the build from the game's actions (world/actions.hpp); not to be edited.\n"
      "// Each action's key as the PC's buffer holds it, [character, scan code], and its gamepad\n"
      "// buttons in the browser's standard mapping.\n"
      "'use strict';\n"
      "self.flightsimActions = {\n";
  for (const auto& row : world::kActionRows) {
    // An extended key is two characters, the first NUL; its second is the scan code. The
    // one-character key "l" gives [108, 0].
    const bool extended = row.key.size() == 2 && row.key[0] == '\0';
    // Going through unsigned char keeps codes above 127 from turning negative where char is
    // signed.
    const int character = extended ? 0 : static_cast<unsigned char>(row.key[0]);
    const int scanCode = extended ? static_cast<unsigned char>(row.key[1]) : 0;
    std::string buttons;
    for (std::string_view name : row.padButtons) {
      // An empty name is an unfilled slot, not an unknown button.
      if (name.empty()) continue;
      const int index = StandardButton(name);
      if (index < 0) problem = "the gamepad button '" + std::string(name) + "' has no place in the standard mapping";
      buttons += (buttons.empty() ? "" : ", ") + std::to_string(index);
    }
    // The name becomes an unquoted property, so it must be a valid JavaScript identifier.
    script += "  " + std::string(row.name) + ": { key: [" + std::to_string(character) + ", " +
              std::to_string(scanCode) + "], pad: [" + buttons + "] },\n";
  }
  script += "};\n";
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_actions_js OUTPUT\n");
    return 2;
  }
  std::string problem;
  const std::string script = ActionsScript(problem);
  // Checked before the file is opened, so a bad row leaves an existing output untouched.
  if (!problem.empty()) {
    std::fprintf(stderr, "write_actions_js: %s\n", problem.c_str());
    return 1;
  }
  // Binary mode keeps each line end a single \n on Windows too.
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::fprintf(stderr, "write_actions_js: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
  // fclose comes first in the test so that the file is closed even after a short write. Buffered
  // bytes may fail only at closing, so both results count.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "write_actions_js: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
