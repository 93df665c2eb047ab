/*
 * Checks which particles, skid sound, skidmarks and off-road penalty a bus's wheels take from the
 * ground under them. The fixture supplies a surface table and a flat two-layer terrain. Each test
 * lays its ground, spawns a bus, runs a second of simulation so the wheels settle, then reads
 * their state. Where a test uses the table, it is created before the bus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "vehicles/BusTestScene.h"
#include "vehicles/SurfaceManager.h"
#include "vehicles/Wheels.h"

namespace {

using vehicles_test::BusTest;
using Surface = SurfaceManager::SurfaceType;

class WheelsSurfaceTest : public BusTest {
 protected:
  WheelsSurfaceTest() {
    road = engine::PhysicMaterial::Create("Road", 1, 1, 0);
    mud = engine::PhysicMaterial::Create("Mud", 0.6f, 0.6f, 0);
    smoke = engine::Template::Load("Effects/TyreSmoke");
    dust = engine::Template::Load("Effects/Dust");
    skid = engine::AudioClip::Load("sounds/vehicles/skid.wav");
    gravel = engine::AudioClip::Load("sounds/vehicles/offroad.wav");
  }

  // The last two flags of a record are what the tests read back as useSkidmarks and
  // wheelOnPenaltySurface. The mud material is listed twice with opposite effects: if the first
  // match were taken, mud would give smoke, the skid sound and no penalty.
  SurfaceManager* Surfaces() {
    auto* surfaces = Create("Surfaces")->AddComponent<SurfaceManager>();
    surfaces->physicMaterialSurface = {
        {"Road", Surface::OnRoad, road, smoke, skid, true, false},
        {"Mud first", Surface::OnRoad, mud, smoke, skid, true, false},
        {"Mud", Surface::OffRoad, mud, dust, gravel, false, true},  // the later record wins
    };
    surfaces->terrainSurfaceTypes = {
        {"Not terrain", Surface::OnRoad, "", nullptr, nullptr, true, false},
        {"Grass", Surface::OffRoad, "Grass", dust, gravel, false, true},
        {"Tarmac", Surface::OnRoad, "Tarmac", smoke, skid, true, false},
    };
    return surfaces;
  }

  // Flat terrain 200 m square from (-100, 0, -100): tarmac where x < 0, grass beyond.
  engine::SceneObject* TerrainField() {
    engine::SceneObject* field = Create("Terrain");
    field->transform().localPosition = {-100, 0, -100};
    auto* terrain = field->AddComponent<engine::Terrain>();
    terrain->size = {200, 10, 200};
    terrain->SetHeights(9, std::vector<float>(81, 0));
    terrain->layers = {"Tarmac", "Grass"};
    terrain->alphamapWidth = 4;
    terrain->alphamapHeight = 4;
    // Weights are stored cell by cell, x fastest, one per layer in the order of layers. A cell is
    // 50 m wide, so x = 40 falls at (40 + 100) / 50 = 2.8, in cell 2, where grass leads 0.7 to
    // 0.3. Neither weight is zero, so the wheel must pick the stronger layer.
    for (int z = 0; z < 4; ++z) {
      for (int x = 0; x < 4; ++x) {
        terrain->alphamaps.push_back(x < 2 ? 0.8f : 0.3f);
        terrain->alphamaps.push_back(x < 2 ? 0.2f : 0.7f);
      }
    }
    field->AddComponent<engine::TerrainCollider>();
    return field;
  }

  static std::vector<Wheels*> WheelsOf(Car_Controller* car) {
    std::vector<Wheels*> wheels;
    for (const auto& w : car->wheelsComponent) wheels.push_back(w.get());
    return wheels;
  }
  // Gives 0 when no child has that name, so a zero alone does not show that the emitter exists.
  static int Particles(Wheels* wheel, const std::string& child) {
    int count = 0;
    for (engine::SceneObject* o : wheel->object().children()) {
      if (o->name == child) count += o->GetComponent<engine::ParticleEmitter>()->particleCount();
    }
    return count;
  }
  // Rolls the bus along +z at `speed` m/s for `seconds`, no driver.
  void Roll(Car_Controller* car, float speed, float seconds) {
    for (int frame = 0; frame < seconds / engine::Time::kPhysicsStep; ++frame) {
      // Rewritten before each frame so that drag cannot slow the bus. The vertical part is kept,
      // which leaves gravity and the springs to hold the wheels on the ground.
      Body(car).SetVelocity({0, Body(car).velocity().y, speed});
      RunFrames(1);
    }
  }

  std::shared_ptr<const engine::PhysicMaterial> road, mud;
  std::shared_ptr<const engine::Template> smoke, dust;
  std::shared_ptr<const engine::AudioClip> skid, gravel;
};

TEST_F(WheelsSurfaceTest, PhysicMaterialPicksParticlesSoundAndPenaltyEvenOnACopiedMaterial) {
  struct Case {
    const char* what;
    bool mudGround;
    bool instanceCopy;
  };
  // MaterialInstance swaps the collider's material for its own copy, named "Road (Instance)" for
  // example. That is a different object from the one in the table, yet it must still find the Road
  // record.
  for (const Case& c : {Case{"road", false, false}, Case{"road copy", false, true}, Case{"mud copy", true, true}}) {
    SCOPED_TRACE(c.what);
    Surfaces();
    engine::SceneObject* ground = Ground();
    auto* collider = ground->GetComponent<engine::BoxCollider>();
    collider->material = c.mudGround ? mud : road;
    if (c.instanceCopy) {
      collider->MaterialInstance();
      ASSERT_EQ(collider->material->name(), std::string(c.mudGround ? "Mud" : "Road") + " (Instance)");
    }
    Car_Controller* car = Bus({0, 0, 0}, 0, "PlayerVehicles/CityBus", false);
    RunSeconds(1);
    for (Wheels* wheel : WheelsOf(car)) {
      // Terrain records come first; records sharing a template share one child.
      EXPECT_EQ(wheel->wheelParticleChildren, (std::vector<std::string>{"Dust(Clone)", "TyreSmoke(Clone)"}));
      // Grass brings Dust first, then Tarmac brings TyreSmoke. The material records add no new
      // template, and a null template adds no child.
      EXPECT_EQ(wheel->object().children().size(), 2u);
      const std::string expected = c.mudGround ? "Dust(Clone)" : "TyreSmoke(Clone)";
      ASSERT_TRUE(wheel->particleToEmit);
      EXPECT_EQ(wheel->particleToEmit->object().name, expected);
      EXPECT_EQ(wheel->skidAudioSource->clip, c.mudGround ? gravel : skid);
      EXPECT_EQ(wheel->useSkidmarks, !c.mudGround);
      EXPECT_EQ(wheel->wheelOnPenaltySurface, c.mudGround);
      EXPECT_TRUE(wheel->skidAudioSource->isPlaying());
    }
    EXPECT_EQ(car->onPenaltySurface, c.mudGround);

    // At a standstill nothing slides: no particles, the skid sound fades out.
    EXPECT_EQ(Particles(WheelsOf(car)[0], "TyreSmoke(Clone)") + Particles(WheelsOf(car)[0], "Dust(Clone)"), 0);
    // The source was still playing in the check above, so the silence comes from volume alone.
    EXPECT_EQ(WheelsOf(car)[0]->skidAudioSource->volume, 0);
    // The roots are copied because Destroy may change the list being walked. Clearing them keeps
    // this case's table and ground out of the next one.
    for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) scene().Destroy(root);
    RunFrames(1);
  }
}

TEST_F(WheelsSurfaceTest, OffRoadTerrainLayerKicksUpDustAboveFiveMetresPerSecond) {
  Surfaces();
  TerrainField();
  Car_Controller* car = Bus({40, 0, -60}, 0, "PlayerVehicles/CityBus", false);  // on grass
  RunSeconds(1);
  Wheels* wheel = WheelsOf(car)[0];
  EXPECT_EQ(wheel->currentTexture, "Grass");
  EXPECT_EQ(wheel->particleToEmit->object().name, "Dust(Clone)");
  EXPECT_EQ(wheel->skidAudioSource->clip, gravel);
  EXPECT_TRUE(car->onPenaltySurface);
  EXPECT_EQ(Particles(wheel, "Dust(Clone)"), 0) << "standing still";

  struct Case {
    float speed;
    bool dusty;
  };
  // Exactly 5 m/s must raise no dust, so the limit is exclusive. The rolls cover about 2.5 m and 4
  // m from z = -60, which keeps the bus on grass, and Clear stops one roll's dust counting in the
  // next.
  for (const Case& c : {Case{5, false}, Case{8, true}}) {
    SCOPED_TRACE(c.speed);
    wheel->particleToEmit->Clear();
    Roll(car, c.speed, 0.5f);
    EXPECT_EQ(Particles(wheel, "Dust(Clone)") > 0, c.dusty);
    if (c.dusty) {
      EXPECT_NEAR(wheel->skidAudioSource->volume, 0.5f, 0.1f) << "the surface's level plus what little slip there is";
    }
  }
}

TEST_F(WheelsSurfaceTest, RoadMeshOverTerrainCountsAsNoTextureAndTheWheelKeepsItsSurfaceInTheAir) {
  Surfaces();
  TerrainField();
  // A road slab above the terrain, its material not in the table.
  engine::SceneObject* slab = Create("Bridge");
  slab->transform().localPosition = {40, 1, 0};
  // The slab fills y 0 to 2 with grass directly below it, so a wheel that sampled the terrain by
  // position alone would report Grass. The bus starts 0.2 m above the top.
  slab->AddComponent<engine::BoxCollider>()->size = {20, 2, 40};
  Car_Controller* car = Bus({40, 2.2f, 0}, 0, "PlayerVehicles/CityBus", false);
  RunSeconds(1);
  for (Wheels* wheel : WheelsOf(car)) {
    EXPECT_EQ(wheel->currentTexture, "");
    EXPECT_TRUE(wheel->useSkidmarks) << "the no-texture record applies";
    EXPECT_FALSE(wheel->wheelOnPenaltySurface);
  }
  // Lifted off the ground the wheels remember the bridge.
  Body(car).isKinematic = true;
  // A kinematic body does not fall back, so the wheels stay clear of the slab for all three
  // frames.
  car->transform().localPosition += engine::Vec3(0, 5, 0);
  RunFrames(3);
  for (Wheels* wheel : WheelsOf(car)) {
    EXPECT_FALSE(wheel->wheelCollider->isGrounded());
    EXPECT_EQ(wheel->currentTexture, "");
    EXPECT_TRUE(wheel->useSkidmarks);
  }
}

// The wheel remembers what it last stood on; each way the ground can change under it must
// still give the new ground's surface.
TEST_F(WheelsSurfaceTest, TheSurfaceFollowsASwappedOrRenamedMaterialAndAReplacedCollider) {
  SurfaceManager* surfaces = Surfaces();
  auto* collider = Ground()->GetComponent<engine::BoxCollider>();
  collider->material = road;
  Car_Controller* car = Bus({0, 0, 0}, 0, "PlayerVehicles/CityBus", false);
  RunSeconds(1);
  Wheels* wheel = WheelsOf(car)[0];
  // Captures wheel by reference, so the last check reads the second bus once wheel has been
  // reassigned.
  const auto offRoad = [&](bool expected) {
    EXPECT_EQ(wheel->wheelOnPenaltySurface, expected);
    EXPECT_EQ(wheel->skidAudioSource->clip, expected ? gravel : skid);
    ASSERT_TRUE(wheel->particleToEmit);
    EXPECT_EQ(wheel->particleToEmit->object().name, expected ? "Dust(Clone)" : "TyreSmoke(Clone)");
  };
  {
    SCOPED_TRACE("road");
    offRoad(false);
  }
  {
    SCOPED_TRACE("the same collider given another material");
    // The collider stays the same, so a wheel that only watched for a new collider would keep the
    // road's effects.
    collider->material = mud;
    RunFrames(2);
    offRoad(true);
  }
  {
    SCOPED_TRACE("back, through the collider's own copy");
    collider->material = road;
    collider->MaterialInstance();
    RunFrames(2);
    offRoad(false);
  }
  {
    SCOPED_TRACE("the same copy renamed");
    // Only the name changes while the material object stays the same, so remembering the material
    // by pointer is not enough. The suffix must not prevent the match with Mud.
    collider->MaterialInstance().SetName("Mud (Instance)");
    RunFrames(2);
    offRoad(true);
  }
  for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) {
    if (root != &surfaces->object()) scene().Destroy(root);
  }
  RunFrames(1);

  SCOPED_TRACE("a bridge over the terrain taken away: the bus drops onto the grass");
  TerrainField();
  engine::SceneObject* slab = Create("Bridge");
  slab->transform().localPosition = {40, 1, 0};
  slab->AddComponent<engine::BoxCollider>()->size = {20, 2, 40};
  car = Bus({40, 2.2f, 0}, 0, "PlayerVehicles/CityBus", false);
  RunSeconds(1);
  wheel = WheelsOf(car)[0];
  EXPECT_EQ(wheel->currentTexture, "");
  EXPECT_FALSE(wheel->wheelOnPenaltySurface);
  // The wheels lose their collider, drop 2 m to the terrain and must look up the layer there.
  scene().Destroy(slab);
  RunSeconds(1);
  EXPECT_EQ(wheel->currentTexture, "Grass");
  offRoad(true);  // grass: dust, the gravel sound and the penalty
}

// No SurfaceManager is created here. The wheels must cope without one and still pass the bus's
// spring, damper, mass and damping rate to their colliders unchanged.
TEST_F(WheelsSurfaceTest, WithoutASurfaceTableWheelsOnlySetUpTheirSuspension) {
  Ground();
  Car_Controller* car = Bus({0, 0, 0}, 0, "PlayerVehicles/CityBus", false);
  RunSeconds(1);
  for (Wheels* wheel : WheelsOf(car)) {
    EXPECT_FALSE(wheel->surfaceManager);
    EXPECT_TRUE(wheel->wheelParticleChildren.empty());
    EXPECT_FALSE(wheel->object().GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_EQ(wheel->wheelCollider->suspensionSpring.spring, car->suspensionSpring);
    EXPECT_EQ(wheel->wheelCollider->suspensionSpring.damper, car->suspensionDamper);
    EXPECT_EQ(wheel->wheelCollider->suspensionSpring.targetPosition, 0.5f);
    EXPECT_EQ(wheel->wheelCollider->mass, car->wheelMass);
    EXPECT_EQ(wheel->wheelCollider->wheelDampingRate, car->wheelDampingRate) << "the bus's own rolling drag";
  }
}

}  // namespace
