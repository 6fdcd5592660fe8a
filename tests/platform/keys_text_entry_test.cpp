// The key buffer, lower-casing and the text entry's answer rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/keyboard.hpp"
#include "platform/text_entry.hpp"

namespace platform {
namespace {

TEST(Keys, BufferHoldsFifteenAndDropsTheRest) {
  KeyQueue queue;
  for (int i = 0; i < 100000; ++i) queue.Push(std::string(1, static_cast<char>('a' + i % 26)));
  EXPECT_EQ(queue.Size(), 15u);
  EXPECT_EQ(queue.Pop(), "a");  // the oldest first; what overflowed was dropped
  for (int i = 1; i < 15; ++i) queue.Pop();
  EXPECT_EQ(queue.Pop(), "");  // empty text when nothing is waiting
}

TEST(Keys, LowerCaseChangesOnlyCapitals) {
  EXPECT_EQ(LowerCase("AbZ_x1 \x01"
                      "P"),
            "abz_x1 \x01p");
  // The down arrow's scan code is a capital P: lower-cased it is still two characters, so it can
  // never be taken for the letter command "p".
  EXPECT_EQ(LowerCase(ExtendedKey(scan::kDown)), std::string("\0p", 2));
}

TEST(TextEntry, AnswerRules) {
  struct Case {
    const char* line;
    std::optional<std::string> answer;
  } cases[] = {
      {"", ""},
      {"y", "y"},
      {"   \t yes  ", "yes"},
      {"two words", "two words"},
      {"\"quoted, comma\"", "quoted, comma"},
      {"  \"  padded  \"  ", "  padded  "},
      {"\"unclosed rest", "unclosed rest"},
      {"a,b", std::nullopt},
      {",", std::nullopt},
      {"\"ok\" trailing", std::nullopt},
      {"\"ok\",", std::nullopt},
      {"tab\tinside", "tab\tinside"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAnswer(c.line), c.answer) << '[' << c.line << ']';
}

}  // namespace
}  // namespace platform
