#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

// Which GL to ask for: desktop 3.3 core first and GLES 3.0 when that fails, or only one.
enum class GlFlavour { Automatic, Core, ES };
// How to get a context with no display: SDL's offscreen video driver (over EGL), or an EGL
// pbuffer of our own when SDL lacks that driver.
enum class OffscreenPath { Automatic, Sdl, Egl };

struct WindowSettings {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Omnibus";
};

// A current GL context and what it draws to: a window, or nothing (offscreen, where the
// renderer draws into framebuffers of its own). The GL functions are loaded for it.
class GlContext {
 public:
  static std::unique_ptr<GlContext> CreateWindowed(const WindowSettings& settings, GlFlavour flavour, std::string& error);
  static std::unique_ptr<GlContext> CreateOffscreen(GlFlavour flavour, OffscreenPath path, std::string& error);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool gles() const { return gles_; }
  // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (LLVM 15.0.6, 256 bits), SDL offscreen".
  const std::string& description() const { return description_; }
  SDL_Window* window() const { return window_; }
  // The window's drawable size in pixels (0 x 0 offscreen).
  void DrawableSize(int& width, int& height) const;
  void Swap();

 private:
  GlContext() = default;
  bool Finish(const std::string& how, std::string& error);

  SDL_Window* window_ = nullptr;
  void* sdlContext_ = nullptr;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  void* eglSurface_ = nullptr;
  bool sdlVideo_ = false;
  bool gles_ = false;
  std::string description_;
};

}  // namespace engine
