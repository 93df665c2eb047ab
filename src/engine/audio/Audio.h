#pragma once

// The engine's audio access: clips, sources, the listener, the master volume and the
// backend sound goes out through.

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"

namespace engine {

class Audio {
 public:
  // The process-wide backend; a null backend until another is set.
  static AudioBackend& Backend();
  static std::shared_ptr<AudioBackend> SharedBackend();
  // New voices go to this backend (nullptr: a fresh null backend); voices already playing
  // finish on the one they started on. It gets the master volume at once.
  static void SetBackend(std::shared_ptr<AudioBackend> backend);

  // Clamped to 0..1; applies to every sound, and stays across scene loads.
  static void SetMasterVolume(float volume);
  static float MasterVolume() { return masterVolume_; }

  // Plays a clip once from a temporary object "One shot audio" at `position` with a fully
  // positional source, which destroys its object when the clip has played. Returns that
  // source (to adjust its distances), or nullptr when there is no clip or no running engine.
  static AudioSource* PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, const Vec3& position, float volume = 1);

  // For a run nobody listens to: sources keep their clocks (they stop, loop and clean up as
  // ever) but no longer pass their settings and positions to the backend each frame, nor
  // does the listener its pose. A sound that starts still tells the backend once.
  static bool hearsNothing() { return hearsNothing_; }
  static void SetHearsNothing(bool nothing) { hearsNothing_ = nothing; }

 private:
  static inline float masterVolume_ = 1;
  static inline bool hearsNothing_ = false;
};

}  // namespace engine
