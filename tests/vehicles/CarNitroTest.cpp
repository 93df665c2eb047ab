/*
 * Checks the nitro tank, the push from a slipstream and the sounds and reports of impacts. Buses
 * are set moving beside each other or into boxes, and tank level, velocity, audio sources and
 * recorded collisions are read afterwards. Obstacles are placed before the settling run and
 * velocities are given after it, so that a measured step starts from a known state. Tests with
 * several cases empty the scene after each one, because leftover boxes or sounds would count in
 * the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ParticleEmitter.h"
#include "race/Statistics.h"
#include "vehicles/BusTestScene.h"

namespace {

using vehicles_test::BusTest;

// Remembers every collision its object starts.
class CollisionRecorder : public engine::Component {
 public:
  // Holds copies of the values, so a test can read them after the callback has returned.
  struct Entry {
    engine::Vec3 relativeVelocity;
    std::vector<engine::Vec3> points;
    std::string other;
  };
  std::vector<Entry> entries;

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override {
    // Named after the other body's object: a bus's hull is a part of it.
    const engine::SceneObject* other = collision.rigidbody ? &collision.rigidbody->object() : collision.object;
    Entry entry{collision.relativeVelocity, {}, other ? other->name : ""};
    for (const engine::ContactPoint& contact : collision.contacts) entry.points.push_back(contact.point);
    entries.push_back(entry);
  }
};

class CarNitroTest : public BusTest {
 protected:
  void ClearScene() {
    // Walks a copy of the root list, because destroying objects may change the list itself.
    for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) scene().Destroy(root);
    RunFrames(1);
  }
  std::vector<engine::AudioSource*> OneShots() {
    std::vector<engine::AudioSource*> found;
    for (engine::SceneObject* root : scene().roots()) {
      // A destroyed object can still be listed among the roots, so it is filtered out here.
      if (root->name == "One shot audio" && !root->IsDestroyed()) found.push_back(root->GetComponent<engine::AudioSource>());
    }
    return found;
  }
  engine::SceneObject* SoundManagerObject() {
    engine::SceneObject* sound = Create("Sound Manager");
    auto* source = sound->AddComponent<engine::AudioSource>();
    // Keeps the source silent at start.
    source->playOnAwake = false;
    sound->AddComponent<SoundManager>()->audioSource = source;
    return sound;
  }
  // A solid box, optionally a racer (its root carries the statistics record).
  engine::SceneObject* Obstacle(const engine::Vec3& at, bool racer, const std::string& layer = "Default") {
    engine::SceneObject* root = Create(racer ? "Racer" : "Wall");
    root->transform().localPosition = at;
    if (racer) root->AddComponent<Statistics>();
    engine::SceneObject* hull = Create("Hull", root);
    hull->layer = engine::Layers::NameToLayer(layer);
    hull->AddComponent<engine::BoxCollider>()->size = {6, 4, 2};
    return root;
  }
};

TEST_F(CarNitroTest, FullTankBurnsInFourSecondsAndRefillsInTenWithFlamesAndSound) {
  Ground();
  Car_Controller* car = Bus({0, 0, -450});
  ASSERT_EQ(car->nitroDepletionRate, 0.25f);
  ASSERT_EQ(car->nitroRegenerationRate, 0.1f);
  RunSeconds(1);
  car->motorInput = 1;
  car->usingNitro = true;
  // A rate of 0.25 empties the tank in 4 s: about 0.025 is left after 3.9 s, and a further 0.12 s
  // passes the end, where the level stops at exactly 0.
  RunSeconds(3.9);
  EXPECT_GT(car->nitroCapacity, 0);
  EXPECT_TRUE(car->nitroAudioSource->isPlaying());
  int flames = 0;
  for (engine::SceneObject* flame : car->nitroGroup->children()) flames += flame->GetComponent<engine::ParticleEmitter>()->particleCount();
  EXPECT_GT(flames, 0);
  RunSeconds(0.12);
  EXPECT_EQ(car->nitroCapacity, 0);

  // Held on an empty tank: no burn and no refill.
  RunSeconds(1);
  EXPECT_EQ(car->nitroCapacity, 0);
  EXPECT_EQ(car->topSpeed, car->topspeedCache);

  car->usingNitro = false;
  // At 0.1 a second the tank holds about 0.99 now; the next 0.12 s would take it past 1, where it
  // is capped.
  RunSeconds(9.9);
  EXPECT_LT(car->nitroCapacity, 1);
  EXPECT_GT(car->nitroCapacity, 0.95f);
  RunSeconds(0.12);
  EXPECT_EQ(car->nitroCapacity, 1);

  // Held without throttle: the tank neither burns nor refills.
  car->nitroCapacity = 0.5f;
  car->motorInput = 0;
  car->usingNitro = true;
  RunSeconds(2);
  EXPECT_EQ(car->nitroCapacity, 0.5f);
}

TEST_F(CarNitroTest, SlipstreamPushesOnlyCloseBehindARacerAboveForty) {
  struct Case {
    const char* what;
    float ahead;  // metres from the bus's centre to the obstacle's near face; 0 = nothing
    bool racer;
    const char* layer;
    float shownSpeed;
    float throttle;
    bool pushed;
  };
  // Each row after the first changes a single condition of the pushed case, so a failure names the
  // condition that is not respected.
  const Case cases[] = {
      {"racer close ahead", 12, true, "Default", 41, 1, true},
      {"exactly forty", 12, true, "Default", 40, 1, false},
      {"no throttle", 12, true, "Default", 41, 0, false},
      {"scenery", 12, false, "Default", 41, 1, false},
      {"ignored layer", 12, true, "IgnoreCollision", 41, 1, false},
      {"beyond the ray", 22, true, "Default", 41, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ground();
    Car_Controller* car = Bus({-20, 0, 0});
    // Drag and rolling resistance act on both buses alike, so the difference in speed is the
    // slipstream alone.
    Car_Controller* twin = Bus({20, 0, 0});  // the same bus with open road ahead
    // The extra metre is half the box's depth: 12 m ahead puts the centre at 13 and the near face
    // at 12.
    Obstacle({-20, 2, c.ahead + 1}, c.racer, c.layer);
    RunSeconds(2);
    for (Car_Controller* bus : {car, twin}) {
      Body(bus).SetVelocity({0, 0, 18});
      // The step judges the speed left from the frame before, so writing it here tries 40 and 41
      // at the same real velocity.
      bus->currentSpeed = c.shownSpeed;
      bus->motorInput = c.throttle;
    }
    RunFrames(1);
    const float gained = Body(car).velocity().z - Body(twin).velocity().z;
    // The strength acts as an acceleration, so one step adds strength times the step's length in
    // m/s.
    EXPECT_NEAR(gained, c.pushed ? car->slipstreamStrength * engine::Time::kPhysicsStep : 0, 2e-3f);
    ClearScene();
  }
}

TEST_F(CarNitroTest, ImpactsPlayACrashPerContactLouderWithSpeed) {
  struct Case {
    const char* what;
    float busSpeed;   // m/s into a wall ahead
    float hitSpeed;   // m/s of a crate thrown at a standing bus
    bool heard;
  };
  const Case cases[] = {
      {"too gentle", 4.8f, 0, false},
      {"town speed", 10, 0, true},
      {"flat out", 50, 0, true},
      {"hit while standing", 0, 9, true},
  };
  auto* backend = dynamic_cast<engine::NullAudioBackend*>(&engine::Audio::Backend());
  // Counting the voices playing a clip needs the null backend.
  ASSERT_TRUE(backend);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundManagerObject();
    Ground();
    Car_Controller* car = Bus({0, 0, 0});
    // Above the fastest case, 50 m/s or about 112 mph, so the limiter does not slow the bus before
    // the impact.
    car->topSpeed = 150;
    auto* recorder = car->object().AddComponent<CollisionRecorder>();
    // The near face lies 5.5 m plus a tenth of the speed from the bus's centre: 6.5 m at 10 m/s
    // and 10.5 m at 50, so a faster bus gets more room.
    if (c.busSpeed > 0) Obstacle({0, 2, 6.5f + c.busSpeed * 0.1f}, false);
    RunSeconds(2);
    engine::SceneObject* crate = nullptr;
    if (c.hitSpeed > 0) {
      crate = Create("Crate");
      crate->transform().localPosition = {0, 1.5f, 10};
      crate->AddComponent<engine::BoxCollider>()->size = {2, 2, 2};
      auto* body = crate->AddComponent<engine::Rigidbody>();
      body->mass = 2000;
      body->useGravity = false;
      body->SetVelocity({0, 0, -c.hitSpeed});
    }
    Body(car).SetVelocity({0, 0, c.busSpeed});
    RunFrames(1);
    float speedBefore = car->currentSpeed;
    for (int frame = 0; frame < 100 && recorder->entries.empty(); ++frame) {
      speedBefore = car->currentSpeed;
      // Renewed each frame, so drag cannot slow the bus on its way and a standing bus stays still
      // until it is hit.
      Body(car).SetVelocity({0, 0, c.busSpeed});
      RunFrames(1);
    }
    ASSERT_EQ(recorder->entries.size(), 1u);
    const size_t contacts = recorder->entries[0].points.size();
    const std::vector<engine::AudioSource*> shots = OneShots();
    if (!c.heard) {
      EXPECT_TRUE(shots.empty());
    } else {
      ASSERT_GT(contacts, 0u);
      EXPECT_EQ(shots.size(), contacts);
      // Uses the speed shown before the impact: 22 gives 17 / 95, about 0.18. A standing bus
      // clamps to 0, so its crash sources are still created, but at zero volume.
      const float expected = std::clamp((speedBefore - 5) / 95, 0.0f, 1.0f);
      for (engine::AudioSource* shot : shots) {
        EXPECT_FLOAT_EQ(shot->volume, expected) << "at " << speedBefore;
        EXPECT_EQ(shot->minDistance, 1);
      }
      // The driver's line plays once per crash sound, always the same one for this bus.
      const auto& line = car->temp == 1 ? car->OhShit : car->Ouch;
      EXPECT_EQ(backend->PlayingVoices(*line).size(), contacts);
    }
    ClearScene();
  }
}

TEST_F(CarNitroTest, TwoBusesCollidingBothReportTheClosingSpeed) {
  Ground();
  // A centre distance of 14 m leaves about 2 m between nose and tail, as each bus reaches roughly
  // 6 m from its centre.
  Car_Controller* moving = Bus({0, 0, -14});
  Car_Controller* standing = Bus({0, 0, 0});
  auto* front = moving->object().AddComponent<CollisionRecorder>();
  auto* back = standing->object().AddComponent<CollisionRecorder>();
  RunSeconds(2);
  Body(moving).SetVelocity({0, 0, 8});
  for (int frame = 0; frame < 100 && back->entries.empty(); ++frame) RunFrames(1);
  ASSERT_EQ(front->entries.size(), 1u);
  ASSERT_EQ(back->entries.size(), 1u);
  EXPECT_EQ(front->entries[0].other, "CityBus(Clone)");
  // Each side sees its own velocity minus the other's: 8 - 0 for the moving bus and 0 - 8 for the
  // standing one.
  EXPECT_NEAR(front->entries[0].relativeVelocity.z, 8, 0.5f);
  EXPECT_NEAR(back->entries[0].relativeVelocity.z, -8, 0.5f);
  ASSERT_FALSE(back->entries[0].points.empty());
  for (const engine::Vec3& point : back->entries[0].points) {
    EXPECT_NEAR(point.z, standing->transform().position().z - 6, 0.5f) << "where the nose meets the tail";
  }
}

}  // namespace
