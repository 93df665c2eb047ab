/*
 * Wraps zlib for whole blocks in memory. Compress stores no length, so the caller must keep the
 * original size and hand it to Decompress, which treats any other length as an error.
 */
#include "engine/core/Compression.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace engine {

std::vector<std::uint8_t> Compression::Compress(std::span<const std::uint8_t> bytes) {
  // Goes in as the buffer's capacity and comes back as the bytes written, which the resize below
  // relies on.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> out(bound);
  if (compress2(out.data(), &bound, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    // Even empty input compresses to a few bytes, so an empty result means failure.
    return {};
  }
  out.resize(bound);
  return out;
}

std::optional<std::vector<std::uint8_t>> Compression::Decompress(std::span<const std::uint8_t> compressed, size_t size,
                                                                 std::string& error) {
  // zlib counts its buffers in uInt, so larger sizes would be cut by the casts below.
  if (compressed.size() > std::numeric_limits<uInt>::max() || size > std::numeric_limits<uInt>::max()) {
    error = "compressed data too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(size);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    error = "cannot start decompressing";
    return std::nullopt;
  }
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  // One spare byte shows data that holds more than it should.
  std::uint8_t spare = 0;
  // An empty vector may have a null data pointer, so a size of 0 writes to the spare byte instead.
  stream.next_out = size > 0 ? out.data() : &spare;
  stream.avail_out = size > 0 ? static_cast<uInt>(size) : 1;
  int status = inflate(&stream, Z_FINISH);
  // With size 4 and a stream holding 5 bytes, the first call fills the buffer and stops; this one
  // puts the fifth in the spare byte, so total_out is 5 and the size check fails.
  if (status == Z_BUF_ERROR && stream.avail_out == 0 && size > 0) {
    stream.next_out = &spare;
    stream.avail_out = 1;
    status = inflate(&stream, Z_FINISH);
  }
  const size_t produced = static_cast<size_t>(stream.total_out);
  inflateEnd(&stream);
  if (status == Z_STREAM_END && produced == size) return out;
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT) error = "damaged compressed data";
  else if (produced > size || (status == Z_STREAM_END && produced != size)) error = "compressed data of the wrong size";
  else error = "compressed data cut short";
  return std::nullopt;
}

std::uint32_t Compression::Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes at most a uInt at a time.
  for (size_t at = 0; at < bytes.size();) {
    const size_t chunk = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(chunk));
    at += chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace engine
