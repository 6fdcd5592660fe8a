// Printing on the text grid: number format, early line ends, wrapping, scrolling, zone moves.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/screen.hpp"

namespace platform {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.Open(); }
  std::string Row(int r) const { return screen.TextRows()[r - 1]; }
  Screen screen;
};

TEST(NumberFormat, SignDigitsAndTrailingSpace) {
  EXPECT_EQ(Screen::FormatNumber(100), " 100 ");
  EXPECT_EQ(Screen::FormatNumber(0), " 0 ");
  EXPECT_EQ(Screen::FormatNumber(-7), "-7 ");
  EXPECT_EQ(Screen::FormatNumber(-32768), "-32768 ");
  EXPECT_EQ(Screen::FormatNumber(std::numeric_limits<long>::min()), "-9223372036854775808 ");
}

TEST_F(TextTest, HudRowIsFortyThreeCharacters) {
  screen.Locate(2, 1);
  screen.Print("Health: ", After::Nothing);
  screen.PrintNumber(100, After::Nothing);
  screen.Print(" Enemies left: ", After::Nothing);
  screen.PrintNumber(3, After::Nothing);
  screen.Print("  Level: ", After::Nothing);
  screen.PrintNumber(1, After::LineEnd);
  EXPECT_EQ(Row(2), std::string("Health:  100  Enemies left:  3   Level:  1 ") + std::string(37, ' '));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(TextTest, CellsPaintGlyphInForegroundAndTheRestBlack) {
  screen.FilledBox({0, 0}, {7, 13}, 9);
  screen.SetForeground(12);
  screen.Print("_", After::Nothing);  // the underscore lights part of a row and leaves the rest
  int lit = 0, black = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x) {
      const int a = screen.At(x, y);
      EXPECT_TRUE(a == 12 || a == 0) << x << ',' << y;
      (a == 12 ? lit : black)++;
    }
  EXPECT_GT(lit, 0);
  EXPECT_GT(black, 0);
}

TEST_F(TextTest, AnItemTooLongForTheRestOfTheLineStartsANewLine) {
  screen.Locate(3, 75);
  screen.Print("abcdef", After::Nothing);  // 6 places left: it fits
  EXPECT_EQ(Row(3).substr(74), "abcdef");
  screen.Locate(4, 76);
  screen.Print("abcdef", After::Nothing);  // 5 places left: the line ends first
  EXPECT_EQ(Row(4), std::string(80, ' '));
  EXPECT_EQ(Row(5).substr(0, 6), "abcdef");
  // At column 1 nothing moves first; a text longer than a row wraps.
  screen.Locate(7, 1);
  screen.Print(std::string(85, 'x'), After::Nothing);
  EXPECT_EQ(Row(7), std::string(80, 'x'));
  EXPECT_EQ(Row(8).substr(0, 6), "xxxxx ");
}

TEST_F(TextTest, LineEndFromRow24ScrollsRowsOneTo24AndKeepsRow25) {
  screen.Locate(1, 1);
  screen.Print("top", After::Nothing);
  screen.Locate(2, 1);
  screen.Print("second", After::Nothing);
  screen.Locate(25, 1);
  screen.Print("bottom", After::Nothing);
  screen.Locate(24, 1);
  screen.Print("last", After::LineEnd);
  EXPECT_EQ(Row(1).substr(0, 6), "second");
  EXPECT_EQ(Row(23).substr(0, 4), "last");
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Row(25).substr(0, 6), "bottom");
  EXPECT_EQ(screen.row(), 24);
  // The pixels moved with the text: row 24's cells are blank now.
  for (int y = 23 * 14; y < 24 * 14; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(screen.At(x, y), 0);
}

TEST_F(TextTest, ZoneMovesGoToTheNextFourteenColumnZone) {
  struct Case {
    int startColumn;
    int textLength;
    int row;
    int column;
  } cases[] = {
      {1, 0, 1, 15},                  // an empty status message: fourteen spaces
      {1, 8, 1, 15},                  // "FIRING!!"
      {1, 14, 1, 29},                 // exactly a zone: the next one
      {1, 43, 1, 57}, {1, 56, 2, 1},  // from column 57 there is no room for another whole zone
      {1, 66, 2, 1},
  };
  for (const auto& c : cases) {
    Screen s;
    s.Open();
    s.Locate(1, c.startColumn);
    s.Print(std::string(static_cast<std::size_t>(c.textLength), 'm'), After::ZoneMove);
    EXPECT_EQ(s.row(), c.row) << c.textLength;
    EXPECT_EQ(s.column(), c.column) << c.textLength;
  }
}

TEST_F(TextTest, ClearBlanksTheTextAndHomesTheCursor) {
  screen.Locate(10, 10);
  screen.Print("hello", After::Nothing);
  screen.Clear();
  EXPECT_EQ(Row(10), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace platform
