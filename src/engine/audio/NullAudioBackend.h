#pragma once

#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// A backend that makes no sound and keeps what it was told, for headless runs and tests:
// which voices play which clip with which settings, the listener and the master volume,
// and the gain each voice would be heard at.
class NullAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    Vec3 position{0, 0, 0};
    bool playing = false;  // started and not stopped; paused voices still count
    bool paused = false;
    float startOffset = 0;
  };

  NullAudioBackend() = default;
  NullAudioBackend(const NullAudioBackend&) = delete;
  NullAudioBackend& operator=(const NullAudioBackend&) = delete;

  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void SetSpatial(VoiceId voice, float spatialBlend, float minDistance, float maxDistance) override;
  void SetPosition(VoiceId voice, const Vec3& position) override;
  void Play(VoiceId voice, float offset) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void Stop(VoiceId voice) override;
  void SetListener(const Vec3& position, const Quat& rotation) override;
  void SetMasterVolume(float volume) override { masterVolume_ = volume; }

  // A live voice, or nullptr.
  const Voice* Find(VoiceId voice) const;
  // Live voices playing (paused or not) this clip, oldest first.
  std::vector<VoiceId> PlayingVoices(const AudioClip& clip) const;
  std::size_t voiceCount() const { return voices_.size(); }
  // What the voice would be heard at now: volume x master volume x the distance roll-off
  // blended in by spatialBlend. 0 for an unknown voice.
  float Gain(VoiceId voice) const;

  const Vec3& listenerPosition() const { return listenerPosition_; }
  const Quat& listenerRotation() const { return listenerRotation_; }
  float masterVolume() const { return masterVolume_; }

 private:
  Voice* Get(VoiceId voice);

  std::map<VoiceId, Voice> voices_;
  VoiceId lastId_ = 0;
  Voice* lastVoice_ = nullptr;  // voices_[lastId_], found last; a map's entries stay put
  VoiceId next_ = 1;
  Vec3 listenerPosition_{0, 0, 0};
  Quat listenerRotation_{1, 0, 0, 0};
  float masterVolume_ = 1;
};

}  // namespace engine
