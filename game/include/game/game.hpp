#pragma once
// The mission engine: the program's flow, the mission set-up, the frame loop and the gun.
#include "platform/colours.hpp"
#include "platform/report.hpp"
#include "platform/screen.hpp"
#include "world/state.hpp"

namespace game {

enum class MissionOutcome { Quit, Defeat, Victory };

// The gun sight, drawn by the cockpit: an enemy inside its box is hit, and the tracers meet at its
// centre.
inline constexpr platform::Rect kSightBox{{280, 130}, {360, 170}};
inline constexpr platform::Point kSightCentre{320, 150};
inline constexpr platform::Attribute kSightColour = platform::Attribute::kRed;

// The program: title, menu, then missions for ever. Ends only by unwinding (platform::ProgramEnd).
[[noreturn]] void RunGame(world::GameContext& context);
// Sets up MissionState and a fresh EnemyTable from the level, places the enemies and prepares
// the screen.
void SetUpMission(world::GameContext& context);
void SpawnEnemies(world::GameContext& context);
// Plays the frames of one mission.
MissionOutcome RunFrames(world::GameContext& context);
void DrawHud(world::GameContext& context);
void DrawCockpit(world::GameContext& context);
void CaptureFrameKey(world::GameContext& context);
// The gun: message, hits inside the sight's box with their explosions, tracers.
void FireGuns(world::GameContext& context);
// What the harness reports of the game.
platform::Report ReportGame(const world::GameContext& context);

}  // namespace game
