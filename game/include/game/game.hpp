#pragma once
// The mission engine: the program's flow, the mission set-up, the frame loop and the gun.
#include "platform/report.hpp"
#include "platform/screen.hpp"
#include "world/colours.hpp"
#include "world/geometry.hpp"
#include "world/state.hpp"

namespace game {

// The context that the program builds for RunGame and every part of the game works on.
using world::GameContext;

enum class MissionOutcome { Quit, Defeat, Victory };

// The gun sight, drawn by the cockpit: an enemy inside its box is hit, and the tracers meet at its
// centre.
inline constexpr world::Rect kSightBox{{280, 130}, {360, 170}};
inline constexpr platform::Point kSightCentre{320, 150};
inline constexpr world::Attribute kSightColour = world::Attribute::kRed;

// The program: title, menu, then missions for ever. Ends only by unwinding (platform::ProgramEnd).
[[noreturn]] void RunGame(GameContext& context);
// Sets up MissionState and a fresh EnemyTable from the level, places the enemies and prepares
// the screen.
void SetUpMission(GameContext& context);
void SpawnEnemies(GameContext& context);
// Plays the frames of one mission.
MissionOutcome RunFrames(GameContext& context);
void DrawHud(GameContext& context);
void DrawCockpit(GameContext& context);
void CaptureFrameKey(GameContext& context);
// The gun: message, hits inside the sight's box with their explosions, tracers.
void FireGuns(GameContext& context);
// What the harness reports of the game.
platform::Report ReportGame(const GameContext& context);

}  // namespace game
