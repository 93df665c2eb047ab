#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/ui/BackHandler.h"

namespace engine {
class AudioSource;
class SceneObject;
namespace ui {
class Text;
}
}  // namespace engine
class Statistics;

// The race scene's own manager on top of the race: it picks the track layout of the race type
// before the race manager spawns the grid, runs the outcome screens once the race is over (coins
// and the next level for a win, a restart for anything else) and serves the pause, resume, home,
// restart and next buttons.
class MyGameManager : public engine::Component, public engine::ui::BackHandler {
 public:
  engine::Ref<engine::SceneObject> ThreeTwoOneGo;
  engine::Ref<engine::SceneObject> ThreeTwoOneGo1;
  engine::Ref<engine::AudioSource> Sound;
  engine::Ref<engine::SceneObject> SpawnPointforSpeedTrap;
  engine::Ref<engine::SceneObject> SpawnPointforElimination;
  std::vector<engine::Ref<engine::SceneObject>> CheckPoints;
  std::vector<engine::Ref<engine::SceneObject>> Vexa_Points;
  std::vector<engine::Ref<engine::SceneObject>> Tracks;
  std::vector<engine::Ref<engine::SceneObject>> Vexa_Tracks;
  std::vector<engine::Ref<engine::SceneObject>> Paths;
  std::vector<engine::Ref<engine::SceneObject>> Vexa_Paths;
  std::vector<engine::Ref<engine::SceneObject>> triggers;
  std::vector<engine::Ref<engine::SceneObject>> Vexa_triggers;
  engine::Ref<engine::SceneObject> SuccessPanel;
  engine::Ref<engine::SceneObject> FailPanel;
  engine::Ref<engine::SceneObject> PausePanel;
  engine::Ref<engine::SceneObject> LoadingPanel;
  int currentlevel = 0;
  engine::Ref<engine::ui::Text> RewardText;
  engine::Ref<engine::ui::Text> CoinsText;
  engine::Ref<engine::ui::Text> TotalCoinsText;
  engine::Ref<Statistics> _statistics;
  int temp;  // the reward multiplier, 1 or 2, drawn once per race scene
  int reward = 100;
  int coins = 100;
  // Where the home and restart buttons lead: the kit's tracks are race scenes of their own and
  // lead home to the kit menu.
  std::string homeScene = "MainMenu";
  std::string restartScene = "GamePlay 1";
  // The results' reward line says the coins a win pays (the front end's races); the kit's tracks,
  // whose menu spends the race's own currency, keep the line the race writes.
  bool coinsOnResults = true;
  // The failure screen's line on what wins: a drift race is won with a gold score, not by
  // finishing first, and the line says so there.
  engine::Ref<engine::ui::Text> failHint;

  static engine::Ref<MyGameManager> instance;

  MyGameManager();
  static void Describe(engine::TypeBuilder<MyGameManager>& type);

  // Which of the four layouts a race type drives on (RaceManager::RaceType as an int).
  static int LayoutIndex(int raceType);

  // What the scene's buttons and animation events call.
  void StartAnims();
  void Nexton_RaceComplete();
  void Success();
  void Failed();
  void PauseGame();
  void Resumebtn();
  void Homebtn();
  void Restartbtn();
  void Nextbtn();

  // The back button pauses and resumes the race, unless the player's own pause key has it.
  bool OnBack() override;

 protected:
  // Runs before the race manager's own start, which spawns on the containers chosen here.
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void UseLayout(int layout);
  engine::Sequence JudgeWhenFinal();
  void Judge();
  // The player's final position is first and they were not knocked out.
  bool Won() const;
  engine::Sequence SuccessSequence();
  engine::Sequence FailSequence();
  // Shows an outcome panel: the loading overlay has done its job.
  void ShowOutcome(engine::SceneObject* outcomePanel);

  // A race is judged once: a second press of the results' button pays nothing more.
  bool judged_ = false;
  bool awaitingResult_ = false;
  bool rewardLineWritten_ = false;
};
