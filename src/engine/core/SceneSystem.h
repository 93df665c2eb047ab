#pragma once

namespace engine {

class Scene;

// A facility that lives with one scene and takes part in its frame: the physics world,
// the renderer's draw lists, the audio mixer. The engine makes one of each registered kind
// for every scene it loads.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // After every component's physics step: advance the world by `step` seconds.
  virtual void StepPhysics(float /*step*/) {}
  // After the world step: deliver trigger and collision callbacks.
  virtual void DeliverContacts() {}
  // After the late-update pass.
  virtual void EndFrame() {}
};

}  // namespace engine
