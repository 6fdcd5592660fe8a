#pragma once
// The stages of the mission end interludes, each a step of ShowDefeat or ShowVictory, so that
// each can be run and timed on its own.
#include <cstdint>

#include "world/state.hpp"

namespace screens {

// The defeat's dive across the screen through a hail of explosions; returns where it ends.
platform::Point PlayDefeatDive(world::GameContext& context);
// The blast on the dive's last frame, centred on where the dive ended.
void PlayDefeatBlast(world::GameContext& context, platform::Point centre);
// The victory's glide down onto the ground; returns the height it lands at.
std::int16_t PlayVictoryDescent(world::GameContext& context);
// The victory's taxi towards the refuelling stand at the landing height.
void PlayVictoryTaxi(world::GameContext& context, std::int16_t groundY);

}  // namespace screens
