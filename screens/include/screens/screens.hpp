#pragma once
// The front end and the interludes: title, menu, help, farewell, defeat and victory.
#include "world/state.hpp"

namespace screens {

// The animated title, until a key is pressed; the key is used up.
void RunTitle(world::GameContext& context);
// The flash of a finished title banner: five shakes on random backgrounds.
void FlashTitle(world::GameContext& context);
// The main menu; returns when the player picks New Game.
void RunMainMenu(world::GameContext& context);
// The help screen, until any key.
void ShowHelp(world::GameContext& context);
// The farewell screen; ends the program.
[[noreturn]] void ShowFarewell(world::GameContext& context);
// The crash scene; sets level 1 and runs the main menu.
void ShowDefeat(world::GameContext& context);
// The landing and refuelling scene; raises the level.
void ShowVictory(world::GameContext& context);
// The player's plane in side view with its reference point at (x, y), facing right.
void DrawSidePlane(world::GameContext& context, platform::Point plane);

}  // namespace screens
