/*
 * Plays a short clip loaded from level data and checks what it does to the digit it animates and
 * to the probe it calls. The fixture writes the JSON to a temporary folder, loads it into the
 * scene and looks up what the tests watch. The clip starts inactive, so a test begins playback by
 * activating it and then steps time forward. Results are read back from the digit's components and
 * from the probe's list of calls, which keeps the order they arrived in.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../ui/UIProbe.h"
#include "engine/animation/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/LevelData.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace engine::ui_test {
namespace {

// A digit that slides in from x 100 to 0 and fades in over the first half second, holds, and
// has had its turn at 2 s; a call at 1 s and another at 2 s.
const char* kClip = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Probe", "components": [{"type": "UIProbe"}]},
    {"name": "Clip", "active": false, "components": [{"type": "Animation",
      "tracks": [{"target": "Canvas/Clip/Digit", "keys": [
        {"time": 0.5, "position": [100, 0], "alpha": 0},
        {"time": 1.0, "position": [0, 0], "alpha": 1},
        {"time": 2.0, "position": [0, 0], "alpha": 1}]}],
      "events": [
        {"time": 1.0, "calls": [{"target": "Canvas/Probe", "component": "UIProbe", "method": "TakeInt",
                                 "argument": "Int", "intValue": 1}]},
        {"time": 2.0, "calls": [{"target": "Canvas/Probe", "component": "UIProbe", "method": "TakeInt",
                                 "argument": "Int", "intValue": 2}]}]}],
     "children": [{"name": "Digit", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "3"}]}]}]}]})";

class AnimationTest : public testing_support::EngineTest {
 protected:
  // The probe type is registered first because the scene data names it. The unnamed stream is
  // destroyed at the end of its statement, which writes the file out before the loader reads it.
  AnimationTest() {
    UIProbe::Register();
    const auto file = folder / "Clip.json";
    std::ofstream(file) << kClip;
    LevelData::LoadScene(scene(), file);
    clip = scene().FindPath("Canvas/Clip");
    digit = scene().FindPath("Canvas/Clip/Digit");
    probe = scene().FindPath("Canvas/Probe")->GetComponent<UIProbe>();
  }

  float X() const { return digit->GetComponent<ui::RectTransform>()->anchoredPosition.x; }
  float Alpha() const { return digit->GetComponent<ui::Text>()->color.a; }

  testing_support::TempDir folder;
  SceneObject* clip = nullptr;
  SceneObject* digit = nullptr;
  UIProbe* probe = nullptr;
};

TEST_F(AnimationTest, AnElementSlidesAndFadesBetweenItsKeysAndShowsOnlyFromItsFirstKeyToItsLast) {
  clip->SetActive(true);
  EXPECT_FALSE(digit->activeSelf()) << "before its first key";
  RunSeconds(0.5);
  EXPECT_TRUE(digit->activeSelf());
  EXPECT_NEAR(X(), 100, 1e-3);
  EXPECT_NEAR(Alpha(), 0, 1e-3);
  RunSeconds(0.25);
  EXPECT_NEAR(X(), 50, 1) << "half way, eased";
  EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
  // The clip is now at 1.5 s, between two equal keys, so the digit holds still.
  RunSeconds(0.75);
  EXPECT_NEAR(X(), 0, 1e-3);
  EXPECT_NEAR(Alpha(), 1, 1e-3);
  RunSeconds(0.6);
  EXPECT_FALSE(digit->activeSelf()) << "past its last key";
  EXPECT_FALSE(clip->GetComponent<Animation>()->isPlaying());
}

// Counts frames until a timed wait of one second ends, for comparison with the clip's events.
class WaitProbe : public Component {
 public:
  static void Describe(TypeBuilder<WaitProbe>&) {}
  // Stays -1 until the wait has ended.
  long long endedAt = -1;
  Sequence Wait() {
    co_await WaitSeconds{1};
    endedAt = Time::frameCount();
  }
};

TEST_F(AnimationTest, EventsFireOnceInOrderInTheFrameAWaitOfTheSameLengthEnds) {
  Registry::Global().Add<WaitProbe>("AnimationWaitProbe");
  auto* wait = Create("Wait")->AddComponent<WaitProbe>();
  long long firstCallAt = -1;
  clip->SetActive(true);
  // The clip and the wait start between the same two frames. Starting one of them a frame later
  // would shift the frame numbers compared at the end.
  wait->StartSequence(wait->Wait());
  for (int frame = 0; frame < 200; ++frame) {
    RunFrames(1);
    // Only the first call is stamped, right after the frame that made it, so the frame count read
    // here is the one the wait saw during that frame.
    if (firstCallAt < 0 && !probe->calls.empty()) firstCallAt = Time::frameCount();
  }
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"TakeInt 1", "TakeInt 2"}));
  EXPECT_EQ(firstCallAt, wait->endedAt);
}

TEST_F(AnimationTest, APausedGameHoldsTheClipAndSwitchingItOffStopsItsEvents) {
  clip->SetActive(true);
  RunSeconds(0.75);
  Time::SetTimeScale(0);
  // Three seconds would carry the clip past both events if it ran on unscaled time.
  RunSeconds(3);
  Time::SetTimeScale(1);
  EXPECT_TRUE(probe->calls.empty());
  EXPECT_NEAR(X(), 50, 1) << "where the pause caught it";
  // The clip resumes from 0.75 s and reaches 1.05 s, just past the first event.
  RunSeconds(0.3);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"TakeInt 1"}));
  clip->GetComponent<Animation>()->SetEnabled(false);
  // Had the clip kept running it would reach 3.05 s, well past the event at 2 s.
  RunSeconds(2);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"TakeInt 1"}));
}

TEST_F(AnimationTest, ShowingTheClipAgainPlaysItFromTheStart) {
  clip->SetActive(true);
  RunSeconds(2.5);
  clip->SetActive(false);
  clip->SetActive(true);
  // From a fresh start this is 1.05 s: the first event has fired again, and the digit is between
  // its first key at 0.5 s and its last at 2 s.
  RunSeconds(1.05);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"TakeInt 1", "TakeInt 2", "TakeInt 1"}));
  EXPECT_TRUE(digit->activeSelf());
}

}  // namespace
}  // namespace engine::ui_test
