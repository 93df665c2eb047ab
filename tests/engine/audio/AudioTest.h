/*
 * Gives the audio tests a fixture and a way to make WAV input. The fixture routes the Audio front
 * end to a null backend it also holds itself, so a test can drive an AudioSource and then look up
 * the voice it got. The WAV half works on bytes alone: samples become little-endian PCM, a chained
 * builder wraps them in a header, and the result is written to disk for a loader to read.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "support/EngineTest.h"

namespace engine::audio_test {

// A headless engine whose sounds go to a fresh null backend, master volume 1.
class AudioTest : public testing_support::EngineTest {
 protected:
  explicit AudioTest(std::string assets = OMNIBUS_TEST_ASSETS) : EngineTest(std::move(assets)) {
    // The backend member has its initializer, so it already exists when this body runs.
    Audio::SetBackend(backend);
    Audio::SetMasterVolume(1);
  }
  // This body runs before the base destructor, so Audio has let go of the backend by the time the
  // engine fixture is torn down.
  ~AudioTest() override { Audio::SetBackend(nullptr); }

  // A silent mono clip of the given length at 1000 Hz.
  static std::shared_ptr<const AudioClip> Clip(float seconds, const std::string& name = "tone") {
    // The vector's value-initialized samples are the silence: 0.5 seconds gives 500 zeros. The
    // length must not be negative.
    return AudioClip::FromSamples(name, 1, 1000, std::vector<std::int16_t>(static_cast<size_t>(seconds * 1000)));
  }

  // A source that does not play on its own, on a new object.
  AudioSource* Source(std::shared_ptr<const AudioClip> clip, const std::string& name = "Speaker") {
    auto* source = Create(name)->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = std::move(clip);
    return source;
  }

  const NullAudioBackend::Voice& VoiceOf(const AudioSource& source) {
    const NullAudioBackend::Voice* voice = backend->Find(source.voice());
    // A fatal assertion cannot be used in a function that returns a value, so a missing voice
    // records a failure and the test goes on with the static empty voice, which outlives the call.
    EXPECT_NE(voice, nullptr) << "the source has no live voice";
    static const NullAudioBackend::Voice none;
    return voice ? *voice : none;
  }

  std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
};

// A RIFF WAVE file: a fmt chunk (PCM unless told otherwise), then any extra chunks, then
// the data chunk, whose declared size may differ from the bytes that follow.
struct WavFile {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 22050;
  std::uint16_t bitsPerSample = 16;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> chunksBeforeData;
  // Wider than the 32-bit field, so the negative marker cannot collide with a size the header can
  // hold.
  long long declaredDataSize = -1;  // -1: the real size

  WavFile& Format(std::uint16_t tag) { formatTag = tag; return *this; }
  WavFile& Channels(std::uint16_t count) { channels = count; return *this; }
  WavFile& Rate(std::uint32_t rate) { sampleRate = rate; return *this; }
  WavFile& Bits(std::uint16_t bits) { bitsPerSample = bits; return *this; }
  WavFile& Data(std::vector<std::uint8_t> bytes) { data = std::move(bytes); return *this; }
  WavFile& Before(std::vector<std::uint8_t> chunks) { chunksBeforeData = std::move(chunks); return *this; }
  WavFile& DeclaredDataSize(long long size) { declaredDataSize = size; return *this; }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* fourCC) { out.insert(out.end(), fourCC, fourCC + 4); };
    auto u16 = [&](unsigned v) {
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    auto u32 = [&](unsigned long v) {
      u16(static_cast<unsigned>(v & 0xFFFF));
      u16(static_cast<unsigned>((v >> 16) & 0xFFFF));
    };
    text("RIFF");
    u32(0);  // patched below
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(formatTag);
    u16(channels);
    u32(sampleRate);
    // Bytes per second, then bytes per frame: the defaults give 22050 * 1 * 16 / 8 = 44100 and 2.
    u32(sampleRate * channels * bitsPerSample / 8u);
    u16(channels * bitsPerSample / 8u);
    u16(bitsPerSample);
    out.insert(out.end(), chunksBeforeData.begin(), chunksBeforeData.end());
    text("data");
    u32(declaredDataSize < 0 ? data.size() : static_cast<unsigned long>(declaredDataSize));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out its own 8-byte header and counts the bytes really written, whatever
    // the data chunk declares. Four data bytes make a 48-byte file and a size of 40.
    const size_t riff = out.size() - 8;
    for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<std::uint8_t>(riff >> (8 * k));
    return out;
  }
};

inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t s : samples) {
    // Going through unsigned keeps the bit pattern for the shift: -2 becomes 0xFFFE, stored as FE
    // FF.
    const auto u = static_cast<std::uint16_t>(s);
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::audio_test
