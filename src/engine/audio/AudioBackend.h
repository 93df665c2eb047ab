#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class AudioClip;

// Identifies a voice of a backend; 0 is none.
using VoiceId = std::uint32_t;

// Where sound comes out. The sound components own the playback clock and push a voice's
// settings every frame, so a backend only mixes: it never decides when a sound ends, and a
// new backend (the audible one) plugs in without changing a component. Unknown voice ids are
// ignored.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual VoiceId CreateVoice() = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;

  virtual void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) = 0;
  // 0..1, before the master volume and distance.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // Playback speed; 1 is as recorded.
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  // spatialBlend 0 is flat (no distance, no direction), 1 fully positional.
  virtual void SetSpatial(VoiceId voice, float spatialBlend, float minDistance, float maxDistance) = 0;
  virtual void SetPosition(VoiceId voice, const Vec3& position) = 0;

  // Starts the clip `offset` seconds in.
  virtual void Play(VoiceId voice, float offset) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void Stop(VoiceId voice) = 0;

  virtual void SetListener(const Vec3& position, const Quat& rotation) = 0;
  // 0..1, applied to every voice.
  virtual void SetMasterVolume(float volume) = 0;
};

// The roll-off of positional voices: full gain up to minDistance, then minDistance / d (a
// halving per doubling of distance), held from maxDistance on. An audible backend uses its
// library's matching model (inverse distance, clamped, roll-off factor 1). A minDistance
// of 0 or less counts as 0.0001; a maxDistance below minDistance counts as minDistance.
float DistanceAttenuation(float distance, float minDistance, float maxDistance);

// One voice of a backend, destroyed with this handle. It keeps its backend alive, so
// swapping the current backend never leaves a voice pointing at a dead one.
class AudioVoice {
 public:
  AudioVoice() = default;
  explicit AudioVoice(std::shared_ptr<AudioBackend> backend)
      : backend_(std::move(backend)), id_(backend_ ? backend_->CreateVoice() : 0) {}
  ~AudioVoice() { Release(); }
  AudioVoice(AudioVoice&& other) noexcept : backend_(std::move(other.backend_)), id_(other.id_) { other.id_ = 0; }
  AudioVoice& operator=(AudioVoice&& other) noexcept {
    if (this != &other) {
      Release();
      backend_ = std::move(other.backend_);
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  explicit operator bool() const { return backend_ && id_ != 0; }
  VoiceId id() const { return id_; }
  AudioBackend& backend() const { return *backend_; }
  void Release() {
    if (backend_ && id_ != 0) backend_->DestroyVoice(id_);
    backend_.reset();
    id_ = 0;
  }

 private:
  std::shared_ptr<AudioBackend> backend_;
  VoiceId id_ = 0;
};

}  // namespace engine
