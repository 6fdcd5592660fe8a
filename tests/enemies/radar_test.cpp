// The radar: the scope, the sector windows that give each live enemy its blips, the scatter of
// each blip from two draws (x first), and no draws when no enemy shows.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "enemies/enemies.hpp"
#include "squadron_bench.hpp"

namespace enemies_test {
namespace {

constexpr int kBlip = 12;

struct SectorBlip {
  int baseX, baseY, spread, least;
};
// Sectors 1..6: ahead, behind, upper right, lower right, lower left, upper left.
constexpr std::array<SectorBlip, 7> kSectors = {{
    {0, 0, 0, 0},  // unused: sectors count from 1
    {610, 10, 5, -2},
    {610, 30, 5, -2},
    {615, 15, 5, -2},
    {615, 25, 5, -2},
    {605, 25, 3, -1},
    {605, 15, 3, -1},
}};

TEST(DrawRadar, TheScopeAloneWhenNoEnemyIsAlive) {
  struct Pixel {
    int x, y, colour;
  };
  // Circles of radius 22 and 21 (vertical 16 and 15) in yellow, three lines in light blue.
  const std::vector<Pixel> scope = {
      {632, 20, 14}, {631, 20, 14}, {588, 20, 14}, {589, 20, 14}, {610, 4, 14}, {610, 5, 14},
      {610, 36, 14}, {590, 20, 9},  {630, 20, 9},  {610, 20, 9},  {600, 7, 9},  {620, 33, 9},
      {600, 33, 9},  {620, 7, 9},   {633, 20, 0},  {610, 3, 0},
  };
  const std::vector<std::vector<world::Enemy>> squadrons = {
      {},
      {MakeEnemy(60, 150, 20, 0), MakeEnemy(120, 150, 20, 0)},
  };
  for (const auto& squadron : squadrons) {
    SquadronBench bench;
    bench.PlaceEnemies(squadron);
    bench.StartRecording();
    enemies::DrawRadar(bench.context);
    for (const Pixel& p : scope) EXPECT_EQ(bench.platform.screen().At(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(bench.PixelsOfColour(kBlip), 0);
    EXPECT_TRUE(bench.backend.readings.empty());
    EXPECT_EQ(bench.platform.random().seed(), bench.seedBefore);
  }
}

TEST(DrawRadar, EachSectorWhoseWindowHoldsTheBearingGetsABlip) {
  struct Case {
    std::int16_t heading;
    std::vector<world::Enemy> squadron;
    std::vector<int> sectors;  // in the order the blips are drawn
  };
  auto live = [](float bearing) { return MakeEnemy(bearing, 150, 20, 1); };
  // Heading 5: windows -5..15, 55..75, 95..115, 75..95, 35..55, 15..35.
  // Heading 60: windows 50..70, 110..130, 30..50, 10..30, 90..110, 70..90.
  const std::vector<Case> cases = {
      {5, {live(1)}, {1}},
      {5, {live(15)}, {1, 6}},
      {5, {live(20)}, {6}},
      {5, {live(35)}, {5, 6}},
      {5, {live(55)}, {2, 5}},
      {5, {live(75)}, {2, 4}},
      {5, {live(95)}, {3, 4}},
      {5, {live(115)}, {3}},
      {5, {live(116)}, {}},
      {5, {live(120)}, {}},
      {60, {live(1)}, {}},
      {60, {live(9)}, {}},
      {60, {live(10)}, {4}},
      {60, {live(30)}, {3, 4}},
      {60, {live(50)}, {1, 3}},
      {60, {live(60)}, {1}},
      {60, {live(70)}, {1, 6}},
      {60, {live(90)}, {5, 6}},
      {60, {live(110)}, {2, 5}},
      {60, {live(120)}, {2}},
      // For one frame after a turn past the seam the heading reads 121 or -1: the window ahead
      // lies about that value itself, the others about SectorCentre.
      {121, {live(120)}, {1}},
      {121, {live(61)}, {2}},
      {-1, {live(9)}, {1, 6}},
      // Range and kind do not matter; destroyed enemies are skipped; slots in order.
      {60, {MakeEnemy(60, 150, 50, 2), MakeEnemy(60, 150, 1, 0), MakeEnemy(110, 300, 1, 1)}, {1, 2, 5}},
  };
  for (const Case& c : cases) {
    std::string name = "heading " + std::to_string(c.heading) + ", bearings";
    for (const world::Enemy& enemy : c.squadron) name += " " + std::to_string(static_cast<int>(enemy.bearing));
    SCOPED_TRACE(name);
    SquadronBench bench;
    bench.context.mission.heading = c.heading;
    bench.PlaceEnemies(c.squadron);
    bench.StartRecording();
    enemies::DrawRadar(bench.context);

    const auto replay = bench.ReplayDraws();
    ASSERT_EQ(replay.seedAfter, bench.platform.random().seed());
    ASSERT_EQ(replay.draws.size(), 2 * c.sectors.size());
    for (std::size_t blip = 0; blip < c.sectors.size(); ++blip) {
      const SectorBlip& sector = kSectors[static_cast<std::size_t>(c.sectors[blip])];
      const int dx = WholeBelow(replay.draws[2 * blip], sector.spread) + sector.least;
      const int dy = WholeBelow(replay.draws[2 * blip + 1], sector.spread) + sector.least;
      EXPECT_EQ(bench.platform.screen().At(sector.baseX + dx, sector.baseY + dy), kBlip)
          << "blip " << blip + 1 << " in sector " << c.sectors[blip];
    }
    // The sectors' scatter boxes do not overlap, so each blip is a pixel of its own.
    EXPECT_EQ(bench.PixelsOfColour(kBlip), static_cast<int>(c.sectors.size()));
  }
}

}  // namespace
}  // namespace enemies_test
