#include "frontend/MyGameManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

engine::Ref<MyGameManager> MyGameManager::instance;

namespace {

using RaceType = RaceManager::RaceType;

struct LayoutChoice {
  int layout;
  bool speedTrapSpawnPoints;
  const char* logLine;
};

LayoutChoice ChoiceFor(RaceType type) {
  switch (type) {
    case RaceType::Circuit: return {0, false, "Circuit"};
    case RaceType::LapKnockout: return {1, false, "LapKnockout"};
    case RaceType::TimeTrial: return {2, false, "TimeTrial"};
    case RaceType::SpeedTrap: return {3, true, "speedtrap"};
    case RaceType::Checkpoints: return {1, false, "checkpoints"};
    case RaceType::Elimination: return {2, false, "Eliminatioin"};
    case RaceType::Drift: return {3, true, "Drift"};
  }
  return {0, false, "Circuit"};
}

engine::SceneObject* Entry(const std::vector<engine::Ref<engine::SceneObject>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

}  // namespace

MyGameManager::MyGameManager() : temp(engine::Random::Global().Range(1, 3)) {}

int MyGameManager::LayoutIndex(int raceType) { return ChoiceFor(static_cast<RaceType>(raceType)).layout; }

void MyGameManager::OnStart() {
  instance = this;
  if (Sound) Sound->volume = engine::Prefs::Current() ? engine::Prefs::Current()->GetFloat("sound") : 0.0f;
  // currentlevel takes the level picked on the level page once that screen exists.
  RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  const LayoutChoice choice = ChoiceFor(race->_raceType);
  if (choice.speedTrapSpawnPoints) race->spawnpointContainer = SpawnPointforSpeedTrap;
  UseLayout(choice.layout);
  engine::Log::Info(choice.logLine);
}

void MyGameManager::UseLayout(int layout) {
  RaceManager& race = *RaceManager::instance;
  if (engine::SceneObject* points = Entry(Vexa_Points, layout)) {
    points->SetActive(true);
    race.checkpointContainer = points;
  }
  if (engine::SceneObject* path = Entry(Vexa_Paths, layout)) {
    path->SetActive(true);
    race.pathContainer = path;
  }
  if (engine::SceneObject* layoutTriggers = Entry(Vexa_triggers, layout)) layoutTriggers->SetActive(true);
  if (engine::SceneObject* track = Entry(Vexa_Tracks, layout)) track->SetActive(true);
}

void MyGameManager::Describe(engine::TypeBuilder<MyGameManager>& type) {
  type.Order(-100);
  type.Field("ThreeTwoOneGo", &MyGameManager::ThreeTwoOneGo);
  type.Field("ThreeTwoOneGo1", &MyGameManager::ThreeTwoOneGo1);
  type.Field("Sound", &MyGameManager::Sound);
  type.Field("SpawnPointforSpeedTrap", &MyGameManager::SpawnPointforSpeedTrap);
  type.Field("SpawnPointforElimination", &MyGameManager::SpawnPointforElimination);
  type.Field("CheckPoints", &MyGameManager::CheckPoints);
  type.Field("Vexa_Points", &MyGameManager::Vexa_Points);
  type.Field("Tracks", &MyGameManager::Tracks);
  type.Field("Vexa_Tracks", &MyGameManager::Vexa_Tracks);
  type.Field("Paths", &MyGameManager::Paths);
  type.Field("Vexa_Paths", &MyGameManager::Vexa_Paths);
  type.Field("triggers", &MyGameManager::triggers);
  type.Field("Vexa_triggers", &MyGameManager::Vexa_triggers);
  type.Field("SuccessPanel", &MyGameManager::SuccessPanel);
  type.Field("FailPanel", &MyGameManager::FailPanel);
  type.Field("PausePanel", &MyGameManager::PausePanel);
  type.Field("LoadingPanel", &MyGameManager::LoadingPanel);
  type.Field("currentlevel", &MyGameManager::currentlevel);
  type.Field("RewardText", &MyGameManager::RewardText);
  type.Field("CoinsText", &MyGameManager::CoinsText);
  type.Field("TotalCoinsText", &MyGameManager::TotalCoinsText);
  type.Field("_statistics", &MyGameManager::_statistics);
  type.Field("temp", &MyGameManager::temp);
  type.Field("reward", &MyGameManager::reward);
  type.Field("coins", &MyGameManager::coins);
}
