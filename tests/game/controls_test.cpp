// The keys of a mission frame and the limits applied after them, in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frame_driver.hpp"

namespace {

using game_test::QuietMission;

const std::string kUp = platform::ExtendedKey(platform::scan::kUp);
const std::string kDown = platform::ExtendedKey(platform::scan::kDown);
const std::string kLeft = platform::ExtendedKey(platform::scan::kLeft);
const std::string kRight = platform::ExtendedKey(platform::scan::kRight);
const std::string kHome = platform::ExtendedKey(platform::scan::kHome);

// Plays the given number of frames and stops at the start of the next frame's wait (after that
// frame's HUD has aged the status message and its wait has emptied frameKey).
void PlayFrames(QuietMission& q, int frames) {
  q.driver.StopAt(frames + 1);
  ASSERT_FALSE(q.driver.Play(q.context).has_value()) << "the mission ended early";
}

TEST(Controls, EachKeyMovesOnlyWhatItShould) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;  // typed during the first frame's wait
    int horizonY;
    int planeVelX;
    int bank;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no key", {}, 150, 0, 0, ""},
      {"up arrow dives", {kUp}, 130, 0, 0, ""},
      {"down arrow climbs", {kDown}, 170, 0, 0, ""},
      {"right arrow", {kRight}, 150, -1, -5, ""},
      {"left arrow", {kLeft}, 150, 1, 5, ""},
      {"capital H is no arrow", {"H"}, 150, 0, 0, ""},
      {"capital M is no arrow", {"M"}, 150, 0, 0, ""},
      {"capital K is no arrow", {"K"}, 150, 0, 0, ""},
      {"small m", {"m"}, 150, 0, 0, ""},
      {"another extended key", {kHome}, 150, 0, 0, ""},
      {"an unused letter", {"z"}, 150, 0, 0, ""},
      {"enter", {"\r"}, 150, 0, 0, ""},
      {"space fires", {" "}, 150, 0, 0, "FIRING!!"},
      {"space, then another key: no shot", {" ", "z"}, 150, 0, 0, ""},
      {"only the last key counts", {kLeft, kUp, " "}, 150, 0, 0, "FIRING!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietMission q;
    q.context.mission.messageAge = -1;
    q.driver.PressAt(1, c.keys);
    PlayFrames(q, 1);
    const world::MissionState& m = q.context.mission;
    EXPECT_EQ(m.horizonY, c.horizonY);
    EXPECT_EQ(m.planeY, c.horizonY);
    EXPECT_EQ(m.planeVelX, c.planeVelX);
    EXPECT_EQ(m.bank, c.bank);
    EXPECT_EQ(m.planeX, 320 + m.turbulenceX + c.planeVelX);
    EXPECT_EQ(m.heading, 60);
    EXPECT_EQ(m.statusMessage, c.message);
  }
}

TEST(Controls, TurbulenceJoltsTheMarkerByMinusTwoToTwo) {
  std::set<int> seen;
  for (int start = 0; start < 40; ++start) {
    QuietMission q(36000.0 + start * 0.37);
    PlayFrames(q, 1);
    const world::MissionState& m = q.context.mission;
    EXPECT_GE(m.turbulenceX, -2);
    EXPECT_LE(m.turbulenceX, 2);
    EXPECT_EQ(m.planeX, 320 + m.turbulenceX);
    seen.insert(m.turbulenceX);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(Controls, AutolevelRestoresTheControlsButNotTheHeading) {
  for (const std::string key : {"l", "L"}) {
    SCOPED_TRACE(key);
    QuietMission q;
    world::MissionState& m = q.context.mission;
    m.horizonY = 90;
    m.bank = 20;
    m.planeVelX = 1;
    m.planeX = 100;
    m.heading = 70;
    m.turnTicks = 2;  // the bank is levelled before the turn, so this does not turn
    q.driver.PressAt(1, {key});
    PlayFrames(q, 1);
    EXPECT_EQ(m.statusMessage, "Autolevel systems have readjusted course...");
    EXPECT_EQ(m.messageAge, 2) << "set to 1, then aged by the next frame's HUD";
    EXPECT_EQ(m.planeX, 320);
    EXPECT_EQ(m.planeVelX, 0);
    EXPECT_EQ(m.bank, 0);
    EXPECT_EQ(m.horizonY, 150);
    EXPECT_EQ(m.planeY, 150);
    EXPECT_EQ(m.heading, 70);
    EXPECT_EQ(m.turnTicks, 2);
  }
}

// Ten left presses bank to 50 and further presses keep it there; the drift stops at 1.
TEST(Controls, BankAndDriftStopAtTheirLimits) {
  QuietMission q;
  std::vector<int> banks;
  std::vector<int> drifts;
  for (int frame = 1; frame <= 11; ++frame) q.driver.PressAt(frame, {kLeft});
  q.driver.PressAt(12, {kRight});
  q.driver.atFrameStart = [&](platform::Platform&, int frame) {
    if (frame == 1) return;
    banks.push_back(q.context.mission.bank);
    drifts.push_back(q.context.mission.planeVelX);
  };
  PlayFrames(q, 12);
  EXPECT_EQ(banks, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50}));
  EXPECT_EQ(drifts, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(q.context.mission.bank, 45);
  EXPECT_EQ(q.context.mission.planeVelX, 0);
}

// The marker's vertical line is limited before the drift, so it can stand at 0 or 641.
TEST(Controls, PlaneXIsLimitedBeforeTheDrift) {
  struct Case {
    int planeX;
    int planeVelX;
    int expected;
  };
  const std::vector<Case> cases = {{700, 1, 641}, {700, -1, 639}, {-50, -1, 0}, {-50, 1, 2}, {640, 0, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE("planeX " + std::to_string(c.planeX) + " drift " + std::to_string(c.planeVelX));
    QuietMission q;
    q.context.mission.planeX = static_cast<std::int16_t>(c.planeX);
    q.context.mission.planeVelX = static_cast<std::int16_t>(c.planeVelX);
    PlayFrames(q, 1);
    if (c.planeX == 640) {
      EXPECT_EQ(q.context.mission.planeX, std::min(640 + q.context.mission.turbulenceX, 640));
    } else {
      EXPECT_EQ(q.context.mission.planeX, c.expected);
    }
  }
}

// planeY takes horizonY before the horizon's limit, so for one frame the marker's line is drawn
// at the pushed height while the horizon is drawn at its limit.
TEST(Controls, MarkerLineFollowsTheUnlimitedHorizonForOneFrame) {
  struct Case {
    int horizonY;
    std::string key;
    int planeY;
    int limitedHorizonY;
  };
  const std::vector<Case> cases = {
      {340, kDown, 360, 340},
      {10, kUp, -10, 10},
      {330, kDown, 350, 340},
      {150, kUp, 130, 130},
  };
  constexpr int kSideX = 100;  // away from the marker's vertical line
  for (const Case& c : cases) {
    SCOPED_TRACE("horizon " + std::to_string(c.horizonY));
    QuietMission q;
    q.context.mission.horizonY = static_cast<std::int16_t>(c.horizonY);
    q.context.mission.planeY = static_cast<std::int16_t>(c.horizonY);
    q.driver.PressAt(1, {c.key});
    PlayFrames(q, 1);  // stopped in the second frame's wait, with its picture on the screen
    EXPECT_EQ(q.context.mission.planeY, c.planeY);
    EXPECT_EQ(q.context.mission.horizonY, c.limitedHorizonY);
    const bool markerOnHorizon = c.planeY == c.limitedHorizonY;
    EXPECT_EQ(q.platform.screen().At(kSideX, c.limitedHorizonY), markerOnHorizon ? 15 : 2);
  }
}

TEST(Controls, ThePlaneTurnsOneUnitEveryThirdBankedFrame) {
  struct Case {
    std::string name;
    int bank;
    int turnTicks;
    int frames;
    int headingChange;
    int turnTicksAfter;
  };
  const std::vector<Case> cases = {
      {"bank 5 does not turn", 5, 0, 6, 0, 0},          {"bank -5 does not turn", -5, 0, 6, 0, 0},
      {"bank 10 turns left", 10, 0, 6, 2, 0},           {"bank -10 turns right", -10, 0, 6, -2, 0},
      {"a steep bank turns no faster", 50, 0, 7, 2, 1}, {"ticks carried in turn on the first frame", 10, 2, 1, 1, 0},
      {"ticks wait while level", 0, 2, 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietMission q;
    q.context.mission.bank = static_cast<std::int16_t>(c.bank);
    q.context.mission.turnTicks = static_cast<std::int16_t>(c.turnTicks);
    PlayFrames(q, c.frames);
    EXPECT_EQ(q.context.mission.heading, 60 + c.headingChange);
    EXPECT_EQ(q.context.mission.turnTicks, c.turnTicksAfter);
  }
}

// A bank that comes back within ±5 keeps the ticks it has counted.
TEST(Controls, LevellingOffKeepsTheTurnTicks) {
  QuietMission q;
  world::MissionState& m = q.context.mission;
  m.bank = 10;
  q.driver.PressAt(3, {kRight});  // to 5: level enough not to turn
  q.driver.PressAt(4, {kLeft});   // back to 10
  std::vector<int> headings;
  q.driver.atFrameStart = [&](platform::Platform&, int frame) {
    if (frame > 1) headings.push_back(m.heading);
  };
  PlayFrames(q, 4);
  EXPECT_EQ(headings, (std::vector<int>{60, 60, 60}));
  EXPECT_EQ(m.heading, 61) << "the fourth frame is the third banked one";
}

// Past either end of the circle the heading reads −1 or 121 for one whole frame.
TEST(Controls, TheHeadingCrossesTheSeamThroughOneOutOfRangeFrame) {
  struct Case {
    int heading;
    int bank;
    std::string key;
    int duringNextFrame;
    int afterIt;
  };
  const std::vector<Case> cases = {{0, -5, kRight, -1, 120}, {120, 5, kLeft, 121, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.heading));
    QuietMission q;
    world::MissionState& m = q.context.mission;
    m.heading = static_cast<std::int16_t>(c.heading);
    m.bank = static_cast<std::int16_t>(c.bank);
    m.turnTicks = 2;
    q.driver.PressAt(1, {c.key});
    std::vector<int> headingsSeen;
    q.driver.atEveryPoll = [&](platform::Platform&, int frame) {
      if (frame == 2) headingsSeen.push_back(m.heading);
    };
    PlayFrames(q, 2);
    ASSERT_FALSE(headingsSeen.empty());
    EXPECT_EQ(std::set<int>(headingsSeen.begin(), headingsSeen.end()), std::set<int>{c.duringNextFrame});
    EXPECT_EQ(m.heading, c.afterIt);
  }
}

}  // namespace
