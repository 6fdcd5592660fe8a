#pragma once
// The enemy squadron: what the enemies do each frame, how they are drawn, and the radar.
#include <cstdint>

#include "world/state.hpp"

namespace enemies {

// Moves every live enemy once: closing in, falling back and firing from behind, drifting with
// the player's pitch, passing the player.
void UpdateEnemies(world::GameContext& context);
// Draws every live enemy in the field of view at its bearing and height, sized by its range.
void DrawEnemies(world::GameContext& context);
// The radar scope in the top right corner, with a blip for each live enemy in each sector.
void DrawRadar(world::GameContext& context);
// The status of a newly placed enemy: one of the kinds that may start a mission, each as likely,
// from one random draw.
float DrawStartingStatus(platform::Platform& platform);
// The centre of the sector `offset` bearings from the heading, less 120 past the seam.
std::int16_t SectorCentre(const world::MissionState& mission, int offset);

}  // namespace enemies
