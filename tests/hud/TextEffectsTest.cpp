/*
 * Tests three components that drive a text element: one that makes it blink, one that types it out
 * and one that shows the frame rate. A test puts the component beside a text, runs frames of a
 * chosen length and compares the text's words, colour or enabled state with values worked out from
 * the elapsed time. Time scale and scripted input are shared between tests, so those that change
 * them put them back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Text.h"
#include "hud/FramerateCounter.h"
#include "hud/TextAlpha.h"
#include "hud/TypeWriterEffect.h"
#include "support/GameTest.h"

namespace {

using engine::Color;
using engine::ui::Text;

// MakeText gives red, green and blue different values and full alpha, so a test can tell a change
// of alpha from a change of colour.
class TextEffectsTest : public testing_support::GameTest {
 protected:
  Text* MakeText(const std::string& name, const std::string& value) {
    auto* text = Create(name)->AddComponent<Text>();
    text->text = value;
    text->color = Color{0.2f, 0.4f, 0.6f, 1};
    return text;
  }
};

// ---- blinking ---------------------------------------------------------------------------

TEST_F(TextEffectsTest, BlinkingRisesAndFallsOverTwoOverFadeSpeedSeconds) {
  SetFrameTime(0.025f);
  struct Blinker {
    float fadeSpeed;
    Text* text;
  };
  std::vector<Blinker> blinkers;
  // The three blinkers share the same frames, so only their speeds set them apart.
  for (float speed : {1.0f, 2.0f, 4.0f}) {
    Text* text = MakeText("Blink " + std::to_string(speed), "WRONG WAY");
    text->object().AddComponent<TextAlpha>()->fadeSpeed = speed;
    blinkers.push_back({speed, text});
  }
  struct Case {
    int frames;                  // at 0.025 s
    std::vector<float> alphas;   // for fade speeds 1, 2, 4
  };
  // The alpha follows time * speed up to 1 and back down again. At 0.75 s a speed of 1 gives 0.75,
  // a speed of 2 gives 1.5, which folds back to 0.5, and a speed of 4 gives 3, which is a peak
  // again.
  const std::vector<Case> cases = {
      {10, {0.25f, 0.5f, 1.0f}},   // 0.25 s
      {20, {0.5f, 1.0f, 0.0f}},    // 0.5 s: the default speed is at full strength
      {30, {0.75f, 0.5f, 1.0f}},   // 0.75 s
      {40, {1.0f, 0.0f, 0.0f}},    // 1 s: one whole blink at the default speed
      {60, {0.5f, 1.0f, 0.0f}},    // 1.5 s
  };
  int run = 0;
  for (const Case& c : cases) {
    // The cases count frames from the start, so only the difference from the last sample is run.
    RunFrames(c.frames - run);
    run = c.frames;
    for (size_t k = 0; k < blinkers.size(); ++k) {
      EXPECT_NEAR(blinkers[k].text->color.a, c.alphas[k], 1e-3f)
          << "fade speed " << blinkers[k].fadeSpeed << " after " << c.frames << " frames";
      EXPECT_EQ(blinkers[k].text->color.r, 0.2f);
      EXPECT_EQ(blinkers[k].text->color.b, 0.6f);
    }
  }
}

TEST_F(TextEffectsTest, BlinkingGoesOnWhileTheGameIsPaused) {
  SetFrameTime(0.025f);
  Text* text = MakeText("Blink", "PAUSED");
  text->object().AddComponent<TextAlpha>();
  // Scaled time stands still at 0, so the alpha can move only if the blinking uses unscaled time.
  engine::Time::SetTimeScale(0);
  RunFrames(10);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
  RunFrames(10);
  EXPECT_NEAR(text->color.a, 1.0f, 1e-3f);
  // The scale is static and would otherwise carry over into later tests.
  engine::Time::SetTimeScale(1);
}

TEST_F(TextEffectsTest, BlinkingLeavesAnEmptyOrSwitchedOffTextAlone) {
  SetFrameTime(0.025f);
  Text* empty = MakeText("Empty", "");
  empty->object().AddComponent<TextAlpha>();
  Text* off = MakeText("Off", "WRONG WAY");
  off->object().AddComponent<TextAlpha>();
  // Disables only the text; the blinking component beside it still runs.
  off->SetEnabled(false);
  RunFrames(10);
  EXPECT_EQ(empty->color.a, 1.0f);
  EXPECT_EQ(off->color.a, 1.0f);
  // Once the text has words again it blinks.
  empty->text = "Final Lap!";
  RunFrames(1);
  // After 11 frames 0.275 s have passed, times the default speed of 2. The clock ran on while the
  // text was empty; a fresh start would give 0.05.
  EXPECT_NEAR(empty->color.a, 0.55f, 1e-3f);
}

// ---- typewriter -------------------------------------------------------------------------

TEST_F(TextEffectsTest, TypewriterAddsACharacterEveryDelayAndEndsOnTheWholeText) {
  SetFrameTime(0.025f);
  Text* text = MakeText("Intro", "placeholder");
  auto* typewriter = text->object().AddComponent<TypeWriterEffect>();
  typewriter->fullText = "Go!";
  // Sampled between the 0.1 s steps, so no frame sits on a boundary.
  const std::vector<std::pair<int, std::string>> shown = {
      {1, ""}, {6, "G"}, {10, "Go"}, {14, "Go!"}, {40, "Go!"}};
  int run = 0;
  for (const auto& [frames, expected] : shown) {
    // A delay of 0.1 s is four frames. Frame 1 has already cleared the placeholder, frame 6 is at
    // 0.15 s with one character, and by frame 40 the finished text must be unchanged.
    RunFrames(frames - run);
    run = frames;
    EXPECT_EQ(text->text, expected) << "after " << frames << " frames";
    EXPECT_EQ(typewriter->currentText, expected);
  }
}

TEST_F(TextEffectsTest, TypewriterStepsWholeCharactersOfAnAccentedName) {
  SetFrameTime(0.025f);
  Text* text = MakeText("Intro", "");
  auto* typewriter = text->object().AddComponent<TypeWriterEffect>();
  // The accented letters take two bytes each in UTF-8, so stepping by bytes would show half a
  // character.
  typewriter->fullText = "Zoë Ö";
  std::vector<std::string> seen;
  for (int frame = 0; frame < 40; ++frame) {
    RunFrames(1);
    // Records a text only when it differs from the last one, leaving the sequence of steps without
    // their timing.
    if (seen.empty() || seen.back() != text->text) seen.push_back(text->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "Z", "Zo", "Zoë", "Zoë ", "Zoë Ö"}));
}

TEST_F(TextEffectsTest, TypewriterWithNoTextLeavesTheElementAsItIs) {
  Text* text = MakeText("Intro", "set by hand");
  text->object().AddComponent<TypeWriterEffect>();
  RunFrames(30);
  EXPECT_EQ(text->text, "set by hand");
}

TEST_F(TextEffectsTest, TypewritersWaitHidesItsObjectWhenCalledByName) {
  Text* text = MakeText("Intro", "");
  auto* typewriter = text->object().AddComponent<TypeWriterEffect>();
  RunFrames(1);
  // Goes through reflection, so it also requires the method to be registered under this name.
  ASSERT_TRUE(engine::CallMethod(*typewriter, "wait"));
  EXPECT_FALSE(text->object().activeSelf());
}

// ---- frame-rate readout -----------------------------------------------------------------

// Frame times that are exact in binary, so each frame's rate is exact too.
constexpr float k128 = 1.0f / 128, k64 = 1.0f / 64, k32 = 1.0f / 32, k16 = 1.0f / 16;

TEST_F(TextEffectsTest, FrameRateIsTheMeanOfEachFramesRateOverTheInterval) {
  struct Case {
    const char* what;
    std::vector<float> before;  // a first interval, for the colour it leaves
    std::vector<float> frames;  // the interval read
    std::string text;
    Color color;
  };
  // Above 30 is green, below 20 red and between them yellow, while exactly 30 or 20 changes
  // nothing. Seven frames at 32 and one at 16 give 240 / 8 = 30, and the earlier interval sets the
  // colour that must survive.
  const std::vector<Case> cases = {
      {"steady 64", {}, {k64, k64, k64, k64}, "64 FPS", Color::Green()},
      // The mean of the rates, not frames over time (which would read 28, yellow).
      {"uneven frames", {}, {k128, k16, k128, k16}, "72 FPS", Color::Green()},
      {"21.3 drags", {}, {3.0f / 64, 3.0f / 64}, "21 FPS", Color::Yellow()},
      {"16 stutters", {}, {k16, k16}, "16 FPS", Color::Red()},
      {"exactly 30 keeps red", {k16, k16}, {k32, k32, k32, k32, k32, k32, k32, k16}, "30 FPS", Color::Red()},
      {"exactly 20 keeps green", {k64, k64}, {k16, k16, k32, k16}, "20 FPS", Color::Green()},
      {"exactly 30 at first keeps the start colour", {}, {k32, k32, k32, k32, k32, k32, k32, k16}, "30 FPS",
       Color::White()},
  };
  for (const Case& c : cases) {
    engine().NewScene("Readout");
    // MakeText does not colour the text white, so the white expected in the last case has to come
    // from the counter.
    Text* text = MakeText("FPS", "");
    auto* counter = text->object().AddComponent<FramerateCounter>();
    // Each interval ends exactly on its last frame.
    auto interval = [](const std::vector<float>& frames) {
      float sum = 0;
      for (float f : frames) sum += f;
      return sum;
    };
    if (!c.before.empty()) {
      counter->updateInterval = interval(c.before);
      for (float f : c.before) engine().Frame(f);
    }
    counter->updateInterval = interval(c.frames);
    // Starts the countdown afresh with the new length, as the earlier interval would otherwise
    // leave its own in place.
    counter->timeleft = counter->updateInterval;
    for (float f : c.frames) engine().Frame(f);
    EXPECT_EQ(text->text, c.text) << c.what;
    EXPECT_EQ(text->color, c.color) << c.what;
    // Both sums must be cleared after a readout, or the next mean would include old frames.
    EXPECT_EQ(counter->frames, 0) << c.what;
    EXPECT_EQ(counter->accum, 0) << c.what;
  }
}

TEST_F(TextEffectsTest, FrameRateWaitsOutAPauseInsteadOfDividingByZero) {
  Text* text = MakeText("FPS", "");
  auto* counter = text->object().AddComponent<FramerateCounter>();
  counter->updateInterval = 4 * k32;
  engine().Frame(k32);
  engine().Frame(k32);
  engine::Time::SetTimeScale(0);
  // With the scale at 0 these frames have no scaled duration, and a rate of one over it would be a
  // division by zero.
  for (int k = 0; k < 5; ++k) engine().Frame(k16);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(text->text, "");
  engine().Frame(k32);
  engine().Frame(k32);
  // Four frames at 32 make the mean. Counting the five paused ones as well would give 128 / 9,
  // about 14.
  EXPECT_EQ(text->text, "32 FPS");
}

// Behind a key the readout starts hidden; each press shows or hides it, and it keeps measuring
// while hidden, so it shows a fresh figure at once.
TEST_F(TextEffectsTest, FrameRateBehindAKeyShowsAndHidesOnEachPress) {
  Text* text = MakeText("FPS", "");
  auto* counter = text->object().AddComponent<FramerateCounter>();
  counter->toggleKey = engine::KeyCode::F3;
  counter->updateInterval = 2 * k32;
  engine().Frame(k32);
  EXPECT_FALSE(text->enabled()) << "hidden until asked for";
  engine().Frame(k32);
  // The text is disabled at this point, yet its figure has been updated.
  EXPECT_EQ(text->text, "32 FPS");
  engine::ScriptedInput::TapKey(engine::KeyCode::F3);
  engine().Frame(k32);
  EXPECT_TRUE(text->enabled());
  // A frame between the taps keeps the two presses apart.
  engine().Frame(k32);
  engine::ScriptedInput::TapKey(engine::KeyCode::F3);
  engine().Frame(k32);
  EXPECT_FALSE(text->enabled());
  // Clears the shared key state for the tests that follow.
  engine::ScriptedInput::ReleaseAll();
}

}  // namespace
