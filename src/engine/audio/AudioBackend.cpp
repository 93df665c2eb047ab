/*
 * Turns distance into gain: with limits 2 and 10, distance 4 gives 0.5 and 50 gives 0.2.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

namespace engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  const float nearest = std::max(minDistance, 0.0001f);
  const float farthest = std::max(maxDistance, nearest);
  return nearest / std::clamp(distance, nearest, farthest);
}

}  // namespace engine
