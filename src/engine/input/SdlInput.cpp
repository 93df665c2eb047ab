/*
 * Translates SDL events into the engine's own keys, coordinates and units and reports them to
 * InputFeed. The constructor starts the controller and sensor subsystems and opens the first
 * usable device of each kind; Attach then hooks Handle to the window's event stream. Handle
 * accepts controller and sensor events only from the devices held open, matching them by instance
 * id, and swaps in another controller when the current one is unplugged.
 */
#include "engine/input/SdlInput.h"

#include "engine/platform/SdlApi.h"

#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRunner.h"

namespace engine {
namespace {

// Runs of keys that are consecutive in both SDL and KeyCode are mapped by offset, the rest one by
// one. Reordering the letters, digits, function keys or keypad digits in the KeyCode list would
// break the offsets.
KeyCode FromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    // For example, SDL_SCANCODE_D is 3 past SDL_SCANCODE_A and so becomes KeyCode::A + 3, which is
    // KeyCode::D.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
  }
  // SDL places 0 after 9, while KeyCode places Alpha0 before Alpha1, so 0 is left to the switch.
  // The keypad digits below are split the same way.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
  }
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (code - SDL_SCANCODE_KP_1));
  }
  switch (code) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // Android's Back key
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_INSERT: return KeyCode::Insert;
    case SDL_SCANCODE_HOME: return KeyCode::Home;
    case SDL_SCANCODE_END: return KeyCode::End;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    case SDL_SCANCODE_SLASH: return KeyCode::Slash;
    case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
    case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
    // Handle still feeds keys with no counterpart, as None.
    default: return KeyCode::None;
  }
}

// SDL counts buttons 1 left, 2 middle, 3 right; the game counts 0 left, 1 right, 2 middle.
int MouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    // Further buttons have no key code; Handle drops the negative result.
    default: return -1;
  }
}

// Window points with y down to screen pixels with y up; on a high-density display a point
// is several pixels.
Vec2 PointScale(Uint32 windowId) {
  int width = 0, height = 0;
  if (SDL_Window* window = sdl::GetWindowFromID(windowId)) sdl::GetWindowSize(window, &width, &height);
  // An unknown window or an empty size falls back to one pixel per point, which also avoids
  // dividing by zero.
  if (width <= 0 || height <= 0) return Vec2(1, 1);
  // A window 800 points wide on a 1600 pixel screen gives an x scale of 2.
  return Vec2(static_cast<float>(Screen::width()) / width, static_cast<float>(Screen::height()) / height);
}

// Touch coordinates come as 0..1 of the touch surface.
Vec2 TouchPoint(float x, float y) {
  // SDL measures y from the top: a touch at y 0.25 on a screen 1080 pixels high lands at 0.75 *
  // 1080 = 810.
  return Vec2(x * static_cast<float>(Screen::width()), (1 - y) * static_cast<float>(Screen::height()));
}

// The signed 16-bit range reaches one step further down than up, so each side has its own divisor:
// 32767 gives exactly 1 and -32768 exactly -1.
float AxisValue(Sint16 value) { return value >= 0 ? value / 32767.0f : value / 32768.0f; }

}  // namespace

SdlInput::SdlInput() {
  // Made for a window, which has loaded SDL already.
  std::string unusable;
  // Without SDL no subsystem is started and no device is opened.
  if (!sdl::Load(unusable)) return;
  // SDL returns 0 on success. The result is kept so that the destructor quits only what was
  // started here.
  controllerSystem_ = sdl::InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  sensorSystem_ = sdl::InitSubSystem(SDL_INIT_SENSOR) == 0;
  // Controllers plugged in before start arrive as "added" events; open one now anyway so the
  // first frame already reads it.
  OpenFirstController();
  // The search happens only here; Handle does not look for sensors again later.
  OpenAccelerometer();
}

// Devices are closed before the subsystems they belong to are shut down. Closing the controller
// also reports the disconnect, so its buttons do not stay held.
SdlInput::~SdlInput() {
  CloseController();
  if (sensor_) sdl::SensorClose(static_cast<SDL_Sensor*>(sensor_));
  if (sensorSystem_) sdl::QuitSubSystem(SDL_INIT_SENSOR);
  if (controllerSystem_) sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The listener captures this object's address, so the object must stay alive and in place for as
// long as the runner delivers events.
void SdlInput::Attach(WindowRunner& runner) {
  runner.AddEventListener([this](const SDL_Event& event) { Handle(event); });
}

// Holds one controller at a time: does nothing if one is already open, if the device is not a game
// controller or if opening fails.
void SdlInput::OpenController(int deviceIndex) {
  if (controller_ || !sdl::IsGameController(deviceIndex)) return;
  SDL_GameController* pad = sdl::GameControllerOpen(deviceIndex);
  if (!pad) return;
  controller_ = pad;
  // A device index is only a position in the current list and can shift as devices come and go.
  // Later events carry the instance id, so that is what is stored.
  controllerId_ = sdl::JoystickInstanceID(sdl::GameControllerGetJoystick(pad));
  InputFeed::GamepadConnected(true);
}

void SdlInput::CloseController() {
  // Makes a second call harmless, so a disconnect is reported only for a controller that was open.
  if (!controller_) return;
  sdl::GameControllerClose(static_cast<SDL_GameController*>(controller_));
  controller_ = nullptr;
  controllerId_ = -1;
  InputFeed::GamepadConnected(false);
}

void SdlInput::OpenFirstController() {
  if (!controllerSystem_) return;
  // OpenController sets controller_ on success, which ends the loop; a device that cannot be used
  // leaves it null and the next one is tried.
  for (int k = 0; k < sdl::NumJoysticks() && !controller_; ++k) OpenController(k);
}

void SdlInput::OpenAccelerometer() {
  if (!sensorSystem_) return;
  // Takes the first accelerometer that opens and moves on past any that fail.
  for (int k = 0; k < sdl::NumSensors(); ++k) {
    if (sdl::SensorGetDeviceType(k) != SDL_SENSOR_ACCEL) continue;
    if (SDL_Sensor* sensor = sdl::SensorOpen(k)) {
      sensor_ = sensor;
      sensorId_ = sdl::SensorGetInstanceID(sensor);
      InputFeed::AccelerometerPresent(true);
      return;
    }
  }
}

// Runs once for each event from the runner. Event types with no case are ignored.
void SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key makes the system send repeated key-down events; these are dropped so that only
      // real presses and releases are fed.
      if (!event.key.repeat) InputFeed::Key(FromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers report themselves
      // Screen y grows upwards, so the mouse moving up is a positive delta.
      const Vec2 scale = PointScale(event.motion.windowID);
      // Scaled to pixels first, then flipped: at a scale of 2 on a screen 1200 pixels high, y 100
      // becomes 200 from the top and 1000 from the bottom.
      const Vec2 at(static_cast<float>(event.motion.x) * scale.x, static_cast<float>(event.motion.y) * scale.y);
      InputFeed::MouseMoved(Vec2(at.x, static_cast<float>(Screen::height()) - at.y),
                            Vec2(static_cast<float>(event.motion.xrel) * scale.x,
                                 -static_cast<float>(event.motion.yrel) * scale.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can also present a touch as a mouse click, which would count the finger a second time
      // as the left button.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const int button = MouseButton(event.button.button);
      if (button >= 0) InputFeed::Key(MouseButtonKey(button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL:
      // The precise fields keep the fractions of a notch that smooth wheels and trackpads send.
      InputFeed::MouseWheel(Vec2(event.wheel.preciseX, event.wheel.preciseY));
      break;
    case SDL_FINGERDOWN:
      InputFeed::FingerDown(static_cast<int>(event.tfinger.fingerId), TouchPoint(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      InputFeed::FingerMoved(static_cast<int>(event.tfinger.fingerId), TouchPoint(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      InputFeed::FingerUp(static_cast<int>(event.tfinger.fingerId), TouchPoint(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);  // a device index; ignored while one is open
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Removal carries an instance id, unlike the added event, so unplugging some other
      // controller changes nothing.
      if (controller_ && event.cdevice.which == controllerId_) {
        CloseController();
        // Works only after the close, since the search stops at once while a controller is open.
        // Another pad already plugged in takes over here.
        OpenFirstController();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons from 20 up would run past JoystickButton19, the last key code.
      if (controller_ && event.cbutton.which == controllerId_ && event.cbutton.button < kGamepadButtonCount) {
        InputFeed::Key(GamepadButtonKey(static_cast<GamepadButton>(event.cbutton.button)),
                       event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // The limit of 6 also keeps out Triggers, whose number is 6 and which is derived, not fed.
      if (controller_ && event.caxis.which == controllerId_ && event.caxis.axis < kGamepadAxisCount) {
        // The cast relies on GamepadAxis listing the physical axes in SDL's order.
        const auto axis = static_cast<GamepadAxis>(event.caxis.axis);
        float value = AxisValue(event.caxis.value);
        // The pad reports sticks with y down; the game reads up as positive.
        if (axis == GamepadAxis::LeftStickY || axis == GamepadAxis::RightStickY) value = -value;
        InputFeed::GamepadAxisMoved(axis, value);
      }
      break;
    case SDL_SENSORUPDATE:
      if (sensor_ && event.sensor.which == sensorId_) {
        // SDL reports the push that holds the device up (m/s^2); the game reads the pull of
        // gravity in g.
        const float g = SDL_STANDARD_GRAVITY;
        // Lying flat face up, the sensor reads about +9.8 on z, which becomes -1 g.
        InputFeed::Acceleration(Vec3(-event.sensor.data[0] / g, -event.sensor.data[1] / g, -event.sensor.data[2] / g));
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
