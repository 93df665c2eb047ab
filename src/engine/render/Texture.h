#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

// An image for materials: RGBA, 8 bits a channel, rows from the bottom up (the first row is
// v = 0). Changing the pixels bumps the version so the renderer uploads them again.
class Texture {
 public:
  std::string name;
  FilterMode filterMode = FilterMode::Trilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  Texture(std::string textureName, int width, int height, std::vector<std::uint8_t> rgba);
  virtual ~Texture() = default;

  // An image file below assets/ by its path ("textures/road.png"), or a render texture's
  // description ("rendertextures/Minimap.json"), loaded once and shared while anything holds
  // it. A missing or broken file logs why and yields nullptr; LoadOrError says why instead.
  static std::shared_ptr<const Texture> Load(std::string_view path);
  static std::shared_ptr<const Texture> LoadOrError(std::string_view path, std::string& error);
  // An image file's bytes (PNG, JPEG, TGA, BMP); nullptr and the reason when they do not decode.
  // In a run that draws nothing the image is read and checked but its pixels are not kept.
  static std::shared_ptr<Texture> Decode(std::string textureName, const std::string& bytes, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  bool hasPixels() const { return !pixels_.empty() || width_ * height_ == 0; }
  // Four bytes a pixel; a buffer of another length is refused with an error line.
  void SetPixels(std::vector<std::uint8_t> rgba);
  std::uint64_t version() const { return version_; }
  virtual bool isRenderTexture() const { return false; }

 protected:
  Texture(std::string textureName, int width, int height);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

// A texture that cameras draw into (targetTexture) and materials then sample. It has no
// pixels of its own on this side; the renderer keeps them.
class RenderTexture : public Texture {
 public:
  // Sizes are clamped to 1..8192; depth is 0, 16 or 24 bits.
  RenderTexture(int width, int height, int depthBits, std::string textureName = "RenderTexture");

  // A description below assets/ ("rendertextures/Minimap.json": {"width": 256, "height": 256,
  // "depth": 16}), shared by every camera and material that names it.
  static std::shared_ptr<const RenderTexture> Load(std::string_view path);
  static std::shared_ptr<RenderTexture> LoadOrError(std::string_view path, std::string& error);

  int depth() const { return depth_; }
  bool isRenderTexture() const override { return true; }

 private:
  int depth_;
};

}  // namespace engine
