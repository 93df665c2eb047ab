#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Deflate-compressed blocks of bytes (the zlib format, with its own check of the contents).
class Compression {
 public:
  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes);
  // The bytes back, exactly `size` of them; nothing (and `error` says why) for data that is
  // cut short, damaged, or holds more or fewer bytes than that.
  static std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> compressed, size_t size,
                                                             std::string& error);
  // The CRC-32 of the bytes, as zip and PNG files compute it.
  static std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
};

}  // namespace engine
