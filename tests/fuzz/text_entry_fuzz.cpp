// The text entry fed any keys: the answer rules for any line, and whole entries typed through the
// key buffer a burst at a time. The answer is what a player who pressed those keys would expect,
// the line never grows past its longest, and the cursor ends at the start of the next row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/harness/virtual_backend.hpp"
#include "platform/keyboard.hpp"
#include "platform/platform.hpp"
#include "platform/text_entry.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

void CheckAnswerRules(std::string_view line) {
  const std::optional<std::string> answer = platform::ParseAnswer(line);
  const std::size_t first = line.find_first_not_of(" \t");
  const std::string_view rest = first == std::string_view::npos ? std::string_view{} : line.substr(first);
  const bool quoted = !rest.empty() && rest.front() == '"';
  if (!quoted && rest.find(',') != std::string_view::npos) {
    fuzz::Require(!answer, "a comma outside quotes is refused");
    return;
  }
  if (!answer) {
    // Only text after a closing quote can refuse a quoted line.
    const std::size_t close = rest.find('"', 1);
    fuzz::Require(quoted && close != std::string_view::npos &&
                      rest.substr(close + 1).find_first_not_of(" \t") != std::string_view::npos,
                  "a line is refused only for a comma or text after the closing quote");
    return;
  }
  fuzz::Require(line.find(*answer) != std::string_view::npos, "the answer is a piece of the line");
  if (quoted) {
    fuzz::Require(answer->find('"') == std::string::npos, "a quoted answer stops at the next quote");
  } else {
    fuzz::Require(answer->empty() || (answer->front() != ' ' && answer->front() != '\t'), "leading blanks are dropped");
    fuzz::Require(answer->empty() || answer->back() != ' ', "trailing spaces are dropped");
  }
}

// What a player expects from a sequence of keys: the typed line as it stands and, once Enter
// ends an acceptable line, the answer.
struct EntryModel {
  std::string line;
  std::optional<std::string> answer;

  void Press(const std::string& key) {
    if (answer || key.size() != 1) return;  // extended keys do nothing here
    const char c = key[0];
    if (c == platform::kEnterChar) {
      answer = platform::ParseAnswer(line);
      line.clear();  // a refused line starts again after "Redo from start"
    } else if (c == platform::kBackspaceChar) {
      if (!line.empty()) line.pop_back();
    } else if (((c >= 32 && c < 127) || c == platform::kTabChar) && line.size() < platform::Platform::kLongestLine) {
      line.push_back(c);
    }
  }
};

// One key from the fuzzer's bytes: Enter and Backspace often, extended keys, and every single
// byte (control characters, Escape, Tab, bytes above 127).
std::string NextKey(fuzz::Input& in) {
  const std::uint8_t b = in.Byte();
  if (b >= 0xF0) return platform::ExtendedKey(static_cast<char>(in.Byte()));
  if (b >= 0xE8) return std::string(1, platform::kEnterChar);
  if (b >= 0xE0) return std::string(1, platform::kBackspaceChar);
  if (b == 0) return std::string(1, 'z');  // the empty text is no key
  return std::string(1, static_cast<char>(b));
}

void TypeEntries(fuzz::Input& in) {
  hosts::harness::VirtualBackend backend;
  platform::Platform machine(backend);
  machine.OpenScreen();

  std::vector<std::string> accepted;  // every key the buffer took, in order
  backend.onPoll = [&](platform::Platform& p) {
    // A burst of keys at this poll, most of them overflowing a full buffer; once the bytes run
    // out, Enter until the entry ends.
    const int burst = in.empty() ? 1 : in.Byte() % 24;
    for (int i = 0; i < burst; ++i) {
      std::string key = in.empty() ? std::string(1, platform::kEnterChar) : NextKey(in);
      if (p.keys().Push(key)) accepted.push_back(std::move(key));
      fuzz::Require(p.keys().Size() <= platform::KeyQueue::kCapacity, "the buffer holds at most 15 keys");
    }
  };

  std::size_t consumed = 0;
  for (int entry = 0; entry < 4 && !in.empty(); ++entry) {
    machine.Locate(1 + in.Byte() % 25, 1 + in.Byte() % 80);
    const std::string prompt = in.Text(100);
    const std::string answer = machine.InputLine(prompt);

    // The keys this entry read are the ones the buffer took and no longer holds.
    const std::size_t readUpTo = accepted.size() - machine.keys().Size();
    EntryModel model;
    for (std::size_t i = consumed; i < readUpTo; ++i) {
      fuzz::Require(!model.answer, "the entry reads no key after the Enter that ends it");
      model.Press(accepted[i]);
    }
    consumed = readUpTo;
    fuzz::Require(model.answer.has_value(), "the entry ends only at an Enter on an acceptable line");
    fuzz::Require(answer == *model.answer, "the answer is the one the keys typed");
    fuzz::Require(answer.size() <= platform::Platform::kLongestLine, "the line never exceeds 255");
    fuzz::Require(machine.screen().column() == 1, "after Enter the cursor is at column 1");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnswerRules(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::Input in(data, size);
  TypeEntries(in);
  return 0;
}
