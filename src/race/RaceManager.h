#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/OpponentControl.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/render/Material.h"
#include "race/Statistics.h"

// What a finishing position pays.
struct RaceRewards {
  int currency = 0;
  std::string vehicleUnlock;  // a preference key set to 1; empty for none
  std::string trackUnlock;

  static void Describe(engine::TypeBuilder<RaceRewards>& type);
};

// The one race manager of a race scene: the race-wide settings, their adjustment per race
// type, and building the grid of player and opponents from vehicle templates.
class RaceManager : public engine::Component {
 public:
  enum class RaceType : int { Circuit = 0, LapKnockout = 1, TimeTrial = 2, SpeedTrap = 3, Checkpoints = 4, Elimination = 5, Drift = 6 };
  enum class RaceState : int { StartingGrid = 0, Racing = 1, Paused = 2, Complete = 3, KnockedOut = 4, Replay = 5 };
  enum class PlayerSpawnPosition : int { Randomized = 0, Selected = 1 };
  enum class TimerType : int { CountUp = 0, CountDown = 1 };
  enum class AISpawnType : int { Randomized = 0, Order = 1 };

  // Reads a text line by line; a line ends at LF, CR LF or a lone CR, and a final line end
  // does not make an extra empty line.
  class LineReader {
   public:
    explicit LineReader(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> ReadLine();

   private:
    std::string text_;
    size_t position_ = 0;
  };

  // Empty once the manager is destroyed, so nothing reaches into a finished scene.
  static engine::Ref<RaceManager> instance;

  OpponentControl::AiDifficulty aiDifficulty = OpponentControl::AiDifficulty::Custom;
  RaceType _raceType = RaceType::Circuit;
  RaceState _raceState = RaceState::StartingGrid;
  PlayerSpawnPosition _playerSpawnPosition = PlayerSpawnPosition::Randomized;
  AISpawnType _aiSpawnType = AISpawnType::Randomized;
  TimerType timerType = TimerType::CountUp;
  int totalLaps = 3;
  int totalRacers = 4;
  int playerStartRank = 4;
  int countdownFrom = 3;
  int currentCountdownTime = 0;
  float raceDistance = 0;
  float countdownDelay = 3;
  float countdownTimer = 1;
  float initialCheckpointTime = 10;
  float driftTimeLimit = 60;
  float eliminationTime = 30;
  float eliminationCounter = 0;
  float ghostAlpha = 0.3f;
  float goldDriftPoints = 10000;
  float silverDriftPoints = 5000;
  float bronzeDriftPoints = 1000;
  engine::Ref<engine::SceneObject> pathContainer;
  engine::Ref<engine::SceneObject> spawnpointContainer;
  engine::Ref<engine::SceneObject> checkpointContainer;
  engine::Ref<engine::SceneObject> timeTrialStartPoint;
  std::shared_ptr<const engine::Template> playerCar;
  std::shared_ptr<const engine::Template> playerPointer;
  std::shared_ptr<const engine::Template> opponentPointer;
  std::shared_ptr<const engine::Template> racerName;
  engine::Ref<engine::SceneObject> activeGhostCar;
  std::vector<std::shared_ptr<const engine::Template>> opponentCars;
  std::vector<engine::Ref<engine::SceneObject>> spawnpoints;
  std::vector<RaceRewards> raceRewards;
  std::vector<std::string> opponentNamesList;
  std::vector<engine::Ref<Statistics>> eliminationList;
  std::shared_ptr<const engine::TextAsset> opponentNames;
  std::optional<LineReader> nameReader;
  std::string playerName = "You";
  // The ghost look's shader by name; empty falls back to "Transparent/Diffuse".
  std::string ghostShader;
  std::shared_ptr<const engine::Material> ghostMaterial;
  bool startCountdown = false;
  bool continueAfterFinish = true;
  bool showRacerNames = true;
  bool showRacerPointers = true;
  bool showRaceInfoMessages = true;
  bool forceWrongwayRespawn = false;
  bool raceStarted = false;
  bool raceCompleted = false;
  bool loadRacePreferences = false;
  bool allowDuplicateRacers = false;
  bool assignAiRacerNames = true;
  bool assignPlayerName = true;
  bool enableGhostVehicle = true;
  bool useGhostMaterial = false;
  bool enableReplay = true;
  bool autoStartReplay = false;
  bool showStartingGrid = false;
  bool timeTrialAutoDrive = true;
  bool penalties = true;
  bool timeLimit = false;
  // The player's position is final: fixed at the line where progress decides, once every
  // racer is done where a score does, at once when knocked out. `finalRank` is that position
  // (the player's `Statistics.rank` from then on), 0 before. Rewards are paid at this moment.
  bool resultFinal = false;
  int finalRank = 0;

  void ConfigureNodes();
  void SpawnRacers();
  void SetRacerPreferences();
  void LoadRacerNames();
  // `otherVal` when it is below `val`, else at least 1: clamps a count into 1..otherVal.
  static int SetValue(int val, int otherVal);
  static std::string ReplaceString(std::string_view stringValue, std::string_view toRemove);
  // Minutes, seconds and hundredths as "mm:ss:hh", the one time format of the game.
  static std::string FormatTime(float time);

  // Race flow.
  engine::Sequence Countdown(float delay);
  void StartRace();
  void EndRace(int rank);
  void CalculateRaceRewards(int pos);
  void KnockoutRacer(Statistics* racer);
  Statistics* GetLastPlace() const;
  void CalculateEliminationTime();
  void AllOpponentsEliminated();
  void SwitchRaceState(RaceState state);
  void PauseRace();
  void AutoStartReplay();
  void DisableRacerInput(engine::SceneObject* racer);
  // Speed trap and drift rank by a score, the other types by progress.
  bool RanksByScore() const;

  // Respawn and the ghost look.
  void RespawnRacer(engine::SceneObject* racer, engine::SceneObject* node, float ignoreCollisionTime);
  engine::Sequence Respawn(engine::Ref<engine::SceneObject> racer, engine::Ref<engine::SceneObject> node,
                           float ignoreCollisionTime);
  static void ChangeLayer(engine::SceneObject* racer, const std::string& LayerName);
  // Where a respawn at `node` puts the racer: level on the road at the node, facing the next
  // one, or, when another racer stands there, the first free spot beside it or at one of the
  // next few nodes (the node itself when none is free; the ignore-collision time parts them).
  struct RespawnPlace {
    engine::Vec3 position;
    engine::Quat rotation;
  };
  RespawnPlace RespawnSpot(const engine::SceneObject& racer, const engine::SceneObject& node) const;
  void ChangeMaterial(engine::SceneObject* racer) const;
  void CreateGhostVehicle(engine::SceneObject* racer);

  // The racer's name for logs and events: its racer name, else its object name.
  static std::string RacerLabel(const Statistics& racer);
  static const char* StateName(RaceState state);

  static void Describe(engine::TypeBuilder<RaceManager>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  engine::Sequence EndRaceSequence();
  // Every racer is done and scoring has stopped, so a score ranking can no longer change.
  bool ScoreIsSettled() const;
  void SettleResult(int position);
  void AdjustForRaceType();
  engine::SceneObject* SpawnVehicle(const engine::Template& vehicle, const engine::SceneObject& at);
  // A copy of a pointer template over the racer.
  void PointAt(const engine::Template& pointer, engine::SceneObject& racer);
  void LogGrid() const;
  // A respawned racer passes through the others for a while, then each of its parts goes back
  // to the layer it came with (the cab and driver sit on their own, out of the mirror).
  void KeepOwnLayers(engine::SceneObject& racer);
  void RestoreOwnLayers(engine::SceneObject& racer);
  void ForgetOwnLayers(const engine::SceneObject& racer);

  struct OwnLayers {
    engine::Ref<engine::SceneObject> racer;
    std::vector<std::pair<engine::Ref<engine::SceneObject>, int>> parts;
  };
  std::vector<OwnLayers> ownLayers_;  // racers between a respawn and the end of its pass-through

  // The vehicle spawned on each grid position (empty where none was), for the grid log.
  std::vector<engine::Ref<engine::SceneObject>> grid_;
};
