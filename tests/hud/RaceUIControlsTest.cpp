// The HUD's controls (pause, restart, exit) and the drift status line.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GameComponents.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "hud/RaceUIScene.h"
#include "support/EngineTest.h"
#include "support/TempAssets.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

std::string ShippedProjectFile() {
  std::ifstream in(std::string(OMNIBUS_TEST_ASSETS) + "/project.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The race runs in a scene named "Race" of an assets folder that also holds a "Race" and a
// "MainMenu" scene file, so restarting and leaving have somewhere to go.
class RaceUIControlsTest : public testing_support::TempAssets, public testing_support::EngineTest {
 protected:
  RaceUIControlsTest() : EngineTest(dir.path().string()) {
    RegisterGameComponents();
    SetFrameTime(0.05f);
    Write("project.json", ShippedProjectFile());
    Write("scenes/Race.json", R"({"objects": [{"name": "Reloaded"}]})");
    Write("scenes/MainMenu.json", R"({"objects": [{"name": "Menu Root"}]})");
    engine().NewScene("Race");
    hud.Build(scene(), 2, RaceType::Circuit, 1);
    fade = Create("Fade", &hud.hud->object())->AddComponent<engine::ui::Image>();
    fade->color = engine::Color{0, 0, 0, 0};
    hud.hud->screenFade = fade;
    hud.hud->fadeOnStart = false;
  }

  // Seconds until the active scene is a loaded one holding `object`, or -1.
  double SecondsUntilScene(const std::string& object, double limit) {
    const double start = engine::Time::unscaledTime();
    if (!runner().RunUntil([&] { return scene().Find(object) != nullptr; }, limit)) return -1;
    return engine::Time::unscaledTime() - start;
  }

  hud_test::HudScene hud;
  engine::ui::Image* fade = nullptr;
};

TEST_F(RaceUIControlsTest, PauseResumeTogglesThePauseScreenAndTheGameClock) {
  RunFrames(1);
  RunSeconds(2);
  ASSERT_EQ(hud.race.manager->_raceState, RaceState::Racing);
  // The on-screen pause button reaches it by name.
  ASSERT_TRUE(engine::CallMethod(*hud.hud, "PauseResume"));
  EXPECT_EQ(hud.race.manager->_raceState, RaceState::Paused);
  EXPECT_TRUE(hud.pausePanel->activeSelf());
  EXPECT_FALSE(hud.hud->racePanel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  const std::string clock = hud.totalTime->text;
  RunSeconds(3);
  EXPECT_EQ(hud.totalTime->text, clock) << "the race clock stands still while paused";

  hud.hud->PauseResume();
  EXPECT_EQ(hud.race.manager->_raceState, RaceState::Racing);
  EXPECT_FALSE(hud.pausePanel->activeSelf());
  EXPECT_TRUE(hud.hud->racePanel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(RaceUIControlsTest, RestartWhilePausedResumesThenFadesToBlackInAboutASecondAndReloads) {
  RunFrames(1);
  RunSeconds(2);
  hud.hud->PauseResume();
  ASSERT_EQ(engine::Time::timeScale(), 0.0f);

  hud.hud->Restart();
  EXPECT_EQ(hud.race.manager->_raceState, RaceState::Racing);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  RunSeconds(0.5);
  EXPECT_NEAR(fade->color.a, 0.5f, 0.06f);
  // A second press on the way out changes nothing.
  hud.hud->Restart();
  RunFrames(1);
  EXPECT_GT(fade->color.a, 0.5f);
  const double left = SecondsUntilScene("Reloaded", 3);
  EXPECT_NEAR(left, 0.5, 0.11);
  EXPECT_EQ(scene().name(), "Race");
  EXPECT_EQ(scene().Find("RaceManager"), nullptr);
}

TEST_F(RaceUIControlsTest, ExitLoadsTheMenuSceneAtOnceWithoutAFade) {
  hud.hud->fadeOnExit = false;
  hud.hud->menuScene = "MainMenu";
  RunFrames(1);
  hud.hud->Exit();
  RunFrames(1);
  EXPECT_EQ(scene().name(), "MainMenu");
  EXPECT_NE(scene().Find("Menu Root"), nullptr);
}

TEST_F(RaceUIControlsTest, ExitToAMissingSceneSaysSoAndLeavesTheRaceAsItWas) {
  RunFrames(1);
  RunSeconds(2);
  hud.hud->PauseResume();
  ASSERT_EQ(hud.hud->menuScene, "Menu");
  hud.hud->Exit();
  EXPECT_EQ(log.Count("No scene named 'Menu' to load; the race stays on screen."), 1);
  EXPECT_EQ(hud.race.manager->_raceState, RaceState::Paused);
  RunSeconds(2);
  EXPECT_EQ(fade->color.a, 0.0f) << "no fade to a black screen that never goes";
  EXPECT_NE(scene().Find("RaceManager"), nullptr);
  // The pause screen's resume still works.
  hud.hud->PauseResume();
  EXPECT_EQ(hud.race.manager->_raceState, RaceState::Racing);
}

TEST_F(RaceUIControlsTest, TheDriftStatusLineShowsTwoSecondsAndANewerOneReplacesItForItsOwnTwo) {
  RunFrames(1);
  const engine::Color red{1, 0, 0, 0.5f};
  hud.hud->StartDriftRaceInfo("Drift Failed!", red);
  EXPECT_EQ(hud.driftStatus->text, "Drift Failed!");
  EXPECT_EQ(hud.driftStatus->color, red) << "its alpha is kept";
  RunSeconds(1.5);
  hud.hud->StartDriftRaceInfo("+ 1,500", engine::Color::Green());
  EXPECT_EQ(hud.driftStatus->text, "+ 1,500");
  // The older status's two seconds end here; they must not take the newer one with them.
  RunSeconds(0.6);
  EXPECT_EQ(hud.driftStatus->text, "+ 1,500");
  RunSeconds(1.3);
  EXPECT_EQ(hud.driftStatus->text, "+ 1,500") << "1.9 s after it showed";
  RunSeconds(0.2);
  EXPECT_EQ(hud.driftStatus->text, "") << "gone 2 s after it showed";
}

}  // namespace
