/*
 * Looks up each listed GL function through the caller's loader and publishes the table only when
 * it is complete.
 */
#include "engine/render/GlApi.h"

namespace engine::gl {

Functions f;

bool Load(ProcLoader loader, const char** missing) {
  // Filled aside, so a missing function leaves f as it was.
  Functions loaded;
#define OMNIBUS_GL_FETCH(type, member, symbol)                          \
  loaded.member = reinterpret_cast<type>(loader(#symbol));              \
  if (!loaded.member) {                                                 \
    if (missing) *missing = #symbol;                                    \
    return false;                                                       \
  }
  OMNIBUS_GL_FUNCTIONS(OMNIBUS_GL_FETCH)
#undef OMNIBUS_GL_FETCH
  f = loaded;
  return true;
}

}  // namespace engine::gl
