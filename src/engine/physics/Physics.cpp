/*
 * Routes static physics calls to the world of the engine's current scene and holds the settings
 * that outlive a scene: the layer collision matrix and the mesh tree folder. Queries look the
 * world up on each call and come back empty when there is none. Matrix changes are not pushed to
 * worlds; a world compares the revision with the one it last saw when it syncs, and refilters its
 * pairs if they differ.
 */
#include "engine/physics/Physics.h"

#include <array>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

namespace engine {
namespace {

// Symmetric by construction: layer B's bit is in masks[A] exactly when A's bit is in masks[B]. A
// write must keep both sides equal, since GetIgnoreLayerCollision reads only one of them.
struct LayerMatrix {
  std::array<unsigned, Layers::kCount> masks;
  unsigned long long revision = 1;
  LayerMatrix() { masks.fill(Physics::kAllLayers); }
};

LayerMatrix& Matrix() {
  static LayerMatrix matrix;
  return matrix;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::kCount; }

// Null while no engine exists, so callers test the result; Engine::Current() is reached only after
// Exists() says yes.
PhysicsWorld* ActiveWorld() { return Engine::Exists() ? PhysicsWorld::Of(Engine::Current().scene()) : nullptr; }

}  // namespace

// The direction need not have unit length: the world normalises it, and a zero one hits nothing.
// Rays are cut at 1e6 units, so the default maxDistance of 1e30 reaches that far.
std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           unsigned layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
  PhysicsWorld* world = ActiveWorld();
  return world ? world->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, ignoreBody) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            unsigned layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
  PhysicsWorld* world = ActiveWorld();
  return world ? world->RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers, ignoreBody)
               : std::vector<RaycastHit>{};
}

void Physics::CatchUp() {
  if (PhysicsWorld* world = ActiveWorld()) world->CatchUp();
}

// Ignoring 2 and 5 takes Layers::Mask(5) out of masks[2] and Layers::Mask(2) out of masks[5]. An
// invalid layer leaves matrix and revision alone.
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
  auto& m = Matrix();
  if (ignore) {
    m.masks[layerA] &= ~Layers::Mask(layerB);
    m.masks[layerB] &= ~Layers::Mask(layerA);
  } else {
    m.masks[layerA] |= Layers::Mask(layerB);
    m.masks[layerB] |= Layers::Mask(layerA);
  }
  // Worlds keep a copy of each collider's mask in its ObjectInfo; without the bump they would go
  // on filtering with the old one.
  ++m.revision;
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return (Matrix().masks[layerA] & Layers::Mask(layerB)) == 0;
}

unsigned Physics::CollisionMask(int layer) { return ValidLayer(layer) ? Matrix().masks[layer] : 0u; }

void Physics::ResetLayerCollisions() {
  Matrix().masks.fill(kAllLayers);
  // Counts on instead of returning to 1: worlds test for inequality, so a number they had already
  // seen would pass as no change.
  ++Matrix().revision;
}

unsigned long long Physics::layerCollisionRevision() { return Matrix().revision; }

namespace {
std::filesystem::path& MeshTreeFolder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

// Read when a static mesh's shape is built, so a new folder affects only shapes built afterwards.
void Physics::SetMeshTreeFolder(std::filesystem::path folder) { MeshTreeFolder() = std::move(folder); }
const std::filesystem::path& Physics::meshTreeFolder() { return MeshTreeFolder(); }

void RegisterPhysicsComponents() {
  Registry& registry = Registry::Global();
  registry.AddEnum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                            {"Acceleration", ForceMode::Acceleration},
                                            {"Impulse", ForceMode::Impulse},
                                            {"VelocityChange", ForceMode::VelocityChange}});
  // The values act as bits: ApplyBodySettings tests 2, 4 and 8 to lock movement along x, y and z,
  // and 16, 32 and 64 to lock rotation.
  registry.AddEnum<RigidbodyConstraints>("RigidbodyConstraints",
                                         {{"None", RigidbodyConstraints::None},
                                          {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                          {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                          {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                          {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                          {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                          {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                          {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                          {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                          {"FreezeAll", RigidbodyConstraints::FreezeAll}});
  registry.Add<Rigidbody>("Rigidbody");
  registry.Add<BoxCollider>("BoxCollider");
  registry.Add<SphereCollider>("SphereCollider");
  registry.Add<CapsuleCollider>("CapsuleCollider");
  registry.Add<MeshCollider>("MeshCollider");
  registry.Add<Terrain>("Terrain");
  registry.Add<TerrainCollider>("TerrainCollider");
  registry.Add<WheelCollider>("WheelCollider");
  registry.Add<ParticleEmitter>("ParticleEmitter");
}

}  // namespace engine
