#pragma once

#include <initializer_list>
#include <span>
#include <string>

namespace engine {

// Shared libraries opened at run time. The window, GL and sound libraries are opened only
// when the game first needs them, so a run that never shows or sounds anything (a headless
// race, most tests) never loads them or anything they pull in.

// One function a library must have, and where its address goes.
struct SharedFunction {
  const char* symbol;
  void (*set)(void* address);
};

// Opens the first of `libraries` that loads and fetches every function: all of them, or
// none (each set to null) and the reason in `error`. A library once loaded stays open for
// the rest of the run, as the threads and drivers it starts may.
bool LoadSharedFunctions(std::initializer_list<const char*> libraries, std::span<const SharedFunction> functions,
                         std::string& error);

}  // namespace engine
