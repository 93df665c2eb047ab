/*
 * Turns voice calls into work on OpenAL sources and buffers of one device and context. Open loads
 * the library, opens the device and makes the context current; later calls go through Get or
 * Device::Use, which make it current again. Volume, blend, distances and position are kept in the
 * Voice and sent together by Place, because the gain can depend on all of them. Acquire and
 * Release count the users of each clip's shared buffer. A voice that got no source keeps its id,
 * and calls on it have no effect.
 */
#include "engine/audio/OpenALBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OpenALApi.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

// Plain handles without a destructor of their own: the backend's destructor destroys the context
// and closes the device.
struct OpenALBackend::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  // Calls go to whichever context is current; keep ours current for each of them.
  void Use() const {
    if (openal::alcGetCurrentContext() != context) openal::alcMakeContextCurrent(context);
  }
};

namespace {

// The engine's world is left-handed (+z forward); the library's is right-handed (-z forward).
void ToLibrary(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// The flip is its own inverse: z 5 is stored as -5 and reads back as 5.
Vec3 FromLibrary(const ALfloat v[3]) { return Vec3(v[0], v[1], -v[2]); }

// The sound library and the system's sound layers under it write their own lines to the
// terminal while a device opens (a machine without a sound card gets a screenful); the game says
// what matters in one line of its own. While it lives, whatever they write goes nowhere, unless
// the console shows debug lines.
class QuietLibrary {
 public:
  QuietLibrary() {
    if (Log::ConsoleLevel() <= LogLevel::Debug) return;
    // The last argument 0 leaves a level the user has already set in the environment.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Lines written before this point still belong on the terminal, so they are flushed before the
    // switch.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (saved_ < 0 || nowhere < 0) {
      // If only /dev/null failed to open, saved_ stays valid; the destructor then restores the
      // same target and closes the duplicate.
      if (nowhere >= 0) close(nowhere);
      return;
    }
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
  }
  ~QuietLibrary() {
    if (saved_ < 0) return;
    // Flushes while the descriptor still points to nowhere, so leftover library text does not show
    // up after the switch back.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::shared_ptr<OpenALBackend> OpenALBackend::Open(const std::string& deviceName, std::string& error) {
  if (!openal::Load(error)) return nullptr;
  // Lives until Open returns, so it covers the device and the context on success and failure
  // alike.
  const QuietLibrary quiet;
  ALCdevice* device = openal::alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    error = deviceName.empty() ? "no audio output device opens" : "the audio device '" + deviceName + "' does not open";
    return nullptr;
  }
  ALCcontext* context = openal::alcCreateContext(device, nullptr);
  if (!context) {
    // Nothing owns the device yet, so this early return has to close it.
    openal::alcCloseDevice(device);
    error = "the audio device gives no context";
    return nullptr;
  }
  auto handle = std::make_unique<Device>();
  handle->device = device;
  handle->context = context;
  // The distance model belongs to the current context, so ours must be current before it is set.
  handle->Use();
  // With roll-off factor 1 and reference distance 1, a source 4 away sounds at 1/4. Inside the
  // reference distance it has full gain, and past the maximum it fades no further.
  openal::alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // The constructor is private, so std::make_shared cannot reach it.
  return std::shared_ptr<OpenALBackend>(new OpenALBackend(std::move(handle)));
}

std::shared_ptr<AudioBackend> OpenALBackend::OpenOrSilent(const std::string& deviceName) {
  std::string error;
  if (auto backend = Open(deviceName, error)) return backend;
  // Open has returned, so its redirect is over and this line can reach the terminal.
  Log::Notice("No audio device: the game runs without sound");
  return std::make_shared<NullAudioBackend>();
}

OpenALBackend::OpenALBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {
  // The name may come back null, which a std::string must not be assigned; deviceName_ then stays
  // empty.
  if (const ALCchar* name = openal::alcGetString(device_->device, ALC_DEVICE_SPECIFIER)) deviceName_ = name;
}

// Tears down from the users to the used: sources let go of their buffers, then buffers, context
// and device follow. The library refuses to delete a buffer that is still attached, and a context
// should not be current when it is destroyed.
OpenALBackend::~OpenALBackend() {
  device_->Use();
  for (auto& [id, voice] : voices_) {
    if (voice.source == 0) continue;
    openal::alSourceStop(voice.source);
    openal::alSourcei(voice.source, AL_BUFFER, 0);
    openal::alDeleteSources(1, &voice.source);
  }
  for (auto& [clip, buffer] : buffers_) openal::alDeleteBuffers(1, &buffer.id);
  openal::alcMakeContextCurrent(nullptr);
  openal::alcDestroyContext(device_->context);
  openal::alcCloseDevice(device_->device);
}

// Gives null for an unknown id and for a voice without a source, so callers need one check. On
// success the context is current, and callers may use the library straight away.
OpenALBackend::Voice* OpenALBackend::Get(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.source == 0) return nullptr;
  device_->Use();
  return &it->second;
}

VoiceId OpenALBackend::CreateVoice() {
  device_->Use();
  // Errors stay recorded until read; clearing an old one makes the check below speak for
  // alGenSources alone.
  openal::alGetError();
  Voice voice;
  openal::alGenSources(1, &voice.source);
  if (openal::alGetError() != AL_NO_ERROR) {
    // The library has run out of sources; the voice exists but stays silent.
    voice.source = 0;
    if (!warnedNoSource_) Log::Warning("Out of audio sources: some sounds stay silent");
    warnedNoSource_ = true;
  }
  const VoiceId id = next_++;
  auto& stored = voices_[id] = voice;
  // Brings the new source in line with the Voice defaults: flat, on the listener, at volume 1.
  if (stored.source != 0) Place(stored);
  return id;
}

void OpenALBackend::DestroyVoice(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  device_->Use();
  if (it->second.source != 0) {
    openal::alSourceStop(it->second.source);
    openal::alSourcei(it->second.source, AL_BUFFER, 0);
    openal::alDeleteSources(1, &it->second.source);
  }
  // Comes after the source is deleted, since the buffer may go now and must not be attached any
  // more. A voice without a clip passes null, which Release ignores.
  Release(it->second.clip.get());
  voices_.erase(it);
}

// Returns the clip's buffer and counts one more user, uploading the samples on first use. Gives 0,
// the library's id for no buffer, when the clip is empty, has an unsupported channel count or
// cannot be uploaded; no entry is kept then.
unsigned int OpenALBackend::Acquire(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  if (it == buffers_.end()) {
    if (clip.frames() == 0 || (clip.channels() != 1 && clip.channels() != 2)) return 0;
    Buffer buffer;
    openal::alGetError();
    openal::alGenBuffers(1, &buffer.id);
    if (openal::alGetError() != AL_NO_ERROR) return 0;
    const auto& samples = clip.samples();
    // The size is in bytes: 2000 samples of 16 bits are 4000 bytes. The library copies the data
    // during the call.
    openal::alBufferData(buffer.id, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip.sampleRate());
    if (openal::alGetError() != AL_NO_ERROR) {
      openal::alDeleteBuffers(1, &buffer.id);
      Log::Error("Audio clip '" + clip.name() + "' does not fit the audio device");
      return 0;
    }
    it = buffers_.emplace(&clip, buffer).first;
  }
  ++it->second.users;
  return it->second.id;
}

void OpenALBackend::Release(const AudioClip* clip) {
  if (!clip) return;
  auto it = buffers_.find(clip);
  // With three voices on one clip the count goes 3, 2, 1, 0, and only the last release deletes the
  // buffer.
  if (it == buffers_.end() || --it->second.users > 0) return;
  openal::alDeleteBuffers(1, &it->second.id);
  buffers_.erase(it);
}

void OpenALBackend::SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
  Voice* v = Get(voice);
  // Setting the same clip again leaves a running sound undisturbed.
  if (!v || v->clip == clip) return;
  // A buffer can only be swapped on a source that is not playing.
  openal::alSourceStop(v->source);
  openal::alSourcei(v->source, AL_BUFFER, 0);
  // The old clip is released while the voice still holds it, as its address is the key of the
  // buffer entry.
  Release(v->clip.get());
  v->clip = std::move(clip);
  if (v->clip) openal::alSourcei(v->source, AL_BUFFER, static_cast<ALint>(Acquire(*v->clip)));
}

void OpenALBackend::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Get(voice)) {
    // A NaN or infinite volume becomes silence instead of reaching the library.
    v->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    Place(*v);
  }
}

void OpenALBackend::SetPitch(VoiceId voice, float pitch) {
  // The library refuses negative pitches; 0 holds the sound where it is.
  if (Voice* v = Get(voice)) openal::alSourcef(v->source, AL_PITCH, std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f);
}

void OpenALBackend::SetLoop(VoiceId voice, bool loop) {
  if (Voice* v = Get(voice)) openal::alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::SetSpatial(VoiceId voice, float spatialBlend, float minDistance, float maxDistance) {
  if (Voice* v = Get(voice)) {
    v->spatialBlend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    v->minDistance = minDistance;
    v->maxDistance = maxDistance;
    Place(*v);
  }
}

void OpenALBackend::SetPosition(VoiceId voice, const Vec3& position) {
  if (Voice* v = Get(voice)) {
    v->position = position;
    Place(*v);
  }
}

// Sends position, distances and gain to the source, in one of three ways: flat, fully positional
// or blended. Each way sets relative mode, position and roll-off anew, so a voice can change its
// blend at any time.
void OpenALBackend::Place(Voice& v) {
  const float nearest = std::max(v.minDistance, 0.0001f);
  // The maximum is never below the reference distance: min 5 with max 2 gives 5 for both.
  const float farthest = std::max(v.maxDistance, nearest);
  float gain = v.volume;
  if (v.spatialBlend <= 0) {
    // A relative source at the origin moves with the listener, so a flat voice needs no update
    // when the listener moves.
    openal::alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    openal::alSource3f(v.source, AL_POSITION, 0, 0, 0);
    openal::alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
  } else {
    ALfloat at[3];
    ToLibrary(v.position, at);
    openal::alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
    openal::alSourcefv(v.source, AL_POSITION, at);
    if (v.spatialBlend >= 1) {
      openal::alSourcef(v.source, AL_ROLLOFF_FACTOR, 1);
    } else {
      // The library has no partial roll-off: it pans, the gain carries the blended fall-off.
      openal::alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
      const float rollOff = DistanceAttenuation(glm::length(v.position - listenerPosition_), v.minDistance, v.maxDistance);
      // Volume 0.8, blend 0.25 and a roll-off of 0.2 give 0.8 x (0.75 + 0.05) = 0.64. The result
      // holds for the present listener position only, which is why SetListener places such voices
      // again.
      gain *= (1 - v.spatialBlend) + v.spatialBlend * rollOff;
    }
  }
  openal::alSourcef(v.source, AL_REFERENCE_DISTANCE, nearest);
  openal::alSourcef(v.source, AL_MAX_DISTANCE, farthest);
  openal::alSourcef(v.source, AL_GAIN, gain);
}

void OpenALBackend::Play(VoiceId voice, float offset) {
  Voice* v = Get(voice);
  // A clip that got no buffer has no entry in the map, so there is nothing to start.
  if (!v || !v->clip || buffers_.find(v->clip.get()) == buffers_.end()) return;
  openal::alSourceStop(v->source);
  openal::alSourceRewind(v->source);
  // The offset is set before playing, so the sound begins there. Outside the clip it is ignored:
  // in a 2 s clip an offset of 2 starts from the beginning.
  if (std::isfinite(offset) && offset > 0 && offset < v->clip->length()) openal::alSourcef(v->source, AL_SEC_OFFSET, offset);
  openal::alSourcePlay(v->source);
}

// Asks for the source's state first, because AudioSource repeats this call every frame it pushes
// settings. Playing a source that already plays would restart it, and playing a stopped one would
// bring an ended sound back.
void OpenALBackend::SetPaused(VoiceId voice, bool paused) {
  Voice* v = Get(voice);
  if (!v) return;
  ALint state = AL_INITIAL;
  openal::alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  if (paused && state == AL_PLAYING) openal::alSourcePause(v->source);
  if (!paused && state == AL_PAUSED) openal::alSourcePlay(v->source);
}

void OpenALBackend::Stop(VoiceId voice) {
  // The buffer stays attached, so a later Play can start the same clip again.
  if (Voice* v = Get(voice)) openal::alSourceStop(v->source);
}

void OpenALBackend::SetListener(const Vec3& position, const Quat& rotation) {
  device_->Use();
  listenerPosition_ = position;
  ALfloat at[3];
  ToLibrary(position, at);
  openal::alListenerfv(AL_POSITION, at);
  ALfloat orientation[6];
  // The library wants six values, forward first and then up. Without rotation they are (0, 0, -1)
  // and (0, 1, 0).
  ToLibrary(rotation * Vec3(0, 0, 1), orientation);
  ToLibrary(rotation * Vec3(0, 1, 0), orientation + 3);
  openal::alListenerfv(AL_ORIENTATION, orientation);
  for (auto& [id, v] : voices_) {
    // Only blended voices carry the listener's distance in their own gain; the library works out
    // the others itself.
    if (v.source != 0 && v.spatialBlend > 0 && v.spatialBlend < 1) Place(v);
  }
}

void OpenALBackend::SetMasterVolume(float volume) {
  device_->Use();
  openal::alListenerf(AL_GAIN, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
}

OpenALBackend::SourceReport OpenALBackend::Report(VoiceId voice) const {
  SourceReport report;
  auto it = voices_.find(voice);
  // A voice without a source reports the defaults, with the state Unknown.
  if (it == voices_.end() || it->second.source == 0) return report;
  device_->Use();
  const ALuint source = it->second.source;
  ALint state = 0, looping = 0, relative = 0, buffer = 0;
  openal::alGetSourcei(source, AL_SOURCE_STATE, &state);
  openal::alGetSourcei(source, AL_LOOPING, &looping);
  openal::alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
  openal::alGetSourcei(source, AL_BUFFER, &buffer);
  switch (state) {
    case AL_INITIAL: report.state = VoiceState::Initial; break;
    case AL_PLAYING: report.state = VoiceState::Playing; break;
    case AL_PAUSED: report.state = VoiceState::Paused; break;
    case AL_STOPPED: report.state = VoiceState::Stopped; break;
    default: break;
  }
  report.looping = looping == AL_TRUE;
  report.relative = relative == AL_TRUE;
  report.hasBuffer = buffer != 0;
  // This is the gain Place sent, so for a blended voice it includes the roll-off and can be lower
  // than the volume that was set.
  openal::alGetSourcef(source, AL_GAIN, &report.gain);
  openal::alGetSourcef(source, AL_PITCH, &report.pitch);
  openal::alGetSourcef(source, AL_REFERENCE_DISTANCE, &report.referenceDistance);
  openal::alGetSourcef(source, AL_MAX_DISTANCE, &report.maxDistance);
  openal::alGetSourcef(source, AL_ROLLOFF_FACTOR, &report.rolloff);
  openal::alGetSourcef(source, AL_SEC_OFFSET, &report.offset);
  ALfloat at[3] = {0, 0, 0};
  openal::alGetSourcefv(source, AL_POSITION, at);
  report.position = FromLibrary(at);
  return report;
}

float OpenALBackend::ListenerGain() const {
  device_->Use();
  ALfloat gain = 0;
  openal::alGetListenerf(AL_GAIN, &gain);
  return gain;
}

}  // namespace engine
