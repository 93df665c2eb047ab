#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "frontend/MyGameManager.h"
#include "race/RaceManager.h"
#include "race/SpawnpointContainer.h"
#include "race/WaypointCircuit.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using RaceType = RaceManager::RaceType;

// A race scene with four layouts whose square paths have sides 10, 20, 30 and 40 m, the
// scene's grid at the origin and the speed-trap grid far away.
class MyGameManagerTest : public testing_support::GameTest {
 protected:
  void Build(RaceType type) {
    SceneObject* grid = Create("Grid");
    Create("Grid 1", grid);
    SceneObject* speedGrid = Create("SpeedTrapGrid");
    Create("Speed 1", speedGrid)->transform().localPosition = {500, 0, 0};

    auto* race = Create("RaceManager")->AddComponent<RaceManager>();
    race->_raceType = type;
    race->totalRacers = 1;
    race->spawnpointContainer = grid;
    race->playerCar = engine::Template::Load("TestRacers/PlayerBus");

    manager = Create("MyGameManager")->AddComponent<MyGameManager>();
    manager->SpawnPointforSpeedTrap = speedGrid;
    for (int k = 0; k < 4; ++k) {
      SceneObject* layout = Create("Layout " + std::to_string(k));
      SceneObject* path = Create("Path", layout);
      SceneObject* points = Create("Checkpoints", layout);
      SceneObject* layoutTriggers = Create("Triggers", layout);
      SceneObject* track = Create("Track", layout);
      path->SetActive(false);
      points->SetActive(false);
      layoutTriggers->SetActive(false);
      track->SetActive(false);
      auto* circuit = path->AddComponent<WaypointCircuit>();
      const float side = 10.0f * static_cast<float>(k + 1);
      for (const Vec3 corner : {Vec3(0, 0, 0), Vec3(side, 0, 0), Vec3(side, 0, side), Vec3(0, 0, side)}) {
        SceneObject* node = Create("Node", path);
        node->transform().localPosition = corner;
        circuit->waypointList.items.emplace_back(node);
      }
      manager->Vexa_Paths.emplace_back(path);
      manager->Vexa_Points.emplace_back(points);
      manager->Vexa_triggers.emplace_back(layoutTriggers);
      manager->Vexa_Tracks.emplace_back(track);
    }
    RunFrames(1);
    this->race = race;
  }

  MyGameManager* manager = nullptr;
  RaceManager* race = nullptr;
};

TEST_F(MyGameManagerTest, EachRaceTypeDrivesOnItsLayoutBeforeTheGridIsSpawned) {
  struct Case {
    RaceType type;
    int layout;
    const char* logLine;
    bool speedTrapGrid;
  };
  const Case cases[] = {
      {RaceType::Circuit, 0, "Circuit", false},        {RaceType::LapKnockout, 1, "LapKnockout", false},
      {RaceType::TimeTrial, 2, "TimeTrial", false},    {RaceType::SpeedTrap, 3, "speedtrap", true},
      {RaceType::Checkpoints, 1, "checkpoints", false}, {RaceType::Elimination, 2, "Eliminatioin", false},
      {RaceType::Drift, 3, "Drift", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    engine().NewScene("Test");
    log.Clear();
    Build(c.type);
    EXPECT_EQ(log.Count(c.logLine), 1);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(manager->Vexa_Paths[k]->activeSelf(), k == c.layout);
      EXPECT_EQ(manager->Vexa_Tracks[k]->activeSelf(), k == c.layout);
    }
    EXPECT_EQ(race->pathContainer.get(), manager->Vexa_Paths[c.layout].get());
    EXPECT_EQ(race->checkpointContainer.get(), manager->Vexa_Points[c.layout].get());
    // The race manager measured the chosen layout's lap: four sides of 10 (L + 1) metres.
    EXPECT_FLOAT_EQ(race->raceDistance, 40.0f * static_cast<float>(c.layout + 1));
    const SceneObject* player = scene().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->transform().position().x, c.speedTrapGrid ? 500.0f : 0.0f);
  }
}

TEST_F(MyGameManagerTest, TheRewardMultiplierIsOneOrTwo) {
  bool seen[3] = {false, false, false};
  for (int k = 0; k < 40; ++k) seen[MyGameManager().temp] = true;
  EXPECT_FALSE(seen[0]);
  EXPECT_TRUE(seen[1]);
  EXPECT_TRUE(seen[2]);
}

}  // namespace
