/*
 * Holds the race's clips and music settings as public fields that are read when they are needed,
 * so most can be changed while the race runs. The static instance gives other code its way in.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

// The race scene's audio hub: the music playlist, the race's standard cues, named extra
// sounds, short-lived positional players for impacts, and the stored master volume.
class SoundManager : public engine::Component {
 public:
  // Order steps trackIndex through the list and wraps round; Random avoids playing the same track
  // twice running when there is more than one.
  enum class PlayMode : int { Order = 0, Random = 1 };
  // Only Immediate is acted on by the component itself, in OnStart.
  enum class MusicStart : int { Immediate = 0, BeforeCountdown = 1, AfterCountdown = 2 };

  struct DefaultSounds {
    std::shared_ptr<const engine::AudioClip> countdownSound;
    std::shared_ptr<const engine::AudioClip> startRaceSound;
    std::shared_ptr<const engine::AudioClip> checkpointSound;
    std::shared_ptr<const engine::AudioClip> speedTrapSound;

    static void Describe(engine::TypeBuilder<DefaultSounds>& type);
  };

  struct AdditionalGameSounds {
    std::string soundName;
    std::shared_ptr<const engine::AudioClip> sound;

    static void Describe(engine::TypeBuilder<AdditionalGameSounds>& type);
  };

  // Empty while no manager exists, so test it before use.
  static engine::Ref<SoundManager> instance;

  engine::Ref<engine::AudioSource> audioSource;
  DefaultSounds defaultSounds;
  std::vector<AdditionalGameSounds> additionalGameSounds;
  MusicStart musicStart = MusicStart::Immediate;
  PlayMode playMode = PlayMode::Order;
  float musicVolume = 0.25f;
  std::vector<std::shared_ptr<const engine::AudioClip>> backgroundMusic;
  // Empty until StartMusic makes the player, and so also the mark that music has been started. It
  // is left out of Describe because it is made at run time.
  engine::Ref<engine::AudioSource> bgmAudio;
  // Advanced only in Order mode, whereas lastIndex records whichever track was started last in
  // either mode.
  int trackIndex = 0;
  int lastIndex = 0;

  // The stored "MasterVolume", or full volume when none is stored.
  void SetVolume();
  void StartMusic();
  void PlayMusicTrack(int index);
  void NewRandomTrack();
  // A null clip is accepted and plays nothing.
  void PlayDefaultSound(const std::shared_ptr<const engine::AudioClip>& clip);
  void PlaySound(const std::string& name, bool sound2D);
  void PlaySoundAtLocation(const std::string& name, const engine::Vec3& position);
  void PlayClip(const std::shared_ptr<const engine::AudioClip>& clip, const engine::Vec3& position, float volume,
                float minDistance);

  static void Describe(engine::TypeBuilder<SoundManager>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
};
