/*
 * Defines one null pointer per listed SDL function and fills them all from the system's SDL
 * library the first time Load succeeds.
 */
#include "engine/platform/SdlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine::sdl {

#define OMNIBUS_SDL_DEFINE(name) decltype(&::SDL_##name) name = nullptr;
OMNIBUS_SDL_FUNCTIONS(OMNIBUS_SDL_DEFINE)
#undef OMNIBUS_SDL_DEFINE

bool Load(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
// The lambda captures nothing, as the pointers have namespace scope, so it converts to a plain
// function pointer.
#define OMNIBUS_SDL_ENTRY(name) {"SDL_" #name, [](void* address) { name = reinterpret_cast<decltype(name)>(address); }},
  static const SharedFunction functions[] = {OMNIBUS_SDL_FUNCTIONS(OMNIBUS_SDL_ENTRY)};
#undef OMNIBUS_SDL_ENTRY
  loaded = LoadSharedFunctions({"libSDL2-2.0.so.0", "libSDL2.so"}, functions, error);
  if (!loaded) error = "no usable SDL: " + error;
  return loaded;
}

}  // namespace engine::sdl
