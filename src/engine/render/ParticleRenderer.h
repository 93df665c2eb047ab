#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class ParticleEmitter;

// Draws the particles of the ParticleEmitter on its object as squares facing the camera,
// `startSize` metres across, in each particle's colour, all in one draw call per camera.
class ParticleRenderer : public Component {
 public:
  std::shared_ptr<const Material> material;  // usually a "Particles" material

  static void Describe(TypeBuilder<ParticleRenderer>& type);

  // The squares as this camera sees them, rebuilt on every call; nullptr with no particles.
  std::shared_ptr<const Mesh> BuildBillboards(const Camera& camera);

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
