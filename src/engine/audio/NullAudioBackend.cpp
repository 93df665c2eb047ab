/*
 * Records voice settings, playback flags and the listener in memory. The setters, Play, SetPaused
 * and Stop reach a voice through Get, which remembers the last one found, while the const readers
 * search afresh through Find. Calls that name an unknown voice change nothing. No time passes in
 * here, so a voice counts as playing until Stop or DestroyVoice.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace engine {

VoiceId NullAudioBackend::CreateVoice() {
  // Ids count up from 1 and are not reused after a voice is destroyed, which leaves 0 free to mean
  // no voice.
  const VoiceId id = next_++;
  voices_[id] = Voice{};
  return id;
}

void NullAudioBackend::DestroyVoice(VoiceId voice) {
  // The remembered pointer must go before the entry does, or Get would hand out freed memory for
  // this id.
  if (voice == lastId_) lastVoice_ = nullptr;
  voices_.erase(voice);
}

NullAudioBackend::Voice* NullAudioBackend::Get(VoiceId voice) {
  // A source sets all of a voice's settings one after another every frame: one search serves.
  if (lastVoice_ && voice == lastId_) return lastVoice_;
  auto it = voices_.find(voice);
  if (it == voices_.end()) return nullptr;
  lastId_ = voice;
  lastVoice_ = &it->second;
  return lastVoice_;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void NullAudioBackend::SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
  if (Voice* v = Get(voice)) v->clip = std::move(clip);
}
void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Get(voice)) v->volume = volume;
}
void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
  if (Voice* v = Get(voice)) v->pitch = pitch;
}
void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
  if (Voice* v = Get(voice)) v->loop = loop;
}
void NullAudioBackend::SetSpatial(VoiceId voice, float spatialBlend, float minDistance, float maxDistance) {
  if (Voice* v = Get(voice)) {
    v->spatialBlend = spatialBlend;
    v->minDistance = minDistance;
    v->maxDistance = maxDistance;
  }
}
void NullAudioBackend::SetPosition(VoiceId voice, const Vec3& position) {
  if (Voice* v = Get(voice)) v->position = position;
}

void NullAudioBackend::Play(VoiceId voice, float offset) {
  if (Voice* v = Get(voice)) {
    v->playing = true;
    v->paused = false;
    v->startOffset = offset;
  }
}
void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
  if (Voice* v = Get(voice)) v->paused = paused;
}
void NullAudioBackend::Stop(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    v->playing = false;
    v->paused = false;
  }
}

void NullAudioBackend::SetListener(const Vec3& position, const Quat& rotation) {
  listenerPosition_ = position;
  listenerRotation_ = rotation;
}

std::vector<VoiceId> NullAudioBackend::PlayingVoices(const AudioClip& clip) const {
  std::vector<VoiceId> found;
  for (const auto& [id, v] : voices_) {
    // Clips match by address, not by content. The map is sorted by id, which gives the
    // oldest-first order.
    if (v.playing && v.clip.get() == &clip) found.push_back(id);
  }
  return found;
}

float NullAudioBackend::Gain(VoiceId voice) const {
  const Voice* v = Find(voice);
  if (!v) return 0;
  const float rollOff = DistanceAttenuation(glm::length(v->position - listenerPosition_), v->minDistance, v->maxDistance);
  const float blend = std::clamp(v->spatialBlend, 0.0f, 1.0f);
  // Volume 0.8, master 0.5, blend 0.5 and a roll-off of 0.2 give 0.4 x (0.5 + 0.1) = 0.24. Playing
  // and paused flags have no part in it.
  return v->volume * masterVolume_ * ((1 - blend) + blend * rollOff);
}

}  // namespace engine
