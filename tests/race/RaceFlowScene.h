#pragma once

// A race scene built in code for the race-rule tests: a rectangular circuit with its finish
// line at the first node, the managers a race scene carries, and scripted drivers that move
// racers along the route and report trigger crossings the way the physics world would.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/OpponentControl.h"
#include "audio/SoundManager.h"
#include "cameras/CameraManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "hud/RaceUI.h"
#include "input/InputManager.h"
#include "race/Checkpoint.h"
#include "race/ProgressTracker.h"
#include "race/RaceManager.h"
#include "race/RaceTestScene.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "race/TimeTrialConfig.h"
#include "race/WaypointCircuit.h"

namespace race_test {

// Moves its racer along the route at `speed` units per second once the race has started (or
// at once with `driveBeforeStart`), facing along the route, and tells the racer's statistics
// record (and a time-trial start) about every gate it passes: the finish line at distance 0
// of each lap and the checkpoints at their distances into the lap.
class RouteDriver : public engine::Component {
 public:
  engine::Ref<WaypointCircuit> circuit;
  float distance = 0;
  float speed = 20;
  bool driveBeforeStart = false;
  struct Gate {
    float at = 0;  // distance into the lap
    engine::Ref<engine::SceneObject> object;
  };
  std::vector<Gate> gates;
  // Crossings reported, for the tests that count them.
  int crossings = 0;
  // Off when the physics world's trigger contacts report the crossings instead.
  bool reportGates = true;

  void Place() {
    if (!circuit) return;
    const WaypointCircuit::RoutePoint point = circuit->GetRoutePoint(distance);
    transform().SetPosition(point.position);
    if (glm::length(point.direction) > 1e-6f) transform().SetRotation(engine::math::LookRotation(point.direction));
  }

 protected:
  void OnUpdate() override {
    const RaceManager* manager = RaceManager::instance.get();
    if (!circuit || !manager) return;
    const float before = distance;
    if (manager->raceStarted || driveBeforeStart) distance += speed * engine::Time::deltaTime();
    Place();
    const float lap = circuit->Length();
    if (lap <= 0) return;
    for (const Gate& gate : gates) {
      if (!gate.object) continue;
      // Every lap's copy of the gate between the old and the new distance.
      for (float k = std::floor((before - gate.at) / lap) + 1; k * lap + gate.at <= distance; k += 1) {
        if (k * lap + gate.at <= before) continue;
        ++crossings;
        if (!reportGates) continue;
        if (TimeTrialConfig* start = GetComponent<TimeTrialConfig>()) start->EnterTrigger(*gate.object);
        if (Statistics* stats = GetComponent<Statistics>()) stats->EnterTrigger(*gate.object);
      }
    }
  }
};

// A racer template as the shipped ones are: statistics, a progress tracker, and the player's
// control (tagged "Player") or an AI driver.
inline std::shared_ptr<const engine::Template> RacerTemplate(const std::string& name, bool player) {
  nlohmann::json root = {{"name", name}, {"layer", "Vehicle"}};
  nlohmann::json components = nlohmann::json::array();
  components.push_back({{"type", "Statistics"},
                        {"racerDetails", {{"racerName", name + " Driver"}, {"vehicleName", name}}}});
  components.push_back({{"type", "ProgressTracker"}});
  components.push_back({{"type", player ? "PlayerControl" : "OpponentControl"}});
  if (player) root["tag"] = "Player";
  root["children"] = nlohmann::json::array({{{"name", "Body"}, {"layer", "Vehicle"}}});
  root["components"] = components;
  return std::make_shared<const engine::Template>("Test/" + name, "Test/" + name + ".json", root);
}

inline std::vector<engine::Vec3> Rectangle() { return {{0, 0, 0}, {100, 0, 0}, {100, 0, 60}, {0, 0, 60}}; }

struct RaceScene {
  WaypointCircuit* circuit = nullptr;
  engine::SceneObject* finishLine = nullptr;
  engine::SceneObject* checkpoints = nullptr;
  engine::SceneObject* grid = nullptr;
  RaceManager* manager = nullptr;
  RankManager* ranks = nullptr;
  RaceUI* hud = nullptr;
  CameraManager* cameras = nullptr;
  SoundManager* sounds = nullptr;
  engine::ui::Text* countdown = nullptr;
  engine::ui::Text* raceInfo = nullptr;
  engine::ui::Text* finishedText = nullptr;
  engine::ui::Text* failTitle = nullptr;
  engine::ui::Text* failReason = nullptr;
  engine::ui::Text* rewardCurrency = nullptr;
  std::vector<std::pair<float, engine::SceneObject*>> checkpointGates;

  // The managers and the track; the race manager starts (and spawns) on the next frame.
  // `gridDistances` are the route distances of the grid positions, front first.
  void Build(engine::Scene& scene, int racers, RaceManager::RaceType type, int playerStartRank,
             const std::vector<float>& gridDistances = {-12, -18, -24, -30, -36, -42}) {
    circuit = MakeCircuit(scene, Rectangle());
    finishLine = scene.CreateObject("Finish Line");
    finishLine->tag = "FinishLine";

    grid = scene.CreateObject("Grid");
    for (size_t k = 0; k < gridDistances.size(); ++k) {
      engine::SceneObject* point = scene.CreateObject("Grid " + std::to_string(k + 1), grid);
      const WaypointCircuit::RoutePoint at = circuit->GetRoutePoint(gridDistances[k]);
      point->transform().SetPosition(at.position);
      point->transform().SetRotation(engine::math::LookRotation(at.direction));
    }
    checkpoints = scene.CreateObject("Checkpoints");

    ranks = scene.CreateObject("RankManager")->AddComponent<RankManager>();
    // The player's control finds its bindings here, or switches itself off.
    scene.CreateObject("InputManager")->AddComponent<InputManager>();
    sounds = [&] {
      engine::SceneObject* holder = scene.CreateObject("SoundManager");
      holder->AddComponent<engine::AudioSource>();
      return holder->AddComponent<SoundManager>();
    }();
    engine::SceneObject* cameraRig = scene.CreateObject("Cameras");
    auto* gridCamera = scene.CreateObject("Grid Camera", cameraRig)->AddComponent<engine::Camera>();
    auto* playerCamera = scene.CreateObject("Player Camera", cameraRig)->AddComponent<engine::Camera>();
    // Level data sets the camera fields before the manager is created; so does this.
    engine::SceneObject* cameraHolder = scene.CreateObject("CameraManager");
    cameraHolder->SetActive(false);
    cameras = cameraHolder->AddComponent<CameraManager>();
    cameras->startingGridCamera = gridCamera;
    cameras->playerCamera = playerCamera;
    cameraHolder->SetActive(true);

    engine::SceneObject* canvas = scene.CreateObject("Canvas");
    engine::SceneObject* racePanel = scene.CreateObject("Race Panel", canvas);
    auto text = [&](const std::string& name, engine::SceneObject* parent) {
      return scene.CreateObject(name, parent)->AddComponent<engine::ui::Text>();
    };
    countdown = text("Countdown", racePanel);
    raceInfo = text("Race Info", racePanel);
    finishedText = text("Finished", racePanel);
    engine::SceneObject* failPanel = scene.CreateObject("Fail Panel", canvas);
    failTitle = text("Fail Title", failPanel);
    failReason = text("Fail Reason", failPanel);
    engine::SceneObject* completePanel = scene.CreateObject("Complete Panel", canvas);
    rewardCurrency = text("Reward Currency", completePanel);
    hud = canvas->AddComponent<RaceUI>();
    hud->racePanel = racePanel;
    hud->failRacePanel = failPanel;
    hud->raceCompletePanel = completePanel;
    hud->racingUI.countdown = countdown;
    hud->racingUI.raceInfo = raceInfo;
    hud->racingUI.finishedText = finishedText;
    hud->failTitle = failTitle;
    hud->failReason = failReason;
    hud->rewardTexts.rewardCurrency = rewardCurrency;

    manager = scene.CreateObject("RaceManager")->AddComponent<RaceManager>();
    manager->_raceType = type;
    manager->totalRacers = racers;
    manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    manager->playerStartRank = playerStartRank;
    manager->_aiSpawnType = RaceManager::AISpawnType::Order;
    manager->pathContainer = &circuit->object();
    manager->spawnpointContainer = grid;
    manager->checkpointContainer = checkpoints;
    manager->timeTrialStartPoint = grid->children().front();
    manager->playerCar = RacerTemplate("Player Bus", true);
    for (const char* opponent : {"Coach", "Minibus", "Double Decker", "Trolley", "Tour Bus"}) {
      manager->opponentCars.push_back(RacerTemplate(opponent, false));
    }
    manager->assignAiRacerNames = false;
    manager->assignPlayerName = false;
  }

  // A checkpoint gate `at` units into the lap.
  void AddCheckpoint(engine::Scene& scene, float at, Checkpoint::CheckpointType type, float timeToAdd = 10) {
    engine::SceneObject* gate = scene.CreateObject("Checkpoint " + std::to_string(checkpointGates.size() + 1), checkpoints);
    gate->transform().SetPosition(circuit->GetRoutePoint(at).position);
    auto* checkpoint = gate->AddComponent<Checkpoint>();
    checkpoint->checkpointType = type;
    checkpoint->timeToAdd = timeToAdd;
    checkpointGates.emplace_back(at, gate);
  }

  std::vector<Statistics*> Racers(engine::Scene& scene) const { return scene.FindComponents<Statistics>(); }

  Statistics* Racer(engine::Scene& scene, const std::string& name) const {
    for (Statistics* racer : Racers(scene)) {
      if (racer->racerDetails.racerName == name) return racer;
    }
    return nullptr;
  }

  Statistics* Player(engine::Scene& scene) const {
    engine::SceneObject* player = scene.FindWithTag("Player");
    return player ? player->GetComponent<Statistics>() : nullptr;
  }

  // Puts a driver on every racer, starting where it stands on the grid. `speeds` by racer
  // name; racers not named keep still.
  void AddDrivers(engine::Scene& scene, const std::vector<std::pair<std::string, float>>& speeds,
                  const std::vector<float>& gridDistances = {-12, -18, -24, -30, -36, -42}) {
    for (Statistics* racer : Racers(scene)) {
      // The script drives; the AI would only fight it.
      if (OpponentControl* ai = racer->GetComponent<OpponentControl>()) ai->SetEnabled(false);
      auto* driver = racer->object().AddComponent<RouteDriver>();
      driver->circuit = circuit;
      driver->speed = 0;
      for (const auto& [name, speed] : speeds) {
        if (racer->racerDetails.racerName == name) driver->speed = speed;
      }
      float best = 1e9f;
      for (float at : gridDistances) {
        const float gap = glm::length(circuit->GetRoutePoint(at).position - racer->transform().position());
        if (gap < best) {
          best = gap;
          driver->distance = at;
        }
      }
      driver->gates.push_back({0, finishLine});
      for (const auto& [at, gate] : checkpointGates) driver->gates.push_back({at, gate});
    }
  }
};

}  // namespace race_test
