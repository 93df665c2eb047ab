#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/GlContext.h"

union SDL_Event;

namespace engine {

class Engine;
class SceneRenderer;

// Runs the engine in a window: real frame times, the scene drawn at the end of every frame
// and shown with vsync, until the game quits (Engine::Quit) or the window is closed.
class WindowRunner {
 public:
  // A display to open a window on: DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
  static bool DisplayAvailable();

  WindowRunner();
  ~WindowRunner();
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  // False, and the reason, when no window with a GL 3.3 core or GLES 3.0 context opens.
  bool Open(const WindowSettings& settings, std::string& error);
  // Frames until the game quits, the window closes or `maxSeconds` of real time pass;
  // returns the frames run.
  long long Run(Engine& engine, std::optional<double> maxSeconds = std::nullopt);

  // Every window event goes to these first (input reads keys, mouse and touches here).
  void AddEventListener(std::function<void(const SDL_Event&)> listener);
  // Called once a frame, before the frame's events are read: state the last frame changed
  // (a text field that took the focus) is in place for the events that follow.
  void AddFrameListener(std::function<void()> listener);
  const std::string& description() const;

 private:
  bool Pump(Engine& engine);

  std::unique_ptr<GlContext> context_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
  std::vector<std::function<void()>> frameListeners_;
  bool renderSystemAdded_ = false;
};

}  // namespace engine
