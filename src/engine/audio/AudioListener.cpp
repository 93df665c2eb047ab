/*
 * Passes the pose of the one active listener to the audio backend, on enabling and then on each
 * late update while sound is wanted.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

void AudioListener::Describe(TypeBuilder<AudioListener>&) {}

void AudioListener::PushPose() const { Audio::Backend().SetListener(transform().position(), transform().rotation()); }

void AudioListener::OnEnable() {
  active_ = this;
  PushPose();
}

void AudioListener::OnLateUpdate() {
  if (active_ == this && !Audio::hearsNothing()) PushPose();
}

void AudioListener::OnDisable() {
  // A listener that was not the active one leaves without changing who hears.
  if (active_ != this) return;
  active_ = nullptr;
  // The loop runs to the end, so the last enabled listener found takes over; with none, no
  // listener is active.
  for (AudioListener* other : scene().FindComponents<AudioListener>()) {
    if (other != this && other->isActiveAndEnabled()) active_ = other;
  }
  if (AudioListener* next = active_.get()) next->PushPose();
}

}  // namespace engine
