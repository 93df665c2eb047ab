/*
 * Runs the race scene frame by frame and checks that the countdown on screen agrees with the text
 * the race posts, and that a checkpoint chime sounds for the player's bus alone. The countdown
 * tests load the scene, set the race type before any frame runs, then compare the HUD text with
 * the objects that are active. Sound is judged by asking the null audio backend which voices play
 * a given clip, so no audio device is needed. The chime tests build a small scene of their own and
 * move a bus into a trigger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "frontend/MyGameManager.h"
#include "frontend/checkpointsouund.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;
using RaceType = RaceManager::RaceType;

// The start countdown of the shipped race scene, as the menus start it.
class CountdownTest : public testing_support::GameTest {
 protected:
  // The type goes to the manager found after the load and before the first frame, so the countdown
  // starts out with it.
  void Load(RaceType type) {
    engine().LoadScene("GamePlay 1");
    RaceManager::instance->_raceType = type;
  }
  SceneObject* Find(const std::string& path) { return scene().FindPath(path); }
  // This is the text the race posts; it can be read even while the plain text object is hidden
  // behind an animation.
  std::string HudText() { return RaceUI::instance->racingUI.countdown->text; }
};

TEST_F(CountdownTest, EachNumberSlidesInAsTheRaceCountsItAndTheHudTakesOverAfterGo) {
  Load(RaceType::Circuit);
  SceneObject* animation = Find("HUD/Countdown");
  SceneObject* plainText = Find("HUD/Race Panel/Countdown");
  auto* backend = dynamic_cast<engine::NullAudioBackend*>(&engine::Audio::Backend());
  ASSERT_TRUE(backend);
  const auto whoosh = animation->GetComponent<engine::AudioSource>()->clip;
  ASSERT_TRUE(whoosh);

  std::vector<std::string> seen;
  int whooshes = 0;
  bool wasPlaying = false;
  // 840 frames, or fourteen seconds at 60 frames a second: long enough for the whole countdown and
  // for "GO!" to be cleared.
  for (int frame = 0; frame < 60 * 14; ++frame) {
    RunFrames(1);
    const bool playing = !backend->PlayingVoices(*whoosh).empty();
    // Counts starts, not frames: silent, playing, playing, silent, playing adds up to 2. Two
    // whooshes therefore need a silent frame between them to count separately.
    whooshes += playing && !wasPlaying;
    wasPlaying = playing;
    const std::string now = HudText();
    // A number that stands for many frames is recorded once, and the checks below run in the first
    // frame it appears, so the animation may not lag behind the race.
    if (!now.empty() && (seen.empty() || seen.back() != now)) {
      seen.push_back(now);
      SCOPED_TRACE(now);
      // The number the race posts is the one sliding in, over the hidden plain text.
      EXPECT_TRUE(animation->activeInHierarchy());
      EXPECT_TRUE(Find("HUD/Countdown/Digit " + now)->activeSelf());
      EXPECT_FALSE(plainText->activeSelf());
      for (const char* other : {"3", "2", "1", "GO!"}) {
        // One side is a std::string, so this compares the text and not the pointers.
        if (other != now) EXPECT_FALSE(Find(std::string("HUD/Countdown/Digit ") + other)->activeSelf()) << other;
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "GO!"}));
  EXPECT_EQ(whooshes, 4);
  // Once the HUD has cleared "GO!", the animation has put itself away and the HUD is whole.
  EXPECT_EQ(HudText(), "");
  EXPECT_FALSE(animation->activeSelf());
  EXPECT_TRUE(plainText->activeSelf());
  EXPECT_FALSE(Find("HUD/Countdown Speed Trap")->activeSelf());
  EXPECT_TRUE(Find("Cameras/Player Camera")->activeSelf());
}

TEST_F(CountdownTest, EachRaceTypeShowsItsOwnCountdownAndATimeTrialNone) {
  struct Case {
    RaceType type;
    bool plain;
    bool speedTrap;
  } cases[] = {{RaceType::Circuit, true, false},
               {RaceType::SpeedTrap, false, true},
               {RaceType::Drift, true, false},
               {RaceType::TimeTrial, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Load(c.type);
    // Has to fall while the countdown is running: the animation hides itself at the end, and the
    // Circuit row would then fail.
    RunSeconds(4.5);
    EXPECT_EQ(Find("HUD/Countdown")->activeSelf(), c.plain);
    EXPECT_EQ(Find("HUD/Countdown Speed Trap")->activeSelf(), c.speedTrap);
    // The plain text gives way to either animation. A time trial has neither, so there it stays
    // active.
    EXPECT_EQ(Find("HUD/Race Panel/Countdown")->activeSelf(), !c.plain && !c.speedTrap);
  }
}

// A trigger with the chime, and a bus (the racer at the top, its collider on a part) driven
// through it.
class ChimeTest : public testing_support::GameTest {
 protected:
  // Returns how many voices play the chime after the bus has entered the trigger, or -1 without
  // the null backend, so that a wrong setup can't pass for silence.
  int ChimesFor(const char* tag) {
    engine().NewScene("Test");
    SceneObject* line = Create("Line");
    line->AddComponent<engine::BoxCollider>()->isTrigger = true;
    line->AddComponent<engine::AudioSource>()->playOnAwake = false;
    chime = engine::AudioClip::Load("sounds/cues/checkpoint.ogg");
    line->AddComponent<checkpointsouund>()->CheckPointSound = chime;

    SceneObject* bus = Create("Bus");
    // The tag sits on the top object while the collider is on the child, so the chime has to find
    // the racer from the part that touched it.
    bus->tag = tag;
    bus->transform().localPosition = {0, 0, -10};
    bus->AddComponent<engine::Rigidbody>()->isKinematic = true;
    Create("Body", bus)->AddComponent<engine::BoxCollider>();
    // Run with the bus still ten units away, so that the move to the origin counts as entering the
    // trigger rather than starting inside it.
    RunFrames(2);
    bus->transform().localPosition = {0, 0, 0};
    RunFrames(3);
    auto* backend = dynamic_cast<engine::NullAudioBackend*>(&engine::Audio::Backend());
    return backend ? static_cast<int>(backend->PlayingVoices(*chime).size()) : -1;
  }
  // Kept so that the backend is asked about the same clip object that was given to the trigger.
  std::shared_ptr<const engine::AudioClip> chime;
};

TEST_F(ChimeTest, OnlyThePlayersBusChimes) {
  EXPECT_EQ(ChimesFor("Player"), 1);
  EXPECT_EQ(ChimesFor("Untagged"), 0) << "an AI racer passes in silence";
}

}  // namespace
