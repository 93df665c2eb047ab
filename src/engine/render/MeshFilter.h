#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"

namespace engine {

// Which mesh its object's MeshRenderer draws. A mesh made in code (a dynamic one) is set
// through the non-const pointer its maker keeps; the filter only reads it.
class MeshFilter : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;

  static void Describe(TypeBuilder<MeshFilter>& type);
};

}  // namespace engine
