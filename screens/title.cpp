// The animated title: four words glide from random places into a two-line banner, which is held,
// flashed, scattered again, until a key is pressed.
#include <array>
#include <string_view>

#include "platform/colours.hpp"
#include "screens/screens.hpp"
#include "world/chance.hpp"
#include "world/effects.hpp"

namespace screens {
namespace {

struct TitleWord {
  std::string_view text;
  platform::Attribute colour;
  float targetRow;
  float targetColumn;
};

// The banner: row 10 "QUERNLOK SOFTWARE" in columns 31..47, row 11 "FLIGHT SIMULATOR" in 32..47.
constexpr std::array<TitleWord, 4> kTitleWords = {{
    {"QUERNLOK", platform::Attribute::kLightCyan, 10, 31},
    {"SOFTWARE", platform::Attribute::kLightCyan, 10, 40},
    {"FLIGHT", platform::Attribute::kLightRed, 11, 32},
    {"SIMULATOR", platform::Attribute::kLightMagenta, 11, 39},
}};

// Where each word stands now, in the order of kTitleWords; always whole numbers.
struct TitleWordPosition {
  float row = 0;
  float column = 0;
};
using TitleWordTable = std::array<TitleWordPosition, kTitleWords.size()>;

// Start places: rows 1..22 and columns 1..70 keep even the longest word on its row, so nothing
// wraps or scrolls.
constexpr world::WholeRange kScatterRows{.least = 1, .most = 22};
constexpr world::WholeRange kScatterColumns{.least = 1, .most = 70};
constexpr long kFramePauseCounts = 5000;
constexpr long kBannerHoldCounts = 50000;

constexpr int kFlashPasses = 5;
constexpr int kFlashSweepLimit = 5500;
constexpr world::WholeRange kFlashBackgrounds{.least = 1, .most = 14};  // display colours
constexpr platform::Attribute kTextForeground = platform::Attribute::kWhite;
constexpr platform::DisplayColour kBackground = platform::DisplayColour::kBlack;

void Scatter(platform::Platform& platform, TitleWordTable& table) {
  for (TitleWordPosition& position : table) {
    // The column is drawn before the row.
    position.column = static_cast<float>(world::RandomWhole(platform, kScatterColumns));
    position.row = static_cast<float>(world::RandomWhole(platform, kScatterRows));
  }
}

// One step toward the target; a value on its target stays there.
void StepToward(float& value, float target) {
  if (value < target) value += 1;
  if (value > target) value -= 1;
}

void MoveWords(TitleWordTable& table) {
  for (std::size_t entry = 0; entry < table.size(); ++entry) {
    StepToward(table[entry].row, kTitleWords[entry].targetRow);
    StepToward(table[entry].column, kTitleWords[entry].targetColumn);
  }
}

// Later words print over earlier ones where they overlap.
void DrawWords(platform::Platform& platform, const TitleWordTable& table) {
  for (std::size_t entry = 0; entry < table.size(); ++entry) {
    platform.SetForeground(kTitleWords[entry].colour);
    platform.Locate(platform::StoreToInt(table[entry].row), platform::StoreToInt(table[entry].column));
    platform.Print(kTitleWords[entry].text, platform::After::LineEnd);
  }
}

bool BannerComplete(const TitleWordTable& table) {
  for (std::size_t entry = 0; entry < table.size(); ++entry) {
    if (table[entry].row != kTitleWords[entry].targetRow) return false;
    if (table[entry].column != kTitleWords[entry].targetColumn) return false;
  }
  return true;
}

}  // namespace

void RunTitle(world::GameContext& context) {
  context.scene = world::Scene::Title;
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  platform.Clear();
  TitleWordTable table;
  for (;;) {
    Scatter(platform, table);
    for (;;) {
      platform.Clear();
      MoveWords(table);
      DrawWords(platform, table);
      platform.CountLoop(kFramePauseCounts);
      // The only poll of a frame: a key pressed during the hold or the flash is found here, after
      // the first frame of the next cycle.
      if (!platform.PollKey().empty()) return;
      if (BannerComplete(table)) {
        platform.CountLoop(kBannerHoldCounts);
        FlashTitle(context);
        platform.Clear();
        break;
      }
    }
  }
}

void FlashTitle(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  for (int pass = 0; pass < kFlashPasses; ++pass) {
    world::ShakeScreen(platform, kFlashSweepLimit);
    platform.SetBackground(platform::DisplayColour(world::RandomWhole(platform, kFlashBackgrounds)));
  }
  platform.SetColours(kTextForeground, kBackground);
}

}  // namespace screens
