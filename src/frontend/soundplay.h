#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class AudioSource;
}

// Targets of the start countdown's animation events: the whoosh of a digit sliding in, and
// the animation switching itself off once it is done.
class soundplay : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> slide;

  static void Describe(engine::TypeBuilder<soundplay>& type);

  void soundplayu();
  void anioff();
};
