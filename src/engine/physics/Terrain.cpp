/*
 * Answers lookups into a terrain's height samples and texture weights by world position. Both turn
 * the position into an offset from the object's origin, scale it by size to grid units and clamp
 * it to the map; the object's rotation and scale play no part. Heights are blended between
 * samples, weights are read from one whole cell.
 */
#include "engine/physics/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

void Terrain::Describe(TypeBuilder<Terrain>& type) {
  type.Field("heightmapResolution", &Terrain::heightmapResolution, {2, 4097});
  type.Field("size", &Terrain::size);
  type.Field("heights", &Terrain::heights);
  type.Field("layers", &Terrain::layers);
  type.Field("alphamapWidth", &Terrain::alphamapWidth, {0, 4096});
  type.Field("alphamapHeight", &Terrain::alphamapHeight, {0, 4096});
  type.Field("alphamaps", &Terrain::alphamaps);
}

Vec3 Terrain::origin() const { return transform().position(); }

std::vector<float> Terrain::GetTextureWeights(const Vec3& worldPosition) const {
  const int count = layerCount();
  std::vector<float> weights(static_cast<size_t>(std::max(count, 0)), 0.0f);
  const size_t cells = static_cast<size_t>(std::max(alphamapWidth, 0)) * std::max(alphamapHeight, 0);
  // Too few weights for the map, or a flat size that would divide by zero, gives all zeros, which
  // GetDominantLayer turns into layer 0.
  if (count == 0 || cells == 0 || alphamaps.size() < cells * count || size.x <= 0 || size.z <= 0) return weights;
  const Vec3 local = worldPosition - origin();
  // Cut to whole cells, as the surface lookup expects; outside the map reads its edge.
  const float fx = local.x / size.x * alphamapWidth;
  const float fz = local.z / size.z * alphamapHeight;
  const int x = std::clamp(static_cast<int>(std::isfinite(fx) ? fx : 0.0f), 0, alphamapWidth - 1);
  const int z = std::clamp(static_cast<int>(std::isfinite(fz) ? fz : 0.0f), 0, alphamapHeight - 1);
  // Weights of one cell lie together: on a map 4 wide with 3 layers, cell x = 2, z = 1 starts at
  // (1 * 4 + 2) * 3 = 18.
  const size_t base = (static_cast<size_t>(z) * alphamapWidth + x) * count;
  for (int k = 0; k < count; ++k) weights[k] = alphamaps[base + k];
  return weights;
}

int Terrain::GetDominantLayer(const Vec3& worldPosition) const {
  const std::vector<float> weights = GetTextureWeights(worldPosition);
  int best = 0;
  for (int k = 1; k < static_cast<int>(weights.size()); ++k) {
    if (weights[k] > weights[best]) best = k;
  }
  return best;
}

float Terrain::HeightAt(int x, int z) const {
  const int res = heightmapResolution;
  x = std::clamp(x, 0, res - 1);
  z = std::clamp(z, 0, res - 1);
  return heights[static_cast<size_t>(z) * res + x] * size.y;
}

float Terrain::SampleHeight(const Vec3& worldPosition) const {
  const int res = heightmapResolution;
  const Vec3 base = origin();
  if (res < 2 || heights.size() != static_cast<size_t>(res) * res) return base.y;
  const Vec3 local = worldPosition - base;
  const float gx = std::clamp(local.x / size.x * (res - 1), 0.0f, static_cast<float>(res - 1));
  const float gz = std::clamp(local.z / size.z * (res - 1), 0.0f, static_cast<float>(res - 1));
  // Stops one short of the last sample so that x + 1 exists. With 33 samples over 100 metres, the
  // far edge gives gx = 32, x = 31 and tx = 1, which reads the last sample in full.
  const int x = std::min(static_cast<int>(gx), res - 2);
  const int z = std::min(static_cast<int>(gz), res - 2);
  const float tx = gx - x, tz = gz - z;
  const float near = HeightAt(x, z) * (1 - tx) + HeightAt(x + 1, z) * tx;
  const float far = HeightAt(x, z + 1) * (1 - tx) + HeightAt(x + 1, z + 1) * tx;
  return base.y + near * (1 - tz) + far * tz;
}

// The sample count is not checked here; unless it is resolution squared, SampleHeight returns the
// origin's height. Code that writes heights directly must call MarkHeightsChanged to advance the
// revision as this does.
void Terrain::SetHeights(int resolution, std::vector<float> samples) {
  heightmapResolution = resolution;
  heights = std::move(samples);
  ++revision_;
}

Terrain* Terrain::Active() {
  return Engine::Exists() ? Engine::Current().scene().FindComponent<Terrain>() : nullptr;
}

}  // namespace engine
