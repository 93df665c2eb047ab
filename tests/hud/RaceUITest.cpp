/*
 * Drives the HUD's message line, panels, finish word and screen fade in a small scene built in
 * code. The fixture sets up a circuit race and holds it on the starting grid, so nothing happens
 * on the HUD unless a test asks for it. Tests then call the HUD directly or switch the race
 * manager's state, and step time in frames of 0.05 seconds to watch the texts and colours change.
 * Timed expectations therefore allow for about one frame of error.
 */
#include "hud/RaceUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "race/RaceFlowScene.h"
#include "support/GameTest.h"

namespace {

using RaceState = RaceManager::RaceState;

class RaceUITest : public testing_support::GameTest {
 protected:
  RaceUITest() {
    SetFrameTime(0.05f);
    race.Build(scene(), 2, RaceManager::RaceType::Circuit, 1);
    // Set before the first frame runs, so that frame already finds the race waiting on the grid.
    race.manager->showStartingGrid = true;
    RunFrames(1);
  }

  race_test::RaceScene race;
};

TEST_F(RaceUITest, WaitingMessagesComeOutNewestFirstForTwoSecondsEach) {
  race.hud->ShowRaceInfo("first", 1, engine::Color::Red());
  race.hud->ShowRaceInfo("second", 5, engine::Color::Red());
  race.hud->ShowRaceInfo("third", 5, engine::Color::Red());
  // The first message went straight to the empty line, so just the other two wait. They are kept
  // in posting order and taken from the back.
  EXPECT_EQ(race.hud->raceInfos, (std::vector<std::string>{"second", "third"}));
  // Each waiting message takes the line the moment the one before has faded: the first after
  // its own second and the half-second fade, the others after two seconds and the fade.
  std::vector<std::pair<double, std::string>> switches;
  // 180 frames are 9 seconds, well past the last expected change at 6.5.
  for (int frame = 1; frame <= 180; ++frame) {
    const std::string before = race.raceInfo->text;
    RunFrames(1);
    if (race.raceInfo->text != before) switches.emplace_back(frame * 0.05, race.raceInfo->text);
    if (race.raceInfo->text == "third") {
      EXPECT_EQ(race.raceInfo->color.g, 1.0f);  // white, not the red it was posted in
    }
  }
  ASSERT_EQ(switches.size(), 3u);
  EXPECT_EQ(switches[0].second, "third");
  // 1 second shown plus 0.5 of fade makes 1.5; each later message adds 2 + 0.5, giving 4.0 and
  // 6.5. The 5 seconds the waiting messages were posted with play no part.
  EXPECT_NEAR(switches[0].first, 1.5, 0.06);
  EXPECT_EQ(switches[1].second, "second");
  EXPECT_NEAR(switches[1].first, 4.0, 0.06);
  EXPECT_EQ(switches[2].second, "");
  EXPECT_NEAR(switches[2].first, 6.5, 0.06);
}

TEST_F(RaceUITest, AMessageShowsOpaqueWhateverItsColoursAlphaAndFadesInHalfASecond) {
  race.hud->ShowRaceInfo("hello", 1, engine::Color{0.2f, 0.4f, 0.6f, 0.3f});
  EXPECT_EQ(race.raceInfo->color, (engine::Color{0.2f, 0.4f, 0.6f, 1.0f}));
  // The checks fall at 1.05, 1.35 and 1.65 seconds: just into the fade, midway through it, and
  // after its end at 1.5.
  RunSeconds(1.05);
  EXPECT_EQ(race.raceInfo->text, "hello");
  RunSeconds(0.3);
  EXPECT_GT(race.raceInfo->color.a, 0.0f);
  EXPECT_LT(race.raceInfo->color.a, 1.0f);
  RunSeconds(0.3);
  EXPECT_EQ(race.raceInfo->text, "");
}

TEST_F(RaceUITest, EachRaceStateShowsItsOwnPanel) {
  // Before the first frame the HUD already showed the grid's panel, not the race panel.
  EXPECT_FALSE(race.hud->racePanel->activeSelf());
  struct Case {
    RaceState state;
    bool race, fail, complete;
  };
  for (const Case c : {Case{RaceState::Racing, true, false, false}, Case{RaceState::KnockedOut, false, true, false},
                       Case{RaceState::Complete, false, false, true}, Case{RaceState::Paused, false, false, false}}) {
    // No frame is run after the switch, so the panels have to change within the call itself.
    race.manager->SwitchRaceState(c.state);
    EXPECT_EQ(race.hud->racePanel->activeSelf(), c.race);
    EXPECT_EQ(race.hud->failRacePanel->activeSelf(), c.fail);
    EXPECT_EQ(race.hud->raceCompletePanel->activeSelf(), c.complete);
  }
}

TEST_F(RaceUITest, TheEndOfTheRaceLeavesOnlyTheFinishWordOnTheRacePanel) {
  race.manager->SwitchRaceState(RaceState::Racing);
  // Puts the finish word one level deeper, beside another child. Its holder has to stay active for
  // the word to be seen, while the sibling under that same holder still has to go.
  engine::SceneObject* nested = Create("Holder", race.hud->racePanel.get());
  race.finishedText->object().SetParent(nested);
  engine::SceneObject* other = Create("Other", nested);
  race.hud->DisableRacePanelChildren();
  race.hud->SetFinishedText("RACE COMPLETED");
  EXPECT_TRUE(race.hud->racePanel->activeSelf());
  EXPECT_TRUE(race.finishedText->object().activeInHierarchy());
  EXPECT_FALSE(race.countdown->object().activeSelf());
  EXPECT_FALSE(other->activeSelf());
  EXPECT_EQ(race.finishedText->text, "RACE COMPLETED");
}

TEST_F(RaceUITest, TheFadeFromBlackRunsOnlyFromClear) {
  auto* fade = Create("Fade")->AddComponent<engine::ui::Image>();
  fade->color = engine::Color{0, 0, 0, 0};
  race.hud->screenFade = fade;
  // The argument is a speed, not a duration: at 0.5 per second the alpha is 0.5 after one second
  // and 0.25 after one and a half. Had the later request for 5 been taken, the screen would be
  // clear by that second check.
  race.hud->StartScreenFadeOut(0.5f);
  EXPECT_EQ(fade->color.a, 1.0f);
  RunSeconds(1);
  EXPECT_NEAR(fade->color.a, 0.5f, 0.03f);
  // A second request while it is still partly opaque changes nothing.
  race.hud->StartScreenFadeOut(5);
  RunSeconds(0.5);
  EXPECT_NEAR(fade->color.a, 0.25f, 0.03f);
  RunSeconds(1.1);
  EXPECT_LE(fade->color.a, 0.0f);
}

}  // namespace
