#pragma once

union SDL_Event;

namespace engine {
class WindowRunner;
}

namespace engine::ui {

// The window's keyboard for the UI: typed text and editing keys go to the text field being
// edited (the window's text input runs only while one is), and F1 shows or hides the
// developer overlay. Pointers come through the engine's input instead.
class UIWindowEvents {
 public:
  // Listens to the runner's events from now on.
  static void Attach(WindowRunner& runner);
  static void Handle(const SDL_Event& event);
};

}  // namespace engine::ui
