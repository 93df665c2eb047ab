#pragma once

// The EGL functions the offscreen renderer calls, found in EGL's library when the first
// offscreen picture is made (egl::Load), so a run that draws nothing never loads it. Only
// GlContext.cpp includes this; it calls `egl::Initialize(...)` for eglInitialize and so on.

#include <EGL/egl.h>

#include <string>

namespace engine::egl {

#define OMNIBUS_EGL_FUNCTIONS(X) \
  X(BindAPI) \
  X(ChooseConfig) \
  X(CreateContext) \
  X(CreatePbufferSurface) \
  X(DestroyContext) \
  X(DestroySurface) \
  X(GetDisplay) \
  X(GetProcAddress) \
  X(Initialize) \
  X(MakeCurrent) \
  X(QueryString)

#define OMNIBUS_EGL_DECLARE(name) extern decltype(&::egl##name) name;
OMNIBUS_EGL_FUNCTIONS(OMNIBUS_EGL_DECLARE)
#undef OMNIBUS_EGL_DECLARE

// Opens EGL's library and fetches every function above, once; true from then on. On failure
// `error` says why and the next call tries again.
bool Load(std::string& error);

}  // namespace engine::egl
