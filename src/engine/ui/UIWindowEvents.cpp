#include "engine/ui/UIWindowEvents.h"

#include "engine/platform/SdlApi.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/DeveloperOverlay.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

// The on-screen keyboard of a phone shows while text input runs, so it runs only while editing.
// A field takes the focus during a frame, after that frame's events: text input starts before
// the next frame's events are read, so the first keys typed into it arrive as text too.
void FollowFocus() {
  const bool editing = EventSystem::instance && EventSystem::instance->focusedField() &&
                       EventSystem::instance->focusedField()->focused();
  if (editing && !sdl::IsTextInputActive()) sdl::StartTextInput();
  if (!editing && sdl::IsTextInputActive()) sdl::StopTextInput();
}

}  // namespace

void UIWindowEvents::Attach(WindowRunner& runner) {
  runner.AddEventListener([](const SDL_Event& event) { Handle(event); });
  runner.AddFrameListener(FollowFocus);
  FollowFocus();
}

void UIWindowEvents::Handle(const SDL_Event& event) {
  EventSystem* system = EventSystem::instance;
  if (event.type == SDL_TEXTINPUT && system) system->TypeText(event.text.text);
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
    const bool control = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (key == SDLK_F1 && !event.key.repeat) DeveloperOverlay::Toggle();
    if (system) {
      switch (key) {
        case SDLK_BACKSPACE: system->PressKey(EditKey::Backspace, shift); break;
        case SDLK_DELETE: system->PressKey(EditKey::Delete, shift); break;
        case SDLK_LEFT: system->PressKey(EditKey::Left, shift); break;
        case SDLK_RIGHT: system->PressKey(EditKey::Right, shift); break;
        case SDLK_HOME: system->PressKey(EditKey::Home, shift); break;
        case SDLK_END: system->PressKey(EditKey::End, shift); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: system->PressKey(EditKey::Enter, shift); break;
        case SDLK_a:
          if (control) system->PressKey(EditKey::SelectAll, shift);
          break;
        default: break;
      }
    }
  }
  FollowFocus();
}

}  // namespace engine::ui
