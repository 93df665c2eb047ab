#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

// Terrain data: a height field starting at the object's position and spreading over
// +x and +z, and a texture-weight map over the same area (one weight per texture layer
// per cell). A TerrainCollider on the same object makes it solid.
class Terrain : public Component {
 public:
  // Height samples per side; the grid is heightmapResolution x heightmapResolution.
  int heightmapResolution = 33;
  // Width (x), height of a sample of 1 (y) and length (z), in metres.
  Vec3 size{100, 30, 100};
  // Row by row along z, each row along x; each sample 0..1 of size.y.
  std::vector<float> heights;
  // The texture layers, in layer order.
  std::vector<std::string> layers;
  int alphamapWidth = 0;
  int alphamapHeight = 0;
  // Row by row along z, each row along x, each cell one weight per layer.
  std::vector<float> alphamaps;

  int layerCount() const { return static_cast<int>(layers.size()); }
  // The world position of the terrain's corner (minimum x and z).
  Vec3 origin() const;
  // The weights of every layer at the weight-map cell under a world position (cut to whole
  // cells, clamped to the map); all zero when the map is empty.
  std::vector<float> GetTextureWeights(const Vec3& worldPosition) const;
  // The index of the heaviest layer there: ties go to the lower index, all-zero gives 0.
  int GetDominantLayer(const Vec3& worldPosition) const;
  // The height field's world height under a world position (bilinear), clamped to the edges.
  float SampleHeight(const Vec3& worldPosition) const;

  void SetHeights(int resolution, std::vector<float> samples);
  void MarkHeightsChanged() { ++revision_; }
  unsigned long long revision() const { return revision_; }

  // The first active terrain of the active scene, or nullptr.
  static Terrain* Active();

  static void Describe(TypeBuilder<Terrain>& type);

 private:
  float HeightAt(int x, int z) const;
  unsigned long long revision_ = 0;
};

}  // namespace engine
