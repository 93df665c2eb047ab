#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio_detail {

// What a clip file holds once decoded; `error` is empty on success.
struct DecodedAudio {
  int channels = 0;
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::string error;
};

// RIFF WAVE, 8- or 16-bit PCM, mono or stereo. Reads nothing outside `bytes`.
DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes);
// OGG Vorbis, mono or stereo.
DecodedAudio DecodeOgg(std::span<const std::uint8_t> bytes);

// An OGG Vorbis stream's shape read from its headers and its last page, without decoding it.
// `frames` is 0 when the length cannot be read that way (the stream must then be decoded).
struct OggShape {
  int channels = 0;
  int sampleRate = 0;
  std::size_t frames = 0;
  std::string error;
};
OggShape ReadOggShape(std::span<const std::uint8_t> bytes);

}  // namespace engine::audio_detail
