#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ai/OpponentControl.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"

namespace ai_test {

// One physics step per frame, and helpers for an AI-driven vehicle among walls, racers and
// trigger volumes.
class AiTest : public testing_support::GameTest {
 protected:
  AiTest() { SetFrameTime(engine::Time::kPhysicsStep); }

  struct Driver {
    engine::SceneObject* vehicle = nullptr;
    OpponentControl* ai = nullptr;
    Car_Controller* car = nullptr;
    Statistics* stats = nullptr;
    engine::Rigidbody* body = nullptr;
  };

  // A floating bus-sized body at `position` facing `yaw`. Its car controller and record are
  // switched off, so they only hold what the test sets and what the AI writes. The driver
  // has no noise and no wander unless the test gives it some.
  Driver Vehicle(const engine::Vec3& position = {0, 0, 0}, float yaw = 0, const std::string& name = "Bus") {
    Driver d;
    d.vehicle = Create(name);
    d.vehicle->transform().SetPositionAndRotation(position, engine::math::FromEuler({0, yaw, 0}));
    d.stats = d.vehicle->AddComponent<Statistics>();
    d.body = d.vehicle->AddComponent<engine::Rigidbody>();
    d.body->useGravity = false;
    d.body->angularDrag = 0;
    d.body->mass = 10000;
    auto* box = d.vehicle->AddComponent<engine::BoxCollider>();
    box->center = {0, 1.5f, 0};
    box->size = {2.5f, 3, 12};
    d.car = d.vehicle->AddComponent<Car_Controller>();
    d.ai = d.vehicle->AddComponent<OpponentControl>();
    d.stats->SetEnabled(false);
    d.car->SetEnabled(false);
    d.ai->difficulty = OpponentControl::AiDifficulty::Custom;
    d.ai->randomBehaviour = false;
    d.ai->accelerationWander = 0;
    d.ai->maxWanderDistance = 0;
    d.ai->sensorHeight = 1;
    return d;
  }

  // A look-ahead node the driver steers at, handed over through the record.
  engine::SceneObject* Target(Driver& d, const engine::Vec3& position, float yaw = 0) {
    engine::SceneObject* node = Create("Target");
    node->transform().SetPositionAndRotation(position, engine::math::FromEuler({0, yaw, 0}));
    d.stats->target = node;
    return node;
  }

  // A static box standing on the vehicles' level; a racer's carries a statistics record.
  engine::SceneObject* Block(const std::string& name, const engine::Vec3& position, bool racer,
                             const engine::Vec3& size = {2, 2, 2}) {
    engine::SceneObject* block = Create(name);
    block->transform().SetPosition(position + engine::Vec3(0, 1, 0));
    block->AddComponent<engine::BoxCollider>()->size = size;
    if (racer) block->AddComponent<Statistics>()->SetEnabled(false);
    return block;
  }

  engine::SceneObject* Trigger(const std::string& name, const engine::Vec3& position, const engine::Vec3& size,
                               const std::string& tag = "Untagged") {
    engine::SceneObject* zone = Create(name);
    zone->tag = tag;
    zone->transform().SetPosition(position);
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return zone;
  }

  // A race manager that only answers "has the race started" and respawns racers.
  RaceManager* Race(bool started = true) {
    engine::SceneObject* holder = Create("RaceManager");
    auto* manager = holder->AddComponent<RaceManager>();
    manager->SetEnabled(false);
    manager->raceStarted = started;
    return manager;
  }

  static void Place(Driver& d, const engine::Vec3& position) {
    d.body->MovePosition(position);
    d.vehicle->transform().SetPosition(position);
  }
};

}  // namespace ai_test
