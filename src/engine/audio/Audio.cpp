/*
 * Holds the process-wide backend and the master volume, and plays one-shot clips. Every access
 * goes through one shared pointer, so a swap takes effect at the next call. A one-shot is an
 * ordinary source on a temporary object in the active scene.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Built on first use, so a backend exists however early it is asked for.
std::shared_ptr<AudioBackend>& Current() {
  static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
  return backend;
}

}  // namespace

AudioBackend& Audio::Backend() { return *Current(); }

std::shared_ptr<AudioBackend> Audio::SharedBackend() { return Current(); }

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) {
  Current() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
  // A new backend does not know the volume set earlier, so it is told here.
  Current()->SetMasterVolume(masterVolume_);
}

void Audio::SetMasterVolume(float volume) {
  // Written so that NaN lands on silence rather than passing through.
  masterVolume_ = volume > 0 ? (volume < 1 ? volume : 1.0f) : 0.0f;
  Backend().SetMasterVolume(masterVolume_);
}

AudioSource* Audio::PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, const Vec3& position, float volume) {
  if (!clip) return nullptr;
  if (!Engine::Exists()) {
    Log::Error("Audio::PlayClipAtPoint needs a running engine");
    return nullptr;
  }
  SceneObject* object = Scenes::Active().CreateObject("One shot audio");
  object->transform().SetPosition(position);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = std::move(clip);
  source->volume = volume;
  source->spatialBlend = 1;
  // Set before playing, so the source removes its object once done.
  source->destroyWhenDone_ = true;
  source->Play();
  if (!source->isPlaying()) {
    // It could not start, so it would never end and remove its object.
    Scenes::Active().Destroy(object);
    return nullptr;
  }
  return source;
}

}  // namespace engine
