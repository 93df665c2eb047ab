/*
 * Tests SoundManager on silent clips whose lengths are known, stepping the engine in frames of
 * 0.05 seconds. Make builds a manager with its fields already set, and TracksPlayed then records
 * which playlist entries start as time passes. The remaining tests cover when the music player is
 * created, where the master volume comes from, and the sounds played by name or at a point. What
 * matters is read from the manager's audio sources and the scene's objects, not from audible
 * output.
 */
#include "audio/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "support/GameTest.h"

namespace {

using Clip = std::shared_ptr<const engine::AudioClip>;

// A silent clip of `seconds`.
Clip Silence(const std::string& name, float seconds) {
  // One thousand samples make a second, so 0.5 seconds gives 500 zero samples.
  return engine::AudioClip::FromSamples(name, 1, 1000, std::vector<std::int16_t>(static_cast<size_t>(seconds * 1000), 0));
}

class SoundManagerTest : public testing_support::GameTest {
 protected:
  // TracksPlayed advances its own clock by the same 0.05 per frame; the two values must change
  // together.
  SoundManagerTest() { SetFrameTime(0.05f); }

  // A manager whose fields are set before it is created, as level data does.
  SoundManager* Make(std::vector<Clip> playlist, SoundManager::PlayMode mode,
                     SoundManager::MusicStart start = SoundManager::MusicStart::Immediate) {
    engine::SceneObject* holder = Create("SoundManager");
    // Held inactive while the components are added and filled in, so that the manager first comes
    // alive with its playlist and modes in place. Activating earlier would start it on default
    // values.
    holder->SetActive(false);
    holder->AddComponent<engine::AudioSource>()->playOnAwake = false;
    SoundManager* sounds = holder->AddComponent<SoundManager>();
    sounds->backgroundMusic = std::move(playlist);
    sounds->playMode = mode;
    sounds->musicStart = start;
    holder->SetActive(true);
    return sounds;
  }

  // The playlist index of each track as it starts, over `seconds`.
  std::vector<int> TracksPlayed(SoundManager* sounds, double seconds) {
    std::vector<int> played;
    const engine::AudioClip* current = nullptr;
    for (double t = 0; t < seconds; t += 0.05) {
      RunFrames(1);
      // There is no music player until the music has started, so these frames are passed over.
      if (!sounds->bgmAudio) continue;
      // A new track is noticed by its clip pointer changing. A track that loops or follows itself
      // therefore adds no second entry.
      if (sounds->bgmAudio->clip.get() != current) {
        current = sounds->bgmAudio->clip.get();
        played.push_back(sounds->lastIndex);
      }
    }
    return played;
  }
};

TEST_F(SoundManagerTest, AnEmptyPlaylistMakesNoMusicPlayer) {
  SoundManager* sounds = Make({}, SoundManager::PlayMode::Order);
  RunFrames(5);
  // Asking for music outright must not create a player either when there is nothing to play.
  sounds->StartMusic();
  EXPECT_FALSE(sounds->bgmAudio);
  EXPECT_EQ(scene().Find("Background Music"), nullptr);
}

TEST_F(SoundManagerTest, OrderPlaysTheTracksInTurnAndWraps) {
  SoundManager* sounds = Make({Silence("a", 1), Silence("b", 1), Silence("c", 1)}, SoundManager::PlayMode::Order);
  // Tracks of one second start at about 0, 1, 2, 3 and 4 seconds, so 4.2 seconds sees five starts
  // and the list wraps after the third.
  EXPECT_EQ(TracksPlayed(sounds, 4.2), (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(sounds->bgmAudio->loop);
  EXPECT_EQ(sounds->bgmAudio->spatialBlend, 0.0f);
  EXPECT_FLOAT_EQ(sounds->bgmAudio->volume, 0.25f);
}

TEST_F(SoundManagerTest, RandomNeverRepeatsATrackAndASingleTrackLoops) {
  SoundManager* sounds = Make({Silence("a", 0.5f), Silence("b", 0.5f), Silence("c", 0.5f)}, SoundManager::PlayMode::Random);
  const std::vector<int> played = TracksPlayed(sounds, 12);
  // Twelve seconds of half-second tracks allow about 24 starts; the lower bound leaves room for
  // the frames lost between tracks. A repeat adds no entry in TracksPlayed, so repeats would also
  // lower this count.
  ASSERT_GE(played.size(), 15u);
  for (size_t k = 1; k < played.size(); ++k) EXPECT_NE(played[k], played[k - 1]);

  // A new scene, so the first manager and its player do not mix with the single-track case.
  engine().NewScene("Test");
  SoundManager* single = Make({Silence("only", 0.5f)}, SoundManager::PlayMode::Random);
  RunFrames(1);
  ASSERT_TRUE(single->bgmAudio);
  EXPECT_TRUE(single->bgmAudio->loop);
  RunSeconds(2);
  // Two seconds is four times the clip's length, so it can still be playing only because it loops.
  EXPECT_TRUE(single->bgmAudio->isPlaying());
}

TEST_F(SoundManagerTest, MusicStartsAtItsMomentOnly) {
  SoundManager* sounds = Make({Silence("a", 5)}, SoundManager::PlayMode::Order, SoundManager::MusicStart::AfterCountdown);
  RunFrames(3);
  EXPECT_FALSE(sounds->bgmAudio);
  sounds->StartMusic();
  sounds->StartMusic();  // the player is made once
  RunFrames(1);
  // One source is the manager's own and the other is the music player; a second player would make
  // three.
  EXPECT_EQ(scene().FindComponents<engine::AudioSource>().size(), 2u);
}

TEST_F(SoundManagerTest, TheMasterVolumeComesFromTheStore) {
  struct Case {
    bool stored;
    float volume;
  };
  for (const Case c : {Case{false, 1.0f}, Case{true, 0.4f}}) {
    SCOPED_TRACE(c.stored);
    prefs().DeleteAll();
    if (c.stored) prefs().SetFloat("MasterVolume", c.volume);
    // 0.7 is neither expected value, so the default of 1.0 must have been set by the manager and
    // not simply left over.
    engine::Audio::SetMasterVolume(0.7f);
    engine().NewScene("Test");
    SoundManager* sounds = Make({}, SoundManager::PlayMode::Order);
    EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), c.volume);
    // Silenced again to show that SetVolume restores the stored or default volume by itself,
    // without a new manager.
    engine::Audio::SetMasterVolume(0);
    sounds->SetVolume();
    EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), c.volume);
  }
}

TEST_F(SoundManagerTest, NamedSoundsPlayEveryMatchAndSetTheBlendEvenWithoutOne) {
  SoundManager* sounds = Make({}, SoundManager::PlayMode::Order);
  sounds->additionalGameSounds = {{"horn", Silence("horn1", 1)}, {"horn", Silence("horn2", 1)}, {"bell", Silence("bell", 1)}};
  sounds->PlaySound("nothing", false);
  // No sound has this name, yet the blend is still set: false as the second argument gives 1, and
  // true gives 0 below.
  EXPECT_EQ(sounds->audioSource->spatialBlend, 1.0f);
  sounds->PlaySound("horn", true);
  EXPECT_EQ(sounds->audioSource->spatialBlend, 0.0f);

  sounds->PlaySoundAtLocation("horn", {5, 0, 5});
  RunFrames(1);
  // Two clips share the name horn, so two temporary players are expected. Scene::Find returns a
  // single object, so they are collected from the audio sources.
  const std::vector<engine::SceneObject*> players = [&] {
    std::vector<engine::SceneObject*> found;
    for (engine::AudioSource* source : scene().FindComponents<engine::AudioSource>()) {
      if (source->object().name == "One shot audio") found.push_back(&source->object());
    }
    return found;
  }();
  EXPECT_EQ(players.size(), 2u);
  // The call before had left the blend at 0; playing at a location puts it back to 1.
  EXPECT_EQ(sounds->audioSource->spatialBlend, 1.0f);
}

TEST_F(SoundManagerTest, AClipAtAPointPlaysFromATemporaryPositionalPlayer) {
  SoundManager* sounds = Make({}, SoundManager::PlayMode::Order);
  sounds->PlayClip(Silence("crash", 0.5f), {1, 2, 3}, 0.6f, 12);
  engine::SceneObject* player = scene().Find("One shot audio");
  ASSERT_NE(player, nullptr);
  const auto* source = player->GetComponent<engine::AudioSource>();
  EXPECT_EQ(source->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(source->volume, 0.6f);
  EXPECT_FLOAT_EQ(source->minDistance, 12);
  EXPECT_EQ(player->transform().position(), engine::Vec3(1, 2, 3));
  RunSeconds(0.3);
  EXPECT_NE(scene().Find("One shot audio"), nullptr);
  // 0.3 seconds falls within the half-second clip and 0.8 in total lies past its end, so the
  // player must have removed itself in between.
  RunSeconds(0.5);
  EXPECT_EQ(scene().Find("One shot audio"), nullptr);
  // Without a clip no temporary player is made at all.
  sounds->PlayClip(nullptr, {0, 0, 0}, 1, 1);
  EXPECT_EQ(scene().Find("One shot audio"), nullptr);
}

}  // namespace
