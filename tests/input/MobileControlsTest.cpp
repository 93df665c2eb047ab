/*
 * Drives on-screen buttons with scripted fingers and follows a press from the button through the
 * binding record to the vehicle or the player camera. The fixture builds a touch and a tilt
 * layout, both hidden, under one MobileControlManager; the stored preference and the accelerometer
 * then decide which one shows. The manager and player control may start in either order, and the
 * tests expect the same result from both. Pointer source, screen size and event log are set
 * globally, so whoever sets them here must also put them back.
 */
#include <string>

#include "cameras/ChildCameraPosition.h"
#include "engine/core/EventLog.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "input/InputTestScene.h"
#include "input/MobileControlManager.h"
#include "input/UIButton.h"

namespace input_test {
namespace {

using Action = UIButton::ButtonAction;
using Steer = PlayerControl::MobileSteerType;
using engine::Vec2;
using engine::ui::ScriptedPointerSource;

// On-screen controls on a 1280 x 720 canvas of the same size, so canvas units are pixels: a
// touch layout with steering buttons and a tilt layout without, both carrying accelerate,
// brake, nitro and switch camera at the same places, as the race scene has them.
class MobileControlsTest : public InputTest {
 protected:
  // With frames of 0.02 s and a button rate of 1.5 per second, a held button gains 0.03 a frame;
  // the expected values below rest on this.
  MobileControlsTest() {
    SetFrameTime(0.02f);
    engine::Screen::SetSize(1280, 720);
    engine::ui::EventSystem::SetPointerSource(&fingers);
  }
  ~MobileControlsTest() override {
    // The event system holds a pointer to the fingers member, so it must let go here, before that
    // member is destroyed.
    engine::ui::EventSystem::SetPointerSource(nullptr);
    engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
  }

  // Anchors and pivot all sit at (0, 0), so the position is the element's corner and sizeDelta its
  // full size. Centre depends on this.
  engine::SceneObject* Element(const std::string& name, engine::SceneObject* parent, float x, float y, float w, float h) {
    engine::SceneObject* object = Create(name, parent);
    auto* rect = object->AddComponent<engine::ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = {x, y};
    rect->sizeDelta = {w, h};
    return object;
  }

  UIButton* Button(const std::string& name, Action action, engine::SceneObject* panel, float x, float y) {
    // The fixed size of 120 leaves a gap of 10 between the steering buttons, which start at 0 and
    // 130.
    engine::SceneObject* object = Element(name, panel, x, y, 120, 120);
    object->AddComponent<engine::ui::Image>();
    auto* button = object->AddComponent<UIButton>();
    button->buttonAction = action;
    return button;
  }

  engine::SceneObject* Layout(const std::string& name, bool steering) {
    engine::SceneObject* panel = Element(name, controls, 0, 0, 1280, 720);
    // Hidden before its buttons are added, so a layout is built inactive and stays so until a test
    // or the manager shows it.
    panel->SetActive(false);
    if (steering) {
      Button("Steer Left", Action::SteerLeft, panel, 0, 0);
      Button("Steer Right", Action::SteerRight, panel, 130, 0);
    }
    Button("Brake", Action::Brake, panel, 900, 0);
    Button("Accelerate", Action::Accelerate, panel, 1100, 0);
    Button("Nitro", Action::Nitro, panel, 900, 200);
    Button("Switch Camera", Action::SwitchCamera, panel, 1150, 400);
    return panel;
  }

  // Replaces the fixture's pointers to the controls and layouts. After NewScene the old ones are
  // stale until this runs again.
  void BuildControls() {
    Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::SceneObject* canvas = Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    controls = Element("Mobile Controls", canvas, 0, 0, 1280, 720);
    // Level data sets the fields before the manager is created; so does this.
    controls->SetActive(false);
    manager = controls->AddComponent<MobileControlManager>();
    touch = Layout("Touch", true);
    tilt = Layout("Tilt", false);
    manager->touchPanel = touch;
    manager->tiltPanel = tilt;
    controls->SetActive(true);
  }

  UIButton* In(engine::SceneObject* panel, const std::string& name) const {
    // Gives null for a missing child as well as for one without a UIButton. The layout tests use
    // this to expect null steering entries for the tilt layout.
    engine::SceneObject* object = panel->Find(name);
    return object ? object->GetComponent<UIButton>() : nullptr;
  }
  // The middle of a button, in screen pixels.
  static Vec2 Centre(const UIButton* button) {
    // Leaves out the parents' offsets, which works because the panels and their parent sit at (0,
    // 0). Brake at (900, 0) gives (960, 60).
    const auto* rect = button->GetComponent<engine::ui::RectTransform>();
    return rect->anchoredPosition + rect->sizeDelta * 0.5f;
  }

  ScriptedPointerSource fingers;
  engine::SceneObject* controls = nullptr;
  MobileControlManager* manager = nullptr;
  engine::SceneObject* touch = nullptr;
  engine::SceneObject* tilt = nullptr;
};

TEST_F(MobileControlsTest, AHeldButtonRisesToOneInTwoThirdsOfASecondAndFallsBackAsFast) {
  BuildControls();
  // Shown by hand, with no vehicle or player control in the scene: only the button's own behaviour
  // is under test.
  touch->SetActive(true);
  UIButton* accelerate = In(touch, "Accelerate");
  RunFrames(1);
  fingers.Down(1, Centre(accelerate));
  RunFrames(10);  // 0.2 s
  EXPECT_TRUE(accelerate->buttonPressed);
  // 10 frames x 0.02 s x 1.5 per second = 0.3.
  EXPECT_NEAR(accelerate->inputValue, 0.3f, 1e-4f);
  RunFrames(30);
  // Another 30 frames would add 0.9 and reach 1.2, so the exact 1 shows the upper limit; the fall
  // to exactly 0 below shows the lower one.
  EXPECT_EQ(accelerate->inputValue, 1.0f);
  fingers.Up(1, Centre(accelerate));
  RunFrames(10);
  EXPECT_FALSE(accelerate->buttonPressed);
  EXPECT_NEAR(accelerate->inputValue, 0.7f, 1e-4f);
  RunFrames(30);
  EXPECT_EQ(accelerate->inputValue, 0.0f);

  // A tap shorter than a frame moves the value by one frame's step at most.
  fingers.Down(2, Centre(accelerate));
  fingers.Up(2, Centre(accelerate));
  RunFrames(1);
  EXPECT_FALSE(accelerate->buttonPressed);
  // One step is 0.03. The bound also allows 0, since press and release both arrive before the
  // frame runs.
  EXPECT_LE(accelerate->inputValue, 0.02f * 1.5f);
}

TEST_F(MobileControlsTest, AButtonStaysDownUntilItsLastFingerLiftsAndComesBackReleasedAfterHiding) {
  BuildControls();
  touch->SetActive(true);
  UIButton* brake = In(touch, "Brake");
  RunFrames(1);
  fingers.Down(1, Centre(brake));
  // 20 to the right is x = 980, still inside the button, which spans 900 to 1020.
  fingers.Down(2, Centre(brake) + Vec2(20, 0));
  RunFrames(1);
  fingers.Up(1, Centre(brake));
  RunFrames(1);
  EXPECT_TRUE(brake->buttonPressed) << "the second thumb is still on it";

  touch->SetActive(false);
  RunFrames(1);
  // The lift happens while the button is inactive. A finger remembered from before the hiding
  // would leave the brake stuck on once the layout returns.
  fingers.Up(2, Centre(brake));
  RunFrames(1);
  touch->SetActive(true);
  RunFrames(1);
  EXPECT_FALSE(brake->buttonPressed) << "its finger lifted while it was hidden";
}

TEST_F(MobileControlsTest, TheStoredLayoutShowsAndItsButtonsEndInTheBindingRecordWhicheverStartsFirst) {
  struct Case {
    const char* stored;  // nullptr: a first start
    bool touchShown, tiltShown;
    Steer steer;
    bool accelerometer = true;
  };
  // Tilt on a device without an accelerometer could not steer: that race steers by touch.
  const Case cases[] = {{nullptr, true, false, Steer::TouchSteer},
                        {"Touch", true, false, Steer::TouchSteer},
                        {"Tilt", false, true, Steer::TiltToSteer},
                        {"Tilt", true, false, Steer::TouchSteer, false}};
  for (const bool spawnedLater : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.stored ? c.stored : "first start") + (spawnedLater ? ", spawned later" : "") +
                   (c.accelerometer ? "" : ", no accelerometer"));
      engine().NewScene("Layouts");
      // Set for each case, because the last one turns the sensor off and the next pass starts over
      // with cases that need it.
      engine::InputFeed::AccelerometerPresent(c.accelerometer);
      // A fresh log per case, so the count of tilt messages below covers this case alone.
      engine::EventLog events;
      engine::EventLog::SetCurrent(&events);
      // Clears the choice left by the previous case; the first-start case needs the key to be
      // absent.
      prefs().DeleteAll();
      if (c.stored) prefs().SetString("MobileControlType", c.stored);
      if (spawnedLater) {
        // The race manager spawns the player's vehicle in its own start-up, after the HUD.
        BuildControls();
        // Lets the manager start while there is still no vehicle, so the steer type and the
        // buttons must be passed on later.
        RunFrames(1);
        Build(PlayerControl::InputTypes::Mobile);
      } else {
        Build(PlayerControl::InputTypes::Mobile);
        BuildControls();
      }
      // Starts from the opposite steer type, so the expected value can only appear if it was
      // written during start-up.
      control->mobileSteerType = c.steer == Steer::TouchSteer ? Steer::TiltToSteer : Steer::TouchSteer;
      vehicle->tag = "Player";
      // The single extra camera placement gives the switch button two views to step between: this
      // one at index 0 and the chase view at -1.
      Create("Cab", vehicle)->AddComponent<ChildCameraPosition>();
      RunFrames(2);

      // A first start stores "Touch". Falling back to touch for want of a sensor leaves the stored
      // "Tilt" alone.
      EXPECT_EQ(prefs().GetString("MobileControlType"), c.stored ? c.stored : "Touch");
      int told = 0;
      for (const auto& event : events.Events()) {
        told += event["event"] == "info" && event["text"] == "No tilt sensor here: steer with the touch buttons";
      }
      // The log is a local of this loop pass, so it must be detached before it goes out of scope.
      engine::EventLog::SetCurrent(nullptr);
      EXPECT_EQ(told, c.accelerometer ? 0 : 1) << "the player is told why tilt does not steer";
      EXPECT_EQ(touch->activeSelf(), c.touchShown);
      EXPECT_EQ(tilt->activeSelf(), c.tiltShown);
      EXPECT_EQ(control->mobileSteerType, c.steer);
      engine::SceneObject* shown = c.touchShown ? touch : tilt;
      const InputManager::MobileInput& record = bindings->mobileInput;
      EXPECT_EQ(record.accelerate.get(), In(shown, "Accelerate"));
      EXPECT_EQ(record.brake.get(), In(shown, "Brake"));
      EXPECT_EQ(record.nitro.get(), In(shown, "Nitro"));
      // For the tilt layout both sides are null: it has no steering buttons, and none may be taken
      // from the hidden touch layout.
      EXPECT_EQ(record.steerLeft.get(), In(shown, "Steer Left"));
      EXPECT_EQ(record.steerRight.get(), In(shown, "Steer Right"));
      EXPECT_EQ(record.handBrake.get(), nullptr);

      // The switch-camera button of the visible layout steps the player camera's views.
      const Vec2 at = Centre(In(shown, "Switch Camera"));
      fingers.Down(1, at);
      // Down and up before the same frame make a complete click.
      fingers.Up(1, at);
      RunFrames(1);
      // A handler registered twice would step to 0 and straight on to -1 with this one click.
      EXPECT_EQ(camera->index, 0);
      EXPECT_EQ(camera->cameraMode, CameraMode::Fixed);
      fingers.Down(1, at);
      fingers.Up(1, at);
      RunFrames(1);
      EXPECT_EQ(camera->index, -1) << "one step per click however often the buttons were collected";
    }
  }
}

TEST_F(MobileControlsTest, AnUnknownStoredLayoutLeavesBothLayoutsAsTheSceneHasThem) {
  prefs().SetString("MobileControlType", "Joystick");
  BuildControls();
  // Shown by hand against a steer type of touch, so the checks can tell that neither the layouts
  // nor the steer type were changed.
  tilt->SetActive(true);
  Build(PlayerControl::InputTypes::Automatic);
  control->mobileSteerType = Steer::TouchSteer;
  RunFrames(2);
  EXPECT_FALSE(touch->activeSelf());
  EXPECT_TRUE(tilt->activeSelf());
  EXPECT_EQ(control->mobileSteerType, Steer::TouchSteer);
  EXPECT_EQ(prefs().GetString("MobileControlType"), "Joystick");
  // Buttons are collected from the layout that is visible, even when the stored name matches
  // neither.
  EXPECT_EQ(bindings->mobileInput.accelerate.get(), In(tilt, "Accelerate"));
}

TEST_F(MobileControlsTest, OnTheDesktopPathNoLayoutShowsAndNoButtonIsCollected) {
  BuildControls();
  Build(PlayerControl::InputTypes::Desktop);
  RunFrames(2);
  EXPECT_FALSE(touch->activeSelf());
  EXPECT_FALSE(tilt->activeSelf());
  EXPECT_EQ(bindings->mobileInput.accelerate.get(), nullptr);
}

TEST_F(MobileControlsTest, TouchSteeringIsRightMinusLeftAndNitroLastsExactlyAsLongAsTheFinger) {
  prefs().SetString("MobileControlType", "Touch");
  BuildControls();
  Build(PlayerControl::InputTypes::Mobile);
  RunFrames(2);
  UIButton* left = In(touch, "Steer Left");
  UIButton* right = In(touch, "Steer Right");
  fingers.Down(1, Centre(right));
  RunFrames(10);
  // Only the right button is held: 10 frames x 0.03 = 0.3, minus 0 for the left.
  EXPECT_NEAR(car->steerInput, 0.3f, 1e-4f);
  fingers.Down(2, Centre(left));
  // Long enough for both to reach their limit: the left alone would gain 1.2. The difference is
  // then exactly 1 - 1 = 0.
  RunFrames(40);
  EXPECT_EQ(right->inputValue, 1.0f);
  EXPECT_EQ(left->inputValue, 1.0f);
  EXPECT_EQ(car->steerInput, 0.0f) << "both held cancel out";

}

// The nitro button on a bus and on a bike (which has no car controller for it to reach).
class MobileNitroTest : public MobileControlsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MobileNitroTest, NitroLastsExactlyAsLongAsTheFinger) {
  const bool onBike = GetParam();
  prefs().SetString("MobileControlType", "Touch");
  BuildControls();
  Build(PlayerControl::InputTypes::Mobile, true, onBike);
  RunFrames(2);
  // Build creates only one of the two controllers and leaves the other pointer null, so the choice
  // must follow onBike.
  auto nitroOn = [&] { return onBike ? bike->usingNitro : car->usingNitro; };
  UIButton* nitro = In(touch, "Nitro");
  fingers.Down(3, Centre(nitro));
  RunFrames(1);
  // After one frame a rising value would be just 0.03, so nitro has to follow the pressed state
  // and not the eased value.
  EXPECT_TRUE(nitroOn()) << "from the first frame, not rising";
  RunFrames(2);
  EXPECT_TRUE(nitroOn());
  fingers.Up(3, Centre(nitro));
  RunFrames(1);
  EXPECT_FALSE(nitroOn());
}

// Bool() runs the suite with false and then true, named Bus and Bike in the test output.
INSTANTIATE_TEST_SUITE_P(Vehicles, MobileNitroTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Bike" : "Bus"); });

}  // namespace
}  // namespace input_test
