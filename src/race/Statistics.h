#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "race/Checkpoint.h"

namespace engine {
class Collider;
}

// Who drives and what: filled in on the vehicle template; the race manager replaces the
// racer's name when the grid is built.
struct RacerDetails {
  std::string racerName;
  std::string vehicleName;

  static void Describe(engine::TypeBuilder<RacerDetails>& type);
};

// The per-racer record the HUD, AI, replay and outcome screens read: rank, laps, clocks,
// flags and the node to respawn at.
class Statistics : public engine::Component {
 public:
  RacerDetails racerDetails;
  int rank = 0;
  int lap = 0;
  int checkpoint = 0;
  std::string currentLapTime;
  std::string prevLapTime;
  std::string totalRaceTime;
  std::string bestLapTime;
  float lapTimeCounter = 0;
  float totalTimeCounter = 0;
  float prevLapCounter = 0;
  float bestLapCounter = 0;
  float dotProduct = 0;
  float registerDistance = 10;
  float reviveTimer = 0;
  float wrongwayTimer = 0;
  engine::Ref<engine::SceneObject> lastPassedNode;
  engine::Ref<engine::SceneObject> target;
  int currentNodeNumber = 0;
  std::vector<engine::Ref<engine::SceneObject>> path;
  std::vector<bool> passednodes;
  std::vector<engine::Ref<engine::SceneObject>> checkpoints;
  std::vector<bool> passedcheckpoints;
  bool finishedRace = false;
  bool knockedOut = false;
  bool goingWrongway = false;
  bool passedAllNodes = false;
  bool infiniteLaps = false;
  float speedRecord = 0;

  void NewLap();
  void FinishRace();
  // The AI drives this racer from now on (only for a racer with player control).
  void AIMode();
  // The player drives this racer from now on (only for a racer with an AI driver).
  void PlayerMode();
  // What entering a trigger volume does: a lap at the finish line, a checkpoint or speed trap.
  void EnterTrigger(engine::SceneObject& other);

  static void Describe(engine::TypeBuilder<Statistics>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void FindPath();
  void FindCheckpoints();
  void Initialize();
  void GetPath();
  void CalculateRaceTimes();
  void CheckForWrongway();
  void CheckForRespawn();
  void RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd);
  void CheckForBestTime();
  void GhostVehicleLogic(bool firstLap, bool beatLastLap);
  bool IsPlayer() const;
  void ShowInfo(const std::string& text, float seconds) const;

  // The time driven on the current lap, whichever way the lap clock counts.
  float drivenLapTime_ = 0;
};
