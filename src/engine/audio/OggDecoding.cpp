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
    default: return "decoder error " + std::to_string(code);
  }
}

DecodedAudio Failure(std::string message) {
  DecodedAudio out;
  out.error = "OGG: " + std::move(message);
  return out;
}

}  // namespace

DecodedAudio DecodeOgg(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Failure("file too large");
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (!vorbis) return Failure(VorbisError(error));
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  if (info.channels < 1 || info.channels > 2) {
    stb_vorbis_close(vorbis);
    return Failure("unsupported channel count " + std::to_string(info.channels) + " (mono or stereo only)");
  }
  if (info.sample_rate == 0 || info.sample_rate > 1'000'000) {
    stb_vorbis_close(vorbis);
    return Failure("sample rate " + std::to_string(info.sample_rate) + " Hz is not usable");
  }
  DecodedAudio out;
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  short chunk[4096];
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, chunk, 4096);
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), chunk, chunk + static_cast<std::ptrdiff_t>(frames) * info.channels);
  }
  stb_vorbis_close(vorbis);
  return out;
}

}  // namespace engine::audio_detail
