#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound as interleaved 16-bit samples, mono or stereo. Clips are shared and never change
// once made, so every source may play the same one at once. An OGG clip keeps its file and
// decodes it when its samples are first asked for: a run without sound (every headless race)
// never holds the decoded music, and its length is known from the file all the same.
class AudioClip {
 public:
  static constexpr int kMaxChannels = 2;

  // A clip file under assets/ by its path ("sounds/crash.wav"), WAV or OGG, loaded once and
  // shared while anything holds it. A missing file or an unsafe name yields nullptr; a
  // broken file logs why and yields nullptr.
  static std::shared_ptr<const AudioClip> Load(std::string_view name);

  // A WAV (8- or 16-bit PCM) or OGG Vorbis file's bytes, told apart by their content.
  // On failure: nullptr, and `error` says what is wrong.
  static std::shared_ptr<const AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes,
                                                 std::string& error);

  // Clips made in code (tests, generated sounds). Float samples are -1..1 and clamped.
  // Bad shapes (channels other than 1 or 2, rate not positive, a partial last frame) log
  // an error and yield nullptr.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                      std::vector<std::int16_t> samples);
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                      const std::vector<float>& samples);

  AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);
  // A clip decoded from `encoded` (an OGG file of this shape) on first use.
  AudioClip(std::string name, int channels, int sampleRate, std::size_t frames, std::vector<std::uint8_t> encoded);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Sample frames: one sample per channel.
  std::size_t frames() const { return frames_; }
  // Length in seconds.
  float length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate_); }
  // Interleaved, channel by channel within each frame.
  const std::vector<std::int16_t>& samples() const;
  // Whether the samples are in memory yet.
  bool decoded() const { return encoded_.empty() || decodedOnce_; }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::size_t frames_;
  mutable std::vector<std::int16_t> samples_;
  std::vector<std::uint8_t> encoded_;
  mutable std::once_flag decodeOnce_;
  mutable std::atomic<bool> decodedOnce_ = false;
};

}  // namespace engine
