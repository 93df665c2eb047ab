#include "frontend/MyGameManager.h"

#include <array>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "frontend/GlobalScripts.h"
#include "frontend/StoredData.h"
#include "hud/RaceUI.h"
#include "input/PlayerControl.h"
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

// The mode texts the mode page stores under "RaceType" (and the race-type names the command
// line stores for the same modes), in mode order, with the line a won race logs for each.
struct Unlock {
  const char* raceType;
  const char* raceTypeName;
  const char* logLine;
};
constexpr std::array<Unlock, StoredData::kModeCount> kUnlocks{{{"Circuit", "Circuit", "XXX1"},
                                                               {"Lap Knockout", "LapKnockout", "XXX2"},
                                                               {"Time Trial", "TimeTrial", "XXX3"},
                                                               {"Speed Trap", "SpeedTrap", "XXX4"},
                                                               {"Checkpoints", "Checkpoints", "XXX5"},
                                                               {"Elimination", "Elimination", "XXX6"},
                                                               {"Drift", "Drift", "XXX7"}}};

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void Write(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

std::string Money(int amount) { return "$" + std::to_string(amount); }

}  // namespace

MyGameManager::MyGameManager() : temp(engine::Random::Global().Range(1, 3)) {}

int MyGameManager::LayoutIndex(int raceType) { return ChoiceFor(static_cast<RaceType>(raceType)).layout; }

void MyGameManager::OnStart() {
  instance = this;
  // Full volume until the menu's sound slider is first moved, as the slider shows it.
  if (Sound) Sound->volume = StoredData::SoundVolume();
  currentlevel = GlobalScripts::CurrLevelIndex;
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

void MyGameManager::StartAnims() {
  const RaceManager* race = RaceManager::instance.get();
  // A time trial has no countdown: the bus rolls to the line and the run starts there.
  if (race && race->_raceType == RaceType::TimeTrial) return;
  const bool speedTrap = race && race->_raceType == RaceType::SpeedTrap;
  Show(speedTrap ? ThreeTwoOneGo1 : ThreeTwoOneGo, true);
}

void MyGameManager::Nexton_RaceComplete() {
  if (judged_ || awaitingResult_) return;
  // Results can show before the order is settled (a speed trap waits for every racer's
  // speeds): the outcome waits behind the loading overlay for the position the race pays by.
  const RaceManager* race = RaceManager::instance.get();
  if (race && !race->resultFinal) {
    awaitingResult_ = true;
    Show(LoadingPanel, true);
    StartSequence(JudgeWhenFinal());
    return;
  }
  Judge();
}

engine::Sequence MyGameManager::JudgeWhenFinal() {
  co_await engine::WaitUntil{[] { return !RaceManager::instance || RaceManager::instance->resultFinal; }};
  awaitingResult_ = false;
  Judge();
}

void MyGameManager::Judge() {
  engine::SceneObject* player = scene().FindWithTag("Player");
  const Statistics* stats = player ? player->GetComponent<Statistics>() : nullptr;
  if (!stats) {
    Show(LoadingPanel, false);
    engine::Log::Warning("No player's racer to judge the race by");
    return;
  }
  judged_ = true;
  // The final position, the one the race paid its rewards by; a bus knocked out and driven on
  // by the AI has lost, wherever it ends.
  const RaceManager* race = RaceManager::instance.get();
  const int rank = race ? race->finalRank : stats->rank;
  engine::Log::Info("Player Rank : " + std::to_string(rank));
  if (!stats->knockedOut && rank == 1) {
    Success();
  } else {
    Failed();
  }
}

bool MyGameManager::Won() const {
  const RaceManager* race = RaceManager::instance.get();
  if (!race || !race->resultFinal || race->finalRank != 1) return false;
  const engine::SceneObject* player = scene().FindWithTag("Player");
  const Statistics* stats = player ? player->GetComponent<Statistics>() : nullptr;
  return stats && !stats->knockedOut;
}

void MyGameManager::OnLateUpdate() {
  // The results speak of the coins a win pays here, not of the race's own currency: once the
  // order is final the reward line says what CONTINUE will add to the player's coins.
  const RaceManager* race = RaceManager::instance.get();
  if (!coinsOnResults || rewardLineWritten_ || !race || !race->resultFinal) return;
  rewardLineWritten_ = true;
  RaceUI* hud = RaceUI::instance.get();
  if (!hud || !hud->rewardTexts.rewardCurrency) return;
  hud->rewardTexts.rewardCurrency->text = Won() ? "You won : " + Money(temp * reward) : "";
}

void MyGameManager::Success() {
  for (int mode = 0; mode < StoredData::kModeCount; ++mode) {
    if (StoredData::OpenLevels(mode) == 5) {
      StoredData::SetVexaLevels(0);
      break;
    }
  }
  Show(LoadingPanel, true);
  StartSequence(SuccessSequence());
}

engine::Sequence MyGameManager::SuccessSequence() {
  co_await engine::WaitSeconds{1.5f};
  ShowOutcome(SuccessPanel.get());
  const int won = temp * reward;
  Write(RewardText, Money(won));
  Write(CoinsText, Money(coins));
  StoredData::AddCoins(won);
  Write(TotalCoinsText, Money(StoredData::Coins()));
  GlobalScripts::CurrLevelIndex += 1;
  // A won level opens the next one only when it was the last one open. The level page caps
  // the count at 12 when it next opens.
  const std::string raceType = StoredData::RaceType();
  for (int mode = 0; mode < StoredData::kModeCount; ++mode) {
    const Unlock& row = kUnlocks[mode];
    if (raceType != row.raceType && raceType != row.raceTypeName) continue;
    const int open = StoredData::OpenLevels(mode);
    if (GlobalScripts::CurrLevelIndex >= open) StoredData::SetOpenLevels(mode, open + 1);
    engine::Log::Info(row.logLine);
  }
  engine::Time::SetTimeScale(1);
}

void MyGameManager::Failed() {
  Show(LoadingPanel, true);
  StartSequence(FailSequence());
}

engine::Sequence MyGameManager::FailSequence() {
  co_await engine::WaitSeconds{2};
  const RaceManager* race = RaceManager::instance.get();
  if (race && race->_raceType == RaceManager::RaceType::Drift) {
    Write(failHint, "Score " + RaceUI::FormatN0(race->goldDriftPoints) +
                        " drift points for gold\nto win coins and open the next level.");
  }
  ShowOutcome(FailPanel.get());
  engine::Time::SetTimeScale(1);
}

void MyGameManager::ShowOutcome(engine::SceneObject* outcomePanel) {
  Show(LoadingPanel, false);
  if (outcomePanel) outcomePanel->SetActive(true);
}

// The race's own pause (its state, the HUD's pause screen, the muted sound) when a race runs;
// the pause panel and the time scale alone in a scene without one.
void MyGameManager::PauseGame() {
  if (RaceManager* race = RaceManager::instance.get()) {
    if (race->_raceState == RaceManager::RaceState::Racing) race->PauseRace();
    return;
  }
  Show(PausePanel, true);
  engine::Time::SetTimeScale(0);
}

void MyGameManager::Resumebtn() {
  if (RaceManager* race = RaceManager::instance.get(); race && race->_raceState == RaceManager::RaceState::Paused) {
    race->PauseRace();
    return;
  }
  engine::Time::SetTimeScale(1);
  Show(PausePanel, false);
}

void MyGameManager::Homebtn() {
  engine::Time::SetTimeScale(1);
  engine::Scenes::Load(homeScene);
}

void MyGameManager::Restartbtn() {
  engine::Time::SetTimeScale(1);
  engine::Scenes::Load(restartScene);
}

void MyGameManager::Nextbtn() {
  engine::Time::SetTimeScale(1);
  GlobalScripts::CurrLevelIndex += 1;
  GlobalScripts::levelPageOnArrival = true;
  engine::Scenes::Load("ModesLevelsSelection");
}

bool MyGameManager::OnBack() {
  // Player control already pauses on its keyboard's pause key while the player drives.
  const engine::SceneObject* bus = scene().FindWithTag("Player");
  const PlayerControl* control = bus ? bus->GetComponent<PlayerControl>() : nullptr;
  if (control && control->PausesOnKey(engine::KeyCode::Escape)) return false;
  const RaceManager* race = RaceManager::instance.get();
  if (!race) return false;
  if (race->_raceState == RaceManager::RaceState::Paused) {
    Resumebtn();
    return true;
  }
  if (race->_raceState == RaceManager::RaceState::Racing) {
    PauseGame();
    return true;
  }
  return false;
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
  type.Field("homeScene", &MyGameManager::homeScene);
  type.Field("restartScene", &MyGameManager::restartScene);
  type.Field("coinsOnResults", &MyGameManager::coinsOnResults);
  type.Field("failHint", &MyGameManager::failHint);
  type.Method("StartAnims", &MyGameManager::StartAnims);
  type.Method("Nexton_RaceComplete", &MyGameManager::Nexton_RaceComplete);
  type.Method("Success", &MyGameManager::Success);
  type.Method("Failed", &MyGameManager::Failed);
  type.Method("PauseGame", &MyGameManager::PauseGame);
  type.Method("Resumebtn", &MyGameManager::Resumebtn);
  type.Method("Homebtn", &MyGameManager::Homebtn);
  type.Method("Restartbtn", &MyGameManager::Restartbtn);
  type.Method("Nextbtn", &MyGameManager::Nextbtn);
}
