/*
 * Defines one pointer for each listed EGL function and fills them through Load, which must succeed
 * before they are called.
 */
#include "engine/render/EglApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine::egl {

#define OMNIBUS_EGL_DEFINE(name) decltype(&::egl##name) name = nullptr;
OMNIBUS_EGL_FUNCTIONS(OMNIBUS_EGL_DEFINE)
#undef OMNIBUS_EGL_DEFINE

bool Load(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
// Pairs a symbol such as "eglInitialize" with a lambda that stores its address under the right
// type.
#define OMNIBUS_EGL_ENTRY(name) {"egl" #name, [](void* address) { name = reinterpret_cast<decltype(name)>(address); }},
  static const SharedFunction functions[] = {OMNIBUS_EGL_FUNCTIONS(OMNIBUS_EGL_ENTRY)};
#undef OMNIBUS_EGL_ENTRY
  loaded = LoadSharedFunctions({"libEGL.so.1", "libEGL.so"}, functions, error);
  if (!loaded) error = "no usable EGL: " + error;
  return loaded;
}

}  // namespace engine::egl
