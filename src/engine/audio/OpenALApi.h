#pragma once

// The OpenAL functions the audible backend calls, found in the sound library when a device is
// first opened (openal::Load), so a run that sounds nothing never loads it and the system's
// sound layers under it. Only OpenALBackend.cpp includes this; it calls `openal::alSourcePlay`
// and so on.

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace engine::openal {

#define OMNIBUS_OPENAL_FUNCTIONS(X) \
  X(alBufferData) \
  X(alDeleteBuffers) \
  X(alDeleteSources) \
  X(alDistanceModel) \
  X(alGenBuffers) \
  X(alGenSources) \
  X(alGetError) \
  X(alGetListenerf) \
  X(alGetSourcef) \
  X(alGetSourcefv) \
  X(alGetSourcei) \
  X(alListenerf) \
  X(alListenerfv) \
  X(alSource3f) \
  X(alSourcePause) \
  X(alSourcePlay) \
  X(alSourceRewind) \
  X(alSourceStop) \
  X(alSourcef) \
  X(alSourcefv) \
  X(alSourcei) \
  X(alcCloseDevice) \
  X(alcCreateContext) \
  X(alcDestroyContext) \
  X(alcGetCurrentContext) \
  X(alcGetString) \
  X(alcMakeContextCurrent) \
  X(alcOpenDevice)

#define OMNIBUS_OPENAL_DECLARE(name) extern decltype(&::name) name;
OMNIBUS_OPENAL_FUNCTIONS(OMNIBUS_OPENAL_DECLARE)
#undef OMNIBUS_OPENAL_DECLARE

// Opens the sound library and fetches every function above, once; true from then on. On
// failure `error` says why and the next call tries again.
bool Load(std::string& error);

}  // namespace engine::openal
