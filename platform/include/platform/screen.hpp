#pragma once
// The 640 x 350, 16-attribute graphics screen with its 64-colour palette and the 80 x 25 text
// grid printed on it. Pure data and drawing rules: it knows nothing of time or windows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;

struct Point {
  int x = 0;
  int y = 0;
};

// A rectangle given by two corners, both included, as the screen's boxes are drawn.
struct Rect {
  Point topLeft;
  Point bottomRight;

  constexpr bool Contains(Point p) const {
    return topLeft.x <= p.x && p.x <= bottomRight.x && topLeft.y <= p.y && p.y <= bottomRight.y;
  }
};

// What to do after a printed item.
enum class After { LineEnd, Nothing, ZoneMove };

// The 64-colour value (bits 5,4,3 red/green/blue at a third, bits 2,1,0 at two thirds) as
// 8-bit channels 0, 85, 170 or 255.
struct Rgb {
  std::uint8_t r, g, b;
};
Rgb PaletteColour(int sixBitColour);

// How much work an operation did, for the pacing model.
struct DrawWork {
  long pixels = 0;         // pixels written (after clipping)
  long plottedPoints = 0;  // circle: outline points inside the screen
  long totalPoints = 0;    // circle: all outline points, on or off the screen
  int cells = 0;           // text cells painted
};

class Screen {
 public:
  using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;
  static constexpr std::array<int, 16> kOpeningPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

  Screen();

  // First time: everything as at power-on; afterwards nothing.
  void Open();
  bool isOpen() const { return open_; }
  DrawWork Clear();
  void SetForeground(int attribute);
  void SetBackground(int colour);

  DrawWork Line(Point a, Point b, int colour);
  DrawWork Box(Point a, Point b, int colour);
  DrawWork FilledBox(Point a, Point b, int colour);
  DrawWork Circle(Point centre, double radius, int colour);
  DrawWork FloodFill(Point start, int fill, int border);
  DrawWork SetPixel(Point p, int colour);

  void Locate(int row, int column);
  DrawWork Print(std::string_view text, After after);
  DrawWork PrintNumber(long value, After after);
  // A line end on its own (an empty printed line).
  DrawWork LineEnd();
  // Moves the cursor back over the last character typed and blanks that cell (text entry).
  DrawWork EraseBack();

  int foreground() const { return foreground_; }
  int background() const { return palette_[0]; }
  int paletteEntry(int attribute) const { return palette_[attribute & 15]; }
  const std::array<int, 16>& palette() const { return palette_; }
  int row() const { return row_; }
  int column() const { return column_; }
  std::uint8_t At(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  const Pixels& pixels() const { return pixels_; }
  // The characters last printed in each cell since the last clear, a space where none.
  std::vector<std::string> TextRows() const;

  // Number format: a space or minus sign, the digits, and one trailing space.
  static std::string FormatNumber(long value);

 private:
  void Plot(int x, int y, int colour, DrawWork& work);
  void PutCharacter(char c, DrawWork& work);
  void NewLine(DrawWork& work);
  void ScrollUp(DrawWork& work);
  void PaintCell(int row, int column, char c, DrawWork& work);
  DrawWork PrintItem(std::string_view text, After after);

  Pixels pixels_{};
  std::array<int, 16> palette_ = kOpeningPalette;
  std::array<std::array<char, kTextColumns>, kTextRows> text_{};
  bool open_ = false;
  int foreground_ = 15;
  int row_ = 1;
  int column_ = 1;
  std::vector<std::uint32_t> fillStack_;  // reused by FloodFill
};

}  // namespace platform
