#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeBuilder;

// The ear: its object's position and rotation are where sounds are heard from. One listener
// hears at a time, the one enabled last; when it goes, another enabled one takes over.
class AudioListener : public Component {
 public:
  static void Describe(TypeBuilder<AudioListener>& type);

  // The listener that hears now, or nullptr.
  static AudioListener* Active() { return active_.get(); }

 protected:
  void OnEnable() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  void PushPose() const;

  static inline Ref<AudioListener> active_;
};

}  // namespace engine
