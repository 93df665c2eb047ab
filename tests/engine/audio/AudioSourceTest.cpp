/*
 * Plays sources against a silent backend and checks the voices it holds. Tests set fields on a
 * source, start it and step the engine's time; the source keeps its own playback clock and passes
 * changed settings to its voice as frames run, so most checks follow at least one frame. The
 * number of voices shows whether sounds were really ended. Master volume, the hearing switch, the
 * time scale and the active listener are shared by all sources, so changing one of them reaches
 * beyond the source under test.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "AudioTest.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Time.h"
#include "support/TempDir.h"

namespace engine::audio_test {
namespace {

using SourceTest = AudioTest;

// The silent backend keeps each voice's settings apart however the calls interleave, and a
// voice once destroyed takes no more settings, even right after it was the one last set.
TEST(NullAudioBackendTest, SettingsReachTheirOwnVoiceAndNeverADestroyedOne) {
  NullAudioBackend backend;
  const VoiceId a = backend.CreateVoice();
  const VoiceId b = backend.CreateVoice();
  backend.SetVolume(a, 0.25f);
  backend.SetVolume(b, 0.5f);
  backend.SetPitch(a, 2);
  ASSERT_NE(backend.Find(a), nullptr);
  EXPECT_EQ(backend.Find(a)->volume, 0.25f);
  EXPECT_EQ(backend.Find(a)->pitch, 2);
  EXPECT_EQ(backend.Find(b)->volume, 0.5f);
  // The pitch set on the other voice must not leak here, so this one still has its starting value.
  EXPECT_EQ(backend.Find(b)->pitch, 1);

  backend.DestroyVoice(a);
  // The identifier is now stale. These calls must neither bring the voice back nor touch the one
  // that remains.
  backend.SetVolume(a, 1);
  backend.SetPosition(a, {1, 2, 3});
  EXPECT_EQ(backend.Find(a), nullptr);
  EXPECT_EQ(backend.voiceCount(), 1u);
  // A voice created after the destruction must take settings as usual and leave the surviving
  // voice's volume alone.
  const VoiceId c = backend.CreateVoice();
  backend.SetVolume(c, 0.75f);
  EXPECT_EQ(backend.Find(c)->volume, 0.75f);
  EXPECT_EQ(backend.Find(b)->volume, 0.5f);
}

TEST_F(SourceTest, PlayStartsAVoiceWithTheSourcesSettings) {
  auto clip = Clip(1);
  AudioSource* source = Source(clip);
  source->volume = 0.6f;
  source->pitch = 1.5f;
  source->loop = true;
  source->object().transform().SetPosition({1, 2, 3});
  source->Play();

  ASSERT_TRUE(source->isPlaying());
  const auto& voice = VoiceOf(*source);
  EXPECT_EQ(voice.clip, clip);
  EXPECT_TRUE(voice.playing);
  EXPECT_FLOAT_EQ(voice.volume, 0.6f);
  EXPECT_FLOAT_EQ(voice.pitch, 1.5f);
  EXPECT_TRUE(voice.loop);
  EXPECT_EQ(voice.position, Vec3(1, 2, 3));

  // Settings changed while playing reach the voice by the end of the frame.
  source->volume = 3;
  source->mute = true;
  source->object().transform().SetPosition({4, 5, 6});
  RunFrames(1);
  EXPECT_FLOAT_EQ(VoiceOf(*source).volume, 0.0f);
  source->mute = false;
  RunFrames(1);
  EXPECT_FLOAT_EQ(VoiceOf(*source).volume, 1.0f);
  EXPECT_EQ(VoiceOf(*source).position, Vec3(4, 5, 6));

  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  // Zero stands for having no voice.
  EXPECT_EQ(source->voice(), 0u);
  EXPECT_EQ(backend->voiceCount(), 0u);
}

// A run nobody hears keeps every clock but stops feeding the backend frame by frame.
TEST_F(SourceTest, ARunNobodyHearsKeepsTheClocksButSendsTheBackendOnlyStartingSounds) {
  struct Hearing {
    Hearing() { Audio::SetHearsNothing(true); }
    ~Hearing() { Audio::SetHearsNothing(false); }
  };
  // An optional lets the test switch hearing back on with reset and off again with emplace. If an
  // assertion leaves the test early, its destructor still restores the global setting.
  std::optional<Hearing> deaf(std::in_place);
  AudioSource* source = Source(Clip(0.5f));
  source->volume = 0.6f;
  source->object().transform().SetPosition({1, 2, 3});
  source->Play();
  source->PlayOneShot(Clip(0.2f, "blip"));
  EXPECT_FLOAT_EQ(VoiceOf(*source).volume, 0.6f) << "a starting sound still says how it starts";
  EXPECT_EQ(VoiceOf(*source).position, Vec3(1, 2, 3));

  source->volume = 0.2f;
  source->object().transform().SetPosition({4, 5, 6});
  auto* listener = Create("Ears")->AddComponent<AudioListener>();
  listener->transform().SetPosition({7, 8, 9});  // moved after it told its pose on enabling
  // Long enough to end the 0.2 s one-shot but not the 0.5 s clip. The new volume and positions
  // must not have reached the backend by then.
  RunSeconds(0.3);
  EXPECT_FLOAT_EQ(VoiceOf(*source).volume, 0.6f);
  EXPECT_EQ(VoiceOf(*source).position, Vec3(1, 2, 3));
  EXPECT_EQ(backend->listenerPosition(), Vec3(0, 0, 0));
  EXPECT_NEAR(source->time(), 0.3f, 0.03f) << "the clock runs on";
  EXPECT_EQ(backend->voiceCount(), 1u) << "the one-shot ended by itself";

  deaf.reset();
  // One frame with hearing restored must bring the backend up to date with everything that changed
  // meanwhile.
  RunFrames(1);
  EXPECT_FLOAT_EQ(VoiceOf(*source).volume, 0.2f);
  EXPECT_EQ(VoiceOf(*source).position, Vec3(4, 5, 6));
  EXPECT_EQ(backend->listenerPosition(), Vec3(7, 8, 9));
  deaf.emplace();
  // With the earlier 0.3 s and the frame between, this takes the source past its 0.5 s.
  RunSeconds(0.3);
  EXPECT_FALSE(source->isPlaying()) << "the clip ended on its own clock";
  EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST_F(SourceTest, PlaybackRunsOnScaledTimeTimesPitchAndEndsAtTheClipsEnd) {
  struct Case {
    const char* what;
    float pitch;
    bool loop;
    double run;
    bool playing;
    float time;  // when still playing
  };
  // The expected time is run * pitch: 0.5 s at half pitch gives 0.25. A loop takes the remainder,
  // so 1.2 s over a 0.5 s clip gives 0.2. A negative pitch neither moves the clock nor ends the
  // sound.
  const Case cases[] = {
      {"half way", 1, false, 0.25, true, 0.25f},
      {"just before the end", 1, false, 0.48, true, 0.48f},
      {"past the end: stopped by itself", 1, false, 0.55, false, 0},
      {"double pitch ends in half the time", 2, false, 0.3, false, 0},
      {"half pitch is half way at the end of the clip's length", 0.5f, false, 0.5, true, 0.25f},
      {"a loop wraps round", 1, true, 1.2, true, 0.2f},
      {"pitch below zero stands still", -1, false, 1, true, 0},
  };
  const float frame = 1.0f / 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* source = Source(Clip(0.5f));
    source->pitch = c.pitch;
    source->loop = c.loop;
    source->Play();
    RunSeconds(c.run);
    EXPECT_EQ(source->isPlaying(), c.playing);
    // Time moves in whole frames, so a result may be off by a frame and a half, 0.025 s.
    EXPECT_NEAR(source->time(), c.time, 1.5f * frame);
    EXPECT_EQ(backend->voiceCount(), c.playing ? 1u : 0u);
    // The backend is shared by the cases, so a voice left playing would spoil the next case's
    // count.
    source->Stop();
  }
}

TEST_F(SourceTest, AStoppedGameHoldsSoundsUnlessTheyIgnoreThePause) {
  AudioSource* held = Source(Clip(1), "Held");
  AudioSource* menu = Source(Clip(1), "Menu");
  menu->ignoreListenerPause = true;
  held->Play();
  menu->Play();
  RunSeconds(0.2);
  const float heldAt = held->time();

  Time::SetTimeScale(0);
  // Run time still passes with the time scale at 0: the menu sound goes from 0.2 to 0.7 s while
  // the held one stays put.
  RunSeconds(0.5);
  EXPECT_TRUE(held->isPlaying());
  EXPECT_FLOAT_EQ(held->time(), heldAt);
  EXPECT_TRUE(VoiceOf(*held).paused);
  EXPECT_NEAR(menu->time(), 0.7f, 0.03f);
  EXPECT_FALSE(VoiceOf(*menu).paused);

  Time::SetTimeScale(1);
  // Takes the menu sound to 1.05 s, past the end of its one-second clip, and the held one only to
  // 0.55 s.
  RunSeconds(0.35);
  EXPECT_FALSE(VoiceOf(*held).paused);
  EXPECT_NEAR(held->time(), heldAt + 0.35f, 0.03f);
  EXPECT_FALSE(menu->isPlaying());
}

TEST_F(SourceTest, PauseHoldsTheSourceAndUnPauseGoesOn) {
  AudioSource* source = Source(Clip(1));
  source->Play();
  RunSeconds(0.2);
  source->Pause();
  const float at = source->time();
  RunSeconds(2);
  // A paused source does not count as playing, yet it keeps its voice and its place. That sets it
  // apart from a stopped one, which has no voice.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(VoiceOf(*source).paused);
  EXPECT_FLOAT_EQ(source->time(), at);
  source->UnPause();
  RunFrames(1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(VoiceOf(*source).paused);
  EXPECT_GT(source->time(), at);
}

TEST_F(SourceTest, OneShotsOverlapAndEndOnTheirOwn) {
  auto music = Clip(2, "music");
  auto crash = Clip(0.3f, "crash");
  AudioSource* source = Source(music);
  source->volume = 0.8f;
  source->Play();
  source->PlayOneShot(crash, 0.5f);
  source->PlayOneShot(crash, 2);
  ASSERT_EQ(backend->PlayingVoices(*crash).size(), 2u);
  // A one-shot's volume is the source's times its own: 0.8 * 0.5 = 0.4. The second comes to 1.6,
  // and it is the product that is clamped, to 1.
  EXPECT_FLOAT_EQ(backend->Find(backend->PlayingVoices(*crash)[0])->volume, 0.4f);
  EXPECT_FLOAT_EQ(backend->Find(backend->PlayingVoices(*crash)[1])->volume, 1.0f);  // clamped
  EXPECT_EQ(backend->PlayingVoices(*music).size(), 1u);

  RunSeconds(0.4);
  EXPECT_TRUE(backend->PlayingVoices(*crash).empty());
  EXPECT_TRUE(source->isPlaying());

  // One-shots alone do not make the source "playing", and Stop ends them too.
  source->Stop();
  // The source was stopped just before, so this one-shot is its only sound.
  source->PlayOneShot(crash);
  EXPECT_FALSE(source->isPlaying());
  source->Stop();
  EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST_F(SourceTest, MasterVolumeIsClampedAndScalesEveryVoice) {
  AudioSource* source = Source(Clip(5));
  source->volume = 0.5f;
  source->Play();
  struct Case {
    float set, expected;
  };
  // Not-a-number compares false with everything, so a clamp has to settle on a result for it; here
  // that is 0.
  for (const Case& c : {Case{0.4f, 0.4f}, Case{-0.5f, 0}, Case{1.7f, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{1, 1}}) {
    Audio::SetMasterVolume(c.set);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), c.expected) << c.set;
    EXPECT_FLOAT_EQ(backend->masterVolume(), c.expected) << c.set;
    // The source plays at 0.5, so a master volume of 0.4 gives a gain of 0.2.
    EXPECT_FLOAT_EQ(backend->Gain(source->voice()), 0.5f * c.expected) << c.set;
  }
  // A backend set later is told the master volume at once.
  Audio::SetMasterVolume(0.3f);
  auto next = std::make_shared<NullAudioBackend>();
  Audio::SetBackend(next);
  EXPECT_FLOAT_EQ(next->masterVolume(), 0.3f);
}

TEST_F(SourceTest, PositionalSoundsFallOffWithDistanceFromTheListener) {
  SceneObject* ear = Create("Ear");
  ear->transform().SetPosition({10, 0, 0});
  ear->AddComponent<AudioListener>();
  AudioSource* source = Source(Clip(5));
  source->minDistance = 2;
  source->maxDistance = 20;
  source->Play();

  struct Case {
    float blend, distance, gain;
  };
  // Full blend gives minDistance / distance, with the distance held between 2 and 20: 2 / 4 = 0.5
  // at 4, and 2 / 20 = 0.1 at both 20 and 40. Blend mixes that with an unchanged gain of 1, so
  // half blend at 4 gives 0.5 * 1 + 0.5 * 0.5 = 0.75.
  const Case cases[] = {
      {1, 0, 1},  {1, 1, 1},       {1, 2, 1},       {1, 4, 0.5f},  {1, 8, 0.25f},
      {1, 20, 0.1f}, {1, 40, 0.1f}, {0, 40, 1}, {0.5f, 4, 0.75f},
  };
  for (const Case& c : cases) {
    source->spatialBlend = c.blend;
    // Shares the ear's x of 10, so z alone is the distance between them.
    source->object().transform().SetPosition({10, 0, c.distance});
    RunFrames(1);
    EXPECT_FLOAT_EQ(backend->Gain(source->voice()), c.gain) << "blend " << c.blend << " at " << c.distance;
  }

  // The listener carries the ear with it.
  source->spatialBlend = 1;
  // The source is still at z 4 from the last case, so the ear at z 8 is 4 away and hears it at 2 /
  // 4.
  ear->transform().SetPosition({10, 0, 8});
  RunFrames(1);
  EXPECT_FLOAT_EQ(backend->Gain(source->voice()), 0.5f);
}

TEST_F(SourceTest, TheListenerEnabledLastHearsAndTheOtherTakesOverWhenItGoes) {
  SceneObject* first = Create("First");
  first->transform().SetPosition({1, 0, 0});
  auto* firstEar = first->AddComponent<AudioListener>();
  SceneObject* second = Create("Second");
  second->transform().SetPosition({2, 0, 0});
  auto* secondEar = second->AddComponent<AudioListener>();
  RunFrames(1);
  EXPECT_EQ(AudioListener::Active(), secondEar);
  EXPECT_EQ(backend->listenerPosition(), Vec3(2, 0, 0));

  second->SetActive(false);
  // The active listener changes at once, but the backend's position is checked only after a frame
  // has passed it on.
  EXPECT_EQ(AudioListener::Active(), firstEar);
  RunFrames(1);
  EXPECT_EQ(backend->listenerPosition(), Vec3(1, 0, 0));
}

TEST_F(SourceTest, PlayClipAtPointRemovesItsObjectWhenTheClipHasPlayed) {
  auto clip = Clip(0.5f);
  AudioSource* source = Audio::PlayClipAtPoint(clip, {3, 0, 4}, 0.7f);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->object().name, "One shot audio");
  ASSERT_EQ(backend->PlayingVoices(*clip).size(), 1u);
  // This refers to the backend's own record, so it is read before time moves on and the voice is
  // destroyed.
  const auto& voice = *backend->Find(backend->PlayingVoices(*clip)[0]);
  EXPECT_EQ(voice.position, Vec3(3, 0, 4));
  EXPECT_FLOAT_EQ(voice.spatialBlend, 1);
  EXPECT_FLOAT_EQ(voice.volume, 0.7f);

  RunSeconds(0.45);
  EXPECT_NE(scene().Find("One shot audio"), nullptr);
  // The total is now 0.55 s, past the 0.5 s clip, and both the object and its voice must be gone.
  RunSeconds(0.1);
  EXPECT_EQ(scene().Find("One shot audio"), nullptr);
  EXPECT_EQ(backend->voiceCount(), 0u);

  // Without a clip nothing may be created, not even the object that would carry the sound.
  EXPECT_EQ(Audio::PlayClipAtPoint(nullptr, {0, 0, 0}), nullptr);
  EXPECT_EQ(scene().Find("One shot audio"), nullptr);
}

TEST_F(SourceTest, ASourceThatStopsBeingActiveStopsItsSound) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*end)(Scene&, AudioSource&);
  };
  const Case cases[] = {
      {"component disabled", [](Scene&, AudioSource& s) { s.SetEnabled(false); }},
      {"object deactivated", [](Scene&, AudioSource& s) { s.object().SetActive(false); }},
      {"object destroyed", [](Scene& scene, AudioSource& s) { scene.Destroy(&s.object()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case needs its own source, as the last one destroys the object. Looping and the 5 s
    // clips make sure that neither sound could end by itself within the single frame that follows.
    AudioSource* source = Source(Clip(5));
    source->loop = true;
    source->Play();
    source->PlayOneShot(Clip(5));
    ASSERT_EQ(backend->voiceCount(), 2u);
    c.end(scene(), *source);
    RunFrames(1);
    EXPECT_EQ(backend->voiceCount(), 0u);
  }
}

TEST_F(SourceTest, ADisabledSourceDoesNotPlayAndSaysSo) {
  AudioSource* source = Source(Clip(1));
  source->SetEnabled(false);
  source->Play();
  source->PlayOneShot(Clip(1));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(backend->voiceCount(), 0u);
  // One warning from Play and one from PlayOneShot.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Cannot play a disabled audio source on 'Speaker'"), 2);
}

TEST_F(SourceTest, PlayOnAwakePlaysWheneverTheSourceIsEnabled) {
  SceneObject* object = Create("Radio");
  // Inactive while it is set up, so that the clip is already assigned when the source is first
  // enabled and starts to play.
  object->SetActive(false);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = Clip(1);
  EXPECT_EQ(backend->voiceCount(), 0u);
  object->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  source->SetEnabled(false);
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  // Enabling the source again starts a new voice, and the earlier one must not be left behind.
  EXPECT_EQ(backend->voiceCount(), 1u);
}

struct AssetsFolder {
  testing_support::TempDir assets;
};

// The folder comes first among the bases, so its path exists when AudioTest is built with it.
class SourceLevelDataTest : protected AssetsFolder, public AudioTest {
 protected:
  SourceLevelDataTest() : AudioTest(assets.path().string()) {}
};

TEST_F(SourceLevelDataTest, ASourceInLevelDataPlaysItsClipFileOnAwake) {
  // 2205 samples at the builder's 22050 Hz are a tenth of a second of silence.
  WriteFile(assets / "sounds/engine.wav", WavFile().Data(Pcm16(std::vector<std::int16_t>(2205))).Bytes());
  const std::string scene = R"({"objects": [{"name": "Bus", "position": [0, 0, 5], "components": [
      {"type": "AudioSource", "clip": "sounds/engine.wav", "loop": true, "volume": 0.5, "spatialBlend": 1,
       "minDistance": 5}]}]})";
  WriteFile(assets / "scenes/Garage.json", std::vector<std::uint8_t>(scene.begin(), scene.end()));
  // Written with this-> because the local string named scene hides the fixture's method. No frame
  // runs before the checks, so the source must already be playing when loading returns.
  LevelData::LoadScene(this->scene(), assets / "scenes/Garage.json");

  // Loading the same path again gives the clip the source holds, which lets its voice be looked up
  // by clip.
  auto clip = AudioClip::Load("sounds/engine.wav");
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(backend->PlayingVoices(*clip).size(), 1u);
  const auto& voice = *backend->Find(backend->PlayingVoices(*clip)[0]);
  EXPECT_TRUE(voice.loop);
  EXPECT_FLOAT_EQ(voice.volume, 0.5f);
  EXPECT_FLOAT_EQ(voice.minDistance, 5);
  EXPECT_EQ(voice.position, Vec3(0, 0, 5));

  const std::string missing = R"({"objects": [{"name": "Bus", "components": [
      {"type": "AudioSource", "clip": "sounds/horn.wav"}]}]})";
  WriteFile(assets / "scenes/Broken.json", std::vector<std::uint8_t>(missing.begin(), missing.end()));
  // A scene of its own keeps the failed load away from the fixture's scene.
  Scene other("Broken");
  try {
    LevelData::LoadScene(other, assets / "scenes/Broken.json");
    ADD_FAILURE() << "a missing clip must not load";
  } catch (const LevelDataError& e) {
    // The whole message is compared because it must lead a level's author from the file to the
    // object, the field and the asset.
    EXPECT_EQ(std::string(e.what()), "Broken.json: object 'Bus': field 'clip': asset 'sounds/horn.wav' not found");
  }
}

}  // namespace
}  // namespace engine::audio_test
