#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

// A scene loading in the background (Engine::LoadSceneInBackground): read and built a few
// objects at the end of each frame while the active scene runs on, and made the active scene
// at the end of the frame its last objects are created in. A loading screen reads progress().
class SceneLoad {
 public:
  const std::string& sceneName() const { return sceneName_; }
  // The share of the work done, 0..1: reading the file, building its objects, creating them.
  float progress() const { return progress_; }
  // Active, or given up: a broken file (logged) or another load asked for meanwhile.
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }

 private:
  friend class Engine;
  std::string sceneName_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

// The running engine: the resource store, the active scene, and the frame. One exists at a
// time; game code reaches the scene through its components, or through Scenes below.
class Engine {
 public:
  // Throws LevelDataError when the project file is broken.
  explicit Engine(std::filesystem::path assetsRoot);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool Exists();

  Resources& resources() { return resources_; }
  Scene& scene() { return *scene_; }

  // Loads a scene at once, replacing the active one. Throws LevelDataError for a broken file;
  // the active scene then stays.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Starts an empty scene of this name (tests and tools build into it from code).
  Scene& NewScene(std::string name);

  // From game code: load at the end of this frame.
  void RequestLoad(std::string name);
  void RequestLoad(int buildIndex);
  // From game code: load over the coming frames, the active scene running on meanwhile. A
  // later request of either kind replaces this one.
  std::shared_ptr<const SceneLoad> LoadSceneInBackground(std::string name);
  // A root object that moves into every scene loaded after this one.
  void KeepOnLoad(SceneObject* root);

  // Makes a system of this kind for every scene from now on (and for the active one).
  void AddSystemFactory(std::function<std::unique_ptr<SceneSystem>(Scene&)> factory);

  // One whole frame: starts, due physics steps, updates, sequences, late updates, end of frame.
  void Frame(float unscaledDelta);

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  std::unique_ptr<Scene> MakeScene(std::string name, int buildIndex);
  std::filesystem::path SceneFile(std::string_view name, int& buildIndex) const;
  void Replace(std::unique_ptr<Scene> next, const std::function<void()>& build);
  void LoadPending();
  void StepBackgroundLoad();
  void DropBackgroundLoad();

  Resources resources_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::function<std::unique_ptr<SceneSystem>(Scene&)>> systemFactories_;
  std::vector<Ref<SceneObject>> survivors_;
  std::optional<std::string> pendingName_;
  std::optional<int> pendingIndex_;
  struct BackgroundLoad;
  std::unique_ptr<BackgroundLoad> background_;
  bool quitRequested_ = false;
};

// Scene access for game code.
class Scenes {
 public:
  static Scene& Active() { return Engine::Current().scene(); }
  static const std::string& ActiveName() { return Engine::Current().scene().name(); }
  static void Load(std::string name) { Engine::Current().RequestLoad(std::move(name)); }
  static void Load(int buildIndex) { Engine::Current().RequestLoad(buildIndex); }
  static std::shared_ptr<const SceneLoad> LoadInBackground(std::string name) {
    return Engine::Current().LoadSceneInBackground(std::move(name));
  }
  static void KeepOnLoad(SceneObject* root) { Engine::Current().KeepOnLoad(root); }
};

}  // namespace engine
