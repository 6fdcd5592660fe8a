// Printing at any cursor position: any text (control characters and bytes above 127 too), any
// number, every way of ending an item, cursor moves to any row and column, erasing back, colours.
// The cursor stays on the grid, text that fits lands where it was printed, and every pixel holds
// an attribute.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.hpp"
#include "tests/fuzz/fuzz_input.hpp"

namespace {

using platform::After;
using platform::Screen;

// The character a cell reports for a printed byte.
char Shown(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 32 && code < 127 ? c : '?';
}

After NextAfter(fuzz::Input& in) {
  switch (in.Byte() % 3) {
    case 0:
      return After::LineEnd;
    case 1:
      return After::Nothing;
    default:
      return After::ZoneMove;
  }
}

void CheckCursor(const Screen& screen) {
  fuzz::Require(screen.row() >= 1 && screen.row() <= platform::kTextRows, "cursor row within 1..25");
  // One past the last column is where the cursor waits after printing in column 80.
  fuzz::Require(screen.column() >= 1 && screen.column() <= platform::kTextColumns + 1, "cursor column within 1..81");
}

// Prints an item; when it fits in the rest of the line and nothing follows it, it must stand in
// the cells from the cursor on, with the cursor just after it.
void PrintAndCheck(Screen& screen, const std::string& item, After after, bool isNumber, long number) {
  const int row = screen.row();
  const int column = screen.column();
  if (isNumber) {
    screen.PrintNumber(number, after);
  } else {
    screen.Print(item, after);
  }
  CheckCursor(screen);
  const bool fits = !item.empty() && static_cast<long>(item.size()) <= 81L - column;
  if (!fits || after != After::Nothing) return;
  fuzz::Require(screen.row() == row && screen.column() == column + static_cast<int>(item.size()),
                "the cursor stands just after an item that fits");
  const std::string cells = screen.TextRows()[row - 1].substr(column - 1, item.size());
  for (std::size_t i = 0; i < item.size(); ++i) {
    fuzz::Require(cells[i] == Shown(item[i]), "an item that fits stands where it was printed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  Screen screen;
  screen.Open();
  for (int step = 0; step < 200 && !in.empty(); ++step) {
    switch (in.Byte() % 8) {
      case 0: {
        const int row = in.Raw<std::int32_t>();
        const int column = in.Raw<std::int32_t>();
        screen.Locate(row, column);
        CheckCursor(screen);
        break;
      }
      case 1: {
        const std::string text = in.Text(300);
        PrintAndCheck(screen, text, NextAfter(in), false, 0);
        break;
      }
      case 2: {
        const long value = in.Raw<std::int64_t>();
        const std::string formatted = Screen::FormatNumber(value);
        fuzz::Require(formatted.size() >= 3 && formatted.back() == ' ' && formatted.front() == (value < 0 ? '-' : ' '),
                      "a number prints as its sign or a space, its digits and a space");
        PrintAndCheck(screen, formatted, NextAfter(in), true, value);
        break;
      }
      case 3:
        screen.LineEnd();
        CheckCursor(screen);
        break;
      case 4:
        screen.EraseBack();
        CheckCursor(screen);
        break;
      case 5:
        screen.SetForeground(in.Raw<std::int32_t>());
        fuzz::Require(screen.foreground() >= 0 && screen.foreground() < 16, "the foreground is an attribute");
        break;
      case 6:
        screen.SetBackground(in.Raw<std::int32_t>());
        fuzz::Require(screen.background() >= 0 && screen.background() < 64, "the background is one of 64 colours");
        break;
      default:
        screen.Clear();
        fuzz::Require(screen.row() == 1 && screen.column() == 1, "a clear homes the cursor");
        break;
    }
  }
  const auto rows = screen.TextRows();
  fuzz::Require(rows.size() == platform::kTextRows, "25 text rows");
  for (const auto& row : rows) fuzz::Require(row.size() == platform::kTextColumns, "80 columns a row");
  for (std::uint8_t pixel : screen.pixels()) fuzz::Require(pixel < 16, "every pixel holds an attribute 0..15");
  return 0;
}
