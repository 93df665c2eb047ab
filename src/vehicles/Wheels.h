#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/WheelCollider.h"
#include "effects/Skidmark.h"
#include "vehicles/SurfaceManager.h"

namespace engine {
class ParticleEmitter;
}

// One wheel's suspension set-up and what it stands on: from the ground's physics material or
// the terrain layer under it, it picks the skid sound, dust or smoke and the penalty flag,
// and while the wheel slides it emits them.
class Wheels : public engine::Component {
 public:
  engine::Ref<SurfaceManager> surfaceManager;
  // The terrain layer under the wheel; empty on ground that is not terrain.
  std::string currentTexture;
  std::shared_ptr<const engine::PhysicMaterial> currentPhysicMaterial;
  engine::Ref<engine::WheelCollider> wheelCollider;
  engine::WheelHit wheelHit;
  // The scene's skid-mark renderer, if it has one.
  engine::Ref<Skidmark> skidmarks;
  // The last section this wheel laid; -1 starts a new mark.
  int lastSkid = 0;
  // The terrain holds its own data (size, layers, weight map), so it stands for both.
  engine::Ref<engine::Terrain> terrain;
  std::vector<std::string> splatPrototypes;
  engine::Ref<engine::AudioSource> skidAudioSource;
  bool shouldEmit = false;
  bool wheelOnPenaltySurface = false;
  engine::Ref<engine::ParticleEmitter> particleToEmit;
  bool useSkidmarks = false;
  std::vector<std::string> wheelParticleChildren;

  void SetupWheelCollider(float mass, float spring, float damper);
  // The index of the heaviest terrain layer at a world position.
  int GetTerrainTexture(const engine::Vec3& worldPos) const;
  // The weight of every terrain layer at a world position.
  std::vector<float> GetTextureMix(const engine::Vec3& worldPos) const;

  static void Describe(engine::TypeBuilder<Wheels>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  template <class Surface>
  void ApplySurface(const Surface& surface);
  void AddParticleChild(const engine::Template& particle);
  void Emission();
  float BodySpeed() const;
  // The ground material's name less the run-time copy's suffix: the name the table uses.
  const std::string& GroundName(const engine::PhysicMaterial& material);
  // Whether the collider under the wheel is terrain.
  bool OnTerrain(engine::Collider* ground);

  std::shared_ptr<const engine::PhysicMaterial> groundMaterial_;  // kept alive: its address stays its own
  std::string groundMaterialName_;
  std::string groundName_;
  engine::Ref<engine::Collider> groundCollider_;
  bool groundIsTerrain_ = false;
};
