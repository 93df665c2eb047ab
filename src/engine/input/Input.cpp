/*
 * Gathers key, mouse, gamepad, touch and accelerometer reports and turns them into a steady
 * picture for each frame. InputFeed writes into the live and pending half of one shared State;
 * Input::BeginFrame copies that into the half the queries read, empties the pending part, then
 * builds the touches and updates the named axes. Reports that arrive between two BeginFrame calls
 * therefore show up together at the second one. Axis overrides and accelerometer presence are the
 * exceptions and take effect at once.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"

namespace engine {
namespace {

using KeySet = std::bitset<kKeyCodeCount>;

// One touch contact, kept from its first report until the frame after its end was shown. The
// position is the newest one heard, while reportedPosition is the one last shown to the game, so
// their difference is the movement since then.
struct Finger {
  int id = 0;
  Vec2 position{0, 0};
  Vec2 reportedPosition{0, 0};
  bool began = true;  // not yet reported
  bool moved = false;
  bool ended = false;
  bool canceled = false;
  bool endReported = false;
};

// The byName lists hold indices into axes, and smoothed and raw use those same indices, so a
// change to axes must be followed by Reindex.
struct State {
  std::vector<InputAxis> axes = InputAxis::Defaults();
  std::map<std::string, std::vector<std::size_t>, std::less<>> byName;
  std::vector<float> smoothed;  // per entry
  std::vector<float> raw;
  std::set<std::string, std::less<>> reportedUnknown;
  std::map<std::string, float, std::less<>> overrides;

  // What the sources have said so far...
  KeySet liveHeld, pendingDown, pendingUp;
  Vec2 liveMouse{0, 0}, pendingMouseDelta{0, 0}, pendingWheel{0, 0};
  bool liveGamepad = false;
  std::array<float, kGamepadAxisCount> liveAxes{};
  std::vector<Finger> fingers;
  Vec3 liveAcceleration{0, 0, 0};
  bool accelerometer = false;  // a device is there to read, whatever it reads now

  // ...and what this frame reads.
  KeySet held, down, up;
  Vec2 mouse{0, 0}, mouseDelta{0, 0}, wheel{0, 0};
  bool gamepad = false;
  std::array<float, kGamepadAxisCount> padAxes{};
  std::vector<Touch> touches;
  Vec3 acceleration{0, 0, 0};
};

State& S() {
  static State state;
  return state;
}

void Reindex(State& s) {
  s.byName.clear();
  // Several entries may share a name, such as a key pair and a stick; their table order is kept.
  for (std::size_t k = 0; k < s.axes.size(); ++k) s.byName[s.axes[k].name].push_back(k);
  s.smoothed.assign(s.axes.size(), 0.0f);
  s.raw.assign(s.axes.size(), 0.0f);
}

// Finds the entries bound to a name. An unknown name is logged once, then stays quiet until
// SetAxes or Reset, so a query made every frame does not flood the log. The returned pointer lasts
// only until the next Reindex.
const std::vector<std::size_t>* Entries(std::string_view name) {
  State& s = S();
  auto it = s.byName.find(name);
  if (it != s.byName.end()) return &it->second;
  if (s.reportedUnknown.insert(std::string(name)).second) {
    Log::Error("Input '" + std::string(name) + "' is not in the binding table");
  }
  return nullptr;
}

// None and codes outside the table read as not set, which also keeps test() from throwing on a bad
// index.
bool Bit(const KeySet& set, KeyCode key) {
  const int index = static_cast<int>(key);
  return key != KeyCode::None && index > 0 && index < kKeyCodeCount && set.test(static_cast<std::size_t>(index));
}

float MoveTowards(float from, float to, float step) {
  // Landing exactly on the target when it is within reach prevents overshoot and jitter around it.
  if (std::fabs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

// Rest within the dead zone, and the travel beyond it stretched back to the full range so
// the stick never jumps from 0 to `dead`.
float DeadZone(float value, float dead) {
  const float magnitude = std::fabs(value);
  if (magnitude < dead || magnitude == 0) return 0;
  // A dead zone of 1 or more leaves no travel to stretch, and the division below would be by zero
  // or a negative number.
  if (dead <= 0 || dead >= 1) return value;
  // With a dead zone of 0.2, a reading of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and -0.6 becomes
  // -0.5.
  return std::copysign(std::min(1.0f, (magnitude - dead) / (1 - dead)), value);
}

float PadAxis(const State& s, GamepadAxis axis) {
  if (!s.gamepad) return 0;
  // The combined axis is right minus left: 1 and 0.25 give 0.75, and two fully pressed triggers
  // cancel out to 0.
  if (axis == GamepadAxis::Triggers) {
    return s.padAxes[static_cast<int>(GamepadAxis::RightTrigger)] - s.padAxes[static_cast<int>(GamepadAxis::LeftTrigger)];
  }
  const int index = static_cast<int>(axis);
  return index >= 0 && index < kGamepadAxisCount ? s.padAxes[index] : 0.0f;
}

// Works out one entry's smoothed and raw value from this frame's copies. Only keys ramp over time;
// mouse and stick entries give the same value for both.
void UpdateAxis(State& s, std::size_t k, float delta) {
  const InputAxis& axis = s.axes[k];
  const float sign = axis.invert ? -1.0f : 1.0f;
  switch (axis.type) {
    case InputAxis::Type::KeyOrMouseButton: {
      const bool positive = Bit(s.held, axis.positiveButton) || Bit(s.held, axis.altPositiveButton);
      const bool negative = Bit(s.held, axis.negativeButton) || Bit(s.held, axis.altNegativeButton);
      // Opposite keys held together cancel to 0, so the value then falls back at the gravity rate.
      const float target = sign * ((positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f));
      float value = s.smoothed[k];
      // With snap, reversing direction starts from 0 instead of first unwinding the old value.
      if (axis.snap && target * value < 0) value = 0;
      const float rate = target != 0 ? axis.sensitivity : axis.gravity;
      // At sensitivity 3 and frames of 0.1 s, a held key gives 0.3, 0.6, 0.9 and then 1. A rate of
      // 0 or less freezes the value.
      s.smoothed[k] = MoveTowards(value, target, std::max(rate, 0.0f) * delta);
      s.raw[k] = target;
      break;
    }
    case InputAxis::Type::MouseMovement: {
      const float moved = axis.mouseAxis == InputAxis::MouseAxis::X   ? s.mouseDelta.x
                          : axis.mouseAxis == InputAxis::MouseAxis::Y ? s.mouseDelta.y
                                                                      : s.wheel.y;
      // Mouse movement is already the distance covered in this frame, so it is not multiplied by
      // the frame time.
      s.smoothed[k] = s.raw[k] = sign * moved * axis.sensitivity;
      break;
    }
    case InputAxis::Type::JoystickAxis:
      s.smoothed[k] = s.raw[k] = sign * DeadZone(PadAxis(s, axis.joystickAxis), axis.dead) * axis.sensitivity;
      break;
  }
}

float Reported(const State& s, std::size_t k, bool raw) {
  const float value = raw ? s.raw[k] : s.smoothed[k];
  // For keys the dead zone hides small values only on reading, so the stored ramp can still climb
  // through it. Stick values had theirs applied in UpdateAxis.
  if (s.axes[k].type == InputAxis::Type::KeyOrMouseButton && std::fabs(value) < s.axes[k].dead) return 0;
  return value;
}

float ReadAxis(std::string_view name, bool raw) {
  State& s = S();
  // An override wins over every binding, for smoothed and raw reads alike, and works even for a
  // name missing from the table.
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  const auto* entries = Entries(name);
  if (!entries) return 0;
  float best = 0;
  for (std::size_t k : *entries) {
    const float value = Reported(s, k, raw);
    // The strongest entry wins rather than the sum: a key at 0.4 and a stick at -0.7 give -0.7. On
    // equal strength the earlier entry stays.
    if (std::fabs(value) > std::fabs(best)) best = value;
  }
  return best;
}

// The caller's key set decides whether this asks for held, pressed or released. Only the positive
// keys count as the button; mouse and stick entries are passed over.
bool ReadButton(std::string_view name, const KeySet& set) {
  const auto* entries = Entries(name);
  if (!entries) return false;
  const State& s = S();
  for (std::size_t k : *entries) {
    const InputAxis& axis = s.axes[k];
    if (axis.type != InputAxis::Type::KeyOrMouseButton) continue;
    if (Bit(set, axis.positiveButton) || Bit(set, axis.altPositiveButton)) return true;
  }
  return false;
}

void BuildTouches(State& s) {
  // Ends shown in the previous frame are removed first, so an ended or canceled touch is visible
  // for exactly one frame.
  std::erase_if(s.fingers, [](const Finger& f) { return f.endReported; });
  s.touches.clear();
  for (Finger& f : s.fingers) {
    Touch touch;
    touch.fingerId = f.id;
    touch.position = f.position;
    // Measured from the last shown position, so several moves within a frame add up to one delta.
    touch.deltaPosition = f.position - f.reportedPosition;
    if (f.began) {
      // A tap shorter than a frame still shows as Began, then Ended in the next frame.
      touch.phase = TouchPhase::Began;
      touch.deltaPosition = Vec2(0, 0);
      f.began = false;
    } else if (f.canceled || f.ended) {
      touch.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      f.endReported = true;
    } else {
      touch.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    f.moved = false;
    f.reportedPosition = f.position;
    s.touches.push_back(touch);
  }
}

// Finds the contact still in progress for an id. Ended entries are passed over because a source
// may reuse an id before the old end has been shown. The pointer goes into a vector, so adding or
// removing fingers invalidates it.
Finger* LiveFinger(int id) {
  auto& fingers = S().fingers;
  for (auto it = fingers.rbegin(); it != fingers.rend(); ++it) {
    if (it->id == id && !it->ended && !it->canceled) return &*it;
  }
  return nullptr;
}

}  // namespace

float Input::GetAxis(std::string_view name) { return ReadAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return ReadAxis(name, true); }
bool Input::GetButton(std::string_view name) { return ReadButton(name, S().held); }
bool Input::GetButtonDown(std::string_view name) { return ReadButton(name, S().down); }
bool Input::GetButtonUp(std::string_view name) { return ReadButton(name, S().up); }

bool Input::GetKey(KeyCode key) { return Bit(S().held, key); }
bool Input::GetKeyDown(KeyCode key) { return Bit(S().down, key); }
bool Input::GetKeyUp(KeyCode key) { return Bit(S().up, key); }

static bool ValidMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }
// The range check comes before the conversion to a key, so a bad button number simply reads as not
// pressed.
bool Input::GetMouseButton(int button) { return ValidMouseButton(button) && GetKey(MouseButtonKey(button)); }
bool Input::GetMouseButtonDown(int button) { return ValidMouseButton(button) && GetKeyDown(MouseButtonKey(button)); }
bool Input::GetMouseButtonUp(int button) { return ValidMouseButton(button) && GetKeyUp(MouseButtonKey(button)); }

Vec2 Input::mousePosition() { return S().mouse; }
Vec2 Input::mouseScrollDelta() { return S().wheel; }
const std::vector<Touch>& Input::touches() { return S().touches; }
Vec3 Input::acceleration() { return S().acceleration; }
bool Input::accelerometerPresent() { return S().accelerometer; }
// Mouse and gamepad buttons live in the same key set, so they count here too.
bool Input::anyKey() { return S().held.any(); }
bool Input::anyKeyDown() { return S().down.any(); }
bool Input::gamepadConnected() { return S().gamepad; }
float Input::GetGamepadAxis(GamepadAxis axis) { return PadAxis(S(), axis); }

const std::vector<InputAxis>& Input::axes() { return S().axes; }

void Input::SetAxes(std::vector<InputAxis> axes) {
  State& s = S();
  s.axes = std::move(axes);
  s.reportedUnknown.clear();
  // Besides rebuilding the name lookup, this restarts all smoothing from 0.
  Reindex(s);
}

void Input::Reset() {
  // This also forgets keys held right now, so the next down report for such a key counts as a new
  // press.
  S() = State{};
  Reindex(S());
}

void Input::BeginFrame(float unscaledDelta) {
  State& s = S();
  // A new State has axes but no value arrays or name lookup yet; they are built here if neither
  // Reset nor SetAxes has done it.
  if (s.smoothed.size() != s.axes.size()) Reindex(s);
  // A key pressed and released between two frames is not in held, yet it appears in both down and
  // up, so a quick tap is not lost.
  s.held = s.liveHeld;
  s.down = s.pendingDown;
  s.up = s.pendingUp;
  s.pendingDown.reset();
  s.pendingUp.reset();
  s.mouse = s.liveMouse;
  s.mouseDelta = s.pendingMouseDelta;
  s.wheel = s.pendingWheel;
  s.pendingMouseDelta = Vec2(0, 0);
  s.pendingWheel = Vec2(0, 0);
  s.gamepad = s.liveGamepad;
  s.padAxes = s.liveAxes;
  s.acceleration = s.liveAcceleration;
  BuildTouches(s);
  // A negative frame time would give MoveTowards a negative step and push values away from their
  // target.
  const float delta = std::max(unscaledDelta, 0.0f);
  // This must come after the copies above, since UpdateAxis reads the held keys, mouse movement
  // and pad axes of this frame.
  for (std::size_t k = 0; k < s.axes.size(); ++k) UpdateAxis(s, k, delta);
}

// ---------------------------------------------------------------------------------------

void InputFeed::Key(KeyCode key, bool down) {
  const int index = static_cast<int>(key);
  if (key == KeyCode::None || index <= 0 || index >= kKeyCodeCount) return;
  State& s = S();
  const auto bit = static_cast<std::size_t>(index);
  if (s.liveHeld.test(bit) == down) return;  // repeats and stray releases
  // The pending sets only gain bits until BeginFrame, so a release does not erase the press that
  // came before it.
  s.liveHeld.set(bit, down);
  (down ? s.pendingDown : s.pendingUp).set(bit);
}

void InputFeed::MouseMoved(const Vec2& position, const Vec2& delta) {
  S().liveMouse = position;
  // The position is replaced but the deltas add up, because a source may report many moves per
  // frame.
  S().pendingMouseDelta += delta;
}

void InputFeed::MouseMovedTo(const Vec2& position) { MouseMoved(position, position - S().liveMouse); }

void InputFeed::MouseWheel(const Vec2& delta) { S().pendingWheel += delta; }

void InputFeed::GamepadConnected(bool connected) {
  State& s = S();
  if (!connected) {
    // Going through Key gives each button that was held a proper release in the next frame; for
    // the others the call does nothing.
    for (int k = 0; k < kGamepadButtonCount; ++k) Key(GamepadButtonKey(static_cast<GamepadButton>(k)), false);
    s.liveAxes.fill(0);
  }
  s.liveGamepad = connected;
}

void InputFeed::GamepadAxisMoved(GamepadAxis axis, float value) {
  const int index = static_cast<int>(axis);
  // A NaN would pass through the clamp unchanged, so values that are not finite are dropped here
  // and the last good reading stays.
  if (index < 0 || index >= kGamepadAxisCount || !std::isfinite(value)) return;
  const bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
  S().liveAxes[index] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void InputFeed::FingerDown(int fingerId, const Vec2& position) {
  if (LiveFinger(fingerId)) {
    // A second down without an up: the source lost the lift; treat it as a move.
    FingerMoved(fingerId, position);
    return;
  }
  Finger finger;
  finger.id = fingerId;
  // Equal positions make the first movement count from where the finger landed, not from the
  // origin.
  finger.position = finger.reportedPosition = position;
  S().fingers.push_back(finger);
}

void InputFeed::FingerMoved(int fingerId, const Vec2& position) {
  if (Finger* f = LiveFinger(fingerId)) {
    // Once set, the flag lasts until the next frame, so a finger that moves away and back still
    // shows as Moved, with a delta of 0.
    f->moved = f->moved || f->position != position;
    f->position = position;
  }
}

void InputFeed::FingerUp(int fingerId, const Vec2& position) {
  if (Finger* f = LiveFinger(fingerId)) {
    // The lift position is stored so that the final delta includes the last stretch of movement.
    f->position = position;
    f->ended = true;
  }
}

void InputFeed::FingerUp(int fingerId) {
  if (Finger* f = LiveFinger(fingerId)) f->ended = true;
}

void InputFeed::FingerCanceled(int fingerId) {
  if (Finger* f = LiveFinger(fingerId)) f->canceled = true;
}

void InputFeed::Acceleration(const Vec3& gravityInG) {
  S().liveAcceleration = gravityInG;
  // A reading proves that the device exists, even if nobody announced it.
  S().accelerometer = true;
}
void InputFeed::AccelerometerPresent(bool present) { S().accelerometer = present; }

void InputFeed::OverrideAxis(const std::string& name, float value) { S().overrides[name] = value; }
void InputFeed::ClearOverride(const std::string& name) { S().overrides.erase(name); }

void InputFeed::ReleaseAll() {
  State& s = S();
  // Code 0 is skipped because Key accepts only positive codes. The releases appear as ordinary up
  // events at the next BeginFrame.
  for (int k = 1; k < kKeyCodeCount; ++k) Key(static_cast<KeyCode>(k), false);
  for (Finger& f : s.fingers) {
    // A finger already lifted keeps its normal end; those still down are shown as Canceled.
    if (!f.ended) f.canceled = true;
  }
  s.overrides.clear();
}

}  // namespace engine
