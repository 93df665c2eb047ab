/*
 * Registers the fields of the surface table under strings equal to their member names: each of the
 * two record kinds binds its own fields, and the component binds the two lists that hold them.
 */
#include "vehicles/SurfaceManager.h"

void SurfaceManager::TerrainSurface::Describe(engine::TypeBuilder<TerrainSurface>& type) {
  type.Field("surfaceName", &TerrainSurface::surfaceName);
  type.Field("surfaceType", &TerrainSurface::surfaceType);
  type.Field("texture", &TerrainSurface::texture);
  type.Field("skidParticle", &TerrainSurface::skidParticle);
  type.Field("skidSound", &TerrainSurface::skidSound);
  type.Field("allowSkidmark", &TerrainSurface::allowSkidmark);
  type.Field("isPenaltySurface", &TerrainSurface::isPenaltySurface);
}

// Matches the terrain record in six fields and differs in its key, a shared physics material
// instead of a texture name. A member added to either struct stays unregistered until its own
// Describe names it.
void SurfaceManager::PhysicMaterialSurface::Describe(engine::TypeBuilder<PhysicMaterialSurface>& type) {
  type.Field("surfaceName", &PhysicMaterialSurface::surfaceName);
  type.Field("surfaceType", &PhysicMaterialSurface::surfaceType);
  type.Field("physicMaterial", &PhysicMaterialSurface::physicMaterial);
  type.Field("skidParticle", &PhysicMaterialSurface::skidParticle);
  type.Field("skidSound", &PhysicMaterialSurface::skidSound);
  type.Field("allowSkidmark", &PhysicMaterialSurface::allowSkidmark);
  type.Field("isPenaltySurface", &PhysicMaterialSurface::isPenaltySurface);
}

void SurfaceManager::Describe(engine::TypeBuilder<SurfaceManager>& type) {
  type.Field("terrainSurfaceTypes", &SurfaceManager::terrainSurfaceTypes);
  type.Field("physicMaterialSurface", &SurfaceManager::physicMaterialSurface);
}
