/*
 * Runs one race from level setup to payout. OnStart fits the settings to the race type, turns the
 * path nodes and fills the grid; then a starting grid is shown or a countdown begins, which ends
 * in StartRace. Finishing, knock-outs and pausing move `_raceState` on, and the result is settled
 * once through SettleResult: at the line, at the player's knock-out, or, where scores decide, when
 * the ranked racers are done. The waits run as sequences across frames, sharing `raceStarted`,
 * `raceCompleted` and `_raceState` with the update.
 */
#include "race/RaceManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/SoundManager.h"
#include "cameras/CameraManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/EventLog.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "hud/RaceUI.h"
#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "input/PlayerControl.h"
#include "race/DataLoader.h"
#include "race/PlayerData.h"
#include "race/ProgressTracker.h"
#include "race/RankManager.h"
#include "race/TimeTrialConfig.h"
#include "race/WaypointCircuit.h"
#include "replay/GhostVehicle.h"
#include "replay/ReplayManager.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"
#include "vehicles/DriftPointController.h"

using engine::SceneObject;

engine::Ref<RaceManager> RaceManager::instance;

namespace {

// Active descendants of a container, depth-first in hierarchy order, the container left out.
std::vector<SceneObject*> ActiveDescendants(const engine::Ref<SceneObject>& container) {
  std::vector<SceneObject*> found;
  if (!container) return found;
  for (SceneObject* node : container->Descendants(false)) {
    // Tests the whole chain of parents, so a node under a switched-off parent is left out too.
    if (node->activeInHierarchy()) found.push_back(node);
  }
  return found;
}

// A float already rounded to a whole number, as an int; out-of-range values saturate and NaN
// is 0, so a broken clock shows a wrong figure instead of crashing the HUD.
long long WholeNumber(float value) {
  if (std::isnan(value)) return 0;
  // The limit is 2 to the power 31, which a float holds exactly; INT_MAX itself would round up to
  // it. Hence the comparison includes equality.
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<long long>(value);
}

// A whole number with thousands separators and no decimals.
std::string GroupThousands(int value) {
  const bool negative = value < 0;
  // Widened before negating, because the smallest int has no positive counterpart in an int.
  std::string digits = std::to_string(negative ? -static_cast<long long>(value) : static_cast<long long>(value));
  // Works from the right so that earlier insertions don't shift later ones: "1234567" becomes
  // "1234,567" and then "1,234,567". Three digits or fewer start at 0 or below and get no comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return negative ? "-" + digits : digits;
}

// A racer's ground plan for keeping respawns apart: the segment from its tail to its nose,
// as wide as its hull.
struct Footprint {
  // Works in the ground plane: x stays x and the world's z becomes y. The default half sizes serve
  // a racer without a box collider.
  engine::Vec2 centre;
  engine::Vec2 forward;
  float halfLength = 6;
  float halfWidth = 1.3f;
};

// Takes the pose as arguments instead of reading it from the racer, so that RespawnSpot can test a
// place before anything is moved there.
Footprint FootprintOf(const SceneObject& racer, engine::Vec3 position, engine::Vec3 forward) {
  Footprint f;
  f.centre = {position.x, position.z};
  const engine::Vec2 flat(forward.x, forward.z);
  // A racer standing on its nose or tail has no usable direction on the ground, and normalizing a
  // zero vector would give NaN; the z axis stands in.
  f.forward = glm::length(flat) > 1e-4f ? glm::normalize(flat) : engine::Vec2(0, 1);
  if (const auto* hull = racer.GetComponentInChildren<engine::BoxCollider>()) {
    f.halfLength = hull->size.z * 0.5f;
    f.halfWidth = hull->size.x * 0.5f;
    // The collider need not be centred on the racer's origin, so the plan is shifted lengthwise by
    // its offset.
    f.centre += f.forward * hull->center.z;
  }
  return f;
}

// Shortest distance between two segments on the ground. Unless they cross, it is found at one of
// the four end points, so measuring each end point against the other segment is enough.
float SegmentDistance(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 q0, engine::Vec2 q1) {
  const auto toSegment = [](engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 ab = b - a;
    // The clamp keeps the nearest point between the ends. A segment of zero length counts as the
    // point `a`, which also avoids dividing by zero.
    const float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
  };
  // The sign tells on which side of the line from a to b the point c lies; two segments cross when
  // each has the other's ends on opposite sides.
  const auto side = [](engine::Vec2 a, engine::Vec2 b, engine::Vec2 c) {
    const engine::Vec2 u = b - a, v = c - a;
    return u.x * v.y - u.y * v.x;
  };
  // Crossing segments touch.
  if (side(p0, p1, q0) * side(p0, p1, q1) < 0 && side(q0, q1, p0) * side(q0, q1, p1) < 0) return 0;
  return std::min({toSegment(p0, q0, q1), toSegment(p1, q0, q1), toSegment(q0, p0, p1), toSegment(q1, p0, p1)});
}

// Each plan is treated as its centre line widened by half the hull's width, so the test reaches
// slightly past nose and tail as well as to the sides.
bool Overlap(const Footprint& a, const Footprint& b, float margin) {
  const engine::Vec2 a0 = a.centre - a.forward * a.halfLength, a1 = a.centre + a.forward * a.halfLength;
  const engine::Vec2 b0 = b.centre - b.forward * b.halfLength, b1 = b.centre + b.forward * b.halfLength;
  return SegmentDistance(a0, a1, b0, b1) < a.halfWidth + b.halfWidth + margin;
}

// Writes a whole number with at least two digits, a minus sign in front of a negative one,
// and returns the end. The clocks are written every frame, so this builds no strings.
char* PutTwoDigits(char* out, long long value) {
  // Negating cannot overflow here, as FormatTime passes values that WholeNumber has already held
  // to the int range.
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[24];
  int count = 0;
  // Runs at least once, so that 0 yields a digit. Digits are collected last first and written out
  // in reverse: 7 gives "07", 0 gives "00" and 123 stays "123".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  if (count < 2) digits[count++] = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

void RaceRewards::Describe(engine::TypeBuilder<RaceRewards>& type) {
  type.Field("currency", &RaceRewards::currency);
  type.Field("vehicleUnlock", &RaceRewards::vehicleUnlock);
  type.Field("trackUnlock", &RaceRewards::trackUnlock);
}

// Returns one line without its line break, or nothing at the end of the text. A blank line comes
// back as an empty string and is not the end, while a final line break adds no extra line: "a\n"
// gives "a" and then nothing.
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
  // A carriage return followed by a line feed counts as one break; otherwise each such line would
  // be followed by an empty one.
  if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
  return line;
}

// Preferences are loaded here because OnStart acts on the race type, the laps and the number of
// racers straight away.
void RaceManager::OnCreate() {
  instance = this;
  if (loadRacePreferences) {
    if (DataLoader* loader = scene().FindComponent<DataLoader>()) {
      loader->LoadRacePreferences();
    } else {
      engine::Log::Warning("Add a DataLoader component to your scene to load race preferences!");
    }
  }
}

// The order matters: the race type may change the number of racers and laps, which SpawnRacers
// then fits to the grid. The player's name is fetched first because SpawnRacers hands it out.
void RaceManager::OnStart() {
  playerName = PlayerData::PlayerName();
  // The waypoint circuit cached its nodes and distances when it was created.
  AdjustForRaceType();
  ConfigureNodes();
  SpawnRacers();
}

// Overrides the settings that a race type cannot work without; whatever a case does not touch
// stays as the level or the preferences set it.
void RaceManager::AdjustForRaceType() {
  switch (_raceType) {
    case RaceType::Circuit:
      timerType = TimerType::CountUp;
      break;
    case RaceType::LapKnockout:
      // With fewer than two racers there would be nobody to knock out.
      if (totalRacers <= 1) totalRacers = 2;
      timerType = TimerType::CountUp;
      // One racer goes out per lap, so 6 racers need 5 laps. SpawnRacers works this out again from
      // the vehicles that were really placed.
      totalLaps = totalRacers - 1;
      break;
    case RaceType::TimeTrial:
      enableReplay = false;
      showStartingGrid = false;
      timerType = TimerType::CountUp;
      totalRacers = 1;
      // A time trial has no countdown, so music meant to start before it starts with the run.
      if (SoundManager* sounds = SoundManager::instance.get()) {
        if (sounds->musicStart == SoundManager::MusicStart::BeforeCountdown) {
          sounds->musicStart = SoundManager::MusicStart::AfterCountdown;
        }
      }
      break;
    case RaceType::SpeedTrap:
      break;
    case RaceType::Checkpoints:
      timerType = TimerType::CountDown;
      break;
    case RaceType::Elimination:
      if (totalRacers <= 1) totalRacers = 2;
      timerType = TimerType::CountDown;
      // The first elimination comes a full interval after the start, because the counter begins
      // full and runs only once the race has started.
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
    // The modulo turns the last node towards the first, closing the lap.
    nodes[k]->transform().LookAt(nodes[(k + 1) % nodes.size()]->transform().position());
  }
  if (!pathContainer) return;
  const WaypointCircuit* circuit = pathContainer->GetComponent<WaypointCircuit>();
  // Takes the last entry of the circuit's distances; without a circuit or distances,
  // `raceDistance` keeps its earlier value.
  if (circuit && !circuit->distances.empty()) raceDistance = circuit->distances.back();
}

// Fits the counts to the grid, chooses how opponents are drawn, places the vehicles, and then
// tells the ranking and the HUD. Without a player vehicle it returns before any of that, so
// neither the starting grid nor the countdown begins.
void RaceManager::SpawnRacers() {
  if (!playerCar) {
    engine::Log::Error("Please add a player vehicle!");
    return;
  }

  spawnpoints.clear();
  // Hierarchy order decides the grid: the first active spawn point is position 1.
  for (SceneObject* point : ActiveDescendants(spawnpointContainer)) spawnpoints.emplace_back(point);

  const int gridPositions = static_cast<int>(spawnpoints.size());
  // Asking for 8 racers on a grid of 6 gives 6.
  totalRacers = SetValue(totalRacers, gridPositions);
  // SetValue lifts a count of 0 to 1; without a single grid position nobody can be placed.
  if (gridPositions == 0) totalRacers = 0;
  // Limited after the racer count, so that the player's place exists on the grid.
  playerStartRank = SetValue(playerStartRank, totalRacers);
  totalLaps = std::clamp(totalLaps, 1, 1000);

  // Drawn below totalRacers: a randomized grid never puts the player last.
  if (_playerSpawnPosition == PlayerSpawnPosition::Randomized) {
    playerStartRank = engine::Random::Global().Range(1, totalRacers);
  }

  // Too few vehicles to give each opponent its own: 6 racers need 5 opponents, and with only 3
  // vehicles listed they are drawn at random and may repeat. Taking them in order would use the
  // list up.
  if (totalRacers - 1 > static_cast<int>(opponentCars.size())) {
    _aiSpawnType = AISpawnType::Randomized;
    allowDuplicateRacers = true;
  }

  const int playerIndex = playerStartRank - 1;
  // One slot per racer. A slot stays empty when nothing could be placed there, so readers of the
  // grid have to check each one.
  grid_.assign(static_cast<size_t>(std::max(totalRacers, 0)), {});
  for (int k = 0; k < totalRacers; ++k) {
    const SceneObject& position = *spawnpoints[k];
    // With no opponent vehicles at all, every slot but the player's stays empty.
    if (k != playerIndex && !opponentCars.empty()) {
      size_t pick = 0;
      if (_aiSpawnType == AISpawnType::Randomized) {
        pick = static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int>(opponentCars.size())));
      }
      // A shared pointer of its own, because the next line may erase the list entry while the
      // template is still needed.
      const std::shared_ptr<const engine::Template> vehicle = opponentCars[pick];
      // Taking vehicles in order removes the front one each time, so `pick` can stay 0. A random
      // draw without duplicates removes what it drew.
      if (_aiSpawnType == AISpawnType::Order || !allowDuplicateRacers) opponentCars.erase(opponentCars.begin() + pick);
      if (vehicle) grid_[k] = SpawnVehicle(*vehicle, position);
    } else if (k == playerIndex) {
      const bool atTimeTrialStart = _raceType == RaceType::TimeTrial && timeTrialStartPoint;
      SceneObject* player = SpawnVehicle(*playerCar, atTimeTrialStart ? *timeTrialStartPoint : position);
      grid_[k] = player;
      if (player && _raceType == RaceType::TimeTrial) {
        // Countdown returns at once for a time trial, so this component is what gets the run
        // started.
        player->AddComponent<TimeTrialConfig>();
        if (enableGhostVehicle) player->AddComponent<GhostVehicle>();
      }
      // A vehicle that already carries a controller keeps it, so that there aren't two on one
      // racer.
      if (player && _raceType == RaceType::Drift && !player->GetComponent<DriftPointController>()) {
        player->AddComponent<DriftPointController>();
      }
    }
  }

  // A lap knockout races one lap fewer than the racers it really has, not the ones asked for.
  if (_raceType == RaceType::LapKnockout) {
    const auto spawned = std::count_if(grid_.begin(), grid_.end(), [](const auto& vehicle) { return bool(vehicle); });
    // If 4 racers were asked for but 3 were placed, the race runs 2 laps. There is at least one
    // lap, even for a lone racer.
    totalLaps = std::clamp(static_cast<int>(spawned) - 1, 1, 1000);
  }

  // These need the vehicles in the scene, so they follow the loop. Racer names are assigned before
  // LogGrid, which prints them.
  if (RankManager* ranks = RankManager::instance.get()) ranks->RefreshRacerCount();
  if (RaceUI* hud = RaceUI::instance.get()) hud->RefreshInRaceStandings();
  SetRacerPreferences();
  LogGrid();
  if (showStartingGrid) {
    if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateStartingGridCamera();
  } else {
    // With a starting grid to show, only its camera is switched on here and no countdown is
    // started.
    StartSequence(Countdown(countdownDelay));
  }
}

SceneObject* RaceManager::SpawnVehicle(const engine::Template& vehicle, const SceneObject& at) {
  return scene().Instantiate(vehicle, at.transform().position(), at.transform().rotation());
}

// Names, labels, pointers and AI difficulty are set for every Statistics in the scene, not just
// for the vehicles in `grid_`. Names come from the file only when the level supplied none.
void RaceManager::SetRacerPreferences() {
  const std::vector<Statistics*> racers = scene().FindComponents<Statistics>();
  if (opponentNamesList.empty()) LoadRacerNames();

  for (Statistics* racer : racers) {
    SceneObject& vehicle = racer->object();
    vehicle.name = ReplaceString(vehicle.name, "(Clone)");

    // The player is done after its name and pointer; the rest of the loop body is for opponents.
    if (vehicle.CompareTag("Player")) {
      if (assignPlayerName) racer->racerDetails.racerName = playerName;
      if (showRacerPointers && playerPointer) PointAt(*playerPointer, vehicle);
      continue;
    }

    if (assignAiRacerNames && !opponentNamesList.empty()) {
      const int pick = engine::Random::Global().Range(0, static_cast<int>(opponentNamesList.size()));
      racer->racerDetails.racerName = opponentNamesList[pick];
      // A drawn name is removed, so each list entry is used once. When the list runs out, the
      // remaining opponents keep the names they came with.
      opponentNamesList.erase(opponentNamesList.begin() + pick);
    }
    if (showRacerNames && racerName) {
      SceneObject* copy = scene().Instantiate(*racerName);
      if (RacerName* label = copy ? copy->GetComponent<RacerName>() : nullptr) {
        label->target = &vehicle;
        label->Initialize();
      }
    }
    if (showRacerPointers && opponentPointer) PointAt(*opponentPointer, vehicle);
    if (OpponentControl* ai = vehicle.GetComponent<OpponentControl>()) ai->SetDifficulty(aiDifficulty);
  }
}

void RaceManager::PointAt(const engine::Template& pointer, SceneObject& racer) {
  SceneObject* copy = scene().Instantiate(pointer);
  if (RacerPointer* marker = copy ? copy->GetComponent<RacerPointer>() : nullptr) marker->target = &racer;
}

// PauseRace toggles, so the focus check must demand the Racing state: without it, a window in the
// background would switch between paused and running on every frame.
void RaceManager::OnUpdate() {
  // The window lost the player (another window, a call on the phone): the race waits, silent,
  // on the pause screen until they come back and resume it.
  if (!engine::Application::focused() && _raceState == RaceState::Racing && !raceCompleted) PauseRace();
  if (_raceType == RaceType::Elimination) CalculateEliminationTime();
  if (raceCompleted && !resultFinal && ScoreIsSettled()) {
    RankManager* ranks = RankManager::instance.get();
    // The ranks are sorted again first, so that the position read below reflects the final scores.
    if (ranks) ranks->Rerank();
    const SceneObject* vehicle = scene().FindWithTag("Player");
    const Statistics* player = vehicle ? vehicle->GetComponent<Statistics>() : nullptr;
    // Without a player the position is 0, for which CalculateRaceRewards pays nothing.
    SettleResult(player ? player->rank : 0);
  }
}

// Separates the types whose order can still change after the player finishes. EndRace leaves their
// result open and OnUpdate settles it later.
bool RaceManager::RanksByScore() const { return _raceType == RaceType::SpeedTrap || _raceType == RaceType::Drift; }

bool RaceManager::ScoreIsSettled() const {
  // Drift points are scored only while racing; trap speeds only by racers still on track.
  if (_raceState == RaceState::Racing || _raceState == RaceState::Paused) return false;
  const RankManager* ranks = RankManager::instance.get();
  // With no ranking there is nobody to wait for.
  if (!ranks) return true;
  for (const RankManager::Ranker& entry : ranks->racerRanks) {
    const Statistics* racer = entry.racer ? entry.racer->GetComponent<Statistics>() : nullptr;
    if (racer && !racer->finishedRace && !racer->knockedOut) return false;
  }
  return true;
}

// The first call fixes the position and later ones do nothing, so a race cannot pay twice. Rewards
// need `raceCompleted`, which EndRace sets before calling; a knocked-out player arrives here
// without it and is paid nothing.
void RaceManager::SettleResult(int position) {
  if (resultFinal) return;
  resultFinal = true;
  finalRank = position;
  engine::EventLog::Emit("result", {{"rank", position}});
  if (raceCompleted) CalculateRaceRewards(position);
}

void RaceManager::OnDestroy() {
  // Another manager may have taken over `instance` by now, and its entry must not be cleared.
  if (instance == this) instance.reset();
}

engine::Sequence RaceManager::Countdown(float delay) {
  // A time trial starts at the line instead (TimeTrialConfig).
  if (_raceType == RaceType::TimeTrial) co_return;
  // The state is already Racing during the countdown. Whether the race is really under way is told
  // by `raceStarted`, which StartRace sets and which respawns and eliminations test.
  SwitchRaceState(RaceState::Racing);
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivatePlayerCamera();
  if (SoundManager* sounds = SoundManager::instance.get()) {
    if (sounds->musicStart == SoundManager::MusicStart::BeforeCountdown) sounds->StartMusic();
  }
  co_await engine::WaitSeconds{delay};

  startCountdown = true;
  // One too many on purpose, since each tick subtracts before it shows the number. From 3 the
  // value starts at 4, and the ticks show "3", "2" and "1".
  currentCountdownTime = countdownFrom + 1;
  while (startCountdown) {
    countdownTimer -= engine::Time::deltaTime();
    if (currentCountdownTime <= 0) {
      startCountdown = false;
      RaceUI::PostCountDownText("GO!");
      if (SoundManager* sounds = SoundManager::instance.get()) {
        sounds->PlayDefaultSound(sounds->defaultSounds.startRaceSound);
      }
      co_await engine::WaitSeconds{4};
      break;
    }
    if (countdownTimer < 0.01f) {
      // The tick that reaches 0 shows nothing; the next frame sees the 0 and posts "GO!" instead.
      currentCountdownTime -= 1;
      countdownTimer = 1;
      if (currentCountdownTime >= 1) RaceUI::PostCountDownText(std::to_string(currentCountdownTime));
    }
    co_await engine::NextFrame{};
  }

  StartRace();
  co_await engine::WaitSeconds{1};
  RaceUI::PostCountDownText("");
  co_await engine::NextFrame{};
}

// Hands over the controls, fills the elimination list, and starts the recording and any music that
// waits for the countdown. `raceStarted` comes last and opens respawning and the elimination
// clock.
void RaceManager::StartRace() {
  for (Statistics* racer : scene().FindComponents<Statistics>()) {
    vehicle_controls::ForEach(racer->object(), [](auto& vehicle) { vehicle.controllable = true; });
    // A racer listed twice would be counted twice, and AllOpponentsEliminated would never see
    // exactly one left.
    if (_raceType == RaceType::Elimination &&
        std::find(eliminationList.begin(), eliminationList.end(), racer) == eliminationList.end()) {
      eliminationList.emplace_back(racer);
    }
  }
  if (enableReplay) {
    if (ReplayManager* replay = GetComponent<ReplayManager>()) {
      replay->GetRacersAndStartRecording(scene().FindComponents<Statistics>());
    }
  }
  if (SoundManager* sounds = SoundManager::instance.get()) {
    if (sounds->musicStart == SoundManager::MusicStart::AfterCountdown) sounds->StartMusic();
  }
  raceStarted = true;
  engine::EventLog::Emit("raceStart");
}

namespace {

// Finishing and being knocked out both end a racer's part; the elimination rules below count only
// those for whom neither has happened.
bool StillRacing(const Statistics& racer) { return !racer.finishedRace && !racer.knockedOut; }

}  // namespace

// Counts down one interval at a time and puts out the last racer at the end of each. It keeps
// running until the state is Complete, so eliminations go on among the others after the player has
// finished.
void RaceManager::CalculateEliminationTime() {
  if (!raceStarted || _raceState == RaceState::Complete) return;
  eliminationCounter -= engine::Time::deltaTime();
  if (eliminationCounter > 0) return;
  // Refilled rather than topped up: with an interval of 30, a counter that ended at -0.01 restarts
  // at 30, not at 29.99.
  eliminationCounter = eliminationTime;
  // Racers who finished their laps are safe; the last of those still on track goes out.
  const auto racing = std::count_if(eliminationList.begin(), eliminationList.end(),
                                    [](const engine::Ref<Statistics>& racer) { return racer && StillRacing(*racer); });
  // With two left, this puts one out and the call below lets the other win in the same frame. A
  // lone racer is never put out.
  if (racing >= 2) KnockoutRacer(GetLastPlace());
  AllOpponentsEliminated();
}

// Walks the ranking from the back to the first racer still racing. The result may be null, which
// KnockoutRacer accepts.
Statistics* RaceManager::GetLastPlace() const {
  const RankManager* ranks = RankManager::instance.get();
  if (!ranks) return nullptr;
  // The racer count and the ranking list are separate values, so the smaller one bounds the index.
  const int last = std::min(ranks->currentRacers, static_cast<int>(ranks->racerRanks.size())) - 1;
  // Finishers rank ahead of everyone still on track, so the last racer still racing is the
  // last place; with every racer still in already finished there is none.
  for (int k = last; k >= 0; --k) {
    const SceneObject* racer = ranks->racerRanks[static_cast<size_t>(k)].racer.get();
    Statistics* stats = racer ? racer->GetComponent<Statistics>() : nullptr;
    if (stats && StillRacing(*stats)) return stats;
  }
  return nullptr;
}

void RaceManager::AllOpponentsEliminated() {
  // Also clears out racers that no longer exist, which is what lets the loop below dereference
  // each entry unchecked.
  std::erase_if(eliminationList, [](const engine::Ref<Statistics>& racer) { return !racer || racer->knockedOut; });
  // The one racer left on track has survived every elimination: it wins, player or not.
  Statistics* survivor = nullptr;
  int racing = 0;
  for (const engine::Ref<Statistics>& racer : eliminationList) {
    if (!StillRacing(*racer)) continue;
    survivor = racer.get();
    ++racing;
  }
  // Exactly one: with none left racing, `survivor` is null and everybody has already finished.
  if (racing == 1) survivor->FinishRace();
}

namespace {

// `title` and `reason` go to the player's fail screen. `info` is appended to a racer's name, hence
// its leading space.
struct KnockoutWords {
  const char* title;
  const char* reason;
  const char* info;
};

KnockoutWords WordsFor(RaceManager::RaceType type) {
  switch (type) {
    case RaceManager::RaceType::Elimination:
      return {"ELIMINATED", "You were eliminated from the race.", " eliminated."};
    case RaceManager::RaceType::LapKnockout:
      return {"KNOCKED OUT", "You were knocked out of the race.", " knocked out."};
    default:
      // For the remaining types a knock-out means that the clock ran out.
      return {"TIMED OUT", "You ran out of time.", " timed out."};
  }
}

}  // namespace

// Puts a racer out of the race. For the player this also ends the race on screen, hands the bus to
// the AI, stops the recording and settles the result. A null racer is ignored, because
// GetLastPlace may find nobody.
void RaceManager::KnockoutRacer(Statistics* racer) {
  // A racer goes out once, and a finisher has nothing left to lose.
  if (!racer || racer->knockedOut || racer->finishedRace) return;
  // Set before the calls below, so that whatever they trigger already sees the racer as out.
  racer->knockedOut = true;
  const KnockoutWords words = WordsFor(_raceType);
  const bool player = racer->object().CompareTag("Player");
  nlohmann::json fields = {{"racer", RacerLabel(*racer)}};
  if (player) fields["title"] = words.title;
  engine::EventLog::Emit("knockout", fields);

  if (player) {
    SwitchRaceState(RaceState::KnockedOut);
    racer->AIMode();
    if (RaceUI* hud = RaceUI::instance.get()) hud->SetFailRace(words.title, words.reason);
    if (ReplayManager* replay = ReplayManager::instance.get()) replay->StopRecording();
  }
  if (showRaceInfoMessages) {
    RaceUI::PostRaceInfo(racer->racerDetails.racerName + words.info, 2, engine::Color::White());
  }
  // Out for good: a respawn still passing through must not bring it back among the racers.
  ForgetOwnLayers(racer->object());
  // Parts that no longer collide let the racers still on track drive through.
  ChangeLayer(&racer->object(), "IgnoreCollision");
  if (RankManager* ranks = RankManager::instance.get()) ranks->RefreshRacerCount();
  // The player's knock-out position is final at once; it pays nothing.
  if (player) SettleResult(racer->rank);
}

// The player's finish. `raceCompleted` has to be set before SettleResult, which otherwise records
// the position without paying for it.
void RaceManager::EndRace(int rank) {
  StartSequence(EndRaceSequence());
  raceCompleted = true;
  // A finishing position by progress is fixed at the line and pays now; a score can still be
  // beaten by racers on track, so it pays once every one of them is done (OnUpdate).
  if (!RanksByScore()) SettleResult(rank);
  if (ReplayManager* replay = ReplayManager::instance.get()) replay->StopRecording();
}

// Leaves the finish text up for three seconds before the state changes. Where scores decide, the
// switch to Complete also matters for the payout, since ScoreIsSettled refuses while the state is
// Racing or Paused.
engine::Sequence RaceManager::EndRaceSequence() {
  if (RaceUI* hud = RaceUI::instance.get()) {
    hud->DisableRacePanelChildren();
    hud->SetFinishedText("RACE COMPLETED");
  }
  co_await engine::WaitSeconds{3};
  if (autoStartReplay) AutoStartReplay();
  SwitchRaceState(RaceState::Complete);
}

void RaceManager::AutoStartReplay() {
  ReplayManager* replay = ReplayManager::instance.get();
  // Without recorded frames there is nothing to play, so the camera and the racers' input are left
  // as they are.
  if (!replay || replay->TotalFrames <= 0) return;
  if (RaceUI* hud = RaceUI::instance.get()) hud->StartScreenFadeOut(0.5f);
  replay->replayState = ReplayManager::ReplayState::Playing;
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateCinematicCamera();
  // The recording is to move the vehicles now, so neither the player nor the AI may steer them.
  for (const ReplayManager::Racer& racer : replay->racers) DisableRacerInput(racer.racer.get());
}

// Position 1 takes the first entry. A position without one, such as 4 with three entries, pays
// nothing and emits no event.
void RaceManager::CalculateRaceRewards(int pos) {
  if (pos < 1 || pos > static_cast<int>(raceRewards.size())) return;
  const RaceRewards& reward = raceRewards[static_cast<size_t>(pos - 1)];
  engine::Prefs* prefs = engine::Prefs::Current();
  std::string vehicleShown;
  std::string trackShown;
  int paid = 0;
  if (reward.currency > 0) {
    PlayerData::AddCurrency(reward.currency);
    paid = reward.currency;
    if (RaceUI* hud = RaceUI::instance.get()) hud->SetRewardText(GroupThousands(reward.currency), "", "");
    engine::Log::Info("Reward Currency : " + std::to_string(reward.currency));
  }
  // An unlock is given and shown only the first time: once its key exists, the event carries an
  // empty name instead. Unlocks need a preferences store; currency is added even without one.
  if (!reward.vehicleUnlock.empty() && prefs && !prefs->HasKey(reward.vehicleUnlock)) {
    prefs->SetInt(reward.vehicleUnlock, 1);
    vehicleShown = reward.vehicleUnlock;
    if (RaceUI* hud = RaceUI::instance.get()) hud->SetRewardText("", vehicleShown, "");
    engine::Log::Info("Reward Vehicle : " + vehicleShown);
  }
  if (!reward.trackUnlock.empty() && prefs && !prefs->HasKey(reward.trackUnlock)) {
    prefs->SetInt(reward.trackUnlock, 1);
    trackShown = reward.trackUnlock;
    if (RaceUI* hud = RaceUI::instance.get()) hud->SetRewardText("", "", trackShown);
    engine::Log::Info("Reward Track : " + trackShown);
  }
  // Emitted for every position that has an entry, with 0 and empty names for whatever was not
  // given.
  engine::EventLog::Emit("reward", {{"currency", paid}, {"vehicle", vehicleShown}, {"track", trackShown}});
}

// The state is written before the HUD is told, so the panels are updated for the new state and not
// the old one.
void RaceManager::SwitchRaceState(RaceState state) {
  _raceState = state;
  engine::EventLog::Emit("state", {{"state", StateName(state)}});
  if (RaceUI* hud = RaceUI::instance.get()) hud->UpdateUIPanels();
}

// Pauses a running race and resumes a paused one. It does nothing on the starting grid or once the
// player has finished.
void RaceManager::PauseRace() {
  if (raceCompleted || _raceState == RaceState::StartingGrid) return;
  if (_raceState == RaceState::Paused) {
    SwitchRaceState(RaceState::Racing);
    engine::Time::SetTimeScale(1);
    if (SoundManager* sounds = SoundManager::instance.get()) {
      sounds->SetVolume();
    } else {
      // Without a sound manager nobody else would ever bring the sound back.
      engine::Audio::SetMasterVolume(1);
    }
  } else {
    SwitchRaceState(RaceState::Paused);
    // Pausing changes two global settings, the time scale and the master volume. The branch above
    // has to undo both.
    engine::Time::SetTimeScale(0);
    engine::Audio::SetMasterVolume(0);
  }
}

// Switches the driving components off without removing them. It also marks the racer as finished,
// so StillRacing no longer counts it; recorded racers and ghosts both depend on that.
void RaceManager::DisableRacerInput(SceneObject* racer) {
  if (!racer) return;
  if (PlayerControl* player = racer->GetComponent<PlayerControl>()) player->SetEnabled(false);
  if (OpponentControl* ai = racer->GetComponent<OpponentControl>()) ai->SetEnabled(false);
  if (Statistics* stats = racer->GetComponent<Statistics>()) {
    if (!stats->finishedRace) stats->finishedRace = true;
  }
}

// Ignored before the start, so a racer cannot leave its grid place during the countdown.
void RaceManager::RespawnRacer(SceneObject* racer, SceneObject* node, float ignoreCollisionTime) {
  if (!raceStarted || !racer || !node) return;
  StartSequence(Respawn(racer, node, ignoreCollisionTime));
}

// Moves a racer to a free place near the node and lets it pass through others for a while. The
// parameters are references held by value, because the sequence outlives the call that started it
// and the racer may be destroyed during the wait.
engine::Sequence RaceManager::Respawn(engine::Ref<SceneObject> racer, engine::Ref<SceneObject> node,
                                      float ignoreCollisionTime) {
  if (!racer || !node) co_return;
  if (const Statistics* stats = racer->GetComponent<Statistics>()) {
    engine::EventLog::Emit("respawn", {{"racer", RacerLabel(*stats)}});
  }
  const RespawnPlace spot = RespawnSpot(*racer, *node);
  const engine::Vec3 position = spot.position;
  const engine::Quat rotation = spot.rotation;
  if (engine::Rigidbody* body = racer->GetComponent<engine::Rigidbody>()) {
    // Without this, the racer would carry the speed and spin it had before into its new place.
    body->SetVelocity(engine::Vec3(0));
    body->SetAngularVelocity(engine::Vec3(0));
    if (!body->isKinematic) {
      body->MovePosition(position);
      body->MoveRotation(rotation);
    }
  }
  // Also places racers that have no body, or a kinematic one, which the block above does not move.
  racer->transform().SetPositionAndRotation(position, rotation);
  // Must come before ChangeLayer; otherwise the layers kept would already be the pass-through ones
  // and the racer would never collide again.
  KeepOwnLayers(*racer);
  ChangeLayer(racer.get(), "IgnoreCollision");
  co_await engine::WaitSeconds{ignoreCollisionTime};
  // If the racer was knocked out during the wait, its layers have been forgotten and this call
  // changes nothing.
  if (racer) RestoreOwnLayers(*racer);
}

void RaceManager::KeepOwnLayers(SceneObject& racer) {
  // Drops entries of racers that were destroyed before their pass-through ended.
  std::erase_if(ownLayers_, [](const OwnLayers& kept) { return !kept.racer; });
  // A respawn while the last one's pass-through still runs keeps the layers from before that.
  for (const OwnLayers& kept : ownLayers_) {
    if (kept.racer.get() == &racer) return;
  }
  OwnLayers& kept = ownLayers_.emplace_back();
  kept.racer = &racer;
  // The root is not among the descendants, and ChangeLayer does not alter it either, so its layer
  // needs no keeping.
  for (SceneObject* part : racer.Descendants(true)) kept.parts.emplace_back(part, part->layer);
}

void RaceManager::RestoreOwnLayers(SceneObject& racer) {
  // The earliest pass-through to end gives the layers back; any later one finds them given.
  const auto at = std::find_if(ownLayers_.begin(), ownLayers_.end(),
                               [&](const OwnLayers& kept) { return kept.racer.get() == &racer; });
  // Nothing kept means that the layers were already given back or that a knock-out has discarded
  // them.
  if (at == ownLayers_.end()) return;
  for (const auto& [part, layer] : at->parts) {
    if (part) part->layer = layer;
  }
  ownLayers_.erase(at);
}

void RaceManager::ForgetOwnLayers(const SceneObject& racer) {
  std::erase_if(ownLayers_, [&](const OwnLayers& kept) { return kept.racer.get() == &racer; });
}

// Looks for a free place, nearest first: the node itself, then to either side of it, then the same
// three places at each of the next four nodes. The first of these 15 that overlaps no other racer
// is taken; if all are occupied, the racer goes onto the node anyway.
RaceManager::RespawnPlace RaceManager::RespawnSpot(const SceneObject& racer, const SceneObject& node) const {
  // How far along the route and how far to each side a taken node's racer may be moved.
  constexpr int kNodesAhead = 4;
  // Wide enough for two racers of the default width side by side: they need 1.3 + 1.3 + 0.6 = 3.2
  // units between their centre lines.
  constexpr float kSideStep = 3.5f;
  constexpr float kMargin = 0.6f;

  const std::vector<SceneObject*> nodes = ActiveDescendants(pathContainer);
  const auto at = std::find(nodes.begin(), nodes.end(), &node);
  // Builds a pose at a node, facing the next one, with `side` measured across the direction of
  // travel and a small lift off the node.
  const auto place = [&](const SceneObject& here, const SceneObject* next, float side) {
    const engine::Vec3 from = here.transform().position();
    engine::Vec3 forward = next ? next->transform().position() - from : here.transform().forward();
    forward.y = 0;
    // Two nodes at the same spot, or one right above the other, give no direction on the ground,
    // and normalizing zero must be avoided.
    if (glm::length(forward) < 1e-4f) forward = engine::math::kForward;
    // Level whatever the node's own tilt: a racer always lands on its wheels.
    const engine::Quat rotation = engine::math::LookRotation(glm::normalize(forward));
    return RespawnPlace{from + rotation * engine::Vec3(side, 0.1f, 0), rotation};
  };
  // The fallback pose. A node outside the path, or the only one on it, has no next node to face
  // and uses its own forward direction.
  const RespawnPlace onNode =
      place(node, at != nodes.end() && nodes.size() > 1 ? nodes[(static_cast<size_t>(at - nodes.begin()) + 1) % nodes.size()]
                                                        : nullptr,
            0);
  // Off the path there are no following nodes to try.
  if (at == nodes.end()) return onNode;

  std::vector<Footprint> others;
  for (const Statistics* other : scene().FindComponents<Statistics>()) {
    const SceneObject& vehicle = other->object();
    // The racer is about to leave its present place, so that must not block a spot nearby.
    if (&vehicle == &racer) continue;
    others.push_back(FootprintOf(vehicle, vehicle.transform().position(), vehicle.transform().forward()));
  }
  const size_t first = static_cast<size_t>(at - nodes.begin());
  for (int ahead = 0; ahead <= kNodesAhead; ++ahead) {
    // Wraps past the end of the lap: on a path of 40 nodes, a search from index 38 tries 38, 39,
    // 0, 1 and 2.
    const SceneObject& here = *nodes[(first + ahead) % nodes.size()];
    const SceneObject& next = *nodes[(first + ahead + 1) % nodes.size()];
    for (const float side : {0.0f, -kSideStep, kSideStep}) {
      const RespawnPlace spot = place(here, &next, side);
      const Footprint mine = FootprintOf(racer, spot.position, spot.rotation * engine::math::kForward);
      if (std::none_of(others.begin(), others.end(), [&](const Footprint& o) { return Overlap(mine, o, kMargin); })) {
        return spot;
      }
    }
  }
  return onNode;
}

void RaceManager::ChangeLayer(SceneObject* racer, const std::string& LayerName) {
  if (!racer) return;
  const int layer = engine::Layers::NameToLayer(LayerName);
  // An unknown name leaves the layers untouched instead of writing a negative one into every part.
  if (layer < 0) {
    engine::Log::Warning("No layer named '" + LayerName + "'");
    return;
  }
  for (SceneObject* part : racer->Descendants(true)) part->layer = layer;
}

// Makes a vehicle look like a ghost, either by putting one ghost material into every slot or by
// fading the materials it has.
void RaceManager::ChangeMaterial(SceneObject* racer) const {
  if (!racer) return;
  // An empty or unknown shader name falls back to the transparent one. If that is missing too,
  // only the alpha changes.
  const engine::Shader* shader = ghostShader.empty() ? nullptr : engine::Shader::Find(ghostShader);
  if (!shader) shader = engine::Shader::Find("Transparent/Diffuse");
  for (engine::MeshRenderer* renderer : racer->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    if (renderer->materials.empty()) continue;
    if (useGhostMaterial) {
      if (!ghostMaterial) continue;
      for (auto& slot : renderer->materials) slot = ghostMaterial;
      continue;
    }
    // Works on the renderer's own instances, since the copy shares its look with the vehicle it
    // was made from and that one must not fade.
    for (engine::Material* material : renderer->InstanceMaterials()) {
      if (!material) continue;
      if (shader) material->shader = shader;
      material->color.a = ghostAlpha;
    }
  }
}

// Replaces any earlier ghost with a copy of the given racer, made harmless to the race: no
// collisions, no input and no player tag.
void RaceManager::CreateGhostVehicle(SceneObject* racer) {
  if (!racer) return;
  if (activeGhostCar) {
    scene().Destroy(activeGhostCar.get());
    activeGhostCar.reset();
  }
  // The bus made last would take over the nitro button; the ghost must not.
  const engine::Ref<Car_Controller> driven = Car_Controller::instance;
  SceneObject* copy = scene().Instantiate(*racer, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
  Car_Controller::instance = driven;
  if (!copy) return;
  copy->name = "Ghost";
  // The copy would otherwise keep the "Player" tag, and searches for the player by tag could find
  // the ghost.
  copy->tag = "Untagged";
  activeGhostCar = copy;
  ChangeLayer(copy, "IgnoreCollision");
  // A bus's hull sits on its root, which ChangeLayer leaves alone; the ghost's must pass
  // through the player too.
  if (const int ghostly = engine::Layers::NameToLayer("IgnoreCollision"); ghostly >= 0) copy->layer = ghostly;
  ChangeMaterial(copy);
  DisableRacerInput(copy);
  if (GhostVehicle* ghost = copy->GetComponent<GhostVehicle>()) {
    ghost->StartGhost();
    return;
  }
  // Without a recording there is nothing to replay, but the copy is still no racer.
  for (const std::unique_ptr<engine::Component>& part : copy->components()) {
    engine::Component* component = part.get();
    if (dynamic_cast<Statistics*>(component) || dynamic_cast<ProgressTracker*>(component) ||
        dynamic_cast<TimeTrialConfig*>(component)) {
      scene().Destroy(component);
    }
  }
}

// The name used in events; a racer that was never given one is known by its object's name.
std::string RaceManager::RacerLabel(const Statistics& racer) {
  return racer.racerDetails.racerName.empty() ? racer.object().name : racer.racerDetails.racerName;
}

const char* RaceManager::StateName(RaceState state) {
  switch (state) {
    case RaceState::StartingGrid: return "StartingGrid";
    case RaceState::Racing: return "Racing";
    case RaceState::Paused: return "Paused";
    case RaceState::Complete: return "Complete";
    case RaceState::KnockedOut: return "KnockedOut";
    case RaceState::Replay: return "Replay";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // point out a state added later.
  return "Unknown";
}

void RaceManager::LoadRacerNames() {
  opponentNames = engine::TextAsset::Load("RacerNames");
  if (!opponentNames) {
    engine::Log::Warning(
        "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder.");
    // The list stays empty, and SetRacerPreferences then leaves the opponents' names as they are.
    return;
  }
  // Builds a fresh reader, so reading begins at the first line even if the file has been read
  // before.
  nameReader.emplace(opponentNames->text());
  while (std::optional<std::string> line = nameReader->ReadLine()) opponentNamesList.push_back(std::move(*line));
}

void RaceManager::LogGrid() const {
  for (size_t k = 0; k < grid_.size(); ++k) {
    const SceneObject* vehicle = grid_[k].get();
    if (!vehicle) continue;
    // Numbered by slot, so an empty slot leaves a gap in the log instead of moving the others up.
    const std::string position = "Grid " + std::to_string(k + 1) + ": ";
    if (const Statistics* racer = vehicle->GetComponent<Statistics>()) {
      engine::Log::Info(position + racer->racerDetails.racerName + " (" + racer->racerDetails.vehicleName + ")");
    } else {
      engine::Log::Info(position + vehicle->name);
    }
  }
}

// Limits a count to 1 up to `otherVal`, with the upper limit tested first: 8 with a limit of 6
// gives 6, 0 with 6 gives 1, and 3 with a limit of 0 gives 0.
int RaceManager::SetValue(int val, int otherVal) {
  if (otherVal < val) return otherVal;
  if (val < 2) return 1;
  return val;
}

// Removes every occurrence in one pass from left to right: "Bus(Clone)(Clone)" becomes "Bus". Text
// that only comes together through a removal is not searched again.
std::string RaceManager::ReplaceString(std::string_view stringValue, std::string_view toRemove) {
  // An empty search text is found everywhere without moving forward, so the loop below would never
  // end.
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

// Minutes, seconds and hundredths with colons between them: 83.456 gives 1 minute, 83 % 60 = 23
// seconds and 8345 % 100 = 45 hundredths, shown as "01:23:45".
std::string RaceManager::FormatTime(float time) {
  const long long minutes = WholeNumber(std::floor(time / 60.0f));
  const long long seconds = WholeNumber(std::trunc(time)) % 60;
  // The hundredths come from the single-precision product, truncated: 59.5 shows 50, and a
  // product just below a whole number is never rounded up.
  const float scaled = time * 100.0f;
  const long long hundredths = WholeNumber(std::trunc(scaled)) % 100;
  // Ample room: a number limited to the int range takes at most 11 characters, so three of them
  // and two colons need 35.
  char text[64];
  char* end = PutTwoDigits(text, minutes);
  *end++ = ':';
  end = PutTwoDigits(end, seconds);
  *end++ = ':';
  end = PutTwoDigits(end, hundredths);
  return std::string(text, end);
}

// The strings are the names by which these members are reached from outside the code, so renaming
// a member here must not change its string.
void RaceManager::Describe(engine::TypeBuilder<RaceManager>& type) {
  type.Field("aiDifficulty", &RaceManager::aiDifficulty);
  type.Field("_raceType", &RaceManager::_raceType);
  type.Field("_raceState", &RaceManager::_raceState);
  type.Field("_playerSpawnPosition", &RaceManager::_playerSpawnPosition);
  type.Field("_aiSpawnType", &RaceManager::_aiSpawnType);
  type.Field("timerType", &RaceManager::timerType);
  type.Field("totalLaps", &RaceManager::totalLaps);
  type.Field("totalRacers", &RaceManager::totalRacers, {0, 1000});
  type.Field("playerStartRank", &RaceManager::playerStartRank);
  type.Field("countdownFrom", &RaceManager::countdownFrom, {0, 99});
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
  type.Field("resultFinal", &RaceManager::resultFinal);
  type.Field("finalRank", &RaceManager::finalRank);
  type.Field("ghostShader", &RaceManager::ghostShader);
  type.Field("ghostMaterial", &RaceManager::ghostMaterial);
  type.Method("StartRace", &RaceManager::StartRace);
  type.Method("PauseRace", &RaceManager::PauseRace);
  type.Method("AutoStartReplay", &RaceManager::AutoStartReplay);
}
