#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Many copies of a few models standing still (the trees and houses along a track), merged
// when the object is created into one mesh, a static batch, in parts by square cell of
// ground: each cell a child "Cell X Z" that draws its part with the one material. A scene of
// a thousand trees is then a few dozen renderers that cull by cell, instead of a thousand
// objects for every frame to walk past, and neighbouring cells in a row that are seen
// together draw in one call. A run that draws nothing merges nothing.
//
// Weaker devices see fewer copies: only placements whose minDensity is within the quality
// settings' scenery density are merged, and the cells are merged again when it changes.
class MeshScatter : public Component {
 public:
  struct Placement {
    int model = 0;        // index into models
    Vec3 position{0, 0, 0};
    float yaw = 0;        // degrees about y, positive turning +z towards +x
    float scale = 1;
    // The lowest scenery density that still shows this copy: 0 always (a landmark), 1 only
    // at full density.
    float minDensity = 0;

    static void Describe(TypeBuilder<Placement>& type);
  };

  std::vector<std::shared_ptr<const Mesh>> models;
  std::shared_ptr<const Material> material;
  std::vector<Placement> placements;
  float cellSize = 150;  // metres
  bool castShadows = true;

  static void Describe(TypeBuilder<MeshScatter>& type);

  // The copies merged into the cells now.
  int shownCount() const { return shown_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Build(float density);

  std::vector<Ref<SceneObject>> cells_;
  float builtDensity_ = -1;
  int shown_ = 0;
};

}  // namespace engine
