#pragma once
// The values of an enemy's status: destroyed, or one of the two kinds of live enemy. The kind
// sets how fast the enemy closes in and falls back and how it is marked; it swaps on each pass.

namespace enemies {

inline constexpr float kDestroyed = 0.0f;
inline constexpr float kRingedKind = 1.0f;  // yellow and red rings over the body
inline constexpr float kDiscKind = 2.0f;    // a dark upper disc and a brown hub

}  // namespace enemies
