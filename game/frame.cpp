// One mission, frame by frame: draw the HUD and the cockpit, let the enemies and the radar draw,
// wait while reading the keyboard, clear, then act on the key, move everything and test for the
// end. What is drawn after the clear shows beneath the next frame's picture.
#include <string>
#include <string_view>

#include "enemies/enemies.hpp"
#include "game/game.hpp"
#include "mission_start.hpp"
#include "platform/keyboard.hpp"
#include "world/actions.hpp"
#include "world/chance.hpp"
#include "world/int16.hpp"
#include "world/keys.hpp"

namespace game {
namespace {

using platform::After;
using platform::Attribute;
using platform::Point;
using world::AddWrapping;

// --- HUD ---
constexpr int kHudBlankWidth = 39;             // wipes the rest of a longer message from before
constexpr std::int16_t kMessageLifetime = 20;  // frames until an ageing message goes
constexpr std::int16_t kNoMessageAgeing = -1;

// --- Cockpit ---
constexpr int kPastRightEdge = 640;          // one pixel past the right edge: lines across end there, clipped
constexpr Point kGroundFillStart{320, 349};  // bottom centre, always below the horizon
constexpr int kMarkerLineBottom = 400;
constexpr Attribute kGround = Attribute::kGreen;
constexpr Attribute kMarker = Attribute::kWhite;
constexpr int kMarkerCircleRadius = 5;
constexpr int kSightDotRadius = 2;
constexpr int kSightRingRadius = 20;

// --- The wait ---
constexpr float kFrameWaitSeconds = 0.05f;
constexpr std::string_view kFreezeKey = world::GameKey(world::Action::Freeze);

// --- Controls ---
constexpr std::int16_t kPitchStep = 20;
constexpr std::int16_t kBankStep = 5;
constexpr std::string_view kFireKey = world::GameKey(world::Action::Fire);
constexpr std::int16_t kAutolevelMessageAge = 1;

// --- Limits ---
constexpr std::int16_t kPlaneXLowest = 1;
constexpr std::int16_t kPlaneXHighest = 640;
constexpr std::int16_t kHorizonYHighest = 340;
constexpr std::int16_t kHorizonYLowest = 10;
constexpr std::int16_t kHeadingLowest = 0;
constexpr std::int16_t kHeadingHighest = 120;
constexpr std::int16_t kBankTurnThreshold = 5;     // a bank beyond this turns the plane
constexpr std::int16_t kTurnTicksBeforeAStep = 2;  // turnTicks above this turns one heading unit
constexpr std::int16_t kBankLimit = 50;
constexpr std::int16_t kDriftLimit = 1;

// The scan code of an arrow key, or 0 for any other key. A one-character key never counts, so
// the capital letters H, P, M and K typed as letters are not arrows.
char ArrowScanCode(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  return key[1];
}

// An arrow action's scan code: the second character of its key.
constexpr char ScanCodeOf(world::Action action) { return world::GameKey(action)[1]; }

void ApplyArrowKey(world::MissionState& mission) {
  switch (ArrowScanCode(mission.frameKey)) {
    case ScanCodeOf(world::Action::Up):
      AddWrapping(mission.horizonY, -kPitchStep);
      break;
    case ScanCodeOf(world::Action::Down):
      AddWrapping(mission.horizonY, kPitchStep);
      break;
    case ScanCodeOf(world::Action::Right):
      AddWrapping(mission.planeVelX, -1);
      AddWrapping(mission.bank, -kBankStep);
      break;
    case ScanCodeOf(world::Action::Left):
      AddWrapping(mission.planeVelX, 1);
      AddWrapping(mission.bank, kBankStep);
      break;
    default:
      break;
  }
}

void Autolevel(world::MissionState& mission) {
  mission.statusMessage = "Autolevel systems have readjusted course...";
  mission.messageAge = kAutolevelMessageAge;
  mission.planeX = kCentreX;
  mission.planeVelX = 0;
  mission.bank = 0;
  mission.horizonY = kLevelHorizonY;
}

// True when the player confirms; only an answer that lower-cases to "y" quits.
bool AskToQuit(platform::Platform& platform) {
  platform.Print("Are you SURE you want to quit?", After::LineEnd);
  const std::string answer = platform.InputLine("");
  return platform::LowerCase(answer) == "y";
}

void Pause(platform::Platform& platform) {
  platform.PrintEmptyLine();
  platform.Print("Paused...", After::LineEnd);
  platform.Print("Press any key to continue...", After::LineEnd);
  world::WaitForKey(platform);  // any key; it is used up here
}

// The letter keys act in either case. Returns true when the player has quit.
bool ApplyLetterCommand(world::GameContext& context) {
  const std::string command = platform::LowerCase(context.mission.frameKey);
  if (command == world::GameKey(world::Action::Autolevel)) Autolevel(context.mission);
  if (command == world::GameKey(world::Action::Quit) && AskToQuit(context.platform)) return true;
  if (command == world::GameKey(world::Action::Pause)) Pause(context.platform);
  return false;
}

void LimitPlaneX(world::MissionState& mission) {
  if (mission.planeX < kPlaneXLowest) mission.planeX = kPlaneXLowest;
  if (mission.planeX > kPlaneXHighest) mission.planeX = kPlaneXHighest;
}

void LimitHorizon(world::MissionState& mission) {
  if (mission.horizonY > kHorizonYHighest) mission.horizonY = kHorizonYHighest;
  if (mission.horizonY < kHorizonYLowest) mission.horizonY = kHorizonYLowest;
}

// The heading is wrapped before the turn, so a turn past either end reads −1 or 121 for a frame.
void WrapHeading(world::MissionState& mission) {
  if (mission.heading < kHeadingLowest) mission.heading = kHeadingHighest;
  if (mission.heading > kHeadingHighest) mission.heading = kHeadingLowest;
}

// While banked beyond ±5 the plane turns one unit every third frame, whatever the bank's size.
void Turn(world::MissionState& mission) {
  if (mission.bank > kBankTurnThreshold) {
    AddWrapping(mission.turnTicks, 1);
    if (mission.turnTicks > kTurnTicksBeforeAStep) {
      AddWrapping(mission.heading, 1);
      mission.turnTicks = 0;
    }
  }
  if (mission.bank < -kBankTurnThreshold) {
    AddWrapping(mission.turnTicks, 1);
    if (mission.turnTicks > kTurnTicksBeforeAStep) {
      AddWrapping(mission.heading, -1);
      mission.turnTicks = 0;
    }
  }
}

void LimitBankAndDrift(world::MissionState& mission) {
  if (mission.bank > kBankLimit) mission.bank = kBankLimit;
  if (mission.bank < -kBankLimit) mission.bank = -kBankLimit;
  if (mission.planeVelX > kDriftLimit) mission.planeVelX = kDriftLimit;
  if (mission.planeVelX < -kDriftLimit) mission.planeVelX = -kDriftLimit;
}

}  // namespace

void DrawHud(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  world::MissionState& mission = context.mission;

  platform.Locate(1, 1);
  platform.Print(mission.statusMessage, After::ZoneMove);
  platform.Print(std::string(kHudBlankWidth, ' '), After::LineEnd);

  platform.Locate(2, 1);
  platform.Print("Health: ", After::Nothing);
  platform.PrintNumber(mission.health, After::Nothing);
  platform.Print(" Enemies left: ", After::Nothing);
  platform.PrintNumber(context.enemies.size() - mission.kills, After::Nothing);
  platform.Print("  Level: ", After::Nothing);
  platform.PrintNumber(mission.level, After::LineEnd);

  // Aged after printing, so a message set with age a shows in the next 20 − a frames.
  if (mission.messageAge >= 0) {
    AddWrapping(mission.messageAge, 1);
    if (mission.messageAge == kMessageLifetime) {
      mission.messageAge = kNoMessageAgeing;
      mission.statusMessage.clear();
    }
  }
}

void DrawCockpit(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  const world::MissionState& mission = context.mission;
  const int horizonY = mission.horizonY;
  const int bank = mission.bank;
  const Point marker{mission.planeX, mission.planeY};

  // The horizon crosses the centre column at horizonY; the ground fills everything below it.
  platform.Line({0, horizonY - bank}, {kPastRightEdge, horizonY + bank}, kGround);
  platform.FloodFill(kGroundFillStart, kGround, kGround);

  platform.Line({0, marker.y}, {kPastRightEdge, marker.y}, kMarker);
  platform.Line({marker.x, 0}, {marker.x, kMarkerLineBottom}, kMarker);
  platform.Circle(marker, kMarkerCircleRadius, kMarker);
  platform.Line(marker, kSightCentre, kMarker);

  platform.Circle(kSightCentre, kSightDotRadius, kSightColour);
  platform.Circle(kSightCentre, kSightRingRadius, kSightColour);
  platform.Box(kSightBox, kSightColour);
}

void CaptureFrameKey(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  world::MissionState& mission = context.mission;
  mission.frameKey.clear();
  const float start = platform.Clock();
  for (;;) {
    const std::string key = platform.PollKey();
    if (key == kFreezeKey) world::WaitForKey(platform);  // the key that ends the freeze is lost
    if (!key.empty()) mission.frameKey = key;
    const float now = platform.Clock();
    // Mended: the clock restarts at 0 at midnight, so a reading below the start means the wait
    // has spanned midnight and is over; otherwise the wait would never end.
    if (now < start) break;
    if (!(now < start + kFrameWaitSeconds)) break;
  }
}

MissionOutcome RunFrames(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  world::MissionState& mission = context.mission;
  for (;;) {
    // Shows at once what the previous frame drew after its clear (tracers, explosions, bursts).
    platform.ShowNow();
    DrawHud(context);
    DrawCockpit(context);
    enemies::DrawEnemies(context);
    enemies::DrawRadar(context);
    CaptureFrameKey(context);
    platform.Clear();

    mission.turbulenceX = static_cast<std::int16_t>(world::RandomWhole(platform, {.least = -2, .most = 2}));
    AddWrapping(mission.planeX, mission.turbulenceX);
    ApplyArrowKey(mission);
    if (ApplyLetterCommand(context)) return MissionOutcome::Quit;
    if (mission.frameKey == kFireKey) FireGuns(context);
    LimitPlaneX(mission);

    // The enemies see horizonY as the keys left it, before its limits.
    enemies::UpdateEnemies(context);

    AddWrapping(mission.planeX, mission.planeVelX);
    mission.planeY = mission.horizonY;  // taken before the limit: the marker may lie off screen
    LimitHorizon(mission);
    WrapHeading(mission);
    Turn(mission);  // sees the bank before its limit
    LimitBankAndDrift(mission);

    if (mission.health <= 0) return MissionOutcome::Defeat;
    if (context.enemies.size() - mission.kills <= 0) return MissionOutcome::Victory;
  }
}

}  // namespace game
