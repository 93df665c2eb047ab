/*
 * Runs the OpenAL backend against a real mixer that needs no sound card, and reads back through
 * Report what each voice ended up with. Most tests talk to the backend directly: create a voice,
 * give it a clip or settings, then compare the reported state. One goes through Audio and an
 * AudioSource to show that the same calls arrive from above, and the last covers the silent
 * fallback when no device opens. Because the mixer runs on its own clock, checks on state and
 * offset either poll or allow a margin.
 */
#include "engine/audio/OpenALBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "AudioTest.h"

namespace engine::audio_test {
namespace {

using State = OpenALBackend::VoiceState;

// OpenAL Soft's null device mixes in real time without any sound hardware.
class OpenALBackendTest : public testing_support::EngineTest {
 protected:
  OpenALBackendTest() {
    // The variable has to be set before the device is opened, since OpenAL Soft picks its driver
    // from it. The final 1 replaces a value already in the environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    backend = OpenALBackend::Open("", error);
    // A constructor cannot hold a fatal assertion, so a failed open is only recorded here and the
    // tests check the pointer again before using it.
    EXPECT_NE(backend, nullptr) << error;
  }
  ~OpenALBackendTest() override { Audio::SetBackend(nullptr); }

  static std::shared_ptr<const AudioClip> Tone(float seconds, int channels = 1) {
    std::vector<float> samples;
    const int rate = 8000;
    // The count is frames times channels, as samples are interleaved: 0.1 seconds in stereo is 800
    // * 2 = 1600 values. The factor 0.5 keeps them well inside -1..1.
    for (int k = 0; k < static_cast<int>(seconds * rate) * channels; ++k) samples.push_back(0.5f * std::sin(k * 0.2f));
    return AudioClip::FromSamples("tone", channels, rate, samples);
  }

  // Waits for the mixer (at most a few seconds) until the voice is in the state.
  bool Reaches(VoiceId voice, State state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The state is read before the deadline is checked, so a voice already there returns at once.
    // The steady clock keeps the limit unaffected by changes to the system time.
    while (backend->Report(voice).state != state) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::shared_ptr<OpenALBackend> backend;
};

TEST_F(OpenALBackendTest, VoicesPlayStopLoopAndPause) {
  ASSERT_NE(backend, nullptr);
  auto clip = Tone(0.05f);
  // Both voices get the same 50 ms clip and differ only in the loop flag, so the looped one still
  // playing after the other has stopped shows that looping works.
  const VoiceId once = backend->CreateVoice();
  const VoiceId looped = backend->CreateVoice();
  for (VoiceId voice : {once, looped}) {
    backend->SetClip(voice, clip);
    EXPECT_EQ(backend->Report(voice).state, State::Initial);
    EXPECT_TRUE(backend->Report(voice).hasBuffer);
  }
  backend->SetLoop(looped, true);
  backend->Play(once, 0);
  backend->Play(looped, 0);
  EXPECT_EQ(backend->Report(looped).state, State::Playing);
  EXPECT_TRUE(backend->Report(looped).looping);

  EXPECT_TRUE(Reaches(once, State::Stopped)) << "a 50 ms clip never ended";
  EXPECT_EQ(backend->Report(looped).state, State::Playing);

  backend->SetPaused(looped, true);
  EXPECT_EQ(backend->Report(looped).state, State::Paused);
  backend->SetPaused(looped, false);
  EXPECT_EQ(backend->Report(looped).state, State::Playing);
  backend->Stop(looped);
  EXPECT_EQ(backend->Report(looped).state, State::Stopped);

  // Pausing a stopped voice does not wake it.
  backend->SetPaused(looped, false);
  EXPECT_EQ(backend->Report(looped).state, State::Stopped);
}

TEST_F(OpenALBackendTest, PlayStartsAtTheOffsetAsked) {
  ASSERT_NE(backend, nullptr);
  const VoiceId voice = backend->CreateVoice();
  // Two looped seconds leave room for the largest case: an offset of 1.5 plus the 0.4 margin is
  // 1.9, short of the wrap back to zero.
  backend->SetClip(voice, Tone(2));
  backend->SetLoop(voice, true);
  struct Case {
    float offset, from;
  };
  // Offsets outside the clip start it from the beginning.
  for (auto [offset, from] : {Case{1.5f, 1.5f}, Case{0, 0}, Case{-1, 0}, Case{5, 0}, Case{NAN, 0}}) {
    // The voice keeps playing between cases, so from the second one on this also checks that Play
    // moves a running voice. A fallback to 0 cannot be mistaken for the earlier 1.5, as the margin
    // is only 0.4.
    backend->Play(voice, offset);
    const auto report = backend->Report(voice);
    EXPECT_EQ(report.state, State::Playing) << "offset " << offset;
    // The mixer may have moved on a little since.
    EXPECT_GE(report.offset, from - 1e-3f) << "offset " << offset;
    EXPECT_LT(report.offset, from + 0.4f) << "offset " << offset;
  }
}

TEST_F(OpenALBackendTest, SpatialSettingsReachTheSource) {
  ASSERT_NE(backend, nullptr);
  struct Case {
    const char* name;
    float blend, minDistance, maxDistance;
    Vec3 position;
    bool relative;
    Vec3 placed;
    // For a partial blend the distance is worked into the gain and the library's roll-off is set
    // to 0, or it would be applied twice. At distance 4 with minimum 1 the positional half is
    // scaled by 1/4, so the gain is 0.8 * (0.5 + 0.5 * 0.25) = 0.5. A flat voice is placed at zero
    // relative to the listener, also with roll-off 0, so its world position does not matter.
    float rolloff, reference, farthest, gain;
  };
  // The listener stands at the origin; volume 0.8 throughout.
  const std::vector<Case> cases = {
      {"flat sits on the listener", 0, 2, 50, {3, 0, 4}, true, {0, 0, 0}, 0, 2, 50, 0.8f},
      {"positional uses the library's roll-off", 1, 2, 50, {3, 0, 4}, false, {3, 0, 4}, 1, 2, 50, 0.8f},
      {"half blend rolls off in the gain", 0.5f, 1, 50, {0, 0, 4}, false, {0, 0, 4}, 0, 1, 50, 0.8f * (0.5f + 0.5f * 0.25f)},
      {"a minimum of zero is a tiny one", 1, 0, 50, {1, 2, 3}, false, {1, 2, 3}, 1, 0.0001f, 50, 0.8f},
      {"a maximum below the minimum is the minimum", 1, 10, 5, {1, 2, 3}, false, {1, 2, 3}, 1, 10, 10, 0.8f},
      {"a blend beyond 1 is 1", 7, 2, 50, {3, 0, 4}, false, {3, 0, 4}, 1, 2, 50, 0.8f},
  };
  backend->SetListener({0, 0, 0}, Quat(1, 0, 0, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VoiceId voice = backend->CreateVoice();
    // Volume and position are given before the spatial settings, so SetSpatial has to combine them
    // with values the voice already holds.
    backend->SetVolume(voice, 0.8f);
    backend->SetPosition(voice, c.position);
    backend->SetSpatial(voice, c.blend, c.minDistance, c.maxDistance);
    const auto report = backend->Report(voice);
    EXPECT_EQ(report.relative, c.relative);
    EXPECT_NEAR(glm::length(report.position - c.placed), 0, 1e-5f);
    EXPECT_FLOAT_EQ(report.rolloff, c.rolloff);
    EXPECT_FLOAT_EQ(report.referenceDistance, c.reference);
    EXPECT_FLOAT_EQ(report.maxDistance, c.farthest);
    EXPECT_NEAR(report.gain, c.gain, 1e-6f);
    backend->DestroyVoice(voice);
  }
}

TEST_F(OpenALBackendTest, AHalfBlendedVoiceFollowsTheListener) {
  ASSERT_NE(backend, nullptr);
  const VoiceId voice = backend->CreateVoice();
  backend->SetPosition(voice, {0, 0, 10});
  backend->SetSpatial(voice, 0.5f, 1, 100);
  backend->SetListener({0, 0, 0}, Quat(1, 0, 0, 0));
  EXPECT_NEAR(backend->Report(voice).gain, 0.5f + 0.5f * 0.1f, 1e-6f);
  // Only the listener moves, from 10 units away to 2, so the backend must recompute the voice's
  // gain by itself: the positional half goes from 1/10 to 1/2 and the gain from 0.55 to 0.75.
  backend->SetListener({0, 0, 8}, Quat(1, 0, 0, 0));
  EXPECT_NEAR(backend->Report(voice).gain, 0.5f + 0.5f * 0.5f, 1e-6f);
}

TEST_F(OpenALBackendTest, PitchVolumeAndMasterVolumeAreKeptInRange) {
  ASSERT_NE(backend, nullptr);
  const VoiceId voice = backend->CreateVoice();
  // Negative pitches stop at 0, while NaN falls back to the normal pitch of 1. A NaN that slipped
  // through would fail the comparison, as it equals nothing.
  const std::vector<std::pair<float, float>> pitches = {{1.5f, 1.5f}, {0, 0}, {-2, 0}, {NAN, 1}};
  for (auto [asked, kept] : pitches) {
    backend->SetPitch(voice, asked);
    EXPECT_FLOAT_EQ(backend->Report(voice).pitch, kept) << "pitch " << asked;
  }
  // The same inputs go to the voice's gain and to the listener's. Here NaN becomes silence, not
  // full volume.
  const std::vector<std::pair<float, float>> volumes = {{0.25f, 0.25f}, {-1, 0}, {NAN, 0}};
  for (auto [asked, kept] : volumes) {
    backend->SetVolume(voice, asked);
    EXPECT_FLOAT_EQ(backend->Report(voice).gain, kept) << "volume " << asked;
    backend->SetMasterVolume(asked);
    EXPECT_FLOAT_EQ(backend->ListenerGain(), kept) << "master " << asked;
  }
  backend->SetMasterVolume(3);
  EXPECT_FLOAT_EQ(backend->ListenerGain(), 1);
}

TEST_F(OpenALBackendTest, VoicesOfOneClipShareABufferUntilTheLastGoes) {
  ASSERT_NE(backend, nullptr);
  auto first = Tone(0.1f);
  auto second = Tone(0.1f, 2);
  const VoiceId a = backend->CreateVoice();
  const VoiceId b = backend->CreateVoice();
  backend->SetClip(a, first);
  backend->SetClip(b, first);
  EXPECT_EQ(backend->bufferCount(), 1u);
  // The first clip's buffer must survive this, because b still uses it; destroying b below is what
  // frees it and brings the count back to 1.
  backend->SetClip(a, second);
  EXPECT_EQ(backend->bufferCount(), 2u);
  backend->DestroyVoice(b);
  EXPECT_EQ(backend->bufferCount(), 1u);
  backend->SetClip(a, nullptr);
  EXPECT_EQ(backend->bufferCount(), 0u);
  EXPECT_FALSE(backend->Report(a).hasBuffer);
  // Without a clip there is nothing to start.
  backend->Play(a, 0);
  // Only "not playing" is required, which leaves open which idle state a voice without a clip
  // reports.
  EXPECT_NE(backend->Report(a).state, State::Playing);
  // Unknown voices are ignored.
  backend->Play(999, 0);
  EXPECT_EQ(backend->Report(999).state, State::Unknown);
}

TEST_F(OpenALBackendTest, SourcesPlayThroughItUnchanged) {
  ASSERT_NE(backend, nullptr);
  Audio::SetBackend(backend);
  Audio::SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(backend->ListenerGain(), 0.5f);
  auto* source = Create("Engine sound")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->clip = Tone(0.2f);
  // At pitch 1.25 the 0.2 second clip lasts 0.16 seconds, so without looping a slow run could find
  // it already over when the report is read.
  source->loop = true;
  source->pitch = 1.25f;
  source->Play();
  RunFrames(1);
  // The voice is looked up after a frame has run and must be nonzero; after Stop the source is
  // back to 0, meaning it holds no voice.
  ASSERT_NE(source->voice(), 0u);
  const auto report = backend->Report(source->voice());
  EXPECT_EQ(report.state, State::Playing);
  EXPECT_TRUE(report.looping);
  EXPECT_FLOAT_EQ(report.pitch, 1.25f);
  source->Stop();
  EXPECT_EQ(source->voice(), 0u);
}

TEST(OpenALFallbackTest, NoDeviceLogsOneLineAndRunsSilent) {
  // The capture spans both calls, so a count of one shows that plain Open hands its reason back
  // through error and leaves this notice to OpenOrSilent.
  LogCapture log;
  std::string error;
  EXPECT_EQ(OpenALBackend::Open("No such device", error), nullptr);
  EXPECT_FALSE(error.empty());
  auto backend = OpenALBackend::OpenOrSilent("No such device");
  ASSERT_NE(backend, nullptr);
  EXPECT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Notice, "No audio device: the game runs without sound"), 1);
  EXPECT_EQ(log.StartingWith("").size(), 1u);
  // The silent backend takes voices like any other.
  EXPECT_NE(backend->CreateVoice(), 0u);
}

}  // namespace
}  // namespace engine::audio_test
