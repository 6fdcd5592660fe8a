#include "platform/screen.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/font.hpp"

namespace platform {
namespace {

// Coordinates beyond the 16-bit range are never passed by the game; keeping them inside it
// bounds the work any one call can do.
int ClampCoordinate(long long v) { return static_cast<int>(std::clamp<long long>(v, -32768, 32767)); }
Point Clamp(Point p) { return {ClampCoordinate(p.x), ClampCoordinate(p.y)}; }

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// The first pixel of row[from, to) in the colour, or `to`.
int FindColour(const std::uint8_t* row, int from, int to, std::uint8_t colour) {
  if (from >= to) return to;
  const void* hit = std::memchr(row + from, colour, static_cast<std::size_t>(to - from));
  return hit ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) : to;
}

// The first pixel of row[from, to) in another colour, or `to`; eight pixels at a time.
int FindOtherColour(const std::uint8_t* row, int from, int to, std::uint8_t colour) {
  constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
  const std::uint64_t same = kEveryByte * colour;
  int x = from;
  for (; x + 8 <= to; x += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, row + x, sizeof eight);
    const std::uint64_t differs = eight ^ same;
    if (differs != 0) {
      const int bit =
          std::endian::native == std::endian::little ? std::countr_zero(differs) : std::countl_zero(differs);
      return x + bit / 8;
    }
  }
  while (x < to && row[x] == colour) ++x;
  return std::min(x, std::max(from, to));
}

// A run of filled pixels on the row next to `row`, still to be searched from: the row to search,
// the run's ends, and the direction it came from (+1 downward, -1 upward), in one word.
std::uint32_t PackSegment(int row, int left, int right, int direction) {
  return static_cast<std::uint32_t>(left) | static_cast<std::uint32_t>(right) << 10 |
         static_cast<std::uint32_t>(row) << 20 | (direction > 0 ? 1u << 29 : 0u);
}
struct Segment {
  int row, left, right, direction;
};
Segment UnpackSegment(std::uint32_t word) {
  return {static_cast<int>(word >> 20 & 511), static_cast<int>(word & 1023), static_cast<int>(word >> 10 & 1023),
          (word >> 29 & 1) != 0 ? 1 : -1};
}

// The scanline seed fill (Heckbert's): a segment is a run already filled; the next row is searched
// along it for runs not yet filled, each painted at once, followed in the same direction, and
// searched back in the other direction where it reaches past the run it came from. Every pixel
// is painted once, and only the edges of runs are looked at one by one. Returns the pixels painted.
long FillBoundedByItself(std::uint8_t* px, std::vector<std::uint32_t>& stack, Point start, std::uint8_t colour) {
  long painted = 0;
  stack.clear();
  auto push = [&stack](int parentRow, int left, int right, int direction) {
    const int row = parentRow + direction;
    if (row >= 0 && row < kScreenHeight) stack.push_back(PackSegment(row, left, right, direction));
  };
  push(start.y, start.x, start.x, 1);       // the row below the start, searched last
  push(start.y + 1, start.x, start.x, -1);  // the start's own row, searched first
  while (!stack.empty()) {
    const Segment s = UnpackSegment(stack.back());
    stack.pop_back();
    std::uint8_t* row = px + s.row * kScreenWidth;
    int x = s.left;
    while (x >= 0 && row[x] != colour) --x;
    int runStart = -1;  // the run being painted, if any
    if (x < s.left) {
      runStart = x + 1;
      if (runStart < s.left) push(s.row, runStart, s.left - 1, -s.direction);  // leak on the left
      x = s.left + 1;
    }
    for (;;) {
      if (runStart >= 0) {
        const int end = FindColour(row, x, kScreenWidth, colour);
        std::memset(row + runStart, colour, static_cast<std::size_t>(end - runStart));
        painted += end - runStart;
        push(s.row, runStart, end - 1, s.direction);
        if (end > s.right + 1) push(s.row, s.right + 1, end - 1, -s.direction);  // leak on the right
        x = end;
      }
      x = FindOtherColour(row, x + 1, s.right + 1, colour);
      if (x > s.right) break;
      runStart = x;
    }
  }
  return painted;
}

}  // namespace

Rgb PaletteColour(int c) {
  auto channel = [c](int thirdBit, int twoThirdsBit) {
    return static_cast<std::uint8_t>(((c >> thirdBit) & 1) * 85 + ((c >> twoThirdsBit) & 1) * 170);
  };
  return Rgb{channel(5, 2), channel(4, 1), channel(3, 0)};
}

Screen::Screen() {
  for (auto& row : text_) row.fill(' ');
}

void Screen::Open() {
  if (open_) return;
  open_ = true;
  pixels_.fill(0);
  palette_ = kOpeningPalette;
  foreground_ = 15;
  row_ = 1;
  column_ = 1;
  for (auto& row : text_) row.fill(' ');
}

DrawWork Screen::Clear() {
  pixels_.fill(0);
  for (auto& row : text_) row.fill(' ');
  row_ = 1;
  column_ = 1;
  return DrawWork{static_cast<long>(pixels_.size()), 0, 0, 0};
}

void Screen::SetForeground(int attribute) { foreground_ = attribute & 15; }
void Screen::SetBackground(int colour) { palette_[0] = colour & 63; }

void Screen::Plot(int x, int y, int colour, DrawWork& work) {
  if (!OnScreen(x, y)) return;
  pixels_[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour & 15);
  ++work.pixels;
}

DrawWork Screen::SetPixel(Point p, int colour) {
  DrawWork work;
  p = Clamp(p);
  Plot(p.x, p.y, colour, work);
  return work;
}

DrawWork Screen::Line(Point a, Point b, int colour) {
  // Bresenham in its all-octant form: err starts at dx + dy (dy <= 0) and a step moves x when
  // 2 err >= dy and y when 2 err <= dx, so the line is 8-connected and both ends are drawn. Along
  // the major axis every step moves, so the line has one pixel per step of that axis and only the
  // minor axis needs the decision. A line is straight and monotone: it enters the screen at most
  // once and leaves it at most once, so it is plotted without a check per pixel in between.
  DrawWork work;
  a = Clamp(a);
  b = Clamp(b);
  const int dx = std::abs(b.x - a.x);
  const int dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  const bool xMajor = dx >= -dy;
  int stepsLeft = xMajor ? dx : -dy;
  int err = dx + dy;
  int x = a.x;
  int y = a.y;
  // Off the screen at first: walk on without plotting until the line reaches it.
  while (!OnScreen(x, y)) {
    if (stepsLeft-- == 0) return work;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  // From here the major axis stays on the screen for this many more steps.
  const int majorRoom = xMajor ? (sx > 0 ? kScreenWidth - 1 - x : x) : (sy > 0 ? kScreenHeight - 1 - y : y);
  int count = std::min(stepsLeft, majorRoom);
  const std::uint8_t value = static_cast<std::uint8_t>(colour & 15);
  const std::ptrdiff_t rowStep = sy * kScreenWidth;
  std::uint8_t* p = &pixels_[y * kScreenWidth + x];
  if (xMajor) {
    for (;;) {
      *p = value;
      ++work.pixels;
      if (count-- == 0) break;
      const int e2 = 2 * err;
      err += dy;
      p += sx;
      if (e2 <= dx) {
        err += dx;
        y += sy;
        if (y < 0 || y >= kScreenHeight) break;
        p += rowStep;
      }
    }
  } else {
    for (;;) {
      *p = value;
      ++work.pixels;
      if (count-- == 0) break;
      const int e2 = 2 * err;
      err += dx;
      p += rowStep;
      if (e2 >= dy) {
        err += dy;
        x += sx;
        if (x < 0 || x >= kScreenWidth) break;
        p += sx;
      }
    }
  }
  return work;
}

DrawWork Screen::Box(Point a, Point b, int colour) {
  DrawWork work;
  a = Clamp(a);
  b = Clamp(b);
  const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  for (int x = std::max(x1, 0); x <= std::min(x2, kScreenWidth - 1); ++x) {
    Plot(x, y1, colour, work);
    Plot(x, y2, colour, work);
  }
  for (int y = std::max(y1, 0); y <= std::min(y2, kScreenHeight - 1); ++y) {
    Plot(x1, y, colour, work);
    Plot(x2, y, colour, work);
  }
  return work;
}

DrawWork Screen::FilledBox(Point a, Point b, int colour) {
  DrawWork work;
  a = Clamp(a);
  b = Clamp(b);
  const int x1 = std::max(std::min(a.x, b.x), 0);
  const int x2 = std::min(std::max(a.x, b.x), kScreenWidth - 1);
  const int y1 = std::max(std::min(a.y, b.y), 0);
  const int y2 = std::min(std::max(a.y, b.y), kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return work;
  for (int y = y1; y <= y2; ++y) {
    std::memset(&pixels_[y * kScreenWidth + x1], colour & 15, static_cast<std::size_t>(x2 - x1 + 1));
  }
  work.pixels = static_cast<long>(x2 - x1 + 1) * (y2 - y1 + 1);
  return work;
}

DrawWork Screen::Circle(Point centre, double radius, int colour) {
  DrawWork work;
  centre = Clamp(centre);
  if (!(radius >= -0.5)) return work;  // negative radii (and NaN) draw nothing
  const long long rounded = static_cast<long long>(std::nearbyint(std::min(radius, 32767.0)));
  if (rounded <= 0) {
    work.totalPoints = 1;
    Plot(centre.x, centre.y, colour, work);
    work.plottedPoints = work.pixels;
    return work;
  }
  // The screen's pixels are taller than wide: the vertical radius is about 187/256 of the
  // horizontal one, so the outline looks round on the monitor.
  const long long rx = rounded;
  const long long ry = (187 * rounded + 128) / 256;
  auto plot4 = [&](long long x, long long y) {
    const int cx = centre.x, cy = centre.y;
    const long long pts[4][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y}};
    for (const auto& p : pts) {
      ++work.totalPoints;
      if (p[0] >= 0 && p[0] < kScreenWidth && p[1] >= 0 && p[1] < kScreenHeight) {
        Plot(static_cast<int>(p[0]), static_cast<int>(p[1]), colour, work);
      }
    }
  };
  // Midpoint ellipse: region 1 steps x while the slope is shallow, region 2 steps y. Each step
  // moves to an 8-neighbour, so the outline is 8-connected and fills inside it stay inside.
  const long long rx2 = rx * rx, ry2 = ry * ry;
  long long x = 0, y = ry;
  long long px = 0, py = 2 * rx2 * y;
  long long p = ry2 - rx2 * ry + rx2 / 4;
  while (px < py) {
    plot4(x, y);
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      --y;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
  }
  p = ry2 * (2 * x + 1) * (2 * x + 1) / 4 + rx2 * (y - 1) * (y - 1) - rx2 * ry2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += rx2 - py;
    } else {
      ++x;
      px += 2 * ry2;
      p += rx2 - py + px;
    }
  }
  work.plottedPoints = work.pixels;
  return work;
}

DrawWork Screen::FloodFill(Point start, int fill, int border) {
  DrawWork work;
  start = Clamp(start);
  fill &= 15;
  border &= 15;
  if (!OnScreen(start.x, start.y)) return work;
  std::uint8_t* px = pixels_.data();
  if (px[start.y * kScreenWidth + start.x] == border) return work;
  if (fill == border) {
    // Every fill the game makes: a filled pixel is a border pixel, so it needs no mark.
    work.pixels = FillBoundedByItself(px, fillStack_, start, static_cast<std::uint8_t>(fill));
    return work;
  }

  // Pixels of the fill colour are not borders, so when fill and border differ a filled pixel
  // still looks fillable; a visited mark keeps the fill from revisiting it.
  std::vector<std::uint8_t> visited(pixels_.size(), 0);
  auto fillable = [&](int index) { return px[index] != border && !visited[index]; };

  fillStack_.clear();
  fillStack_.push_back(static_cast<std::uint32_t>(start.y * kScreenWidth + start.x));
  while (!fillStack_.empty()) {
    const int index = static_cast<int>(fillStack_.back());
    fillStack_.pop_back();
    if (!fillable(index)) continue;
    const int y = index / kScreenWidth;
    const int rowStart = y * kScreenWidth;
    int left = index - rowStart;
    int right = left;
    while (left > 0 && fillable(rowStart + left - 1)) --left;
    while (right < kScreenWidth - 1 && fillable(rowStart + right + 1)) ++right;
    std::memset(px + rowStart + left, fill, static_cast<std::size_t>(right - left + 1));
    std::memset(visited.data() + rowStart + left, 1, static_cast<std::size_t>(right - left + 1));
    work.pixels += right - left + 1;
    // Seed the start of every fillable run in the rows above and below the span.
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      const int nStart = ny * kScreenWidth;
      bool inRun = false;
      for (int x = left; x <= right; ++x) {
        if (fillable(nStart + x)) {
          if (!inRun) fillStack_.push_back(static_cast<std::uint32_t>(nStart + x));
          inRun = true;
        } else {
          inRun = false;
        }
      }
    }
  }
  return work;
}

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
}

std::string Screen::FormatNumber(long value) {
  // The magnitude in unsigned arithmetic, so even the most negative number has one.
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  return (value < 0 ? "-" : " ") + digits + " ";
}

void Screen::PaintCell(int row, int column, char c, DrawWork& work) {
  const unsigned char code = static_cast<unsigned char>(c);
  text_[row - 1][column - 1] = (code >= 32 && code < 127) ? c : '?';
  const unsigned char* glyph = GlyphRows(c);
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  for (int gy = 0; gy < kCellHeight; ++gy) {
    const unsigned char bits = glyph[gy];
    std::uint8_t* dst = &pixels_[(y0 + gy) * kScreenWidth + x0];
    for (int gx = 0; gx < kCellWidth; ++gx) {
      dst[gx] = (bits & (0x80 >> gx)) ? static_cast<std::uint8_t>(foreground_) : 0;
    }
  }
  work.pixels += kCellWidth * kCellHeight;
  ++work.cells;
}

void Screen::ScrollUp(DrawWork& work) {
  // Rows 1..24 move up one text row; row 24 is blanked; row 25 stays.
  const int scrollBytes = 23 * kCellHeight * kScreenWidth;
  std::memmove(pixels_.data(), pixels_.data() + kCellHeight * kScreenWidth, static_cast<std::size_t>(scrollBytes));
  std::memset(pixels_.data() + scrollBytes, 0, static_cast<std::size_t>(kCellHeight * kScreenWidth));
  for (int r = 0; r < 23; ++r) text_[r] = text_[r + 1];
  text_[23].fill(' ');
  work.pixels += 24 * kCellHeight * kScreenWidth;
}

void Screen::NewLine(DrawWork& work) {
  column_ = 1;
  if (row_ >= 24) {
    ScrollUp(work);
    row_ = 24;
  } else {
    ++row_;
  }
}

void Screen::PutCharacter(char c, DrawWork& work) {
  if (column_ > kTextColumns) NewLine(work);
  PaintCell(row_, column_, c, work);
  ++column_;
}

DrawWork Screen::PrintItem(std::string_view text, After after) {
  DrawWork work;
  if (column_ > 1 && static_cast<long>(text.size()) > 81 - column_) NewLine(work);
  for (char c : text) PutCharacter(c, work);
  switch (after) {
    case After::LineEnd:
      NewLine(work);
      break;
    case After::Nothing:
      break;
    case After::ZoneMove: {
      const int c = column_ - 1;
      const int n = 14 - (c % 14);
      if (80 - c >= n + 14) {
        for (int i = 0; i < n; ++i) PutCharacter(' ', work);
      } else if (c > 0) {
        NewLine(work);
      }
      break;
    }
  }
  return work;
}

DrawWork Screen::Print(std::string_view text, After after) { return PrintItem(text, after); }
DrawWork Screen::PrintNumber(long value, After after) { return PrintItem(FormatNumber(value), after); }

DrawWork Screen::LineEnd() {
  DrawWork work;
  NewLine(work);
  return work;
}

DrawWork Screen::EraseBack() {
  DrawWork work;
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kTextColumns;
  } else {
    return work;
  }
  PaintCell(row_, column_, ' ', work);
  return work;
}

std::vector<std::string> Screen::TextRows() const {
  std::vector<std::string> rows;
  rows.reserve(kTextRows);
  for (const auto& row : text_) rows.emplace_back(row.begin(), row.end());
  return rows;
}

}  // namespace platform
