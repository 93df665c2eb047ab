#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"

namespace vehicles_test {

// A game engine at one physics step per frame, with helpers for ground and buses.
class BusTest : public testing_support::GameTest {
 protected:
  BusTest() { SetFrameTime(engine::Time::kPhysicsStep); }

  // A static slab whose top face passes through the origin, tilted nose-down by `pitch`
  // degrees about x (a bus facing +z then drives downhill).
  engine::SceneObject* Ground(float pitch = 0, const std::string& name = "Ground") {
    engine::SceneObject* ground = Create(name);
    ground->transform().localRotation = engine::math::FromEuler({pitch, 0, 0});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->size = {400, 2, 1000};
    box->center = {0, -1, 0};
    return ground;
  }

  // A copy of a bus template standing at `position` facing `yaw`, released to drive.
  Car_Controller* Bus(const engine::Vec3& position = {0, 0, 0}, float yaw = 0,
                      const std::string& templ = "PlayerVehicles/CityBus", bool controllable = true) {
    auto original = engine::Template::Load(templ);
    EXPECT_TRUE(original) << templ;
    if (!original) return nullptr;
    engine::SceneObject* bus = scene().Instantiate(*original, position, engine::math::FromEuler({0, yaw, 0}));
    EXPECT_TRUE(bus) << templ;
    if (!bus) return nullptr;
    auto* car = bus->GetComponent<Car_Controller>();
    car->controllable = controllable;
    return car;
  }

  static engine::Rigidbody& Body(Car_Controller* car) { return *car->object().GetComponent<engine::Rigidbody>(); }
  static float Speed(Car_Controller* car) { return glm::length(Body(car).velocity()); }
  static engine::Vec3 Position(Car_Controller* car) { return car->transform().position(); }
};

}  // namespace vehicles_test
