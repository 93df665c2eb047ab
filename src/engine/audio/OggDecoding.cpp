// The only translation unit that compiles the Vorbis decoder: its implementation defines
// short macros and global symbols that must not meet the rest of the engine.
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include <climits>

#include "engine/audio/AudioDecoding.h"

namespace engine::audio_detail {
namespace {

std::string VorbisError(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_unexpected_eof: return "the file ends early";
    case VORBIS_invalid_setup: return "broken setup header";
    case VORBIS_invalid_stream: return "not an OGG Vorbis stream";
    case VORBIS_missing_capture_pattern: return "not an OGG file";
    case VORBIS_invalid_stream_structure_version: return "unknown OGG stream version";
    case VORBIS_invalid_first_page: return "broken first page";
    case VORBIS_bad_packet_type: return "bad packet type";
    case VORBIS_cant_find_last_page: return "last page not found";
    case VORBIS_seek_failed: return "seek failed";
    case VORBIS_ogg_skeleton_not_supported: return "OGG skeleton streams are not supported";
    // Codes without a text of their own keep their number, so the message can still be traced to
    // the decoder's header.
    default: return "decoder error " + std::to_string(code);
  }
}

// Works for both result types here, as each has an `error` text; the other fields keep their
// defaults.
template <class Result>
Result Failure(std::string message) {
  Result out;
  out.error = "OGG: " + std::move(message);
  return out;
}

// Opens the stream and checks its shape; on failure `vorbis` is null and `error` says why.
stb_vorbis* Open(std::span<const std::uint8_t> bytes, std::string& problem) {
  // The decoder takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    problem = "file too large";
    return nullptr;
  }
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (!vorbis) {
    problem = VorbisError(error);
    return nullptr;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  if (info.channels < 1 || info.channels > 2) {
    problem = "unsupported channel count " + std::to_string(info.channels) + " (mono or stereo only)";
  } else if (info.sample_rate == 0 || info.sample_rate > 1'000'000) {
    // The upper limit also keeps the callers' casts of the rate to int lossless.
    problem = "sample rate " + std::to_string(info.sample_rate) + " Hz is not usable";
  } else {
    return vorbis;
  }
  // A refused stream is closed here, because the caller gets null and has nothing left to close.
  stb_vorbis_close(vorbis);
  return nullptr;
}

}  // namespace

// Learns the shape from the headers and the end of the stream, without decoding the audio between
// them.
OggShape ReadOggShape(std::span<const std::uint8_t> bytes) {
  std::string problem;
  stb_vorbis* vorbis = Open(bytes, problem);
  if (!vorbis) return Failure<OggShape>(problem);
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  OggShape out;
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  // The last page's granule position, the very count the decoder stops at; 0 if unreadable.
  out.frames = stb_vorbis_stream_length_in_samples(vorbis);
  stb_vorbis_close(vorbis);
  return out;
}

DecodedAudio DecodeOgg(std::span<const std::uint8_t> bytes) {
  std::string problem;
  stb_vorbis* vorbis = Open(bytes, problem);
  if (!vorbis) return Failure<DecodedAudio>(problem);
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  DecodedAudio out;
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  // Room for 4096 values over all channels together: 4096 mono frames or 2048 stereo frames a
  // round.
  short chunk[4096];
  for (;;) {
    // The capacity goes in as a count of shorts, but the result counts frames per channel.
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, chunk, 4096);
    // Zero means the decoder has no more to give; what was gathered so far is the result.
    if (frames <= 0) break;
    // Interleaved samples need frames x channels values: 1000 stereo frames append 2000 shorts.
    out.samples.insert(out.samples.end(), chunk, chunk + static_cast<std::ptrdiff_t>(frames) * info.channels);
  }
  stb_vorbis_close(vorbis);
  return out;
}

}  // namespace engine::audio_detail
