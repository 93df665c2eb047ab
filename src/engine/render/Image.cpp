/*
 * Holds an RGBA picture whose byte count matches its size, and writes it as a PNG. The picture is
 * encoded in memory through a callback, saved to a partial file and then renamed over the target,
 * so a failure on the way leaves an earlier picture in place.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

// The encoder may deliver its output in several pieces, so each one is added at the end.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Image::Image(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  // A 2 x 3 image needs exactly 24 bytes; any mismatch gives an empty 0 x 0 image instead.
  // Widening before multiplying keeps large sizes from overflowing int.
  if (width_ < 0 || height_ < 0 || pixels_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    width_ = height_ = 0;
    pixels_.clear();
  }
}

Color Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  // Four bytes a pixel, row by row: in an image 4 wide, x 1 and y 2 start at byte (2 * 4 + 1) * 4
  // = 36.
  const size_t k = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {pixels_[k] / 255.0f, pixels_[k + 1] / 255.0f, pixels_[k + 2] / 255.0f, pixels_[k + 3] / 255.0f};
}

bool Image::WritePng(const std::filesystem::path& file, std::string& error) const {
  if (empty()) {
    error = "no pixels to write";
    return false;
  }
  std::vector<std::uint8_t> png;
  if (!stbi_write_png_to_func(Append, &png, width_, height_, 4, pixels_.data(), width_ * 4)) {
    error = "the PNG could not be encoded";
    return false;
  }
  // Written beside the target first, so a failed write never leaves half a picture.
  const std::filesystem::path partial = file.string() + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    error = "cannot write '" + file.string() + "'";
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
  const bool closed = std::fclose(out) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(partial, ec);
    error = "cannot write '" + file.string() + "'";
    return false;
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    error = "cannot write '" + file.string() + "'";
    return false;
  }
  return true;
}

}  // namespace engine
