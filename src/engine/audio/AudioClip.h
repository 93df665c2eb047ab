#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound held in memory as interleaved 16-bit samples, mono or stereo. Clips are shared
// and never change once made, so every source may play the same one at once.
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

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Sample frames: one sample per channel.
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  // Length in seconds.
  float length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate_); }
  // Interleaved, channel by channel within each frame.
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<std::int16_t> samples_;
};

}  // namespace engine
