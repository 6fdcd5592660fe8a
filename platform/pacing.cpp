/*
 * Prices a circle in seconds from its radius and visible share.
 */
#include "platform/pacing.hpp"

#include <algorithm>

namespace platform::pacing {

double CircleWeight(double radius) {
  // Radius 50 weighs 50 * 50 * 2 = 5000; from 100 up it stays 30000.
  const double r = std::clamp(radius, 0.0, kCircleCostRadius);
  return r * r * (1.0 + r / 50.0);
}

double CircleCost(double radius, const DrawWork& work) {
  const double visible =
      work.totalPoints > 0 ? static_cast<double>(work.plottedPoints) / static_cast<double>(work.totalPoints) : 0.0;
  return kCircleSetUp + kCircleUnit * CircleWeight(radius) * visible;
}

}  // namespace platform::pacing
