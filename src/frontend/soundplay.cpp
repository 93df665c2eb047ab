/*
 * Starts the slide sound only when it is not already playing, so a repeated event does not restart
 * it; anioff disables just the Animation component.
 */
#include "frontend/soundplay.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"

void soundplay::soundplayu() {
  if (slide && !slide->isPlaying()) slide->Play();
}

void soundplay::anioff() {
  if (auto* animation = GetComponent<engine::Animation>()) animation->SetEnabled(false);
}

void soundplay::Describe(engine::TypeBuilder<soundplay>& type) {
  type.Field("slide", &soundplay::slide);
  type.Method("soundplayu", &soundplay::soundplayu);
  type.Method("anioff", &soundplay::anioff);
}
