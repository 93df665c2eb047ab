#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Every key, mouse button and game-controller button the game can ask about. Keyboard
// keys are physical positions (W is where W sits on a US layout), so WASD stays WASD on
// any layout.
#define OMNIBUS_KEY_CODES(X)                                                                   \
  X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End)  \
  X(PageUp) X(PageDown) X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)                     \
  X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8)    \
  X(Alpha9) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P)    \
  X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                            \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                   \
  X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7)      \
  X(Keypad8) X(Keypad9) X(KeypadEnter) X(KeypadPlus) X(KeypadMinus)                            \
  X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)             \
  X(Minus) X(Equals) X(LeftBracket) X(RightBracket) X(Semicolon) X(Quote) X(Comma) X(Period)   \
  X(Slash) X(Backslash) X(BackQuote)                                                           \
  X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4)                                            \
  X(JoystickButton0) X(JoystickButton1) X(JoystickButton2) X(JoystickButton3)                  \
  X(JoystickButton4) X(JoystickButton5) X(JoystickButton6) X(JoystickButton7)                  \
  X(JoystickButton8) X(JoystickButton9) X(JoystickButton10) X(JoystickButton11)                \
  X(JoystickButton12) X(JoystickButton13) X(JoystickButton14) X(JoystickButton15)              \
  X(JoystickButton16) X(JoystickButton17) X(JoystickButton18) X(JoystickButton19)

enum class KeyCode : int {
#define OMNIBUS_KEY_CODE_VALUE(name) name,
  OMNIBUS_KEY_CODES(OMNIBUS_KEY_CODE_VALUE)
#undef OMNIBUS_KEY_CODE_VALUE
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::JoystickButton19) + 1;
inline constexpr int kMouseButtonCount = 5;
inline constexpr int kGamepadButtonCount = 20;

// The buttons of the first game controller, in the game-controller layer's order (an
// Xbox-style pad); button N reads as KeyCode::JoystickButtonN.
enum class GamepadButton : int {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4
};

// Sticks read -1..1 with right and up positive; triggers 0..1. Triggers is not a control
// of its own: it reads RightTrigger minus LeftTrigger.
enum class GamepadAxis : int { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger, Triggers };
inline constexpr int kGamepadAxisCount = 6;  // the physical ones

constexpr KeyCode MouseButtonKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
constexpr KeyCode GamepadButtonKey(GamepadButton button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + static_cast<int>(button));
}

// Names as level data writes them ("LeftShift", "Return", "JoystickButton3").
std::vector<std::pair<std::string, KeyCode>> KeyCodeNames();
std::string_view KeyCodeName(KeyCode key);

}  // namespace engine
