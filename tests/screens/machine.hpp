#pragma once
// The game on the virtual machine, and ways of reading what its screen shows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/game_machine.hpp"

namespace screens_test {

using Machine = test_support::GameMachine;

// One expected line of a text screen: its text and the colour of its glyphs (ignored when the
// line is empty).
struct ExpectedLine {
  std::string text;
  int colour = 0;
};

// The 25 rows of 80 characters a freshly cleared screen shows with these lines from row 1.
inline std::vector<std::string> TextGrid(const std::vector<ExpectedLine>& lines) {
  std::vector<std::string> rows(platform::kTextRows, std::string(platform::kTextColumns, ' '));
  for (std::size_t i = 0; i < lines.size() && i < rows.size(); ++i)
    rows[i].replace(0, lines[i].text.size(), lines[i].text);
  return rows;
}

// The attributes of the lit (non-zero) pixels in a text cell, or in a whole text row.
inline std::set<int> LitColoursInCell(const platform::Screen& screen, int row, int column) {
  std::set<int> colours;
  for (int y = (row - 1) * platform::kCellHeight; y < row * platform::kCellHeight; ++y) {
    for (int x = (column - 1) * platform::kCellWidth; x < column * platform::kCellWidth; ++x) {
      if (screen.At(x, y) != 0) colours.insert(screen.At(x, y));
    }
  }
  return colours;
}

inline std::set<int> LitColoursInRow(const platform::Screen& screen, int row) {
  std::set<int> colours;
  for (int column = 1; column <= platform::kTextColumns; ++column) colours.merge(LitColoursInCell(screen, row, column));
  return colours;
}

// What a text screen should look like: the rows, and for each row the one colour of its glyphs.
inline void ExpectTextScreen(const platform::Screen& screen, const std::vector<ExpectedLine>& lines) {
  const std::vector<std::string> rows = screen.TextRows();
  const std::vector<std::string> expected = TextGrid(lines);
  for (int row = 1; row <= platform::kTextRows; ++row) {
    EXPECT_EQ(rows[row - 1], expected[row - 1]) << "row " << row;
    const bool blank = expected[row - 1].find_first_not_of(' ') == std::string::npos;
    const std::set<int> wanted = blank ? std::set<int>{} : std::set<int>{lines[row - 1].colour};
    EXPECT_EQ(LitColoursInRow(screen, row), wanted) << "colour of row " << row;
  }
}

}  // namespace screens_test
