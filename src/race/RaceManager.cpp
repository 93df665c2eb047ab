#include "race/RaceManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "race/WaypointCircuit.h"

using engine::SceneObject;

engine::Ref<RaceManager> RaceManager::instance;

namespace {

// Active descendants of a container, depth-first in hierarchy order, the container left out.
std::vector<SceneObject*> ActiveDescendants(const engine::Ref<SceneObject>& container) {
  std::vector<SceneObject*> found;
  if (!container) return found;
  for (SceneObject* node : container->Descendants(false)) {
    if (node->activeInHierarchy()) found.push_back(node);
  }
  return found;
}

// A float already rounded to a whole number, as an int; out-of-range values saturate and NaN
// is 0, so a broken clock shows a wrong figure instead of crashing the HUD.
long long WholeNumber(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<long long>(value);
}

std::string TwoDigits(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return negative ? "-" + digits : digits;
}

}  // namespace

void RaceRewards::Describe(engine::TypeBuilder<RaceRewards>& type) {
  type.Field("currency", &RaceRewards::currency);
  type.Field("vehicleUnlock", &RaceRewards::vehicleUnlock);
  type.Field("trackUnlock", &RaceRewards::trackUnlock);
}

std::optional<std::string> RaceManager::LineReader::ReadLine() {
  if (position_ >= text_.size()) return std::nullopt;
  const size_t end = text_.find_first_of("\r\n", position_);
  if (end == std::string::npos) {
    std::string line = text_.substr(position_);
    position_ = text_.size();
    return line;
  }
  std::string line = text_.substr(position_, end - position_);
  position_ = end + 1;
  if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
  return line;
}

void RaceManager::OnCreate() {
  instance = this;
  if (loadRacePreferences) {
    // The DataLoader lookup and its LoadRacePreferences() come here once the loader exists.
    engine::Log::Warning("Add a DataLoader component to your scene to load race preferences!");
  }
}

void RaceManager::OnStart() {
  const engine::Prefs* prefs = engine::Prefs::Current();
  playerName = prefs ? prefs->GetString("uname") : std::string();
  // The waypoint circuit cached its nodes and distances when it was created.
  AdjustForRaceType();
  ConfigureNodes();
  SpawnRacers();
}

void RaceManager::AdjustForRaceType() {
  switch (_raceType) {
    case RaceType::Circuit:
      timerType = TimerType::CountUp;
      break;
    case RaceType::LapKnockout:
      if (totalRacers <= 1) totalRacers = 2;
      timerType = TimerType::CountUp;
      totalLaps = totalRacers - 1;
      break;
    case RaceType::TimeTrial:
      enableReplay = false;
      showStartingGrid = false;
      timerType = TimerType::CountUp;
      totalRacers = 1;
      // The sound manager's music start moves from BeforeCountdown to AfterCountdown here.
      break;
    case RaceType::SpeedTrap:
      break;
    case RaceType::Checkpoints:
      timerType = TimerType::CountDown;
      break;
    case RaceType::Elimination:
      if (totalRacers <= 1) totalRacers = 2;
      timerType = TimerType::CountDown;
      eliminationCounter = eliminationTime;
      break;
    case RaceType::Drift:
      totalRacers = 1;
      showStartingGrid = false;
      timerType = timeLimit ? TimerType::CountDown : TimerType::CountUp;
      break;
  }
}

void RaceManager::ConfigureNodes() {
  const std::vector<SceneObject*> nodes = ActiveDescendants(pathContainer);
  // Respawned racers take a node's orientation, so each node faces the next one.
  for (size_t k = 0; k < nodes.size(); ++k) {
    nodes[k]->transform().LookAt(nodes[(k + 1) % nodes.size()]->transform().position());
  }
  if (!pathContainer) return;
  const WaypointCircuit* circuit = pathContainer->GetComponent<WaypointCircuit>();
  if (circuit && !circuit->distances.empty()) raceDistance = circuit->distances.back();
}

void RaceManager::SpawnRacers() {
  if (!playerCar) {
    engine::Log::Error("Please add a player vehicle!");
    return;
  }

  spawnpoints.clear();
  for (SceneObject* point : ActiveDescendants(spawnpointContainer)) spawnpoints.emplace_back(point);

  const int gridPositions = static_cast<int>(spawnpoints.size());
  totalRacers = SetValue(totalRacers, gridPositions);
  // SetValue lifts a count of 0 to 1; without a single grid position nobody can be placed.
  if (gridPositions == 0) totalRacers = 0;
  playerStartRank = SetValue(playerStartRank, totalRacers);
  totalLaps = std::clamp(totalLaps, 1, 1000);

  // Drawn below totalRacers: a randomized grid never puts the player last.
  if (_playerSpawnPosition == PlayerSpawnPosition::Randomized) {
    playerStartRank = engine::Random::Global().Range(1, totalRacers);
  }

  if (totalRacers - 1 > static_cast<int>(opponentCars.size())) {
    _aiSpawnType = AISpawnType::Randomized;
    allowDuplicateRacers = true;
  }

  const int playerIndex = playerStartRank - 1;
  grid_.assign(static_cast<size_t>(std::max(totalRacers, 0)), {});
  for (int k = 0; k < totalRacers; ++k) {
    const SceneObject& position = *spawnpoints[k];
    if (k != playerIndex && !opponentCars.empty()) {
      size_t pick = 0;
      if (_aiSpawnType == AISpawnType::Randomized) {
        pick = static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int>(opponentCars.size())));
      }
      const std::shared_ptr<const engine::Template> vehicle = opponentCars[pick];
      if (_aiSpawnType == AISpawnType::Order || !allowDuplicateRacers) opponentCars.erase(opponentCars.begin() + pick);
      if (vehicle) grid_[k] = SpawnVehicle(*vehicle, position);
    } else if (k == playerIndex) {
      const bool atTimeTrialStart = _raceType == RaceType::TimeTrial && timeTrialStartPoint;
      grid_[k] = SpawnVehicle(*playerCar, atTimeTrialStart ? *timeTrialStartPoint : position);
      // A time trial adds a TimeTrialConfig here, and a GhostVehicle when enableGhostVehicle is
      // set; a drift race adds a DriftPointController unless the vehicle already has one.
    }
  }

  // RankManager.instance.RefreshRacerCount() and RaceUI.instance.RefreshInRaceStandings() come here.
  SetRacerPreferences();
  LogGrid();
  // With showStartingGrid the starting-grid camera comes on here (CameraManager); otherwise the
  // countdown sequence starts after countdownDelay seconds.
}

SceneObject* RaceManager::SpawnVehicle(const engine::Template& vehicle, const SceneObject& at) {
  return scene().Instantiate(vehicle, at.transform().position(), at.transform().rotation());
}

void RaceManager::SetRacerPreferences() {
  const std::vector<Statistics*> racers = scene().FindComponents<Statistics>();
  if (opponentNamesList.empty()) LoadRacerNames();

  for (Statistics* racer : racers) {
    SceneObject& vehicle = racer->object();
    vehicle.name = ReplaceString(vehicle.name, "(Clone)");

    if (vehicle.CompareTag("Player")) {
      if (assignPlayerName) racer->racerDetails.racerName = playerName;
      // The player's RacerPointer copy of playerPointer comes here (with showRacerPointers).
      continue;
    }

    if (assignAiRacerNames && !opponentNamesList.empty()) {
      const int pick = engine::Random::Global().Range(0, static_cast<int>(opponentNamesList.size()));
      racer->racerDetails.racerName = opponentNamesList[pick];
      opponentNamesList.erase(opponentNamesList.begin() + pick);
    }
    // The RacerName label (showRacerNames) and RacerPointer (showRacerPointers) copies come
    // here, then OpponentControl.SetDifficulty(aiDifficulty).
  }
}

void RaceManager::LoadRacerNames() {
  opponentNames = engine::TextAsset::Load("RacerNames");
  if (!opponentNames) {
    engine::Log::Warning(
        "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder.");
    return;
  }
  nameReader.emplace(opponentNames->text());
  while (std::optional<std::string> line = nameReader->ReadLine()) opponentNamesList.push_back(std::move(*line));
}

void RaceManager::LogGrid() const {
  for (size_t k = 0; k < grid_.size(); ++k) {
    const SceneObject* vehicle = grid_[k].get();
    if (!vehicle) continue;
    const std::string position = "Grid " + std::to_string(k + 1) + ": ";
    if (const Statistics* racer = vehicle->GetComponent<Statistics>()) {
      engine::Log::Info(position + racer->racerDetails.racerName + " (" + racer->racerDetails.vehicleName + ")");
    } else {
      engine::Log::Info(position + vehicle->name);
    }
  }
}

int RaceManager::SetValue(int val, int otherVal) {
  if (otherVal < val) return otherVal;
  if (val < 2) return 1;
  return val;
}

std::string RaceManager::ReplaceString(std::string_view stringValue, std::string_view toRemove) {
  if (toRemove.empty()) return std::string(stringValue);
  std::string result;
  result.reserve(stringValue.size());
  size_t from = 0;
  for (size_t at = stringValue.find(toRemove); at != std::string_view::npos; at = stringValue.find(toRemove, from)) {
    result.append(stringValue.substr(from, at - from));
    from = at + toRemove.size();
  }
  result.append(stringValue.substr(from));
  return result;
}

std::string RaceManager::FormatTime(float time) {
  const long long minutes = WholeNumber(std::floor(time / 60.0f));
  const long long seconds = WholeNumber(std::trunc(time)) % 60;
  // The hundredths come from the single-precision product, truncated: 59.5 shows 50, and a
  // product just below a whole number is never rounded up.
  const float scaled = time * 100.0f;
  const long long hundredths = WholeNumber(std::trunc(scaled)) % 100;
  return TwoDigits(minutes) + ":" + TwoDigits(seconds) + ":" + TwoDigits(hundredths);
}

void RaceManager::Describe(engine::TypeBuilder<RaceManager>& type) {
  type.Field("aiDifficulty", &RaceManager::aiDifficulty);
  type.Field("_raceType", &RaceManager::_raceType);
  type.Field("_raceState", &RaceManager::_raceState);
  type.Field("_playerSpawnPosition", &RaceManager::_playerSpawnPosition);
  type.Field("_aiSpawnType", &RaceManager::_aiSpawnType);
  type.Field("timerType", &RaceManager::timerType);
  type.Field("totalLaps", &RaceManager::totalLaps);
  type.Field("totalRacers", &RaceManager::totalRacers);
  type.Field("playerStartRank", &RaceManager::playerStartRank);
  type.Field("countdownFrom", &RaceManager::countdownFrom);
  type.Field("currentCountdownTime", &RaceManager::currentCountdownTime);
  type.Field("raceDistance", &RaceManager::raceDistance);
  type.Field("countdownDelay", &RaceManager::countdownDelay);
  type.Field("countdownTimer", &RaceManager::countdownTimer);
  type.Field("initialCheckpointTime", &RaceManager::initialCheckpointTime);
  type.Field("driftTimeLimit", &RaceManager::driftTimeLimit);
  type.Field("eliminationTime", &RaceManager::eliminationTime);
  type.Field("eliminationCounter", &RaceManager::eliminationCounter);
  type.Field("ghostAlpha", &RaceManager::ghostAlpha);
  type.Field("goldDriftPoints", &RaceManager::goldDriftPoints);
  type.Field("silverDriftPoints", &RaceManager::silverDriftPoints);
  type.Field("bronzeDriftPoints", &RaceManager::bronzeDriftPoints);
  type.Field("pathContainer", &RaceManager::pathContainer);
  type.Field("spawnpointContainer", &RaceManager::spawnpointContainer);
  type.Field("checkpointContainer", &RaceManager::checkpointContainer);
  type.Field("timeTrialStartPoint", &RaceManager::timeTrialStartPoint);
  type.Field("playerCar", &RaceManager::playerCar);
  type.Field("playerPointer", &RaceManager::playerPointer);
  type.Field("opponentPointer", &RaceManager::opponentPointer);
  type.Field("racerName", &RaceManager::racerName);
  type.Field("activeGhostCar", &RaceManager::activeGhostCar);
  type.Field("opponentCars", &RaceManager::opponentCars);
  type.Field("spawnpoints", &RaceManager::spawnpoints);
  type.Field("raceRewards", &RaceManager::raceRewards);
  type.Field("opponentNamesList", &RaceManager::opponentNamesList);
  type.Field("eliminationList", &RaceManager::eliminationList);
  type.Field("opponentNames", &RaceManager::opponentNames);
  // nameReader is a reader over opponentNames while it is read, not level data.
  type.Field("playerName", &RaceManager::playerName);
  type.Field("startCountdown", &RaceManager::startCountdown);
  type.Field("continueAfterFinish", &RaceManager::continueAfterFinish);
  type.Field("showRacerNames", &RaceManager::showRacerNames);
  type.Field("showRacerPointers", &RaceManager::showRacerPointers);
  type.Field("showRaceInfoMessages", &RaceManager::showRaceInfoMessages);
  type.Field("forceWrongwayRespawn", &RaceManager::forceWrongwayRespawn);
  type.Field("raceStarted", &RaceManager::raceStarted);
  type.Field("raceCompleted", &RaceManager::raceCompleted);
  type.Field("loadRacePreferences", &RaceManager::loadRacePreferences);
  type.Field("allowDuplicateRacers", &RaceManager::allowDuplicateRacers);
  type.Field("assignAiRacerNames", &RaceManager::assignAiRacerNames);
  type.Field("assignPlayerName", &RaceManager::assignPlayerName);
  type.Field("enableGhostVehicle", &RaceManager::enableGhostVehicle);
  type.Field("useGhostMaterial", &RaceManager::useGhostMaterial);
  type.Field("enableReplay", &RaceManager::enableReplay);
  type.Field("autoStartReplay", &RaceManager::autoStartReplay);
  type.Field("showStartingGrid", &RaceManager::showStartingGrid);
  type.Field("timeTrialAutoDrive", &RaceManager::timeTrialAutoDrive);
  type.Field("penalties", &RaceManager::penalties);
  type.Field("timeLimit", &RaceManager::timeLimit);
}
