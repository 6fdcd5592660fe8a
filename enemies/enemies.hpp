#pragma once
// The enemy squadron: what the enemies do each frame, how they are drawn, and the radar.
#include <cstdint>

#include "game/state.hpp"

namespace enemies {

// Moves every live enemy once: closing in, falling back and firing from behind, drifting with
// the player's pitch, passing the player.
void UpdateEnemies(game::GameContext& context);
// Draws every live enemy in the field of view at its bearing and height, sized by its range.
void DrawEnemies(game::GameContext& context);
// The radar scope in the top right corner, with a blip for each live enemy in each sector.
void DrawRadar(game::GameContext& context);
// The centre of the sector `offset` bearings from the heading, less 120 past the seam.
std::int16_t SectorCentre(const game::MissionState& mission, int offset);
// A red disc with a yellow rim: a circle of radius size + 1 in yellow, one of radius size in red,
// and a red fill from the centre bounded by red.
void DrawExplosionBlob(platform::Platform& platform, platform::Point centre, int size);
// Shakes the shown picture by sweeping the preset row scan register from 1 to sweepLimit.
void ShakeScreen(platform::Platform& platform, int sweepLimit);

}  // namespace enemies
