/*
 * Defines a null function pointer for each name in the header's list, and Load fills them from the
 * sound library.
 */
#include "engine/audio/OpenALApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine::openal {

#define OMNIBUS_OPENAL_DEFINE(name) decltype(&::name) name = nullptr;
OMNIBUS_OPENAL_FUNCTIONS(OMNIBUS_OPENAL_DEFINE)
#undef OMNIBUS_OPENAL_DEFINE

bool Load(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
// Each entry pairs a name with a captureless lambda that casts the address to that pointer's own
// type.
#define OMNIBUS_OPENAL_ENTRY(name) {#name, [](void* address) { name = reinterpret_cast<decltype(name)>(address); }},
  static const SharedFunction functions[] = {OMNIBUS_OPENAL_FUNCTIONS(OMNIBUS_OPENAL_ENTRY)};
#undef OMNIBUS_OPENAL_ENTRY
  loaded = LoadSharedFunctions({"libopenal.so.1", "libopenal.so"}, functions, error);
  if (!loaded) error = "no usable sound library: " + error;
  return loaded;
}

}  // namespace engine::openal
