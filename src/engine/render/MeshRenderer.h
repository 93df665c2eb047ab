#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

// Draws its object's MeshFilter mesh once with each of its materials, in slot order (meshes
// are one part, so a second material is a second pass). Without materials it draws nothing.
class MeshRenderer : public Component {
 public:
  std::vector<std::shared_ptr<const Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  static void Describe(TypeBuilder<MeshRenderer>& type);

  // The first material as it is shared with other renderers (nullptr when none).
  const Material* sharedMaterial() const { return materials.empty() ? nullptr : materials.front().get(); }
  void SetSharedMaterial(std::shared_ptr<const Material> material);
  // This renderer's own copy of its first material, made on first use ("<name> (Instance)")
  // so changes affect no other renderer; nullptr when it has none.
  Material* material();
  // Own copies of every slot, made on first use.
  std::vector<Material*> InstanceMaterials();

  // The mesh drawn (nullptr when there is no filter or no mesh).
  const Mesh* mesh() const;
  std::shared_ptr<const Mesh> sharedMesh() const;
  // The mesh's bounds carried into world space (the part's, when it draws a part).
  Bounds bounds() const;

  // Draws only `count` indices of the mesh from index `first` on: one part of a static batch
  // that several renderers share, culled by the part's own bounds (in the object's space).
  // Parts of one batch that lie end to end and are seen together draw as one call.
  void SetIndexRange(int first, int count, const Bounds& localBounds);
  int firstIndex() const { return firstIndex_; }
  int indexCount() const { return indexCount_; }  // 0: the whole mesh

 protected:
  // A copy of a renderer wears what the original wears, its own copies of materials included.
  void CopyStateFrom(const Component& original) override;

 private:
  Material* Instance(size_t slot);
  std::vector<std::shared_ptr<Material>> instances_;  // parallel to materials, null if shared
  int firstIndex_ = 0;
  int indexCount_ = 0;
  Bounds partBounds_{};
};

}  // namespace engine
