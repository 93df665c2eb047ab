/*
 * Creates the GL context the renderer draws with, either in an SDL window or offscreen through
 * SDL's hidden window or an EGL pbuffer, and tears it down again. Both factories take the same
 * path: load the library, try each flavour until one gives a current context, fill gl::f through
 * gl::Load, then let Finish describe the context and check its version. Handles are kept in the
 * GlContext as they are made, so returning nullptr part way lets the destructor release them. The
 * destructor also empties the shared gl::f, so a context must be gone before the next one loads
 * its functions.
 */
#include "engine/render/GlContext.h"

// EGL's own header first (through our table), then its extensions.
#include "engine/render/EglApi.h"

#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "engine/platform/SdlApi.h"
#include "engine/render/GlApi.h"

namespace engine {
namespace {

void* SdlProc(const char* name) { return sdl::GL_GetProcAddress(name); }
void* EglProc(const char* name) { return reinterpret_cast<void*>(egl::GetProcAddress(name)); }

// Has to run before the window is created, because SDL chooses the window's pixel format from
// these attributes. The reset keeps one flavour's settings from leaking into the next try.
void AskSdlFor(bool gles) {
  sdl::GL_ResetAttributes();
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl::GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  sdl::GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl::GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl::GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  sdl::GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  sdl::GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// SDL unloads the GL library with the last GL window, and the driver then drops memory it
// still held, which leak checkers report against us. One extra load keeps it for the process.
void KeepGlLibraryLoaded() {
  // Set only when the load succeeds (0), so a failed one is tried again with the next context.
  static bool kept = false;
  if (!kept) kept = sdl::GL_LoadLibrary(nullptr) == 0;
}

// Each element is the `gles` flag of one try. With no flavour demanded, desktop GL goes first and
// GLES is the fallback.
std::vector<bool> FlavoursToTry(GlFlavour flavour) {
  if (flavour == GlFlavour::Core) return {false};
  if (flavour == GlFlavour::ES) return {true};
  return {false, true};
}

}  // namespace

std::unique_ptr<GlContext> GlContext::CreateWindowed(const WindowSettings& settings, GlFlavour flavour,
                                                      std::string& error) {
  std::unique_ptr<GlContext> context(new GlContext());
  if (!sdl::Load(error)) {
    error = "no display: " + error;
    return nullptr;
  }
  if (sdl::InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + sdl::GetError();
    return nullptr;
  }
  context->sdlVideo_ = true;
  KeepGlLibraryLoaded();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  for (const bool gles : FlavoursToTry(flavour)) {
    AskSdlFor(gles);
    context->window_ = sdl::CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, flags);
    if (!context->window_) continue;
    context->sdlContext_ = sdl::GL_CreateContext(context->window_);
    if (context->sdlContext_) {
      context->gles_ = gles;
      break;
    }
    // The window was made for this flavour's attributes, so the next try needs its own. Clearing
    // the pointer keeps the destructor from destroying the window a second time.
    sdl::DestroyWindow(context->window_);
    context->window_ = nullptr;
  }
  if (!context->sdlContext_) {
    error = std::string("no OpenGL 3.3 core or GLES 3.0 context: ") + sdl::GetError();
    return nullptr;
  }
  // Late vsync beats tearing; adaptive first, then plain, else none.
  if (settings.vsync && sdl::GL_SetSwapInterval(-1) != 0) sdl::GL_SetSwapInterval(1);
  if (!settings.vsync) sdl::GL_SetSwapInterval(0);
  // The lookup needs a current context, which SDL's GL_CreateContext has just provided.
  if (!gl::Load(SdlProc, nullptr)) {
    error = "the GL context lacks functions the renderer needs";
    return nullptr;
  }
  if (!context->Finish(std::string("SDL ") + sdl::GetCurrentVideoDriver(), error)) return nullptr;
  return context;
}

// Tries SDL's offscreen driver first and then EGL, unless `path` names one of them. SDL's problem
// is kept while EGL is tried, so that if EGL finds no context either the error tells both stories.
std::unique_ptr<GlContext> GlContext::CreateOffscreen(GlFlavour flavour, OffscreenPath path, std::string& error) {
  std::unique_ptr<GlContext> context(new GlContext());
  std::string sdlProblem;
  if (path != OffscreenPath::Egl) {
    // The driver hint counts only if it is set before the video subsystem starts, hence the comma
    // expression in the condition below.
    std::string loadProblem;
    if (!sdl::Load(loadProblem)) {
      sdlProblem = "SDL offscreen: " + loadProblem;
    } else if (sdl::SetHint(SDL_HINT_VIDEODRIVER, "offscreen"), sdl::InitSubSystem(SDL_INIT_VIDEO) == 0) {
      context->sdlVideo_ = true;
      KeepGlLibraryLoaded();
      for (const bool gles : FlavoursToTry(flavour)) {
        AskSdlFor(gles);
        context->window_ = sdl::CreateWindow("Omnibus", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!context->window_) continue;
        context->sdlContext_ = sdl::GL_CreateContext(context->window_);
        if (context->sdlContext_) {
          context->gles_ = gles;
          break;
        }
        sdl::DestroyWindow(context->window_);
        context->window_ = nullptr;
      }
      if (context->sdlContext_ && gl::Load(SdlProc, nullptr)) {
        // Once SDL's context has its functions the choice is final: if Finish rejects it, EGL is
        // not tried.
        if (context->Finish("SDL offscreen", error)) return context;
        return nullptr;
      }
      sdlProblem = std::string("SDL offscreen: ") + sdl::GetError();
    } else {
      sdlProblem = std::string("SDL offscreen: ") + sdl::GetError();
    }
    if (path == OffscreenPath::Sdl) {
      error = sdlProblem;
      return nullptr;
    }
    // Destroys the SDL attempt, whose destructor also empties gl::f. This has to happen before the
    // EGL path fills that table.
    context.reset(new GlContext());
  }

  // Our own EGL pbuffer: Mesa's surfaceless platform needs no display server.
  std::string eglProblem;
  if (!egl::Load(eglProblem)) {
    error = (sdlProblem.empty() ? "" : sdlProblem + "; ") + "EGL: " + eglProblem;
    return nullptr;
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  // Asking without a display returns the client extensions, or null where EGL does not support
  // that query, hence the null test. The platform call belongs to an extension, so it is fetched
  // by name rather than through the EGL table.
  const char* clientExtensions = egl::QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(egl::GetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (display == EGL_NO_DISPLAY) display = egl::GetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !egl::Initialize(display, nullptr, nullptr)) {
    error = (sdlProblem.empty() ? "" : sdlProblem + "; ") + "EGL: no display";
    return nullptr;
  }
  // Stored only after Initialize succeeded, as the destructor takes a set display as leave to make
  // EGL calls on it.
  context->eglDisplay_ = display;
  for (const bool gles : FlavoursToTry(flavour)) {
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // ChooseConfig can succeed and still match nothing, so the count is checked as well.
    if (!egl::ChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) continue;
    // CreateContext makes a context for whichever API is bound, so this must come first.
    if (!egl::BindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) continue;
    const EGLint coreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext eglContext = egl::CreateContext(display, config, EGL_NO_CONTEXT, gles ? esAttributes : coreAttributes);
    if (eglContext == EGL_NO_CONTEXT) continue;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    EGLSurface surface = egl::CreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE || !egl::MakeCurrent(display, surface, surface, eglContext)) {
      // Neither handle has reached the members yet, so the destructor would not release them.
      if (surface != EGL_NO_SURFACE) egl::DestroySurface(display, surface);
      egl::DestroyContext(display, eglContext);
      continue;
    }
    context->eglContext_ = eglContext;
    context->eglSurface_ = surface;
    context->gles_ = gles;
    break;
  }
  if (!context->eglContext_) {
    error = (sdlProblem.empty() ? "" : sdlProblem + "; ") + "EGL: no OpenGL 3.3 core or GLES 3.0 pbuffer context";
    return nullptr;
  }
  if (!gl::Load(EglProc, nullptr)) {
    error = "the GL context lacks functions the renderer needs";
    return nullptr;
  }
  if (!context->Finish("EGL pbuffer", error)) return nullptr;
  return context;
}

// Needs a current context and a loaded gl::f. The description is built before the check because
// the error quotes it. GL_MAJOR_VERSION itself dates from GL 3.0: an older context rejects the
// query and leaves `major` at 0, which fails the check too.
bool GlContext::Finish(const std::string& how, std::string& error) {
  auto text = [](GLenum name) {
    const GLubyte* value = gl::f.GetString(name);
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
  };
  description_ = text(GL_VERSION) + " on " + text(GL_RENDERER) + ", " + how;
  GLint major = 0;
  gl::f.GetIntegerv(GL_MAJOR_VERSION, &major);
  if (major < 3) {
    error = "GL 3 is needed, got " + description_;
    return false;
  }
  return true;
}

// Copes with a half-built object by testing each handle. EGL only marks a current context or
// surface for deletion, so both are released from the thread first; on the SDL side the context
// goes before its window.
GlContext::~GlContext() {
  if (eglDisplay_) {
    auto display = static_cast<EGLDisplay>(eglDisplay_);
    egl::MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglSurface_) egl::DestroySurface(display, static_cast<EGLSurface>(eglSurface_));
    if (eglContext_) egl::DestroyContext(display, static_cast<EGLContext>(eglContext_));
  }
  if (sdlContext_) sdl::GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
  if (window_) sdl::DestroyWindow(window_);
  // The video subsystem stays up for the same reason as the GL library (KeepGlLibraryLoaded).
  gl::f = {};
}

// Gives 0 x 0 for an EGL context, which has no window. The size is in pixels and can exceed the
// window's own size on a high-DPI display.
void GlContext::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) sdl::GL_GetDrawableSize(window_, &width, &height);
}

// Does nothing for an EGL pbuffer, so callers need not ask which kind of context they hold.
void GlContext::Swap() {
  if (window_ && sdlContext_) sdl::GL_SwapWindow(window_);
}

}  // namespace engine
