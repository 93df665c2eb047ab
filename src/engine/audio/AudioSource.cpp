/*
 * Keeps a playback clock for one main clip and a list of one-shots, and drives a backend voice for
 * each of them. Start creates the voice, gives it clip and settings and sets it playing. From then
 * on OnLateUpdate moves each clock, then either pushes the current settings or drops the Playback
 * that has ended. The end of a sound is decided by this clock and not by asking the backend.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
  type.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
  type.Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

bool AudioSource::CanPlay() const {
  if (isActiveAndEnabled()) return true;
  Log::Warning("Cannot play a disabled audio source on '" + object().name + "'");
  return false;
}

AudioSource::Playback AudioSource::Start(std::shared_ptr<const AudioClip> what, float volumeScale, bool looping) {
  Playback playback;
  playback.voice = AudioVoice(Audio::SharedBackend());
  playback.clip = std::move(what);
  playback.volumeScale = volumeScale;
  // The frame that starts a sound does not advance it: it began at the end of this frame.
  playback.startFrame = Time::frameCount();
  playback.voice.backend().SetClip(playback.voice.id(), playback.clip);
  // Settings go in before Play, so the sound begins at the right volume and place. A one-shot
  // begun on a paused source starts unheld here; OnLateUpdate applies the hold.
  Push(playback, looping, false);
  playback.voice.backend().Play(playback.voice.id(), 0);
  return playback;
}

void AudioSource::Play() {
  if (!clip || !CanPlay()) return;
  // The flag is shared with the one-shots, so starting the clip also lets held one-shots go on.
  paused_ = false;
  main_ = Start(clip, 1, loop);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay()) return;
  oneShots_.push_back(Start(std::move(oneShot), volumeScale, false));
}

void AudioSource::Stop() {
  main_ = Playback{};
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  // An idle source ignores the call: a flag left set would hold the next one-shot, as PlayOneShot
  // does not clear it.
  if (main_.voice || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return static_cast<bool>(main_.voice) && !paused_; }

float AudioSource::time() const { return main_.voice ? main_.time : 0.0f; }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

bool AudioSource::Advance(Playback& playback, float step, bool looping) const {
  if (paused_ || playback.startFrame == Time::frameCount()) return true;
  const float length = playback.clip->length();
  // A clip without length ends at once, looping or not; fmod by zero would turn the clock into
  // NaN.
  if (length <= 0) return false;
  playback.time += step;
  if (playback.time < length) return true;
  if (!looping) return false;
  // The overshoot carries into the next round: a 2 s clip at 1.9 s with a step of 0.3 s goes to
  // 2.2 and wraps to 0.2.
  playback.time = std::fmod(playback.time, length);
  return true;
}

void AudioSource::Push(const Playback& playback, bool looping, bool hold) const {
  AudioBackend& backend = playback.voice.backend();
  const VoiceId id = playback.voice.id();
  backend.SetVolume(id, mute ? 0.0f : std::clamp(volume * playback.volumeScale, 0.0f, 1.0f));
  backend.SetPitch(id, std::max(pitch, 0.0f));
  backend.SetLoop(id, looping);
  backend.SetSpatial(id, std::clamp(spatialBlend, 0.0f, 1.0f), minDistance, maxDistance);
  backend.SetPosition(id, transform().position());
  backend.SetPaused(id, hold);
}

void AudioSource::OnLateUpdate() {
  const bool heldByPause = !ignoreListenerPause && Time::timeScale() == 0;
  const float elapsed = ignoreListenerPause ? Time::unscaledDeltaTime() : Time::deltaTime();
  const float step = elapsed * std::max(pitch, 0.0f);
  const bool hold = paused_ || heldByPause;
  // With nothing to hear, clocks still run and sounds still end; just the pushes are skipped.
  const bool heard = !Audio::hearsNothing();

  if (main_.voice) {
    if (!Advance(main_, step, loop)) main_ = Playback{};
    else if (heard) Push(main_, loop, hold);
  }
  for (size_t k = 0; k < oneShots_.size();) {
    if (Advance(oneShots_[k], step, false)) {
      if (heard) Push(oneShots_[k], false, hold);
      ++k;
    } else {
      // Erasing moves the next one-shot into slot k, so k stays.
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  if (destroyWhenDone_ && !main_.voice && oneShots_.empty()) scene().Destroy(&object());
}

}  // namespace engine
