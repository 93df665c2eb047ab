#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "frontend/GlobalScripts.h"
#include "frontend/MyGameManager.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "race/SpawnpointContainer.h"
#include "race/Statistics.h"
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

// The outcome screens of a race the player has just finished.
class RaceOutcomeTest : public MyGameManagerTest {
 protected:
  RaceOutcomeTest() {
    GlobalScripts::CurrLevelIndex = 0;
    Rebuild();
  }
  void Rebuild(RaceType type = RaceType::Circuit) {
    Build(type);
    for (const char* name : {"Success", "Fail", "Pause", "Loading"}) {
      SceneObject* panel = Create(std::string(name) + " Panel");
      panel->SetActive(false);
      panels[name] = panel;
    }
    manager->SuccessPanel = panels["Success"];
    manager->FailPanel = panels["Fail"];
    manager->PausePanel = panels["Pause"];
    manager->LoadingPanel = panels["Loading"];
    manager->RewardText = Create("Reward")->AddComponent<engine::ui::Text>();
    manager->CoinsText = Create("Coins")->AddComponent<engine::ui::Text>();
    manager->TotalCoinsText = Create("Total")->AddComponent<engine::ui::Text>();
    player = scene().FindWithTag("Player")->GetComponent<Statistics>();
  }
  ~RaceOutcomeTest() override {
    GlobalScripts::CurrLevelIndex = 0;
    engine::Time::SetTimeScale(1);
  }

  // The race over and its order settled with the player at this rank, the results' button
  // pressed.
  void FinishAndContinue(int rank) {
    Finish(rank);
    manager->Nexton_RaceComplete();
  }
  void Finish(int rank) {
    player->rank = rank;
    race->raceCompleted = true;
    race->resultFinal = true;
    race->finalRank = rank;
  }
  bool Shown(const char* panel) { return panels[panel]->activeSelf(); }

  std::map<std::string, SceneObject*> panels;
  Statistics* player = nullptr;

  // The button pressed with the game paused: time runs again, the level index is as given, and
  // the scene is asked for by name (a scene the assets lack is refused by that name).
  template <class Press>
  void ExpectButtonLoads(Press press, const char* sceneName, int levelAfter) {
    GlobalScripts::CurrLevelIndex = 3;
    engine::Time::SetTimeScale(0);
    log.Clear();
    press();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, levelAfter);
    RunFrames(1);
    bool refused = false;
    for (const engine::LogLine& line : log.Lines()) {
      refused |= line.text.find(std::string("no scene named '") + sceneName + "'") != std::string::npos;
    }
    EXPECT_TRUE(refused || scene().name() == sceneName) << scene().name();
  }
};

TEST_F(RaceOutcomeTest, WinningTheLastOpenLevelPaysAfterADelayAndOpensTheNext) {
  prefs().SetString("RaceType", "Circuit");
  prefs().SetInt("Mission1", 1);
  prefs().SetInt("Total_Currency", 50);
  manager->temp = 2;
  FinishAndContinue(1);
  EXPECT_EQ(log.Count("Player Rank : 1"), 1);
  EXPECT_TRUE(Shown("Loading"));
  RunSeconds(1.4);
  EXPECT_FALSE(Shown("Success")) << "the result waits 1.5 s";
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 50);
  RunSeconds(0.2);
  EXPECT_TRUE(Shown("Success"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_FALSE(Shown("Fail"));
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 250);
  EXPECT_EQ(manager->RewardText->text, "$200");
  EXPECT_EQ(manager->CoinsText->text, "$100");
  EXPECT_EQ(manager->TotalCoinsText->text, "$250");
  EXPECT_EQ(GlobalScripts::CurrLevelIndex, 1);
  EXPECT_EQ(prefs().GetInt("Mission1"), 2);
  EXPECT_EQ(log.Count("XXX1"), 1);

  manager->Nexton_RaceComplete();
  RunSeconds(2);
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 250) << "a second press pays nothing more";
}

TEST_F(RaceOutcomeTest, WhatAWonLevelUnlocksDependsOnTheLadderAndTheMode) {
  struct Case {
    const char* raceType;
    int level;       // the level won, 0-based
    int openBefore;  // the mode's counter before
    const char* counter;
    int openAfter;
  } cases[] = {
      {"Circuit", 0, 2, "Mission1", 2},       // an earlier level again: coins, no unlock
      {"Circuit", 11, 12, "Mission1", 13},    // past the ladder: the level page caps it
      {"Time Trial", 2, 3, "Mission3", 4},
      {"TimeTrial", 2, 3, "Mission3", 4},     // the race-type spelling is the same mode
      {"Speed Trap", 0, 1, "Mission4", 2},
      {"Drift", 0, 1, "Mission7", 2},
      {"circuit", 0, 1, "Mission1", 1},       // no mode of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.raceType) + " level " + std::to_string(c.level));
    prefs().DeleteAll();
    prefs().SetString("RaceType", c.raceType);
    prefs().SetInt(c.counter, c.openBefore);
    GlobalScripts::CurrLevelIndex = c.level;
    engine().NewScene("Race");
    Rebuild();
    manager->temp = 1;
    FinishAndContinue(1);
    RunSeconds(1.6);
    EXPECT_EQ(prefs().GetInt("Total_Currency"), 100);
    EXPECT_EQ(prefs().GetInt(c.counter), c.openAfter);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level + 1);
  }
}

TEST_F(RaceOutcomeTest, AnythingButFirstPlaceShowsTheFailurePanelAndPaysNothing) {
  struct Case {
    int rank;
    bool knockedOut;
  } cases[] = {{2, false}, {4, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    prefs().DeleteAll();
    prefs().SetString("RaceType", "Circuit");
    prefs().SetInt("Mission1", 1);
    engine().NewScene("Race");
    Rebuild();
    player->knockedOut = c.knockedOut;
    FinishAndContinue(c.rank);
    RunSeconds(1.9);
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_FALSE(Shown("Fail"));
    RunSeconds(0.2);
    EXPECT_TRUE(Shown("Fail"));
    EXPECT_FALSE(Shown("Success"));
    EXPECT_EQ(prefs().GetInt("Total_Currency"), 0);
    EXPECT_EQ(prefs().GetInt("Mission1"), 1);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
  }
}

// A drift race is won with a gold score, so its failure screen says what gold takes there;
// every other race keeps the scene's line on finishing first.
TEST_F(RaceOutcomeTest, ALostDriftRaceSaysTheGoldScoreThatWins) {
  struct Case {
    RaceType type;
    const char* hint;
  } cases[] = {{RaceType::Circuit, "Finish first to win coins"},
               {RaceType::Drift, "Score 12,500 drift points for gold\nto win coins and open the next level."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    prefs().DeleteAll();
    engine().NewScene("Race");
    Rebuild(c.type);
    race->goldDriftPoints = 12500;
    manager->failHint = Create("Hint")->AddComponent<engine::ui::Text>();
    manager->failHint->text = "Finish first to win coins";
    FinishAndContinue(2);
    RunSeconds(2.1);
    ASSERT_TRUE(Shown("Fail"));
    EXPECT_EQ(manager->failHint->text, c.hint);
  }
}

TEST_F(RaceOutcomeTest, TheOutcomeWaitsForThePositionTheRacePaysBy) {
  // Results can show while the order is still provisional (a speed trap waits for every
  // racer's speeds); CONTINUE then waits behind the loading overlay for the final position.
  struct Case {
    int provisional;
    int final;
    const char* panel;
    int coins;
  } cases[] = {{1, 2, "Fail", 0}, {2, 1, "Success", 100}, {1, 1, "Success", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.provisional) + " then " + std::to_string(c.final));
    prefs().DeleteAll();
    prefs().SetString("RaceType", "Circuit");
    engine().NewScene("Race");
    Rebuild();
    log.Clear();
    manager->temp = 1;
    player->rank = c.provisional;
    race->raceCompleted = true;
    manager->Nexton_RaceComplete();
    manager->Nexton_RaceComplete();
    RunSeconds(3);
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_FALSE(Shown("Success"));
    EXPECT_FALSE(Shown("Fail"));
    EXPECT_EQ(log.Count("Player Rank : " + std::to_string(c.provisional)), 0) << "not judged yet";
    Finish(c.final);
    RunSeconds(2.1);
    EXPECT_EQ(log.Count("Player Rank : " + std::to_string(c.final)), 1);
    EXPECT_TRUE(Shown(c.panel));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(prefs().GetInt("Total_Currency"), c.coins) << "paid once, by the final position";
  }
}

TEST_F(RaceOutcomeTest, TheResultsRewardLineSaysTheCoinsAWinPays) {
  // The race pays its own currency by position and says so on the results; here the line says
  // what CONTINUE adds to the player's coins instead, and nothing for a loss.
  struct Case {
    int rank;
    int multiplier;
    const char* line;
    bool coinsOnResults;
  } cases[] = {{1, 2, "You won : $200", true},
               {1, 1, "You won : $100", true},
               {2, 2, "", true},
               {1, 2, "You won : 500 Cr", false}};  // a kit track: the race's own currency
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine().NewScene("Race");
    Rebuild();
    manager->coinsOnResults = c.coinsOnResults;
    auto* hud = Create("HUD")->AddComponent<RaceUI>();
    hud->rewardTexts.rewardCurrency = Create("Reward Line")->AddComponent<engine::ui::Text>();
    RunFrames(1);
    manager->temp = c.multiplier;
    Finish(c.rank);
    hud->SetRewardText("500", "", "");
    RunFrames(1);
    EXPECT_EQ(hud->rewardTexts.rewardCurrency->text, c.line);
  }
}

TEST_F(RaceOutcomeTest, APressWhileTheRaceIsStillOnWaitsForItsEnd) {
  player->rank = 1;
  manager->Nexton_RaceComplete();
  RunSeconds(2.1);
  EXPECT_FALSE(Shown("Success"));
  EXPECT_FALSE(Shown("Fail"));
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 0);
}

TEST_F(RaceOutcomeTest, APausedGameHoldsTheOutcomeUntilItResumes) {
  prefs().SetString("RaceType", "Circuit");
  engine::Time::SetTimeScale(0);
  FinishAndContinue(1);
  RunSeconds(3);
  EXPECT_FALSE(Shown("Success"));
  engine::Time::SetTimeScale(1);
  RunSeconds(1.6);
  EXPECT_TRUE(Shown("Success"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(RaceOutcomeTest, AWinResetsTheUnusedLevelsFlagWhenAnyModeHasFiveOpen) {
  prefs().SetString("RaceType", "Circuit");
  prefs().SetInt("Mission6", 5);
  prefs().SetInt("Vexa_Levels", 3);
  FinishAndContinue(1);
  EXPECT_EQ(prefs().GetInt("Vexa_Levels", -1), 0);
}

// One race a test: pressing a button leaves the race scene.
// (Plain calls, not pointers to member functions: g++ 12's UBSan reports those as misaligned.)
TEST_F(RaceOutcomeTest, HomeLeadsToTheMainMenu) {
  ExpectButtonLoads([this] { manager->Homebtn(); }, "MainMenu", 3);
}

TEST_F(RaceOutcomeTest, RestartLeadsToTheSameRace) {
  ExpectButtonLoads([this] { manager->Restartbtn(); }, "GamePlay 1", 3);
}

TEST_F(RaceOutcomeTest, NextLeadsToTheNextLevel) {
  ExpectButtonLoads([this] { manager->Nextbtn(); }, "ModesLevelsSelection", 4);
}

TEST_F(RaceOutcomeTest, PauseAndResumeGoThroughTheRaceSoThereIsOnePauseScreen) {
  ASSERT_TRUE(runner().RunUntil([&] { return race->_raceState == RaceManager::RaceState::Racing; }, 10));
  manager->PauseGame();
  EXPECT_EQ(race->_raceState, RaceManager::RaceState::Paused);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  manager->Resumebtn();
  EXPECT_EQ(race->_raceState, RaceManager::RaceState::Racing);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);

  // The back button with the AI at the wheel (no keyboard pause key reading it) pauses and
  // resumes; a keyboard driver's pause key does it alone, once.
  Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  player->AIMode();
  engine::ScriptedInput::TapKey(engine::KeyCode::Escape);
  RunFrames(2);
  EXPECT_EQ(race->_raceState, RaceManager::RaceState::Paused);
  engine::ScriptedInput::TapKey(engine::KeyCode::Escape);
  RunFrames(2);
  EXPECT_EQ(race->_raceState, RaceManager::RaceState::Racing);
  player->PlayerMode();
  RunFrames(1);
  engine::ScriptedInput::TapKey(engine::KeyCode::Escape);
  RunFrames(2);
  EXPECT_EQ(race->_raceState, RaceManager::RaceState::Paused);
}

TEST_F(MyGameManagerTest, TheRewardMultiplierIsOneOrTwo) {
  bool seen[3] = {false, false, false};
  for (int k = 0; k < 40; ++k) seen[MyGameManager().temp] = true;
  EXPECT_FALSE(seen[0]);
  EXPECT_TRUE(seen[1]);
  EXPECT_TRUE(seen[2]);
}

}  // namespace
