#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// RGBA pixels, 8 bits a channel, rows from the top down as a picture is seen.
class Image {
 public:
  Image() = default;
  Image(int width, int height, std::vector<std::uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // x from the left, y from the top; colour channels in 0..1.
  Color Pixel(int x, int y) const;

  // Writes a PNG file; false and the reason when it cannot.
  bool WritePng(const std::filesystem::path& file, std::string& error) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
