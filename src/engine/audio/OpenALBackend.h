#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Sound through OpenAL Soft: one buffer per clip (shared by every voice playing it), one
// source per voice. Flat voices (spatial blend 0) sit on the listener; fully positional
// ones use the library's clamped inverse-distance model with the voice's min and max
// distance; voices in between are placed in the world and their roll-off blended in their
// gain. The master volume is the listener's gain.
class OpenALBackend final : public AudioBackend {
 public:
  enum class VoiceState { Unknown, Initial, Playing, Paused, Stopped };

  // What the library holds for a voice, read back from it.
  struct SourceReport {
    VoiceState state = VoiceState::Unknown;
    float gain = 0;
    float pitch = 0;
    bool looping = false;
    bool relative = false;
    Vec3 position{0, 0, 0};  // the engine's world frame
    float referenceDistance = 0;
    float maxDistance = 0;
    float rolloff = 0;
    bool hasBuffer = false;
    float offset = 0;  // seconds into the clip
  };

  // The default output device, or the named one. nullptr, and why, when none opens.
  static std::shared_ptr<OpenALBackend> Open(const std::string& deviceName, std::string& error);
  // The game's choice: the default device, or with none, one log line and a null backend
  // so the game runs silent.
  static std::shared_ptr<AudioBackend> OpenOrSilent(const std::string& deviceName = "");

  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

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
  void SetMasterVolume(float volume) override;

  SourceReport Report(VoiceId voice) const;
  float ListenerGain() const;
  std::size_t bufferCount() const { return buffers_.size(); }
  const std::string& deviceName() const { return deviceName_; }

 private:
  struct Voice {
    unsigned int source = 0;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    Vec3 position{0, 0, 0};
  };
  struct Buffer {
    unsigned int id = 0;
    int users = 0;
  };
  struct Device;

  explicit OpenALBackend(std::unique_ptr<Device> device);
  Voice* Get(VoiceId voice);
  void Place(Voice& voice);
  unsigned int Acquire(const AudioClip& clip);
  void Release(const AudioClip* clip);

  std::unique_ptr<Device> device_;
  std::string deviceName_;
  std::map<VoiceId, Voice> voices_;
  std::map<const AudioClip*, Buffer> buffers_;
  VoiceId next_ = 1;
  Vec3 listenerPosition_{0, 0, 0};
  bool warnedNoSource_ = false;
};

}  // namespace engine
