#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicMaterial.h"

// The race scene's table of road surfaces: what each terrain layer or physics material
// does to the wheels standing on it (particles, skid sound, skid marks, penalty).
class SurfaceManager : public engine::Component {
 public:
  enum class SurfaceType : int { OnRoad = 0, OffRoad = 1 };

  // A surface recognised by the terrain's texture layer under the wheel; an empty texture
  // stands for ground that is not terrain.
  struct TerrainSurface {
    std::string surfaceName;
    SurfaceType surfaceType = SurfaceType::OnRoad;
    std::string texture;
    std::shared_ptr<const engine::Template> skidParticle;
    std::shared_ptr<const engine::AudioClip> skidSound;
    bool allowSkidmark = false;
    bool isPenaltySurface = false;

    static void Describe(engine::TypeBuilder<TerrainSurface>& type);
  };

  // A surface recognised by the physics material of the collider under the wheel.
  struct PhysicMaterialSurface {
    std::string surfaceName;
    SurfaceType surfaceType = SurfaceType::OnRoad;
    std::shared_ptr<const engine::PhysicMaterial> physicMaterial;
    std::shared_ptr<const engine::Template> skidParticle;
    std::shared_ptr<const engine::AudioClip> skidSound;
    bool allowSkidmark = false;
    bool isPenaltySurface = false;

    static void Describe(engine::TypeBuilder<PhysicMaterialSurface>& type);
  };

  std::vector<TerrainSurface> terrainSurfaceTypes;
  std::vector<PhysicMaterialSurface> physicMaterialSurface;

  static void Describe(engine::TypeBuilder<SurfaceManager>& type);
};
