/*
 * Feeds SDL events to an SdlInput and checks what Input reports after the next frame. Keyboard,
 * mouse and touch events are filled in by hand and passed straight to Handle, while controller
 * changes go through SDL's own queue and are drained by Pump. The cases cover the conversions on
 * the way: key positions to key codes, top-left to bottom-left coordinates, and pad axes to the
 * range -1 to 1.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "support/EngineTest.h"

namespace engine {
namespace {

// The SDL source fed with made-up window events and SDL's virtual game controllers, so the
// controller layer and hot-plugging run for real without a pad on the desk.
class SdlInputTest : public testing_support::EngineTest {
 protected:
  ~SdlInputTest() override {
    // Virtual pads belong to SDL, not to the fixture, and would still be plugged in for the next
    // test. Counting down keeps the remaining indices valid, since a detach moves later devices
    // down by one.
    for (int k = SDL_NumJoysticks() - 1; k >= 0; --k) {
      if (SDL_JoystickIsVirtual(k)) SDL_JoystickDetachVirtual(k);
    }
  }

  // Everything SDL has queued, through the source, then one frame.
  void Pump() {
    // Polling also makes SDL update its joysticks, which is what turns the virtual button and axis
    // settings into events.
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.Handle(event);
    RunFrames(1);
  }

  static int AttachPad() {
    // Gives the new pad's device index, or a negative number on failure, which the callers check.
    return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  }
  static SDL_Joystick* Pad(int deviceIndex) {
    // A pad that is already open is found by its instance id and reused. One that nobody has
    // opened yet gives null here and is opened now.
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    return pad ? pad : SDL_JoystickOpen(deviceIndex);
  }

  static SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    // The event starts zeroed and gets a scancode but no keycode, so a mapping that went by the
    // key's symbol would find nothing.
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = code;
    event.key.repeat = repeat ? 1 : 0;
    return event;
  }

  SdlInput input;
};

TEST_F(SdlInputTest, KeysArriveByPositionAndRepeatsAreNotPresses) {
  struct Case {
    SDL_Scancode code;
    KeyCode key;
  };
  const Case cases[] = {{SDL_SCANCODE_W, KeyCode::W},           {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
                        {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
                        {SDL_SCANCODE_0, KeyCode::Alpha0},      {SDL_SCANCODE_9, KeyCode::Alpha9},
                        {SDL_SCANCODE_LEFT, KeyCode::LeftArrow}, {SDL_SCANCODE_F12, KeyCode::F12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    input.Handle(Key(SDL_KEYDOWN, c.code));
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    input.Handle(Key(SDL_KEYUP, c.code));
    input.Handle(Key(SDL_KEYDOWN, c.code, true));  // auto-repeat after the release: ignored
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    // The repeat came after the release, so taking it for a press would leave the key held here.
    EXPECT_FALSE(Input::GetKey(c.key));
  }
}

TEST_F(SdlInputTest, TheMouseIsMeasuredFromTheBottomLeft) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 200;
  motion.motion.y = 20;
  motion.motion.xrel = 10;
  motion.motion.yrel = 5;  // down the window
  input.Handle(motion);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_RIGHT;
  input.Handle(click);
  RunFrames(1);
  // SDL counts y down from the top, so 20 becomes height - 20.
  EXPECT_EQ(Input::mousePosition(), Vec2(200, Screen::height() - 20));
  // Both axes scale the motion by a tenth: 10 gives 1, and 5 down the window gives -0.5 because up
  // is positive.
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 1, 1e-5f);
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -0.5f, 1e-5f);
  // SDL numbers the right button 3, while Input calls it 1.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
}

TEST_F(SdlInputTest, FingersAreMeasuredInScreenPixels) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 4;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  input.Handle(finger);
  RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].fingerId, 4);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
  // SDL gives finger positions as fractions of the window from the top, so y = 0.25 lies at 0.75
  // of the height from the bottom.
  EXPECT_EQ(Input::touches()[0].position, Vec2(0.25f * Screen::width(), 0.75f * Screen::height()));
}

TEST_F(SdlInputTest, TheFirstControllerPluggedInIsReadUntilItGoes) {
  const int first = AttachPad();
  ASSERT_GE(first, 0) << SDL_GetError();
  // Pumping between the two attaches makes sure the first pad is taken up before the second one
  // exists.
  Pump();
  ASSERT_TRUE(Input::gamepadConnected());
  const int second = AttachPad();
  ASSERT_GE(second, 0) << SDL_GetError();
  Pump();

  SDL_JoystickSetVirtualButton(Pad(second), SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  Pump();
  EXPECT_FALSE(Input::GetButton("A")) << "the second pad is not read while the first is in";

  SDL_JoystickSetVirtualButton(Pad(first), SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(Pad(first), SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX);  // stick pulled back
  SDL_JoystickSetVirtualAxis(Pad(first), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
  Pump();
  EXPECT_TRUE(Input::GetButtonDown("Start"));
  // SDL's vertical axis is positive when pulled back, and Input's is positive when pushed forward,
  // so the full value arrives as -1.
  EXPECT_FLOAT_EQ(Input::GetAxis("LeftAnalogVertical"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("RT"), 1);

  // Unplugging the first lets go of its controls and hands over to the one still there.
  SDL_JoystickDetachVirtual(first);
  Pump();
  EXPECT_TRUE(Input::GetButtonUp("Start"));
  EXPECT_EQ(Input::GetAxis("RT"), 0);
  EXPECT_TRUE(Input::gamepadConnected());
  // With the first pad detached, the one that is left has moved down to device index 0.
  SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
  Pump();
  EXPECT_TRUE(Input::GetButton("B"));

  for (int k = SDL_NumJoysticks() - 1; k >= 0; --k) SDL_JoystickDetachVirtual(k);
  Pump();
  EXPECT_FALSE(Input::gamepadConnected());
  // B was never released on the pad, so it is the unplugging that lets go of it.
  EXPECT_FALSE(Input::GetButton("B"));
}

}  // namespace
}  // namespace engine
