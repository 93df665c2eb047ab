/*
 * Turns the bytes of a WAV file into signed 16-bit samples with a channel count and sample rate.
 * DecodeWav checks the 12-byte header, then walks the chunks until it has both a format and a data
 * block, in either order. The data block is only remembered as a view during the walk and is
 * converted afterwards, because its layout depends on the format. ReadFormat accepts just the
 * layouts the conversion loops can handle, and problems come back as a result with an error text,
 * not as an exception.
 */
#include <cstring>
#include <optional>

#include "engine/audio/AudioDecoding.h"

namespace engine::audio_detail {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool Is(const std::uint8_t* p, const char* fourCC) { return std::memcmp(p, fourCC, 4) == 0; }

DecodedAudio Failure(std::string message) {
  DecodedAudio out;
  out.error = "WAV: " + std::move(message);
  return out;
}

struct Format {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;
};

// The fmt chunk's body, checked; nothing on success means `error` was set.
std::optional<Format> ReadFormat(std::span<const std::uint8_t> body, std::string& error) {
  if (body.size() < 16) {
    error = "fmt chunk is too short (" + std::to_string(body.size()) + " bytes)";
    return std::nullopt;
  }
  const std::uint8_t* p = body.data();
  // Read as a variable because an extensible header replaces it below. An extensible body under 26
  // bytes keeps the tag 0xFFFE and so fails the PCM check.
  std::uint16_t tag = U16(p);
  // The extensible layout carries the real encoding in the first two bytes of its sub-format.
  if (tag == kFormatExtensible && body.size() >= 26) tag = U16(p + 24);
  if (tag != kFormatPcm) {
    error = "unsupported WAV encoding (format tag " + std::to_string(tag) + "); only PCM is read";
    return std::nullopt;
  }
  Format format;
  format.channels = U16(p + 2);
  const std::uint32_t rate = U32(p + 4);
  format.blockAlign = U16(p + 12);
  format.bitsPerSample = U16(p + 14);
  if (format.channels < 1 || format.channels > 2) {
    error = "unsupported channel count " + std::to_string(format.channels) + " (mono or stereo only)";
  } else if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
    error = "unsupported sample size of " + std::to_string(format.bitsPerSample) + " bits (8 or 16 only)";
  } else if (rate == 0 || rate > 1'000'000) {
    error = "sample rate " + std::to_string(rate) + " Hz is not usable";
  } else if (format.blockAlign != format.channels * format.bitsPerSample / 8) {
    error = "block align " + std::to_string(format.blockAlign) + " does not fit " +
            std::to_string(format.channels) + " channels of " + std::to_string(format.bitsPerSample) + " bits";
  }
  // Success is judged by the string alone, so the caller must pass it in empty.
  if (!error.empty()) return std::nullopt;
  // The range check above caps the rate at 1,000,000, so the cast to int cannot overflow.
  format.sampleRate = static_cast<int>(rate);
  return format;
}

}  // namespace

DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) return Failure("truncated RIFF header (" + std::to_string(bytes.size()) + " bytes)");
  if (!Is(bytes.data(), "RIFF")) return Failure("not a RIFF file");
  if (!Is(bytes.data() + 8, "WAVE")) return Failure("RIFF file is not a WAVE file");

  std::optional<Format> format;
  std::span<const std::uint8_t> data;
  bool haveData = false;
  // This offset stays below the file size for the whole walk, which keeps the unsigned subtraction
  // in the loop condition from wrapping.
  std::size_t at = 12;
  // Chunks after both fmt and data are not read, so trailing junk does no harm.
  while (!(format && haveData) && bytes.size() - at >= 8) {
    const std::uint8_t* header = bytes.data() + at;
    // Held in 64 bits so that adding the offset and pad byte further down cannot wrap, even for a
    // declared size near 4 GiB where size_t has 32 bits.
    const std::uint64_t size = U32(header + 4);
    const std::size_t body = at + 8;
    const std::size_t left = bytes.size() - body;
    const std::string id(reinterpret_cast<const char*>(header), 4);
    if (size > left) {
      if (id == "data") {
        return Failure("data chunk declares " + std::to_string(size) + " bytes but only " + std::to_string(left) +
                       " follow: the file runs past its end");
      }
      return Failure("chunk '" + id + "' runs past the end of the file");
    }
    const auto chunk = bytes.subspan(body, static_cast<std::size_t>(size));
    if (id == "fmt ") {
      std::string error;
      format = ReadFormat(chunk, error);
      if (!format) return Failure(error);
    } else if (id == "data") {
      // A second data chunk met before any fmt chunk replaces the first.
      data = chunk;
      haveData = true;
    }
    // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
    const std::uint64_t next = body + size + (size & 1);
    // Leaving here, before the offset is updated, is what keeps it inside the file.
    if (next >= bytes.size()) break;
    at = static_cast<std::size_t>(next);
  }
  if (!format) return Failure("no fmt chunk: truncated or not a sound file");
  if (!haveData) return Failure("no data chunk");

  DecodedAudio out;
  out.channels = format->channels;
  out.sampleRate = format->sampleRate;
  // A partial last frame is dropped.
  const std::size_t frames = data.size() / static_cast<std::size_t>(format->blockAlign);
  // For example, 10 bytes of 16-bit stereo have a block align of 4: 2 whole frames, 4 samples, and
  // 2 bytes left unread.
  const std::size_t count = frames * static_cast<std::size_t>(format->channels);
  out.samples.resize(count);
  if (format->bitsPerSample == 8) {
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (std::size_t k = 0; k < count; ++k) out.samples[k] = static_cast<std::int16_t>((data[k] - 128) * 256);
  } else {
    // 16-bit samples are already signed; the cast reinterprets the bits, so 0xFFFF becomes -1.
    for (std::size_t k = 0; k < count; ++k) out.samples[k] = static_cast<std::int16_t>(U16(data.data() + 2 * k));
  }
  return out;
}

}  // namespace engine::audio_detail
