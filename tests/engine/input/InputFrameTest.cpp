/*
 * Checks when input events become readable and for how long, by queuing them through ScriptedInput
 * and reading them back through the static Input calls. A queued event does not show until a frame
 * has run, so the tests send events, run a frame and then read. Down and up flags last for one
 * frame, while a held key or a resting finger carries on until another event changes it. Input's
 * state is reached without an engine object, so the last test checks that a new engine does not
 * inherit it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "support/EngineTest.h"

namespace engine {
namespace {

using testing_support::EngineTest;

// Counts the frames and physics steps in which the space bar reads as gone down.
class DownProbe : public Component {
 public:
  int steps = 0;
  int updates = 0;
  static void Describe(TypeBuilder<DownProbe>&) {}

 protected:
  void OnPhysicsStep() override { steps += Input::GetKeyDown(KeyCode::Space) ? 1 : 0; }
  void OnUpdate() override { updates += Input::GetKeyDown(KeyCode::Space) ? 1 : 0; }
};

struct KeyRead {
  bool held, down, up;
};

// The values must stay in the order of KeyRead's fields, since they are matched by position.
KeyRead Read(KeyCode key) { return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)}; }

// EXPECT rather than ASSERT lets one call report all three flags, and the label tells which moment
// of the test failed.
void ExpectRead(KeyCode key, KeyRead expected, const std::string& when) {
  const KeyRead read = Read(key);
  EXPECT_EQ(read.held, expected.held) << when << ": held";
  EXPECT_EQ(read.down, expected.down) << when << ": down";
  EXPECT_EQ(read.up, expected.up) << when << ": up";
}

using InputFrameTest = EngineTest;

TEST_F(InputFrameTest, DownAndUpHoldForExactlyTheFrameAfterTheEvent) {
  ScriptedInput::PressKey(KeyCode::Space);
  // The press is already queued here, but no frame has taken it in.
  ExpectRead(KeyCode::Space, {false, false, false}, "before any frame");
  RunFrames(1);
  ExpectRead(KeyCode::Space, {true, true, false}, "frame after the press");
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::anyKeyDown());
  RunFrames(1);
  ExpectRead(KeyCode::Space, {true, false, false}, "held on");
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::anyKey());
  ScriptedInput::ReleaseKey(KeyCode::Space);
  RunFrames(1);
  ExpectRead(KeyCode::Space, {false, false, true}, "frame after the release");
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  RunFrames(1);
  ExpectRead(KeyCode::Space, {false, false, false}, "after that");
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputFrameTest, APressShorterThanAFrameStillShowsDownAndUp) {
  ScriptedInput::TapKey(KeyCode::Return);
  RunFrames(1);
  // Press and release fall in the same frame, so both edges show while held gives the state at the
  // end, which is released.
  ExpectRead(KeyCode::Return, {false, true, true}, "frame after the tap");
  RunFrames(1);
  ExpectRead(KeyCode::Return, {false, false, false}, "next frame");
}

TEST_F(InputFrameTest, EveryReaderInTheFrameSeesTheSameDown) {
  SetFrameTime(0.05f);  // two and a half physics steps a frame
  auto* probe = Create("Probe")->AddComponent<DownProbe>();
  RunFrames(2);
  ScriptedInput::PressKey(KeyCode::Space);
  RunFrames(5);
  // Five frames follow the press, but the flag may count in one of them.
  EXPECT_EQ(probe->updates, 1);
  // At 2.5 steps a frame, a single frame holds two or three steps. A flag cleared by the first
  // step would give 1, and one lasting two frames would give about 5.
  EXPECT_GE(probe->steps, 2);  // the steps of that one frame
  EXPECT_LE(probe->steps, 3);
}

TEST_F(InputFrameTest, MouseButtonsAreKeysToo) {
  ScriptedInput::PressMouseButton(1);
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Indices outside the range of buttons read as not pressed instead of failing.
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetMouseButton(99));
}

TEST_F(InputFrameTest, TwoFingersAtOnceGoThroughTheirPhases) {
  using P = TouchPhase;
  struct Expected {
    int id;
    P phase;
    Vec2 position;
    Vec2 delta;
  };
  auto expectTouches = [](const std::vector<Expected>& expected, const std::string& when) {
    const auto& touches = Input::touches();
    // The size check comes first because the loop indexes touches by the expected count. A failed
    // ASSERT leaves just this lambda, so the later stages of the test still run.
    ASSERT_EQ(touches.size(), expected.size()) << when;
    EXPECT_EQ(Input::touchCount(), static_cast<int>(expected.size())) << when;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(touches[k].fingerId, expected[k].id) << when << ", touch " << k;
      EXPECT_EQ(touches[k].phase, expected[k].phase) << when << ", touch " << k;
      EXPECT_EQ(touches[k].position, expected[k].position) << when << ", touch " << k;
      EXPECT_EQ(touches[k].deltaPosition, expected[k].delta) << when << ", touch " << k;
    }
  };

  ScriptedInput::BeginTouch(7, {100, 50});
  ScriptedInput::BeginTouch(3, {900, 60});
  RunFrames(1);
  // Touches are compared by index, so their order counts too: finger 7 began first and stays ahead
  // of finger 3.
  expectTouches({{7, P::Began, {100, 50}, {0, 0}}, {3, P::Began, {900, 60}, {0, 0}}}, "both down");

  ScriptedInput::MoveTouch(7, {120, 40});
  RunFrames(1);
  // The delta is the change since the last frame: 120 - 100 = 20 and 40 - 50 = -10.
  expectTouches({{7, P::Moved, {120, 40}, {20, -10}}, {3, P::Stationary, {900, 60}, {0, 0}}}, "one moves");

  ScriptedInput::EndTouch(3);
  ScriptedInput::MoveTouch(7, {120, 40});  // reported again without moving
  RunFrames(1);
  // A lifted finger stays listed for one frame as Ended, at its last position.
  expectTouches({{7, P::Stationary, {120, 40}, {0, 0}}, {3, P::Ended, {900, 60}, {0, 0}}}, "one lifts");

  ScriptedInput::BeginTouch(3, {500, 500});
  ScriptedInput::EndTouch(3);  // a tap inside one frame
  RunFrames(1);
  // Unlike a tapped key, a tapped finger does not show both edges at once: Began comes now and
  // Ended waits for the next frame.
  expectTouches({{7, P::Stationary, {120, 40}, {0, 0}}, {3, P::Began, {500, 500}, {0, 0}}}, "a quick tap");
  RunFrames(1);
  expectTouches({{7, P::Stationary, {120, 40}, {0, 0}}, {3, P::Ended, {500, 500}, {0, 0}}}, "the tap ends");

  ScriptedInput::CancelTouch(7);
  RunFrames(1);
  expectTouches({{7, P::Canceled, {120, 40}, {0, 0}}}, "canceled");
  RunFrames(1);
  expectTouches({}, "all gone");
}

TEST_F(InputFrameTest, AccelerationReadsFromTheNextFrame) {
  EXPECT_EQ(Input::acceleration(), Vec3(0, 0, 0));
  ScriptedInput::SetAcceleration({1.4f, -0.2f, -0.9f});
  EXPECT_EQ(Input::acceleration(), Vec3(0, 0, 0));
  RunFrames(1);
  EXPECT_EQ(Input::acceleration(), Vec3(1.4f, -0.2f, -0.9f));
}

TEST_F(InputFrameTest, ANewEngineStartsWithNothingHeld) {
  ScriptedInput::PressKey(KeyCode::W);
  ScriptedInput::SetAxis("Horizontal", 1);
  RunFrames(1);
  // Without proof that W was held, the false read further down would show nothing.
  ASSERT_TRUE(Input::GetKey(KeyCode::W));
  Engine fresh(OMNIBUS_TEST_ASSETS);
  fresh.Frame(1.0f / 60);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

}  // namespace
}  // namespace engine
