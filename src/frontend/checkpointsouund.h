#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {
class AudioClip;
class Collider;
}  // namespace engine

// A chime on a trigger of the track, for the player's bus only: the others pass it in silence.
class checkpointsouund : public engine::Component {
 public:
  std::shared_ptr<const engine::AudioClip> CheckPointSound;

  static void Describe(engine::TypeBuilder<checkpointsouund>& type);

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};
