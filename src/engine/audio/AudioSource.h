#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

// Plays clips from its object's position. The source keeps the playback clock: it advances
// with scaled frame time x pitch, so a paused game (time scale 0) holds every sound where it
// is, unless the source ignores the pause and runs on unscaled time. A clip that does not
// loop stops by itself at its end. Settings reach the voice once per frame, after the
// frame's updates (late update). Disabling or destroying the source stops it.
class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  float volume = 1;  // 0..1
  float pitch = 1;   // below 0 counts as 0: the sound stands still
  float spatialBlend = 0;  // 0 flat, 1 fully positional
  float minDistance = 1;
  float maxDistance = 500;
  bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled
  bool mute = false;
  bool ignoreListenerPause = false;

  static void Describe(TypeBuilder<AudioSource>& type);

  // Plays `clip` from its start, replacing what the source was playing (not its one-shots).
  // A source that is not active and enabled logs a warning and plays nothing.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // The clip is playing (one-shots aside); false while paused with Pause().
  bool isPlaying() const;
  // Seconds into the clip; 0 when it is not playing.
  float time() const;
  // Plays a clip once over whatever the source plays, at volume x volumeScale, with the
  // source's pitch and position.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  // The backend voice of the clip, 0 when not playing (for backends' tests and tools).
  VoiceId voice() const { return main_.voice.id(); }

 protected:
  void OnEnable() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  friend class Audio;

  struct Playback {
    AudioVoice voice;
    std::shared_ptr<const AudioClip> clip;
    float time = 0;
    float volumeScale = 1;
    long long startFrame = 0;
  };

  bool CanPlay() const;
  Playback Start(std::shared_ptr<const AudioClip> what, float volumeScale, bool looping);
  // Moves the clock on; false once a clip that does not loop has reached its end.
  bool Advance(Playback& playback, float step, bool looping) const;
  void Push(const Playback& playback, bool looping, bool hold) const;

  Playback main_;
  std::vector<Playback> oneShots_;
  bool paused_ = false;
  bool destroyWhenDone_ = false;  // the temporary object of Audio::PlayClipAtPoint
};

}  // namespace engine
