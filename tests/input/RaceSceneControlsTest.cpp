/*
 * Plays the race scene from scripted keys, pad buttons and touches, and checks what comes out at
 * the far end: the car's inputs, the bus's movement, the race state and the respawn events.
 * StartRace loads the scene and fills the pointers that the tests and helpers share, so it comes
 * before everything that reads them. RunUntilStart then plays out the countdown, after which the
 * player's control must be enabled. Tests for the phone switch to the mobile controls in between
 * or later, since StartRace insists on the desktop ones. Input is set first and takes effect in
 * the frames run after it.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "input/PlayerControl.h"
#include "input/UIButton.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"

namespace input_test {
namespace {

using engine::ScriptedInput;
using engine::Vec3;

// The shipped race scene on the Speedway (the circuit race's layout), the player's bus driven
// by its own player control from scripted input.
class RaceSceneControlsTest : public testing_support::GameTest {
 protected:
  // At 0.02 s a frame, 50 frames make one second; the frame limits in the loops below are counted
  // on that.
  RaceSceneControlsTest() : events_(log_) { SetFrameTime(0.02f); }
  // Scripted input is static, so a key or finger still held here would carry over into the next
  // test.
  ~RaceSceneControlsTest() override { ScriptedInput::ReleaseAll(); }

  // The race type is set between loading and the first frame: the manager's instance is there by
  // then, and the first frame already runs as a circuit race.
  void StartRace() {
    engine().LoadScene("GamePlay 1");
    RaceManager::instance->_raceType = RaceManager::RaceType::Circuit;
    RunFrames(1);
    player = scene().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    stats = player->GetComponent<Statistics>();
    car = player->GetComponent<Car_Controller>();
    control = player->GetComponent<PlayerControl>();
    ASSERT_TRUE(stats && car && control);
    ASSERT_EQ(control->inputType, PlayerControl::InputTypes::Desktop) << "the desktop reads keys and pads";
  }

  // Allows 1000 frames, 20 s, for the countdown. The loop also ends when the limit runs out, so
  // the assert after it tells a start from a timeout.
  void RunUntilStart() {
    for (int frame = 0; frame < 1000 && !RaceManager::instance->raceStarted; ++frame) RunFrames(1);
    ASSERT_TRUE(RaceManager::instance->raceStarted);
    ASSERT_TRUE(control->enabled());
  }

  // The player's respawns: an opponent that comes to grief on its own is not the player's doing.
  int Respawns() const {
    // Each comparison adds 0 or 1. The total runs from the start of the test and is not reset, so
    // a second check in one test has to include the respawns of the first.
    int count = 0;
    for (const auto& event : log_.Events()) {
      count += event["event"] == "respawn" && event.value("racer", "") == RaceManager::RacerLabel(*stats);
    }
    return count;
  }

  const std::vector<engine::SceneObject*>& Nodes() const { return RaceManager::instance->pathContainer->children(); }
  // A node that is not on the path, null included, gives the number of nodes, one past the last
  // valid index.
  int NodeIndex(const engine::SceneObject* node) const {
    const auto& nodes = Nodes();
    return static_cast<int>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
  }

  // Where a button of the race HUD is on screen.
  engine::Vec2 Centre(const std::string& path) {
    engine::SceneObject* button = scene().FindPath(path);
    EXPECT_NE(button, nullptr) << path;
    // A function that returns a value cannot use ASSERT, so a missing button is recorded as a
    // failure and the corner of the screen is returned in place of a null dereference.
    if (!button) return {0, 0};
    const auto rect = engine::ui::UILayout::ScreenRect(*button, static_cast<float>(engine::Screen::width()),
                                                       static_cast<float>(engine::Screen::height()));
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
  }

  engine::SceneObject* player = nullptr;
  Statistics* stats = nullptr;
  Car_Controller* car = nullptr;
  PlayerControl* control = nullptr;

 private:
  // Declared before events_, which is built from it: members are constructed in this order and
  // destroyed in reverse, so the log outlives its user.
  engine::EventLog log_;
  engine::ScopedEventLog events_;
};

// The angle about the vertical axis: 0 along +z and growing towards +x, so (1, 0, 1) gives about
// 0.785. For a point in the bus's own space it is the steering error, positive to the right.
float Heading(const Vec3& direction) { return std::atan2(direction.x, direction.z); }

TEST_F(RaceSceneControlsTest, TheNamedAxesDriveThePlayersBusThroughTheFirstBend) {
  StartRace();
  // The first bend: from the first node that turns off the start straight to the first one
  // heading back the other way.
  const auto& nodes = Nodes();
  const int count = static_cast<int>(nodes.size());
  // The unit vector from node k to the next, with the last node leading to the first. Its z is the
  // cosine of the angle to the start straight, and 0.99 below means within about 8 degrees.
  auto direction = [&](int k) {
    return glm::normalize(nodes[(k + 1) % count]->transform().position() - nodes[k]->transform().position());
  };
  int bendStart = 1;
  while (bendStart < count && direction(bendStart).z > 0.99f) ++bendStart;
  int bendEnd = bendStart;
  while (bendEnd < count && direction(bendEnd).z > -0.99f) ++bendEnd;
  ASSERT_LT(bendEnd, count);
  ASSERT_GT(bendEnd - bendStart, 10) << "a half-circle of 110 m radius";
  RunUntilStart();

  std::set<int> passed;
  bool reached = false;
  const auto* body = player->GetComponent<engine::Rigidbody>();
  // At most 90 s of driving. The set is filled at the top of the body, before the frame runs, so a
  // node passed in the last frame is added after the loop.
  for (int frame = 0; frame < 90 * 50 && !passed.count(bendEnd); ++frame) {
    // A test-side autopilot: aim at the node three ahead of the last one passed, hold about
    // 18 m/s, and say so through the axes a player's keys move.
    const int last = NodeIndex(stats->lastPassedNode.get());
    passed.insert(last);
    // Before a node of the path has been passed, last equals count, and (count + 3) % count aims
    // at node 3.
    const Vec3 aim = player->transform().InverseTransformPoint(nodes[(last + 3) % count]->transform().position());
    const float speed = glm::length(body->velocity());
    // Full lock is reached at an error of 0.4 radians; a smaller one steers in proportion, so 0.1
    // gives 0.25.
    ScriptedInput::SetAxis("Horizontal", std::clamp(Heading(aim) * 2.5f, -1.0f, 1.0f));
    // Between 18 and 21 m/s the bus coasts, which keeps the autopilot from flipping between
    // throttle and brake.
    ScriptedInput::SetAxis("Vertical", speed < 18 ? 1.0f : speed > 21 ? -0.5f : 0.0f);
    RunFrames(1);
    // Latched over the whole drive, because the vertical axis rests at zero on coasting frames.
    reached = reached || car->motorInput + car->brakeInput > 0;
  }
  passed.insert(NodeIndex(stats->lastPassedNode.get()));
  // Reaching the end is not enough: every node of the bend must have been the last one passed at
  // the end of some frame, so a cut corner fails.
  for (int k = bendStart; k <= bendEnd; ++k) EXPECT_TRUE(passed.count(k)) << "node " << k << " of the bend";
  EXPECT_EQ(Respawns(), 0);
  EXPECT_TRUE(reached) << "the player's inputs reached the bus";
}

TEST_F(RaceSceneControlsTest, AHeldControllerRespawnButtonAsksEveryFrameTheKeyboardOncePerPress) {
  StartRace();
  RunUntilStart();
  ASSERT_TRUE(stats->lastPassedNode);
  ScriptedInput::ConnectGamepad();
  ScriptedInput::PressButton(engine::GamepadButton::Y);
  RunFrames(5);
  // One respawn for each of the five frames the button is held.
  EXPECT_EQ(Respawns(), 5);
  ScriptedInput::ReleaseButton(engine::GamepadButton::Y);
  RunFrames(1);

  ScriptedInput::PressKey(engine::KeyCode::Return);
  RunFrames(5);
  EXPECT_EQ(control->inputController, PlayerControl::InputController::Keyboard);
  // Five from the pad and one from the key, though Return was held for five frames as well. The
  // pad is still connected, so the control has to change over to the keyboard by itself.
  EXPECT_EQ(Respawns(), 6);
}

TEST_F(RaceSceneControlsTest, TwoFingersOnAccelerateAndSteerRightDriveTheBusForwardAndToTheRight) {
  StartRace();
  control->UseMobileControls();  // the phone's path; the first start stores "Touch"
  RunUntilStart();
  const std::string touch = "HUD/Race Panel/Mobile Controls/Touch/";
  ASSERT_TRUE(scene().FindPath(touch)->activeInHierarchy());
  const Vec3 start = player->transform().position();
  const Vec3 forward = player->transform().forward();
  const float heading = Heading(forward);

  ScriptedInput::BeginTouch(0, Centre(touch + "Accelerate"));
  ScriptedInput::BeginTouch(1, Centre(touch + "Steer Right"));
  RunFrames(1);
  ScriptedInput::MoveTouch(1, Centre(touch + "Steer Right") + engine::Vec2(6, 3));  // a thumb never holds still
  RunSeconds(2.5);  // before the turn reaches the barrier on the right
  EXPECT_EQ(car->motorInput, 1.0f);
  EXPECT_EQ(car->steerInput, 1.0f);

  const Vec3 moved = player->transform().position() - start;
  EXPECT_GT(glm::dot(moved, forward), 5.0f) << "forward";
  // Up crossed with forward points right in these axes: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  const Vec3 right = glm::normalize(glm::cross(engine::math::kUp, forward));
  EXPECT_GT(glm::dot(moved, right), 1.0f) << "to the right";
  const float turned = Heading(player->transform().forward()) - heading;
  // The remainder folds the difference into -pi to pi. A turn from 3.1 to -3.1 is -6.2 as
  // subtracted, but about 0.08 once folded.
  EXPECT_GT(std::remainder(turned, 2 * 3.14159265f), 0.05f) << "turned clockwise seen from above";

  ScriptedInput::EndTouch(0);
  ScriptedInput::EndTouch(1);
  RunSeconds(1);
  EXPECT_EQ(car->motorInput, 0.0f);
  EXPECT_EQ(car->steerInput, 0.0f);
}

// The message line and the countdown's digits share a place: on a phone without a tilt sensor
// the word that tilt cannot steer waits for the digits to clear, and then it is read.
TEST_F(RaceSceneControlsTest, TheNoTiltWordWaitsForTheCountdownToClear) {
  // Stored before the scene loads, so the controls find the choice when they start.
  prefs().SetString("MobileControlType", "Tilt");
  StartRace();
  control->UseMobileControls();
  const auto* line = scene().FindPath("HUD/Race Panel/Race Info")->GetComponent<engine::ui::Text>();
  const auto* count = scene().FindPath("HUD/Race Panel/Countdown")->GetComponent<engine::ui::Text>();
  ASSERT_TRUE(line && count);
  const std::string word = "No tilt sensor here: steer with the touch buttons";
  // Shows that digits did appear; without it the overlap check would pass on a countdown that
  // stayed blank.
  bool counted = false;
  // Negative means not shown yet, and the loop stops at the first showing. A word already there on
  // frame 0 gives 0 and fails the later check.
  float shownAt = -1;
  for (int frame = 0; frame < 1500 && shownAt < 0; ++frame) {
    RunFrames(1);
    counted |= !count->text.empty();
    EXPECT_FALSE(line->text == word && !count->text.empty()) << "over the digit " << count->text;
    if (line->text == word) shownAt = frame * 0.02f;
  }
  EXPECT_TRUE(counted);
  EXPECT_GT(shownAt, 0) << "told once the race is on";
  EXPECT_TRUE(RaceManager::instance->raceStarted);
}

TEST_F(RaceSceneControlsTest, TheOnScreenRespawnButtonPutsTheBusBackOnce) {
  StartRace();
  control->UseMobileControls();
  RunUntilStart();
  const engine::Vec2 at = Centre("HUD/Race Panel/Mobile Controls/Touch/Respawn");
  ScriptedInput::BeginTouch(0, at);
  // The finger stays down for three frames and still counts as one press, unlike the held pad
  // button.
  RunFrames(3);
  ScriptedInput::EndTouch(0);
  RunFrames(3);
  EXPECT_EQ(Respawns(), 1);
}

TEST_F(RaceSceneControlsTest, EscapeAndTheOnScreenPauseButtonPauseTheRace) {
  using State = RaceManager::RaceState;
  StartRace();
  RunUntilStart();
  ScriptedInput::TapKey(engine::KeyCode::Escape);
  RunFrames(1);
  EXPECT_EQ(RaceManager::instance->_raceState, State::Paused);
  ScriptedInput::TapKey(engine::KeyCode::Escape);
  RunFrames(1);
  EXPECT_EQ(RaceManager::instance->_raceState, State::Racing);

  // The race is running again here, so the on-screen button starts from the same state as the
  // Escape key did.
  control->UseMobileControls();
  const engine::Vec2 at = Centre("HUD/Race Panel/Mobile Controls/Touch/Pause");
  ScriptedInput::BeginTouch(0, at);
  RunFrames(1);
  ScriptedInput::EndTouch(0);
  RunFrames(1);
  EXPECT_EQ(RaceManager::instance->_raceState, State::Paused);
}

}  // namespace
}  // namespace input_test
