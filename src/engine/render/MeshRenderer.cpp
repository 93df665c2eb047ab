/*
 * Keeps a renderer's materials, its private copies of them, and the part of a mesh it draws. The
 * materials list is what counts: a private copy sits both there and in instances_, and it is
 * recognised by the two pointers being equal. The mesh is looked up through the object's
 * MeshFilter on each call, so a changed filter takes effect at once.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
  type.Field("materials", &MeshRenderer::materials);
  type.Field("castShadows", &MeshRenderer::castShadows);
  type.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

// A private copy of slot 0 may remain in instances_, but it no longer matches the slot, so
// Instance makes a new one when next asked.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<const Material> value) {
  if (materials.empty()) materials.push_back(std::move(value));
  else materials.front() = std::move(value);
}

Material* MeshRenderer::Instance(size_t slot) {
  if (slot >= materials.size() || !materials[slot]) return nullptr;
  // The list is public and may have grown or shrunk since the last call.
  instances_.resize(materials.size());
  // Still our copy only if the slot was not given another material since.
  if (instances_[slot] && instances_[slot].get() == materials[slot].get()) return instances_[slot].get();
  auto copy = std::make_shared<Material>(*materials[slot]);
  copy->name = materials[slot]->name + " (Instance)";
  instances_[slot] = copy;
  // Putting the copy in the slot makes it the one drawn, and lets the next call return the same
  // pointer.
  materials[slot] = copy;
  return copy.get();
}

void MeshRenderer::CopyStateFrom(const Component& original) {
  const auto& from = static_cast<const MeshRenderer&>(original);
  SetIndexRange(from.firstIndex_, from.indexCount_, from.partBounds_);
  for (size_t slot = 0; slot < from.instances_.size() && slot < from.materials.size(); ++slot) {
    const std::shared_ptr<Material>& own = from.instances_[slot];
    // Copies the original no longer wears are passed over, as are slots this renderer lacks.
    if (!own || own.get() != from.materials[slot].get() || slot >= materials.size()) continue;
    instances_.resize(materials.size());
    instances_[slot] = std::make_shared<Material>(*own);
    materials[slot] = instances_[slot];
  }
}

Material* MeshRenderer::material() { return Instance(0); }

std::vector<Material*> MeshRenderer::InstanceMaterials() {
  std::vector<Material*> out;
  // An empty slot gives a nullptr entry, so positions still match the slots.
  for (size_t k = 0; k < materials.size(); ++k) out.push_back(Instance(k));
  return out;
}

std::shared_ptr<const Mesh> MeshRenderer::sharedMesh() const {
  const MeshFilter* filter = object().GetComponent<MeshFilter>();
  return filter ? filter->mesh : nullptr;
}

const Mesh* MeshRenderer::mesh() const {
  const MeshFilter* filter = object().GetComponent<MeshFilter>();
  return filter ? filter->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  if (!m) return {transform().position(), Vec3(0)};
  // A count of 0 means the whole mesh, and the part's bounds are then ignored.
  return (indexCount_ > 0 ? partBounds_ : m->bounds()).Transformed(transform().localToWorldMatrix());
}

void MeshRenderer::SetIndexRange(int first, int count, const Bounds& localBounds) {
  firstIndex_ = std::max(first, 0);
  indexCount_ = std::max(count, 0);
  partBounds_ = localBounds;
}

}  // namespace engine
