/*
 * Plays cues and named sounds through the source on the manager's own object, and music through a
 * second source made when the music starts. From then on each update checks whether the track has
 * ended and picks the next, in order or at random. Positional sounds use the engine's point
 * players instead and need neither source.
 */
#include "audio/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/EventLog.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

engine::Ref<SoundManager> SoundManager::instance;

void SoundManager::DefaultSounds::Describe(engine::TypeBuilder<DefaultSounds>& type) {
  type.Field("countdownSound", &DefaultSounds::countdownSound);
  type.Field("startRaceSound", &DefaultSounds::startRaceSound);
  type.Field("checkpointSound", &DefaultSounds::checkpointSound);
  type.Field("speedTrapSound", &DefaultSounds::speedTrapSound);
}

void SoundManager::AdditionalGameSounds::Describe(engine::TypeBuilder<AdditionalGameSounds>& type) {
  type.Field("soundName", &AdditionalGameSounds::soundName);
  type.Field("sound", &AdditionalGameSounds::sound);
}

// Replaces whatever audioSource held with the source on this object. The methods that use it test
// it first and stay silent without one.
void SoundManager::OnCreate() {
  instance = this;
  audioSource = GetComponent<engine::AudioSource>();
  SetVolume();
}

void SoundManager::OnDestroy() {
  // Clears the pointer only if it is still this manager's, so a newer manager that has taken over
  // stays reachable.
  if (instance == this) instance.reset();
}

void SoundManager::OnStart() {
  // With the other two settings the music waits until StartMusic is called from elsewhere.
  if (musicStart == MusicStart::Immediate) StartMusic();
}

// The preference is read only when this is called, so a changed setting needs another call. A
// missing store counts like a missing key.
void SoundManager::SetVolume() {
  const engine::Prefs* prefs = engine::Prefs::Current();
  engine::Audio::SetMasterVolume(prefs && prefs->HasKey("MasterVolume") ? prefs->GetFloat("MasterVolume") : 1.0f);
}

void SoundManager::StartMusic() {
  // The player is made once; a second start (a time trial's line crossing after an early
  // start, say) must not stack a second playlist on the first.
  if (backgroundMusic.empty() || bgmAudio) return;
  engine::SceneObject* player = scene().CreateObject("Background Music");
  engine::AudioSource* source = player->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  // A single track loops by itself; a longer list must let each track end so that OnUpdate can
  // move on.
  source->loop = backgroundMusic.size() == 1;
  source->spatialBlend = 0;
  // Must be set before the track is started, because PlayMusicTrack does nothing without it.
  bgmAudio = source;
  const int count = static_cast<int>(backgroundMusic.size());
  PlayMusicTrack(playMode == PlayMode::Random ? engine::Random::Global().Range(0, count) : 0);
}

// An index out of range is ignored, leaving the current track and lastIndex as they were.
void SoundManager::PlayMusicTrack(int index) {
  if (!bgmAudio || index < 0 || index >= static_cast<int>(backgroundMusic.size())) return;
  bgmAudio->clip = backgroundMusic[static_cast<size_t>(index)];
  bgmAudio->Play();
  lastIndex = index;
  engine::EventLog::Emit("music", {{"track", index}, {"clip", bgmAudio->clip ? bgmAudio->clip->name() : ""}});
}

// Draws again until the track differs from the last one. The count test in the loop matters: with
// one track no other index could come up and it would not end.
void SoundManager::NewRandomTrack() {
  const int count = static_cast<int>(backgroundMusic.size());
  if (count == 0) return;
  int index = engine::Random::Global().Range(0, count);
  while (index == lastIndex && count > 1) index = engine::Random::Global().Range(0, count);
  PlayMusicTrack(index);
}

void SoundManager::OnUpdate() {
  if (!bgmAudio) return;
  if (!bgmAudio->isPlaying() && !backgroundMusic.empty()) {
    if (playMode == PlayMode::Random) {
      NewRandomTrack();
    } else {
      trackIndex += 1;
      // With three tracks the order is 0, 1, 2, and then 3 wraps back to 0.
      if (trackIndex >= static_cast<int>(backgroundMusic.size())) trackIndex = 0;
      PlayMusicTrack(trackIndex);
    }
  }
  // Copied on every update, so a change to musicVolume is heard without restarting the track.
  bgmAudio->volume = musicVolume;
}

void SoundManager::PlayDefaultSound(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (!audioSource) return;
  // PlaySound may have left the shared source positional, so it is set back before the cue.
  audioSource->spatialBlend = 0;
  if (!clip) return;
  audioSource->PlayOneShot(clip);
  engine::EventLog::Emit("sound", {{"clip", clip->name()}});
}

// Every entry with this name plays, so duplicates sound together; an unknown name plays nothing.
void SoundManager::PlaySound(const std::string& name, bool sound2D) {
  if (!audioSource) return;
  audioSource->spatialBlend = sound2D ? 0.0f : 1.0f;
  for (const AdditionalGameSounds& entry : additionalGameSounds) {
    if (entry.soundName == name && entry.sound) audioSource->PlayOneShot(entry.sound);
  }
}

void SoundManager::PlaySoundAtLocation(const std::string& name, const engine::Vec3& position) {
  if (audioSource) audioSource->spatialBlend = 1;
  for (const AdditionalGameSounds& entry : additionalGameSounds) {
    if (entry.soundName == name && entry.sound) engine::Audio::PlayClipAtPoint(entry.sound, position);
  }
}

void SoundManager::PlayClip(const std::shared_ptr<const engine::AudioClip>& clip, const engine::Vec3& position,
                            float volume, float minDistance) {
  // The engine's point player is exactly this: a fully positional "One shot audio" object that
  // goes when its clip has played.
  if (engine::AudioSource* source = engine::Audio::PlayClipAtPoint(clip, position, volume)) {
    source->minDistance = minDistance;
  }
}

void SoundManager::Describe(engine::TypeBuilder<SoundManager>& type) {
  type.Field("audioSource", &SoundManager::audioSource);
  type.Field("defaultSounds", &SoundManager::defaultSounds);
  type.Field("additionalGameSounds", &SoundManager::additionalGameSounds);
  type.Field("musicStart", &SoundManager::musicStart);
  type.Field("playMode", &SoundManager::playMode);
  type.Field("musicVolume", &SoundManager::musicVolume);
  type.Field("backgroundMusic", &SoundManager::backgroundMusic);
  type.Field("trackIndex", &SoundManager::trackIndex);
  type.Field("lastIndex", &SoundManager::lastIndex);
  type.Method("StartMusic", &SoundManager::StartMusic);
  type.Method("SetVolume", &SoundManager::SetVolume);
}
