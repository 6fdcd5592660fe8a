// What a frame shows: the two HUD rows with the ageing status message, and the cockpit.
#include <gtest/gtest.h>

#include "frame_driver.hpp"

namespace {

using game_test::QuietMission;

std::string Padded(std::string text) {
  text.resize(platform::kTextColumns, ' ');
  return text;
}

TEST(Hud, SecondRowShowsHealthEnemiesLeftAndLevel) {
  struct Case {
    int health;
    int enemyCount;
    int kills;
    int level;
    std::string row;
  };
  const std::vector<Case> cases = {
      {100, 3, 0, 1, "Health:  100  Enemies left:  3   Level:  1 "},
      {-20, 30, 28, 32767, "Health: -20  Enemies left:  2   Level:  32767 "},
      {5, 17, 17, 8, "Health:  5  Enemies left:  0   Level:  8 "},
  };
  ASSERT_EQ(cases[0].row.size(), 43u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    QuietMission q;
    world::MissionState& m = q.context.mission;
    m.health = static_cast<std::int16_t>(c.health);
    q.context.enemies = world::EnemyTable(c.enemyCount);
    m.kills = static_cast<std::int16_t>(c.kills);
    m.level = static_cast<std::int16_t>(c.level);
    game::DrawHud(q.context);
    EXPECT_EQ(q.platform.screen().TextRows()[1], Padded(c.row));
  }
}

// Row 1 is the message, a move to the next print zone, and 39 spaces that wipe what a longer
// message left there.
TEST(Hud, FirstRowShowsTheMessageOverWhatWasThere) {
  struct Case {
    std::string message;
    std::string row;
  };
  const std::string leftOver(60, 'X');
  const std::vector<Case> cases = {
      {"", std::string(53, ' ') + "XXXXXXX"},
      {"FIRING!!", "FIRING!!" + std::string(45, ' ') + "XXXXXXX"},
      {"YOU HIT HIM!", "YOU HIT HIM!" + std::string(41, ' ') + "XXXXXXX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    QuietMission q;
    q.platform.Locate(1, 1);
    q.platform.Print(leftOver, platform::After::LineEnd);
    q.context.mission.statusMessage = c.message;
    game::DrawHud(q.context);
    EXPECT_EQ(q.platform.screen().TextRows()[0], Padded(c.row));
  }
}

// A message set with age a shows in the next 20 − a frames, then goes; −1 never ages.
TEST(Hud, TheStatusMessageShowsForTwentyFramesLessItsAge) {
  struct Case {
    int age;
    int framesShown;
  };
  const std::vector<Case> cases = {{5, 15}, {1, 19}, {0, 20}, {19, 1}};
  constexpr int kFrames = 24;
  const std::string message = "WE'RE BEING FIRED UPON!";
  for (const Case& c : cases) {
    SCOPED_TRACE("age " + std::to_string(c.age));
    QuietMission q;
    q.context.mission.statusMessage = message;
    q.context.mission.messageAge = static_cast<std::int16_t>(c.age);
    std::vector<int> framesShowing;
    q.driver.atFrameStart = [&](platform::Platform& p, int frame) {
      if (p.screen().TextRows()[0].starts_with(message)) framesShowing.push_back(frame);
    };
    q.driver.StopAt(kFrames + 1);
    ASSERT_FALSE(q.driver.Play(q.context));
    std::vector<int> expected;
    for (int frame = 1; frame <= c.framesShown; ++frame) expected.push_back(frame);
    EXPECT_EQ(framesShowing, expected);
    EXPECT_EQ(q.context.mission.statusMessage, "");
    EXPECT_EQ(q.context.mission.messageAge, -1);
  }
}

TEST(Hud, AMessageThatIsNotAgeingStays) {
  QuietMission q;
  q.context.mission.statusMessage = "FIRING!!";
  q.context.mission.messageAge = -1;
  q.driver.StopAt(30);
  ASSERT_FALSE(q.driver.Play(q.context));
  EXPECT_EQ(q.context.mission.statusMessage, "FIRING!!");
  EXPECT_EQ(q.context.mission.messageAge, -1);
}

TEST(Cockpit, DrawsHorizonGroundMarkerAndSight) {
  struct Probe {
    platform::Point at;
    int colour;
  };
  struct Case {
    std::string name;
    int horizonY, bank, planeX, planeY;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"level flight",
       150,
       0,
       320,
       150,
       {{{5, 149}, 0}, {{5, 150}, 15}, {{5, 151}, 2}, {{600, 340}, 2}, {{320, 0}, 15}, {{320, 349}, 15}}},
      {"banked: the horizon runs from 150 − bank to 150 + bank",
       150,
       20,
       320,
       150,
       {{{0, 129}, 0}, {{0, 130}, 2}, {{0, 132}, 2}, {{639, 168}, 0}, {{639, 172}, 2}, {{5, 145}, 2}}},
      {"marker away from the centre",
       150,
       0,
       100,
       200,
       {{{100, 0}, 15}, {{100, 349}, 15}, {{0, 200}, 15}, {{639, 200}, 15}, {{210, 175}, 15}, {{5, 150}, 2}}},
      {"gun sight",
       150,
       0,
       320,
       150,
       {{{280, 130}, 4},
        {{360, 130}, 4},
        {{280, 170}, 4},
        {{360, 170}, 4},
        {{340, 150}, 4},
        {{322, 150}, 4},
        {{320, 150}, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietMission q;
    world::MissionState& m = q.context.mission;
    m.horizonY = static_cast<std::int16_t>(c.horizonY);
    m.bank = static_cast<std::int16_t>(c.bank);
    m.planeX = static_cast<std::int16_t>(c.planeX);
    m.planeY = static_cast<std::int16_t>(c.planeY);
    game::DrawCockpit(q.context);
    for (const Probe& probe : c.probes) {
      EXPECT_EQ(q.platform.screen().At(probe.at.x, probe.at.y), probe.colour)
          << "at (" << probe.at.x << ", " << probe.at.y << ")";
    }
  }
}

// The HUD is printed before the ground is filled, and the fill stops only at the horizon's
// colour: with the horizon high up, the ground covers the HUD's second row.
TEST(Cockpit, AHighHorizonsGroundCoversTheHud) {
  QuietMission q;
  q.context.mission.horizonY = 10;
  q.context.mission.planeY = 10;
  q.driver.StopAt(2);
  ASSERT_FALSE(q.driver.Play(q.context));
  const platform::Screen& screen = q.platform.screen();
  constexpr int kLeftOfTheMarker = 300;  // the HUD's text begins at the left; the marker is near 320
  int white = 0;
  for (int y = 14; y < 28; ++y) {
    for (int x = 0; x < kLeftOfTheMarker; ++x) {
      if (screen.At(x, y) == 15) ++white;
    }
  }
  EXPECT_EQ(white, 0);
  EXPECT_EQ(screen.At(4, 20), 2);
}

// What a frame draws after its clear is shown at once when the next frame begins, before that
// frame's picture covers it: the tracers of a shot are seen rising from the bottom edge.
TEST(Frame, ShowsWhatWasDrawnAfterTheClearBeforeTheNextPicture) {
  QuietMission q;
  bool sawTracers = false;
  q.backend.onShow = [&](const platform::ShownPicture& picture, double) {
    int lit = 0;
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int colour = picture.pixels[(platform::kScreenHeight - 1) * platform::kScreenWidth + x];
      if (colour == 15 || colour == 4) ++lit;
    }
    if (lit >= 6) sawTracers = true;
  };
  q.driver.PressAt(1, {" "});
  q.driver.StopAt(2);
  ASSERT_FALSE(q.driver.Play(q.context));
  EXPECT_TRUE(sawTracers);
  EXPECT_EQ(q.context.mission.statusMessage, "FIRING!!");
}

}  // namespace
