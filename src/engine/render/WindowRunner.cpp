/*
 * Opens a GL window and drives the engine's frames in it until a quit is requested. Open makes the
 * context, builds the renderer on it and publishes that renderer to SceneRenderer and Graphics.
 * Run then repeats Pump, a timed Engine::Frame and one buffer swap, and without a context it
 * returns 0 at once. The destructor withdraws the published pointers before the renderer goes, and
 * the renderer goes before the context it was built on.
 */
#include "engine/render/WindowRunner.h"

#include "engine/platform/SdlApi.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"

namespace engine {

bool WindowRunner::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return false;
  std::string unusable;
  if (!sdl::Load(unusable)) return false;
  if (sdl::InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = sdl::GetCurrentVideoDriver();
  // SDL can start video on these two drivers with no display at all, so a successful init alone
  // proves nothing.
  const bool real = driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
  sdl::QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

WindowRunner::WindowRunner() = default;

WindowRunner::~WindowRunner() {
  // A runner that never opened published nothing, so it leaves alone whatever another one has set.
  if (renderer_) {
    SceneRenderer::SetForScreen(nullptr);
    Graphics::SetBackend(nullptr);
  }
  renderer_.reset();
  context_.reset();
}

bool WindowRunner::Open(const WindowSettings& settings, std::string& error) {
  context_ = GlContext::CreateWindowed(settings, GlFlavour::Automatic, error);
  if (!context_) return false;
  renderer_ = std::make_unique<SceneRenderer>(context_->gles());
  if (!renderer_->ready()) {
    error = renderer_->problem();
    renderer_.reset();
    context_.reset();
    return false;
  }
  int width = 0, height = 0;
  // The size comes from the drawable, not from the settings, since the two can differ on a
  // high-density display.
  context_->DrawableSize(width, height);
  Screen::SetSize(width, height);
  SceneRenderer::SetForScreen(renderer_.get());
  Graphics::SetBackend(renderer_.get());
  return true;
}

const std::string& WindowRunner::description() const {
  static const std::string none = "no window";
  return context_ ? context_->description() : none;
}

void WindowRunner::AddEventListener(std::function<void(const SDL_Event&)> listener) {
  listeners_.push_back(std::move(listener));
}

void WindowRunner::AddFrameListener(std::function<void()> listener) {
  frameListeners_.push_back(std::move(listener));
}

bool WindowRunner::Pump(Engine& engine) {
  for (auto& listener : frameListeners_) listener();
  SDL_Event event;
  while (sdl::PollEvent(&event)) {
    for (auto& listener : listeners_) listener(event);
    // The window's own close is honoured too, not only the quit SDL may or may not derive from it.
    if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) engine.Quit();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) engine.Quit();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocused(false);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocused(true);
    if (event.type == SDL_APP_WILLENTERBACKGROUND) Application::SetFocused(false);
    if (event.type == SDL_APP_DIDENTERFOREGROUND) Application::SetFocused(true);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      int width = 0, height = 0;
      context_->DrawableSize(width, height);
      Screen::SetSize(width, height);
    }
  }
  return !engine.quitRequested();
}

long long WindowRunner::Run(Engine& engine, std::optional<double> maxSeconds) {
  if (!context_) return 0;
  // A second Run on the same runner must not add the factory again.
  if (!renderSystemAdded_) {
    engine.AddSystemFactory(RenderSystem::Make);
    renderSystemAdded_ = true;
  }
  const double frequency = static_cast<double>(sdl::GetPerformanceFrequency());
  const Uint64 start = sdl::GetPerformanceCounter();
  Uint64 last = start;
  long long frames = 0;
  while (Pump(engine)) {
    const Uint64 now = sdl::GetPerformanceCounter();
    // A stall (a dragged window, a debugger) counts as one long frame, not a leap.
    const double delta = std::min(static_cast<double>(now - last) / frequency, 0.25);
    // Time above the cap is dropped, not carried over: a 2 s stall advances the game by 0.25 s,
    // and the next delta starts from here.
    last = now;
    bool shown = false;
    // The hook captures locals of this loop by reference, so it is cleared right after the frame.
    RenderSystem::afterDrawing = [&] {
      context_->Swap();
      shown = true;
    };
    engine.Frame(static_cast<float>(delta));  // the scene draws, and is shown, at its end of frame
    RenderSystem::afterDrawing = nullptr;
    // A frame in which the hook never ran is still swapped, so each pass presents once.
    if (!shown) context_->Swap();
    ++frames;
    // Tested after the frame and on the uncapped clock, so even a limit of 0 runs one frame.
    if (maxSeconds && static_cast<double>(now - start) / frequency >= *maxSeconds) break;
  }
  return frames;
}

}  // namespace engine
