/*
 * Makes clips from files or from samples in memory. Loading resolves the name, looks for a live
 * clip in the cache, and otherwise reads and decodes the file. The leading bytes choose the
 * decoder, and an OGG whose length can be read from the stream is kept encoded until its samples
 * are first requested. WAV data, and OGG data of unknown length, is decoded at once.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/audio/AudioDecoding.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// Keyed by the resolved file, so two resource stores never share a stale clip. Weak, so a
// clip no scene holds any more is freed and read again when next needed.
std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>>& Cache() {
  static std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>> cache;
  return cache;
}

bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0;
}

// The channel count is tested first, so the remainder below never divides by zero.
bool ValidShape(const std::string& name, int channels, int sampleRate, std::size_t count) {
  std::string problem;
  if (channels < 1 || channels > AudioClip::kMaxChannels) problem = "channels must be 1 or 2";
  else if (sampleRate <= 0) problem = "the sample rate must be positive";
  else if (count % static_cast<std::size_t>(channels) != 0) problem = "the samples end in a partial frame";
  if (problem.empty()) return true;
  Log::Error("Audio clip '" + name + "': " + problem);
  return false;
}

}  // namespace

// The channel count must not be zero. The frame count is taken before the samples are moved away,
// which holds because frames_ is declared ahead of samples_ in the class.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(samples.size() / static_cast<std::size_t>(channels)),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::size_t frames,
                     std::vector<std::uint8_t> encoded)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), frames_(frames), encoded_(std::move(encoded)) {}

const std::vector<std::int16_t>& AudioClip::samples() const {
  // The encoded bytes are never cleared, so this test gives the same answer on every thread and
  // needs no lock.
  if (encoded_.empty()) return samples_;
  // Sources on several threads may ask at once: one decodes while the others wait, and later calls
  // return the finished samples.
  std::call_once(decodeOnce_, [this] {
    samples_ = audio_detail::DecodeOgg(encoded_).samples;
    // The length was promised from the file's last page; a stream that breaks off early is
    // made up with silence, so the clip's length and its samples never disagree.
    samples_.resize(frames_ * static_cast<std::size_t>(channels_), 0);
    // Set last, so decoded() turns true only when the samples have their full size.
    decodedOnce_ = true;
  });
  return samples_;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
  if (!Resources::HasCurrent()) return nullptr;
  const auto file = Resources::Current().Resolve(name);
  if (!file) return nullptr;
  const std::string key = file->string();
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) {
    // An expired entry falls through to a fresh read, and the new clip then replaces it under the
    // same key.
    if (auto clip = it->second.lock()) {
      Resources::Current().Hold(clip);
      return clip;
    }
  }
  const auto contents = ReadFile(*file);
  if (!contents) return nullptr;
  std::string error;
  auto clip = Decode(std::string(name),
                     std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()), error);
  // A failed decode is not cached, so the next call tries the file again.
  if (!clip) {
    Log::Error("Audio clip '" + std::string(name) + "': " + error);
    return nullptr;
  }
  cache[key] = clip;
  Resources::Current().Hold(clip);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes,
                                                   std::string& error) {
  audio_detail::DecodedAudio decoded;
  if (StartsWith(bytes, "OggS")) {
    audio_detail::OggShape shape = audio_detail::ReadOggShape(bytes);
    if (!shape.error.empty()) {
      error = shape.error;
      return nullptr;
    }
    error.clear();
    // The bytes are copied because the clip outlives the caller's span. Zero frames means the
    // length is unknown, and the stream goes on to the full decode below.
    if (shape.frames > 0) {
      return std::make_shared<const AudioClip>(std::move(name), shape.channels, shape.sampleRate, shape.frames,
                                               std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
  }
  if (StartsWith(bytes, "RIFF")) decoded = audio_detail::DecodeWav(bytes);
  else if (StartsWith(bytes, "OggS")) decoded = audio_detail::DecodeOgg(bytes);
  else decoded.error = "not a WAV (RIFF) or OGG file";
  if (!decoded.error.empty()) {
    error = decoded.error;
    return nullptr;
  }
  error.clear();
  return std::make_shared<const AudioClip>(std::move(name), decoded.channels, decoded.sampleRate,
                                           std::move(decoded.samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<std::int16_t> samples) {
  // Checked before construction, since the constructor divides by the channel count.
  if (!ValidShape(name, channels, sampleRate, samples.size())) return nullptr;
  return std::make_shared<const AudioClip>(std::move(name), channels, sampleRate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                        const std::vector<float>& samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Clamping first keeps the result within 16 bits: 0.5 becomes 16384, 1 becomes 32767 and -1
    // becomes -32767.
    pcm[k] = static_cast<std::int16_t>(std::lround(std::clamp(samples[k], -1.0f, 1.0f) * 32767.0f));
  }
  return FromSamples(std::move(name), channels, sampleRate, std::move(pcm));
}

}  // namespace engine
