/*
 * Opens the first library that loads and hands each symbol's address to its setter, undoing
 * everything if a symbol is absent.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool LoadSharedFunctions(std::initializer_list<const char*> libraries, std::span<const SharedFunction> functions,
                         std::string& error) {
  error.clear();
  void* handle = nullptr;
  const char* opened = nullptr;
  for (const char* name : libraries) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      opened = name;
      break;
    }
    // Only the first failure is kept, so with two absent names the message speaks of the first.
    if (error.empty()) {
      const char* why = dlerror();
      error = why ? why : std::string("cannot open ") + name;
    }
  }
  if (!handle) return false;
  error.clear();
  for (const SharedFunction& function : functions) {
    void* address = dlsym(handle, function.symbol);
    if (!address) {
      error = std::string(opened) + " has no " + function.symbol;
      break;
    }
    function.set(address);
  }
  if (error.empty()) return true;
  // Setters ahead of the absent symbol already ran; nulling them leaves no pointer into the
  // library closed next.
  for (const SharedFunction& function : functions) function.set(nullptr);
  dlclose(handle);
  return false;
}

}  // namespace engine
