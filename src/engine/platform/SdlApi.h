#pragma once

// The SDL functions the engine calls, found in SDL's library when a window, an offscreen
// picture or the window's input first needs them, so a run that shows nothing (a headless
// race, most tests) never loads SDL and the display and sound libraries it pulls in. Only
// the engine's .cpp files that talk to SDL include this; they call `sdl::PollEvent(...)` for
// SDL_PollEvent and so on, after `sdl::Load`.

#include <SDL2/SDL.h>

#include <string>

namespace engine::sdl {

#define OMNIBUS_SDL_FUNCTIONS(X) \
  X(CreateWindow) \
  X(DestroyWindow) \
  X(GL_CreateContext) \
  X(GL_DeleteContext) \
  X(GL_GetDrawableSize) \
  X(GL_GetProcAddress) \
  X(GL_LoadLibrary) \
  X(GL_ResetAttributes) \
  X(GL_SetAttribute) \
  X(GL_SetSwapInterval) \
  X(GL_SwapWindow) \
  X(GameControllerClose) \
  X(GameControllerGetJoystick) \
  X(GameControllerOpen) \
  X(GetCurrentVideoDriver) \
  X(GetError) \
  X(GetPerformanceCounter) \
  X(GetPerformanceFrequency) \
  X(GetWindowFromID) \
  X(GetWindowSize) \
  X(InitSubSystem) \
  X(IsGameController) \
  X(IsTextInputActive) \
  X(JoystickInstanceID) \
  X(NumJoysticks) \
  X(NumSensors) \
  X(PollEvent) \
  X(QuitSubSystem) \
  X(SensorClose) \
  X(SensorGetDeviceType) \
  X(SensorGetInstanceID) \
  X(SensorOpen) \
  X(SetHint) \
  X(StartTextInput) \
  X(StopTextInput)

#define OMNIBUS_SDL_DECLARE(name) extern decltype(&::SDL_##name) name;
OMNIBUS_SDL_FUNCTIONS(OMNIBUS_SDL_DECLARE)
#undef OMNIBUS_SDL_DECLARE

// Opens SDL's library and fetches every function above, once; true from then on. On failure
// `error` says why (no SDL on this system, or one without a function we call), nothing is
// kept, and the next call tries again.
bool Load(std::string& error);

}  // namespace engine::sdl
