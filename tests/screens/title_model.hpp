#pragma once
// What the title should show: the words' start places drawn from the clock, each frame's step
// toward the banner, and the text grid and glyph colours of a frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"

namespace screens_test {

struct TitleWordExpectation {
  std::string text;
  int colour;
  int targetRow;
  int targetColumn;
};

inline const std::array<TitleWordExpectation, 4> kTitleWordsExpected = {{
    {"QUERNLOK", 11, 10, 31},
    {"SOFTWARE", 11, 10, 40},
    {"FLIGHT", 12, 11, 32},
    {"SIMULATOR", 13, 11, 39},
}};

struct WordPlace {
  int row = 0;
  int column = 0;
  bool operator==(const WordPlace&) const = default;
};
using TitlePlaces = std::array<WordPlace, 4>;

// A clock start a little way into a timer tick, so that every draw of the scatter, made in the
// first moments of the run, reads the same clock value.
inline double MidTickStart(double near) { return platform::NextTickTime(near) + 0.02; }

// The scatter as the clock decides it: for each word a column 1..70, then a row 1..22, each
// from a reseed and one draw.
inline TitlePlaces ExpectedScatter(double clockSeconds) {
  platform::RandomGenerator generator;
  const float reading = platform::ClockReading(clockSeconds);
  auto draw = [&](int count) {
    generator.Reseed(reading);
    return static_cast<int>(std::floor(generator.Draw() * static_cast<float>(count))) + 1;
  };
  TitlePlaces places;
  for (WordPlace& place : places) {
    place.column = draw(70);
    place.row = draw(22);
  }
  return places;
}

inline int StepToward(int value, int target) { return value + (value < target) - (value > target); }

inline TitlePlaces Step(TitlePlaces places) {
  for (std::size_t i = 0; i < places.size(); ++i) {
    places[i].row = StepToward(places[i].row, kTitleWordsExpected[i].targetRow);
    places[i].column = StepToward(places[i].column, kTitleWordsExpected[i].targetColumn);
  }
  return places;
}

inline TitlePlaces BannerPlaces() {
  TitlePlaces places;
  for (std::size_t i = 0; i < places.size(); ++i) {
    places[i] = {kTitleWordsExpected[i].targetRow, kTitleWordsExpected[i].targetColumn};
  }
  return places;
}

// Frames of a cycle: the largest distance of any coordinate from its target, at least one.
inline int CycleFrames(const TitlePlaces& start) {
  int frames = 1;
  for (std::size_t i = 0; i < start.size(); ++i) {
    frames = std::max({frames, std::abs(start[i].row - kTitleWordsExpected[i].targetRow),
                       std::abs(start[i].column - kTitleWordsExpected[i].targetColumn)});
  }
  return frames;
}

// The frames of one cycle from its scatter, frame 1 first.
inline std::vector<TitlePlaces> CycleOf(const TitlePlaces& start) {
  std::vector<TitlePlaces> frames;
  TitlePlaces places = start;
  for (int i = 0; i < CycleFrames(start); ++i) frames.push_back(places = Step(places));
  return frames;
}

// The text and glyph colour of every cell for words at these places, later words over earlier.
struct TitleFrameGrid {
  std::vector<std::string> rows;
  std::array<std::array<int, platform::kTextColumns>, platform::kTextRows> colours{};
};

inline TitleFrameGrid GridOf(const TitlePlaces& places) {
  TitleFrameGrid grid;
  grid.rows.assign(platform::kTextRows, std::string(platform::kTextColumns, ' '));
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::string& text = kTitleWordsExpected[i].text;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int row = places[i].row;
      const int column = places[i].column + static_cast<int>(k);
      grid.rows[row - 1][column - 1] = text[k];
      grid.colours[row - 1][column - 1] = kTitleWordsExpected[i].colour;
    }
  }
  return grid;
}

}  // namespace screens_test
