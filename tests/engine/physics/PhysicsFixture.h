#pragma once

#include <array>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/EngineTest.h"

namespace physics_test {

constexpr int kGround = 3;
constexpr int kIgnoreCollision = 8;
constexpr int kVehicle = 9;

// A headless engine at one physics step per frame, with a few named layers, and helpers
// that build boxes and balls in a line or two.
class PhysicsTest : public testing_support::EngineTest {
 protected:
  PhysicsTest() {
    SetFrameTime(engine::Time::kPhysicsStep);
    std::array<std::string, engine::Layers::kCount> names;
    names[0] = "Default";
    names[kGround] = "Ground";
    names[kIgnoreCollision] = "IgnoreCollision";
    names[kVehicle] = "Vehicle";
    engine::Layers::SetNames(names);
  }
  ~PhysicsTest() override {
    engine::Layers::ResetToDefaults();
    engine::Physics::ResetLayerCollisions();
  }

  engine::PhysicsWorld& world() { return *engine::PhysicsWorld::Of(scene()); }

  // A box; with mass > 0 it gets a rigid body, else it is static scenery.
  engine::SceneObject* Box(const std::string& name, engine::Vec3 position, engine::Vec3 size, float mass = 0,
                           int layer = 0, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = Create(name, parent);
    o->layer = layer;
    o->transform().localPosition = position;
    o->AddComponent<engine::BoxCollider>()->size = size;
    if (mass > 0) o->AddComponent<engine::Rigidbody>()->mass = mass;
    return o;
  }
  engine::SceneObject* Ball(const std::string& name, engine::Vec3 position, float radius, float mass = 0) {
    engine::SceneObject* o = Create(name);
    o->transform().localPosition = position;
    o->AddComponent<engine::SphereCollider>()->radius = radius;
    if (mass > 0) o->AddComponent<engine::Rigidbody>()->mass = mass;
    return o;
  }
  // A static floor whose top is at y = 0.
  engine::SceneObject* Floor(int layer = 0) { return Box("Floor", {0, -0.5f, 0}, {200, 1, 200}, 0, layer); }

  static engine::Rigidbody& Body(engine::SceneObject* o) { return *o->GetComponent<engine::Rigidbody>(); }
};

}  // namespace physics_test
