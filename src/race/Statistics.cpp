/*
 * Keeps one racer's race record up to date. At start it copies the route and the checkpoints that
 * matter for the race type, then each frame it ticks off path nodes, runs the clocks and checks
 * for wrong-way driving and overturning. Trigger volumes drive the rest: the finish line leads
 * through NewLap to FinishRace, but only once the path's last node has been passed, and
 * checkpoints add time or speed. Race-wide decisions are handed to RaceManager, and the finishing
 * position comes from RankManager.
 */
#include "race/Statistics.h"

#include <cmath>
#include <cstdio>

#include "ai/OpponentControl.h"
#include "audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "hud/RaceUI.h"
#include "input/PlayerControl.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "replay/GhostVehicle.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"

using RaceType = RaceManager::RaceType;
using TimerType = RaceManager::TimerType;

namespace {

// Labels for the event log; a type other than TimeCheckpoint is reported as a speed trap.
const char* CheckpointKind(Checkpoint::CheckpointType type) {
  return type == Checkpoint::CheckpointType::TimeCheckpoint ? "TimeCheckpoint" : "Speedtrap";
}

}  // namespace

void RacerDetails::Describe(engine::TypeBuilder<RacerDetails>& type) {
  type.Field("racerName", &RacerDetails::racerName);
  type.Field("vehicleName", &RacerDetails::vehicleName);
}

void Statistics::OnStart() {
  if (!RaceManager::instance) {
    // The three setup steps below dereference the manager without checking, so a scene without one
    // must stop here.
    SetEnabled(false);
    return;
  }
  FindPath();
  FindCheckpoints();
  Initialize();
}

void Statistics::FindPath() {
  const RaceManager& manager = *RaceManager::instance;
  // Without a container the path from level data stays in place, and GetPath sizes its flags
  // later.
  if (!manager.pathContainer) return;
  path.clear();
  for (engine::SceneObject* node : manager.pathContainer->Descendants(false)) {
    if (node->activeInHierarchy()) path.emplace_back(node);
  }
  // The flags run parallel to the path by index, so both must be rebuilt together.
  passednodes.assign(path.size(), false);
  // Gives a respawn somewhere to go before the racer has reached its first node.
  if (!path.empty()) lastPassedNode = path.front();
}

void Statistics::FindCheckpoints() {
  const RaceManager& manager = *RaceManager::instance;
  checkpoints.clear();
  if (manager.checkpointContainer) {
    for (Checkpoint* checkpointHere : manager.checkpointContainer->GetComponentsInChildren<Checkpoint>()) {
      // Speed traps count only in a speed-trap race and time checkpoints only in a checkpoint
      // race. In other race types the list stays empty, so driving through either kind has no
      // effect.
      const bool counts =
          (manager._raceType == RaceType::SpeedTrap &&
           checkpointHere->checkpointType == Checkpoint::CheckpointType::Speedtrap) ||
          (manager._raceType == RaceType::Checkpoints &&
           checkpointHere->checkpointType == Checkpoint::CheckpointType::TimeCheckpoint);
      if (counts) checkpoints.emplace_back(&checkpointHere->object());
    }
  }
  passedcheckpoints.assign(checkpoints.size(), false);
}

// Laps count from 1, the lap being driven. Race types with a time budget load it into the lap
// clock here, while the rest keep the clock as it was. A time trial gets infinite laps, so NewLap
// never ends it.
void Statistics::Initialize() {
  const RaceManager& manager = *RaceManager::instance;
  lap = 1;
  if (manager._raceType == RaceType::Checkpoints) lapTimeCounter = manager.initialCheckpointTime;
  if (manager._raceType == RaceType::Elimination) lapTimeCounter = manager.eliminationTime;
  if (manager._raceType == RaceType::Drift && manager.timeLimit) lapTimeCounter = manager.driftTimeLimit;
  infiniteLaps = manager._raceType == RaceType::TimeTrial;
}

void Statistics::OnUpdate() {
  if (!RaceManager::instance) return;
  GetPath();
  CalculateRaceTimes();
  CheckForWrongway();
  CheckForRespawn();
}

// Advances along the path in strict order: only the node at currentNodeNumber is tested, at most
// one per frame, so a shortcut past a node leaves the racer waiting for that node and its lap
// uncounted.
void Statistics::GetPath() {
  if (path.empty() || !target) return;
  // A path written in level data comes without its flags.
  if (passednodes.size() != path.size()) passednodes.resize(path.size(), false);
  if (currentNodeNumber < 0 || currentNodeNumber >= static_cast<int>(path.size())) currentNodeNumber = 0;
  engine::SceneObject* node = path[static_cast<size_t>(currentNodeNumber)].get();
  if (node) {
    // The distance is measured in the target's local space, so a scale on the target changes how
    // far registerDistance reaches.
    const engine::Vec3 local = target->transform().InverseTransformPoint(node->transform().position());
    if (glm::length(local) <= registerDistance) {
      passednodes[static_cast<size_t>(currentNodeNumber)] = true;
      // The respawn node trails one behind the node just reached: reaching node 3 stores node 2,
      // and reaching node 0 stores the last node of the path.
      lastPassedNode = currentNodeNumber == 0 ? path.back() : path[static_cast<size_t>(currentNodeNumber - 1)];
      currentNodeNumber += 1;
    }
  }
  // Because nodes are ticked off in order, the last flag stands for the whole round. It stays set
  // after the index wraps to 0, until NewLap clears the flags.
  passedAllNodes = passednodes.back();
  if (currentNodeNumber >= static_cast<int>(path.size())) currentNodeNumber = 0;
}

// Runs three clocks while the racer is still racing. The lap clock may count down and gain
// checkpoint time, whereas the total and the driven lap time only add up. With 60 s to start, 18 s
// of driving and a 10 s bonus, the lap clock shows 52 while the driven time is 18.
void Statistics::CalculateRaceTimes() {
  RaceManager& manager = *RaceManager::instance;
  const float dt = engine::Time::deltaTime();
  if (manager.raceStarted && !knockedOut && !finishedRace) {
    if (manager.timerType == TimerType::CountUp) {
      lapTimeCounter += dt;
    } else {
      lapTimeCounter -= dt;
      if (lapTimeCounter <= 0) {
        if (manager._raceType == RaceType::Checkpoints) manager.KnockoutRacer(this);
        if (manager._raceType == RaceType::Drift && !knockedOut && !finishedRace) FinishRace();
      }
    }
    totalTimeCounter += dt;
    drivenLapTime_ += dt;
  }
  // Formatted even when the clocks are stopped, so the texts keep showing the final times.
  currentLapTime = RaceManager::FormatTime(lapTimeCounter);
  totalRaceTime = RaceManager::FormatTime(totalTimeCounter);
}

void Statistics::CheckForWrongway() {
  // Uses the timer as the previous frame left it, so the flag needs a full second of unbroken
  // wrong-way driving and appears one frame later.
  goingWrongway = wrongwayTimer >= 1;
  if (!target) return;
  const engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  const float bodySpeed = body ? glm::length(body->velocity()) : 0.0f;
  // Headings are compared only for a bus moving fast enough to count, by their yaws alone.
  const auto facingBack = [&] {
    // The plain difference is enough without wrapping: yaws of 10 and 350 differ by 340, outside
    // the window, while 350 and 170 differ by 180, inside it.
    const float difference = std::fabs(engine::math::ToEulerYaw(target->transform().rotation()) -
                                       engine::math::ToEulerYaw(transform().rotation()));
    return difference >= 120 && difference <= 230;
  };
  if (bodySpeed >= 5 && facingBack()) {
    wrongwayTimer += engine::Time::deltaTime();
  } else {
    wrongwayTimer = 0;
  }
}

void Statistics::CheckForRespawn() {
  if (finishedRace && knockedOut) return;
  const float roll = engine::math::ToEulerRoll(transform().localRotation);
  const bool overturned = roll > 80 && roll < 280;
  RaceManager& manager = *RaceManager::instance;
  if (overturned || (manager.forceWrongwayRespawn && goingWrongway)) {
    // The five seconds must be unbroken, since one good frame resets the timer. A forced wrong-way
    // respawn therefore comes about six seconds after turning round, one for the flag and five
    // here.
    reviveTimer += engine::Time::deltaTime();
    if (reviveTimer >= 5) {
      manager.RespawnRacer(&object(), lastPassedNode.get(), 3);
      reviveTimer = 0;
    }
  } else {
    reviveTimer = 0;
  }
}

void Statistics::OnTriggerEnter(engine::Collider& other) { EnterTrigger(other.object()); }

void Statistics::EnterTrigger(engine::SceneObject& other) {
  if (!RaceManager::instance) return;
  // The lap is handled before the checkpoint. If one object is both, NewLap has already cleared
  // the flags and the checkpoint counts towards the new lap.
  if ((other.CompareTag("FinishLine") || other.CompareTag("Finish")) && passedAllNodes) NewLap();
  if (const Checkpoint* entered = other.GetComponent<Checkpoint>()) {
    for (size_t k = 0; k < checkpoints.size() && k < passedcheckpoints.size(); ++k) {
      // Each checkpoint counts once per lap; NewLap clears the flags.
      if (checkpoints[k].get() != &other || passedcheckpoints[k]) continue;
      passedcheckpoints[k] = true;
      RegisterCheckpoint(entered->checkpointType, entered->timeToAdd);
    }
  }
}

void Statistics::NewLap() {
  if (finishedRace || knockedOut || !RaceManager::instance) return;
  RaceManager& manager = *RaceManager::instance;
  // Lap times are times driven: in countdown races the lap clock holds the time left instead.
  prevLapCounter = drivenLapTime_;
  prevLapTime = RaceManager::FormatTime(prevLapCounter);
  engine::EventLog::Emit("lap", {{"racer", RaceManager::RacerLabel(*this)},
                                 {"lap", lap},
                                 {"lapTime", engine::EventLog::Seconds(prevLapCounter)}});
  // Must come before FinishRace below, which logs the best lap and has to include this one.
  CheckForBestTime();

  passednodes.assign(passednodes.size(), false);
  passedcheckpoints.assign(passedcheckpoints.size(), false);
  passedAllNodes = false;
  // With three laps in total, completing the second makes lap 3 and announces the final lap;
  // completing the third makes it 4, which ends the race. A one-lap race starts on its last lap
  // and gets no announcement.
  lap += 1;

  if (!infiniteLaps) {
    if (lap == manager.totalLaps && IsPlayer()) ShowInfo("Final Lap!", 2);
    if (lap > manager.totalLaps && !knockedOut && !finishedRace) FinishRace();
  }
  // A countdown carries its remaining time into the next lap.
  if (manager.timerType != TimerType::CountDown) lapTimeCounter = 0;
  drivenLapTime_ = 0;

  if (manager._raceType == RaceType::LapKnockout) {
    const RankManager* ranks = RankManager::instance.get();
    // The last but one to complete the lap triggers the knockout: with five racers left, the one
    // ranked 4 puts out whoever is in last place.
    if (ranks && rank == ranks->currentRacers - 1) manager.KnockoutRacer(manager.GetLastPlace());
  }
}

// Keeps two records: this racer's best lap of the race, where 0 means none yet, and the player's
// saved best for the scene. A lap that exactly equals the best leaves the ghost alone.
void Statistics::CheckForBestTime() {
  if (bestLapCounter == 0) {
    bestLapCounter = prevLapCounter;
    bestLapTime = RaceManager::FormatTime(bestLapCounter);
    GhostVehicleLogic(true, false);
  } else if (prevLapCounter < bestLapCounter) {
    bestLapCounter = prevLapCounter;
    bestLapTime = RaceManager::FormatTime(bestLapCounter);
    GhostVehicleLogic(false, true);
  } else if (prevLapCounter > bestLapCounter) {
    GhostVehicleLogic(false, false);
  }

  engine::Prefs* prefs = engine::Prefs::Current();
  if (!IsPlayer() || !prefs || !engine::Engine::Exists()) return;
  const std::string& sceneName = engine::Scenes::ActiveName();
  // Keys are per scene: a scene named Oval uses BestTimeOval for the display text and
  // BestTimeFloatOval for the number that is compared.
  const std::string textKey = "BestTime" + sceneName;
  const std::string floatKey = "BestTimeFloat" + sceneName;
  auto store = [&](float time) {
    prefs->SetString(textKey, RaceManager::FormatTime(time));
    prefs->SetFloat(floatKey, time);
    engine::EventLog::Emit("bestTime", {{"key", floatKey}, {"time", engine::EventLog::Seconds(time)}});
    ShowInfo("New best time!", 2);
  };
  if (!prefs->HasKey(floatKey)) store(std::fabs(prevLapCounter));
  // After a first store the saved value equals this lap, so the strict comparison does not store
  // it twice.
  if (prefs->GetFloat(floatKey) > prevLapCounter) store(prevLapCounter);
}

// Both flags lead to the same branch; only a call with both false brings back the kept lap.
void Statistics::GhostVehicleLogic(bool firstLap, bool beatLastLap) {
  RaceManager* manager = RaceManager::instance.get();
  GhostVehicle* ghost = GetComponent<GhostVehicle>();
  if (!manager || !manager->enableGhostVehicle || !ghost) return;
  // The ghost always drives the best lap so far: a new best is kept, a slower lap is swapped
  // for the kept one before the ghost is made again.
  if (firstLap || beatLastLap) ghost->CacheValues();
  else ghost->UseCachedValues();
  manager->CreateGhostVehicle(&object());
  ghost->ClearValues();
}

void Statistics::RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd) {
  if (finishedRace || knockedOut || !RaceManager::instance) return;
  const RaceManager& manager = *RaceManager::instance;
  SoundManager* sounds = SoundManager::instance.get();
  if (type == Checkpoint::CheckpointType::TimeCheckpoint) {
    checkpoint += 1;
    // Extends the countdown directly: 12 s left and a 10 s bonus give 22.
    lapTimeCounter += timeAdd;
    engine::EventLog::Emit("checkpoint", {{"racer", RaceManager::RacerLabel(*this)},
                                          {"kind", CheckpointKind(type)},
                                          {"value", engine::EventLog::Seconds(timeAdd)}});
    if (IsPlayer()) {
      if (sounds) sounds->PlayDefaultSound(sounds->defaultSounds.checkpointSound);
      ShowInfo("+ " + RaceManager::FormatTime(timeAdd), 1);
    }
  } else if (manager._raceType == RaceType::SpeedTrap) {
    const float speed = vehicle_controls::Read(object(), 0.0f, [](const auto& vehicle) { return vehicle.currentSpeed; });
    // Trap speeds are summed, so passing at 90 and then 110 leaves a record of 200, the figure a
    // speed-trap race ranks by.
    speedRecord += speed;
    engine::EventLog::Emit("checkpoint",
                           {{"racer", RaceManager::RacerLabel(*this)}, {"kind", CheckpointKind(type)}, {"value", speed}});
    if (IsPlayer()) {
      if (sounds) sounds->PlayDefaultSound(sounds->defaultSounds.speedTrapSound);
      char digits[32];
      // Prints up to seven significant digits without trailing zeros, so 87.5 appears as 87.5.
      std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(speed));
      ShowInfo("+ " + std::string(digits) + " mph", 1);
    }
  }
}

// Reached from NewLap after the last lap, from the drift countdown, or by name through reflection;
// the flag makes repeat calls do nothing. RegisterFinish must run before the log entry and
// EndRace, because both use the rank it writes.
void Statistics::FinishRace() {
  if (finishedRace) return;
  finishedRace = true;
  // Where progress decides, the position is fixed now, by the order of crossing the line.
  if (RankManager* ranks = RankManager::instance.get()) ranks->RegisterFinish(*this);
  engine::EventLog::Emit("finish", {{"racer", RaceManager::RacerLabel(*this)},
                                    {"rank", rank},
                                    {"totalTime", engine::EventLog::Seconds(totalTimeCounter)},
                                    {"bestLap", engine::EventLog::Seconds(bestLapCounter)}});
  RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  if (IsPlayer()) manager->EndRace(rank);
  if (manager->continueAfterFinish) {
    AIMode();
  } else {
    manager->DisableRacerInput(&object());
  }
}

// Switches drivers by enabling one control component and disabling the other, adding an AI driver
// if the racer has none. Without a PlayerControl it changes nothing, so racers that were AI from
// the start are unaffected.
void Statistics::AIMode() {
  PlayerControl* player = GetComponent<PlayerControl>();
  if (!player) return;
  player->SetEnabled(false);
  if (OpponentControl* ai = GetComponent<OpponentControl>()) {
    ai->SetEnabled(true);
  } else {
    object().AddComponent<OpponentControl>();
  }
}

// Mirror of AIMode: without an OpponentControl it returns early and leaves any player control as
// it is.
void Statistics::PlayerMode() {
  OpponentControl* ai = GetComponent<OpponentControl>();
  if (!ai) return;
  ai->SetEnabled(false);
  if (PlayerControl* player = GetComponent<PlayerControl>()) {
    player->SetEnabled(true);
  } else {
    object().AddComponent<PlayerControl>();
  }
}

// Goes by tag, not by who is driving, so a player handed to the AI still counts as the player.
bool Statistics::IsPlayer() const { return object().CompareTag("Player"); }

void Statistics::ShowInfo(const std::string& text, float seconds) const {
  const RaceManager* manager = RaceManager::instance.get();
  if (manager && manager->showRaceInfoMessages) RaceUI::PostRaceInfo(text, seconds, engine::Color::White());
}

void Statistics::Describe(engine::TypeBuilder<Statistics>& type) {
  type.Field("racerDetails", &Statistics::racerDetails);
  type.Field("rank", &Statistics::rank);
  type.Field("lap", &Statistics::lap);
  type.Field("checkpoint", &Statistics::checkpoint);
  type.Field("currentLapTime", &Statistics::currentLapTime);
  type.Field("prevLapTime", &Statistics::prevLapTime);
  type.Field("totalRaceTime", &Statistics::totalRaceTime);
  type.Field("bestLapTime", &Statistics::bestLapTime);
  type.Field("lapTimeCounter", &Statistics::lapTimeCounter);
  type.Field("totalTimeCounter", &Statistics::totalTimeCounter);
  type.Field("prevLapCounter", &Statistics::prevLapCounter);
  type.Field("bestLapCounter", &Statistics::bestLapCounter);
  type.Field("dotProduct", &Statistics::dotProduct);
  type.Field("registerDistance", &Statistics::registerDistance);
  type.Field("reviveTimer", &Statistics::reviveTimer);
  type.Field("wrongwayTimer", &Statistics::wrongwayTimer);
  type.Field("lastPassedNode", &Statistics::lastPassedNode);
  type.Field("target", &Statistics::target);
  type.Field("currentNodeNumber", &Statistics::currentNodeNumber);
  type.Field("path", &Statistics::path);
  // passednodes and passedcheckpoints are filled at race start and are packed bit lists,
  // which level data has no reader for.
  type.Field("checkpoints", &Statistics::checkpoints);
  type.Field("finishedRace", &Statistics::finishedRace);
  type.Field("knockedOut", &Statistics::knockedOut);
  type.Field("goingWrongway", &Statistics::goingWrongway);
  type.Field("passedAllNodes", &Statistics::passedAllNodes);
  type.Field("infiniteLaps", &Statistics::infiniteLaps);
  type.Field("speedRecord", &Statistics::speedRecord);
  type.Method("NewLap", &Statistics::NewLap);
  type.Method("FinishRace", &Statistics::FinishRace);
  type.Method("AIMode", &Statistics::AIMode);
  type.Method("PlayerMode", &Statistics::PlayerMode);
}
