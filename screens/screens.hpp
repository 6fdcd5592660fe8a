#pragma once
// The front end and the interludes: title, menu, help, farewell, defeat and victory.
#include "game/state.hpp"

namespace screens {

// The animated title, until a key is pressed; the key is used up.
void RunTitle(game::GameContext& context);
// The flash of a finished title banner: five shakes on random backgrounds.
void FlashTitle(game::GameContext& context);
// The main menu; returns when the player picks New Game.
void RunMainMenu(game::GameContext& context);
// The help screen, until any key.
void ShowHelp(game::GameContext& context);
// The farewell screen; ends the program.
[[noreturn]] void ShowFarewell(game::GameContext& context);
// The crash scene; sets level 1 and runs the main menu.
void ShowDefeat(game::GameContext& context);
// The landing and refuelling scene; raises the level.
void ShowVictory(game::GameContext& context);
// The player's plane in side view with its reference point at (x, y), facing right.
void DrawSidePlane(game::GameContext& context, int x, int y);

}  // namespace screens
