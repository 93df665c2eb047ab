/*
 * Owns the active scene and drives it one frame at a time. Game code's load requests are only
 * noted during the frame and carried out by LoadPending at its end, either at once or in steps
 * through BackgroundLoad. Both ways finish in Replace, which swaps scenes while carrying over kept
 * objects and shared assets. A scene that fails to build with a LevelDataError leaves the old one
 * active.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/EngineComponents.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
Engine* current = nullptr;
}

// How much of a scene one frame builds: a few hundred objects keep a phone's frame short.
constexpr int kBackgroundObjectsPerFrame = 200;
// Reading and checking the file is about as much work as building its objects; creating them
// (their hooks) is the last tenth.
constexpr float kReadShare = 0.4f;
// With the read share this reaches 0.9; finishing the load sets progress to 1.
constexpr float kBuildShare = 0.5f;

// The build works on the scene it was given, and being declared after it, is destroyed before it.
struct Engine::BackgroundLoad {
  std::shared_ptr<SceneLoad> operation;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<LevelData::SceneBuild> build;
  bool built = false;
};


Engine::Engine(std::filesystem::path assetsRoot) : resources_(std::move(assetsRoot)) {
  current = this;
  RegisterEngineComponents();
  Resources::SetCurrent(&resources_);
  Time::Reset();
  Input::Reset();
  // A constructor that throws never gets its destructor run, so the global pointers have to be
  // cleared here.
  try {
    resources_.LoadProjectFile();
  } catch (...) {
    // No engine was made: nothing may point at this one.
    current = nullptr;
    Resources::SetCurrent(nullptr);
    throw;
  }
  // Must come before the first MakeScene, or that scene would have no physics.
  AddSystemFactory([](Scene& scene) { return std::make_unique<PhysicsWorld>(scene); });
  scene_ = MakeScene("Untitled", -1);
}

Engine::~Engine() {
  // The scene goes first, while the current engine and resource store can still be reached.
  scene_.reset();
  if (current == this) current = nullptr;
  if (Resources::HasCurrent() && &Resources::Current() == &resources_) Resources::SetCurrent(nullptr);
}

Engine& Engine::Current() { return *current; }
bool Engine::Exists() { return current != nullptr; }

std::unique_ptr<Scene> Engine::MakeScene(std::string name, int buildIndex) {
  auto scene = std::make_unique<Scene>(std::move(name), buildIndex);
  for (auto& factory : systemFactories_) scene->AddSystem(factory(*scene));
  return scene;
}

Scene& Engine::NewScene(std::string name) {
  Replace(MakeScene(std::move(name), -1), nullptr);
  return *scene_;
}

// A scene outside the build list still loads, with index -1; if a name is listed twice, the last
// position wins.
std::filesystem::path Engine::SceneFile(std::string_view name, int& buildIndex) const {
  const auto& build = resources_.buildScenes();
  buildIndex = -1;
  for (size_t k = 0; k < build.size(); ++k) {
    if (build[k] == name) buildIndex = static_cast<int>(k);
  }
  const auto file = resources_.ScenePath(name);
  // The overload with an error code makes an unreadable path count as a missing scene, not as a
  // filesystem exception.
  std::error_code ignored;
  if (file.empty() || !std::filesystem::is_regular_file(file, ignored)) {
    throw LevelDataError(std::string(name) + ".json", "", "", "no scene named '" + std::string(name) + "'");
  }
  return file;
}

void Engine::LoadScene(std::string_view name) {
  int index = -1;
  const auto file = SceneFile(name, index);
  auto next = MakeScene(std::string(name), index);
  // The reference stays valid after the move below, which passes on the pointer and leaves the
  // scene where it is.
  Scene& built = *next;
  Replace(std::move(next), [&] { LevelData::LoadScene(built, file); });
}

void Engine::LoadScene(int buildIndex) {
  const auto& build = resources_.buildScenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build.size())) {
    throw LevelDataError("project.json", "", "buildScenes", "no scene at build index " + std::to_string(buildIndex));
  }
  LoadScene(build[buildIndex]);
}

// The order matters: set aside held assets, lift out kept objects, build, and only then destroy
// the old scene and adopt the kept objects into the new one. Without a build function there is
// nothing to roll back.
void Engine::Replace(std::unique_ptr<Scene> next, const std::function<void()>& build) {
  // The old scene's assets stay loaded until the new scene has taken the ones it shares.
  std::vector<std::shared_ptr<const void>> previousAssets = resources_.TakeHeld();
  // The old scene's objects end (their destroy hooks run) before the new ones are created,
  // except the ones kept on load, which move over.
  std::vector<std::pair<std::unique_ptr<SceneObject>, std::vector<std::unique_ptr<SceneObject>>>> moving;
  if (scene_) {
    for (Ref<SceneObject>& ref : survivors_) {
      SceneObject* root = ref.get();
      // Skips kept objects that have died, gained a parent or belong to another scene. The list
      // itself is not emptied, so survivors move again at the next load.
      if (!root || root->parent() || &root->scene() != scene_.get()) continue;
      std::vector<std::unique_ptr<SceneObject>> descendants;
      auto owned = scene_->Release(root, descendants);
      if (owned) moving.emplace_back(std::move(owned), std::move(descendants));
    }
  }
  if (build) {
    // Build first: a broken file leaves the active scene as it was.
    try {
      build();
    } catch (...) {
      // Undoes both earlier steps, so the old scene gets its kept objects and assets back.
      for (auto& [root, descendants] : moving) scene_->Adopt(std::move(root), std::move(descendants));
      resources_.GiveBackHeld(std::move(previousAssets));
      throw;
    }
  }
  if (scene_) {
    // Walks a copy of the root list, so changes to the original during destruction cannot upset
    // the loop.
    for (SceneObject* root : std::vector<SceneObject*>(scene_->roots())) scene_->Destroy(root);
    scene_->FlushDestroyed();
  }
  scene_ = std::move(next);
  for (auto& [root, descendants] : moving) scene_->Adopt(std::move(root), std::move(descendants));
}

// The newest request wins: it cancels a background load and clears the other kind of pending
// request.
void Engine::RequestLoad(std::string name) {
  DropBackgroundLoad();
  pendingName_ = std::move(name);
  pendingIndex_.reset();
}

void Engine::RequestLoad(int buildIndex) {
  DropBackgroundLoad();
  pendingIndex_ = buildIndex;
  pendingName_.reset();
}

std::shared_ptr<const SceneLoad> Engine::LoadSceneInBackground(std::string name) {
  DropBackgroundLoad();
  pendingName_.reset();
  pendingIndex_.reset();
  background_ = std::make_unique<BackgroundLoad>();
  background_->operation = std::make_shared<SceneLoad>();
  background_->operation->sceneName_ = std::move(name);
  return background_->operation;
}

void Engine::DropBackgroundLoad() {
  if (!background_) return;
  // The caller may still hold this handle, so it is marked as finished and failed before the load
  // is dropped.
  background_->operation->done_ = true;
  background_->operation->failed_ = true;
  background_.reset();
}

// Does one stage per call: open the file, build a batch of objects, or finish and swap. The call
// that builds the last batch returns too, so the swap waits for the next frame.
void Engine::StepBackgroundLoad() {
  BackgroundLoad& load = *background_;
  // Keeps the handle alive when the load is dropped or moved away during this call.
  const std::shared_ptr<SceneLoad> held = load.operation;
  SceneLoad& operation = *held;
  try {
    if (!load.build) {
      int index = -1;
      const auto file = SceneFile(operation.sceneName_, index);
      load.scene = MakeScene(operation.sceneName_, index);
      load.build = std::make_unique<LevelData::SceneBuild>(*load.scene, file);
      operation.progress_ = kReadShare;
      return;
    }
    if (!load.built) {
      load.built = load.build->BuildSome(kBackgroundObjectsPerFrame);
      const int total = load.build->objectsTotal();
      // With 200 of 500 objects built the share is 0.4, giving a progress of 0.4 + 0.5 * 0.4 =
      // 0.6. A scene without objects counts as fully built.
      const float share = total > 0 ? static_cast<float>(load.build->objectsBuilt()) / total : 1.0f;
      operation.progress_ = kReadShare + kBuildShare * std::min(share, 1.0f);
      return;
    }
    // Out of the pending load first: the new scene's creation hooks may ask for another.
    auto finished = std::move(background_);
    Replace(std::move(finished->scene), [&] { finished->build->Finish(); });
    finished->build.reset();
    operation.progress_ = 1;
    operation.done_ = true;
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    // After the move above, background_ is empty or holds a newer load started by a hook, which
    // must not be dropped.
    if (background_ && background_->operation.get() == &operation) background_.reset();
    operation.done_ = true;
    operation.failed_ = true;
  }
}

void Engine::KeepOnLoad(SceneObject* root) {
  if (!root) return;
  while (root->parent()) root = root->parent();
  survivors_.emplace_back(root);
}

void Engine::AddSystemFactory(std::function<std::unique_ptr<SceneSystem>(Scene&)> factory) {
  systemFactories_.push_back(factory);
  if (scene_) scene_->AddSystem(factory(*scene_));
}

void Engine::LoadPending() {
  // Hooks run by this step may themselves request a load; the check below then picks it up in the
  // same frame.
  if (background_ && !pendingName_ && !pendingIndex_) StepBackgroundLoad();
  if (!pendingName_ && !pendingIndex_) return;
  // Emptied before loading, so a request made by the new scene's hooks survives until the next
  // frame.
  auto name = std::exchange(pendingName_, std::nullopt);
  auto index = std::exchange(pendingIndex_, std::nullopt);
  try {
    if (name) LoadScene(*name);
    else LoadScene(*index);
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
  }
}

void Engine::Frame(float unscaledDelta) {
  Time::BeginFrame(unscaledDelta);
  Input::BeginFrame(Time::unscaledDeltaTime());
  Scene& scene = *scene_;
  scene.RunPendingStarts();
  // This can be zero or several, depending on the time that has built up.
  const int steps = Time::TakeDuePhysicsSteps();
  for (int k = 0; k < steps; ++k) {
    Time::BeginPhysicsStep();
    scene.RunPhysicsStep();
    Time::EndPhysicsStep();
  }
  // Run again so that components which appeared during the physics steps start before their first
  // update.
  scene.RunPendingStarts();
  scene.RunUpdate();
  scene.RunSequencesAndInvokes();
  scene.RunLateUpdate();
  scene.EndFrame();
  // Last, because it may destroy the scene that the reference above points to.
  LoadPending();
}

}  // namespace engine
