/*
 * Checks how clips are made from WAV bytes, OGG bytes, raw samples and files in the assets folder,
 * and how each way reports failure. Decoding from bytes returns null and fills an error string,
 * while loading by path and building from samples return null and may write to the log. WAV input
 * is put together in memory so that single header fields can be made wrong; OGG input comes from
 * recorded files. An OGG clip knows its length before it decodes, so those checks must read the
 * length before they ask for samples.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioDecoding.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"
#include "AudioTest.h"

namespace engine::audio_test {
namespace {

// The count must not exceed the size, since the end of the range is not checked.
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The first vector is taken by value, so the caller's bytes stay as they were.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::shared_ptr<const AudioClip> Decode(const std::vector<std::uint8_t>& bytes, std::string& error) {
  return AudioClip::Decode("test.wav", bytes, error);
}

TEST(AudioClipTest, WavFilesDecodeOrFailWithAReason) {
  // The case that decodes this unchanged expects one channel at 22050 Hz, which the builder
  // supplies by default. Its truncated forms are used below.
  const std::vector<std::uint8_t> mono = WavFile().Data(Pcm16({0, 1000, -1000, 32767, -32768})).Bytes();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    const char* error = nullptr;  // a phrase the error must hold; nullptr: must decode
  };
  // Eight-bit samples are unsigned around 128 and widen by 256: 255 becomes 127 * 256 = 32512 and
  // 64 becomes -64 * 256 = -16384. A 16-bit stereo frame takes 4 bytes, so 6 bytes give one frame
  // and 2 are dropped. The RIFF header takes 12 bytes and the fmt chunk 8 + 16, so a cut at 24
  // lands inside fmt and a cut at 36 falls just before the data chunk. Five 16-bit samples are the
  // 10 bytes that follow the declared 1000.
  const Case cases[] = {
      {"mono 16-bit", mono, 1, 22050, {0, 1000, -1000, 32767, -32768}},
      {"stereo 8-bit, unsigned samples",
       WavFile().Channels(2).Rate(8000).Bits(8).Data({0, 128, 255, 64}).Bytes(), 2, 8000,
       {-32768, 0, 32512, -16384}},
      {"an odd-sized chunk before the data is skipped with its pad byte",
       WavFile().Data(Pcm16({7, -7})).Before(Concat(Bytes("LIST"), {3, 0, 0, 0, 'a', 'b', 'c', 0})).Bytes(),
       1, 22050, {7, -7}},
      {"a partial last frame is dropped",
       WavFile().Channels(2).Data(Concat(Pcm16({1, 2}), {9, 9})).Bytes(), 2, 22050, {1, 2}},
      {"truncated header", Prefix(mono, 10), 0, 0, {}, "truncated"},
      {"fmt chunk cut off", Prefix(mono, 24), 0, 0, {}, "'fmt ' runs past the end"},
      {"no data chunk", Prefix(mono, 36), 0, 0, {}, "no data chunk"},
      {"data chunk longer than the file", WavFile().Data(Pcm16({1, 2, 3, 4, 5})).DeclaredDataSize(1000).Bytes(), 0,
       0, {}, "declares 1000 bytes but only 10 follow"},
      {"not RIFF", Concat(Bytes("RIFX"), Prefix(mono, 40)), 0, 0, {}, "not a WAV"},
      {"24-bit samples", WavFile().Bits(24).Data({1, 2, 3}).Bytes(), 0, 0, {}, "8 or 16 only"},
      {"float samples", WavFile().Format(3).Bits(32).Data({0, 0, 0, 0}).Bytes(), 0, 0, {},
       "only PCM"},
      {"three channels", WavFile().Channels(3).Data(Pcm16({1, 2, 3})).Bytes(), 0, 0, {}, "channel count 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts out filled so that the check below proves a successful decode clears it.
    std::string error = "stale";
    auto clip = Decode(c.bytes, error);
    if (c.error) {
      EXPECT_EQ(clip, nullptr);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->sampleRate(), c.sampleRate);
    EXPECT_EQ(clip->samples(), c.samples);
    // Length is frames divided by rate: 4 stereo samples are 2 frames, and at 8000 Hz that is
    // 0.00025 s. The failing cases have zero channels and have already left the loop.
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples.size() / c.channels) / c.sampleRate);
  }
}

// Every cut of a good file either decodes or fails cleanly; under the address sanitizer
// this also shows that nothing is read past the bytes given.
TEST(AudioClipTest, EveryTruncationOfAWavFileIsHandled) {
  const std::vector<std::uint8_t> whole =
      WavFile().Channels(2).Data(Pcm16({1, 2, 3, 4, 5, 6})).Before(Concat(Bytes("LIST"), {1, 0, 0, 0, 'x', 0}))
          .Bytes();
  // Starts at no bytes at all and stops one byte short of the whole. The data chunk comes last and
  // declares its full size, so losing a single byte must already make the decode fail.
  for (size_t n = 0; n < whole.size(); ++n) {
    std::string error;
    auto clip = Decode(Prefix(whole, n), error);
    EXPECT_EQ(clip, nullptr) << n << " bytes";
    EXPECT_FALSE(error.empty()) << n << " bytes";
  }
  std::string error;
  EXPECT_NE(Decode(whole, error), nullptr) << error;
}

// A file that cannot be opened yields an empty vector rather than an error, so callers check the
// size before relying on the bytes.
std::vector<std::uint8_t> ReadFixture(const char* name) {
  const auto path = std::filesystem::path(OMNIBUS_TEST_FIXTURES) / "audio" / name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// tests/fixtures/audio/tone440.ogg: a quarter second of a 440 Hz sine at half amplitude, mono, 8000 Hz,
// encoded by libsndfile (make_tone440.py beside it).
TEST(AudioClipTest, OggVorbisDecodesToTheRecordedTone) {
  const auto bytes = ReadFixture("tone440.ogg");
  ASSERT_FALSE(bytes.empty());
  std::string error;
  auto clip = AudioClip::Decode("tone440.ogg", bytes, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), 8000);
  // A quarter of a second at 8000 Hz is 2000 frames.
  EXPECT_EQ(clip->frames(), 2000u);

  // Lossy, so judge the sound rather than the samples: its loudness and its pitch.
  double squares = 0;
  int crossings = 0;
  const auto& s = clip->samples();
  for (size_t k = 0; k < s.size(); ++k) {
    squares += (s[k] / 32768.0) * (s[k] / 32768.0);
    // Counts changes of sign between neighbours, with zero counted as positive.
    if (k > 0 && (s[k - 1] < 0) != (s[k] < 0)) ++crossings;
  }
  // The root mean square of a sine is its amplitude over the square root of two, here about 0.354.
  EXPECT_NEAR(std::sqrt(squares / s.size()), 0.5 / std::sqrt(2.0), 0.03);
  // A sine crosses zero twice per cycle, so 110 cycles give 220 crossings. The margin of 6 covers
  // the ends and the coding loss.
  EXPECT_NEAR(crossings, 2 * 440 * 0.25, 6);
}

// An OGG clip tells its length from the file and decodes only when its samples are asked for;
// the length must be the decoded one exactly, since sources time their playback by it.
TEST(AudioClipTest, OggClipsDecodeOnFirstUseToTheLengthTheyAnnounced) {
  std::vector<std::filesystem::path> files{std::filesystem::path(OMNIBUS_TEST_FIXTURES) / "audio" / "tone440.ogg"};
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(OMNIBUS_TEST_ASSETS) / "sounds" / "music")) {
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  }
  // The fixture alone makes one, so this fails if the music folder added nothing and the loop
  // would hardly test anything.
  ASSERT_GT(files.size(), 1u);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    auto clip = AudioClip::Decode(file.filename().string(), bytes, error);
    ASSERT_NE(clip, nullptr) << file << ": " << error;
    // This and the announced length must be read before the samples are asked for, because that
    // request is what triggers the decoding.
    EXPECT_FALSE(clip->decoded()) << file;
    const size_t announced = clip->frames();
    // A separate, full decode of the same bytes serves as the reference. Its samples are
    // interleaved, so their number is frames times channels.
    const auto whole = audio_detail::DecodeOgg(bytes);
    ASSERT_TRUE(whole.error.empty()) << file;
    EXPECT_EQ(announced * static_cast<size_t>(whole.channels), whole.samples.size()) << file;
    EXPECT_EQ(clip->samples(), whole.samples) << file;
    EXPECT_TRUE(clip->decoded()) << file;
    EXPECT_EQ(clip->frames(), announced) << file;
  }
}

TEST(AudioClipTest, BrokenOggFilesFailWithAReason) {
  const auto bytes = ReadFixture("tone440.ogg");
  // Keeps the longest cut and the scrambled range below inside the file.
  ASSERT_GT(bytes.size(), 200u);
  for (size_t n : {4ul, 30ul, 60ul, 200ul}) {
    std::string error;
    EXPECT_EQ(AudioClip::Decode("cut.ogg", Prefix(bytes, n), error), nullptr) << n << " bytes";
    // Finding the prefix at position 0 means the message starts with it, not merely contains it.
    EXPECT_EQ(error.rfind("OGG: ", 0), 0u) << error;
  }
  std::vector<std::uint8_t> scrambled = bytes;
  // XOR with a non-zero value changes every byte from 40 to 119 and leaves the file's size alone.
  for (size_t k = 40; k < 120; ++k) scrambled[k] ^= 0x5A;
  std::string error;
  EXPECT_EQ(AudioClip::Decode("scrambled.ogg", scrambled, error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(AudioClipTest, ClipsFromSamplesConvertAndCheckTheirShape) {
  // Values are clamped to -1..1 and then scaled by 32767, so -2 and -1 both give -32767. One half
  // gives 16383.5, which rounds to 16384.
  auto pcm = AudioClip::FromSamples("floats", 1, 1000, std::vector<float>{-2, -1, 0, 0.5f, 1, 2});
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->samples(), (std::vector<std::int16_t>{-32767, -32767, 0, 16384, 32767, 32767}));

  // 1000 samples in two channels are 500 frames, one second at 500 Hz.
  auto stereo = AudioClip::FromSamples("stereo", 2, 500, std::vector<std::int16_t>(1000));
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->frames(), 500u);
  EXPECT_FLOAT_EQ(stereo->length(), 1.0f);

  struct Bad {
    int channels, sampleRate;
    size_t count;
    const char* problem;
  };
  // Each case breaks one rule only. In the last, 5 samples over two channels leave one without a
  // partner.
  for (const Bad& bad : {Bad{3, 1000, 6, "channels must be 1 or 2"}, Bad{1, 0, 6, "the sample rate must be positive"},
                         Bad{2, 1000, 5, "the samples end in a partial frame"}}) {
    // A new capture for each case, so the count of one belongs to this case alone.
    LogCapture capture;
    EXPECT_EQ(AudioClip::FromSamples("bad", bad.channels, bad.sampleRate, std::vector<std::int16_t>(bad.count)), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error, std::string("Audio clip 'bad': ") + bad.problem), 1);
  }
}

struct AssetsFolder {
  testing_support::TempDir assets;
};

// The folder is a base class listed first because bases are built in that order: its path must
// exist before AudioTest receives it. As a member it would be created too late. It is also
// destroyed after AudioTest.
class ClipAssetsTest : protected AssetsFolder, public AudioTest {
 protected:
  ClipAssetsTest() : AudioTest(assets.path().string()) {}
};

TEST_F(ClipAssetsTest, ClipsLoadByPathUnderTheAssetsFolderOnce) {
  WriteFile(assets / "sounds/beep.wav", WavFile().Data(Pcm16({5, 6, 7, 8})).Bytes());
  // The length is given because the text holds zero bytes, at which a plain string literal would
  // end.
  WriteFile(assets / "sounds/broken.wav", Bytes(std::string("RIFF\x10\0\0\0WAVEjunkjunk", 20)));

  auto beep = AudioClip::Load("sounds/beep.wav");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name(), "sounds/beep.wav");
  EXPECT_EQ(beep->samples(), (std::vector<std::int16_t>{5, 6, 7, 8}));
  // Compares pointers, so the second load must hand back the same clip and not an equal copy.
  EXPECT_EQ(AudioClip::Load("sounds/beep.wav"), beep);

  EXPECT_EQ(AudioClip::Load("sounds/missing.wav"), nullptr);
  // The file is there, but a name never leaves the assets folder.
  EXPECT_EQ(AudioClip::Load((assets / "sounds/beep.wav").string()), nullptr);
  EXPECT_EQ(AudioClip::Load("sounds/../../beep.wav"), nullptr);
  // Comes before the broken file is loaded. Up to here neither the successful loads nor the
  // refused names may have logged a clip error.
  EXPECT_EQ(log.StartingWith("Audio clip").size(), 0u);

  EXPECT_EQ(AudioClip::Load("sounds/broken.wav"), nullptr);
  EXPECT_EQ(log.StartingWith("Audio clip 'sounds/broken.wav': WAV: ").size(), 1u);
}

}  // namespace
}  // namespace engine::audio_test
