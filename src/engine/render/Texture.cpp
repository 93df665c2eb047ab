/*
 * Turns asset paths into shared textures: image files are decoded with stb_image, .json files
 * become render textures. Both loaders look in one cache keyed by the resolved file, and read,
 * check and store only when it has nothing they can use. A failed load puts the reason in the
 * caller's error string and stores nothing, so the next call tries again. The cache has no lock,
 * so loads must not overlap across threads. SetPixels is the one way pixels get in, and it keeps
 * the buffer in step with the size.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Graphics.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

// Keyed by the resolved file; weak, so a texture nothing holds is freed.
std::map<std::string, std::weak_ptr<const Texture>, std::less<>>& Cache() {
  // An expired entry stays until its key is stored again, so a found entry still has to be locked
  // and tested.
  static std::map<std::string, std::weak_ptr<const Texture>, std::less<>> cache;
  return cache;
}

// The length is tested first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// On failure the result is empty and error says why. The key is set once the path resolves, even
// if the read then fails.
std::optional<std::string> ReadAsset(std::string_view path, std::string& key, std::string& error) {
  if (!Resources::HasCurrent()) {
    error = std::string(path) + ": no assets folder";
    return std::nullopt;
  }
  const auto file = Resources::Current().Resolve(path);
  if (!file) {
    error = std::string(path) + ": not a path inside the assets folder";
    return std::nullopt;
  }
  key = file->string();
  auto bytes = ReadFile(*file);
  if (!bytes) error = std::string(path) + ": cannot read the file";
  return bytes;
}

}  // namespace

// The size is raised to at least 1 before the pixels are checked: 0 by 4 becomes 1 by 4 and needs
// 16 bytes.
Texture::Texture(std::string textureName, int width, int height, std::vector<std::uint8_t> rgba)
    : name(std::move(textureName)), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  SetPixels(std::move(rgba));
}

// Leaves the pixels empty, for render textures and for images decoded while nothing is drawn.
Texture::Texture(std::string textureName, int width, int height)
    : name(std::move(textureName)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

// A 2 by 2 texture needs 2 * 2 * 4 = 16 bytes. Another length is logged and replaced with opaque
// white; the version goes up either way.
void Texture::SetPixels(std::vector<std::uint8_t> rgba) {
  const size_t expected = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  if (rgba.size() != expected) {
    Log::Error("Texture '" + name + "': " + std::to_string(rgba.size()) + " bytes of pixels for " +
               std::to_string(width_) + "x" + std::to_string(height_));
    rgba.assign(expected, 255);
  }
  pixels_ = std::move(rgba);
  ++version_;
}

std::shared_ptr<const Texture> Texture::Load(std::string_view path) {
  std::string error;
  auto texture = LoadOrError(path, error);
  if (!texture) Log::Error(error);
  return texture;
}

std::shared_ptr<const Texture> Texture::LoadOrError(std::string_view path, std::string& error) {
  if (EndsWith(path, ".json")) return RenderTexture::LoadOrError(path, error);
  std::string key;
  if (Resources::HasCurrent()) {
    if (const auto file = Resources::Current().Resolve(path)) {
      if (auto it = Cache().find(file->string()); it != Cache().end()) {
        // One read while nothing was drawn has no pixels: read it again for drawing.
        auto texture = it->second.lock();
        if (texture && (texture->hasPixels() || Graphics::drawsNothing())) {
          Resources::Current().Hold(texture);
          return texture;
        }
      }
    }
  }
  const auto bytes = ReadAsset(path, key, error);
  if (!bytes) return nullptr;
  std::shared_ptr<const Texture> texture = Decode(std::string(path), *bytes, error);
  if (!texture) {
    error = std::string(path) + ": " + error;
    return nullptr;
  }
  // Replaces an expired entry or one read without pixels; whoever holds the older texture keeps
  // that object.
  Cache()[key] = texture;
  Resources::Current().Hold(texture);
  return texture;
}

std::shared_ptr<Texture> Texture::Decode(std::string textureName, const std::string& bytes, std::string& error) {
  int width = 0, height = 0, channels = 0;
  // stb_image takes the length as an int, and this limit keeps the cast below in range.
  if (bytes.size() > static_cast<size_t>(1 << 30)) {
    error = "the file is too large";
    return nullptr;
  }
  // Images are stored top row first; textures are addressed from the bottom.
  stbi_set_flip_vertically_on_load_thread(1);
  // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own
  // count.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &width, &height, &channels, 4);
  if (!data) {
    error = std::string("not a readable image (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  error.clear();
  if (Graphics::drawsNothing()) {
    // Read whole, so a broken file fails the same, but only the renderer reads the pixels.
    stbi_image_free(data);
    // The constructor without pixels is protected, out of reach for make_shared, hence the plain
    // new.
    return std::shared_ptr<Texture>(new Texture(std::move(textureName), width, height));
  }
  // Widened before multiplying, so the byte count of a big image does not overflow an int.
  std::vector<std::uint8_t> rgba(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(std::move(textureName), width, height, std::move(rgba));
}

// Depth is rounded up to a supported size and capped at 24: 8 becomes 16, 17 becomes 24, 32
// becomes 24.
RenderTexture::RenderTexture(int width, int height, int depthBits, std::string textureName)
    : Texture(std::move(textureName), std::clamp(width, 1, 8192), std::clamp(height, 1, 8192)),
      depth_(depthBits <= 0 ? 0 : depthBits <= 16 ? 16 : 24) {
  wrapMode = TextureWrapMode::Clamp;
  filterMode = FilterMode::Bilinear;
}

std::shared_ptr<const RenderTexture> RenderTexture::Load(std::string_view path) {
  std::string error;
  auto texture = LoadOrError(path, error);
  if (!texture) Log::Error(error);
  return texture;
}

// The cache stores const textures, so a hit has its const cast away; the objects made below are
// not const themselves. An entry of another type counts as a miss.
std::shared_ptr<RenderTexture> RenderTexture::LoadOrError(std::string_view path, std::string& error) {
  std::string key;
  if (Resources::HasCurrent()) {
    if (const auto file = Resources::Current().Resolve(path)) {
      if (auto it = Cache().find(file->string()); it != Cache().end()) {
        if (auto texture = std::const_pointer_cast<Texture>(it->second.lock())) {
          if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) return rt;
        }
      }
    }
  }
  const auto bytes = ReadAsset(path, key, error);
  if (!bytes) return nullptr;
  // With exceptions switched off, broken JSON yields a discarded value, which then fails the
  // is_object test.
  const auto json = nlohmann::json::parse(*bytes, nullptr, false);
  auto fail = [&](const std::string& why) {
    error = std::string(path) + ": " + why;
    return nullptr;
  };
  if (!json.is_object()) return fail("not a JSON object");
  // Keys left out keep these values: {"width": 512} gives 512 by 256 with 16 bits of depth.
  int width = 256, height = 256, depth = 16;
  for (const auto& [k, v] : json.items()) {
    int* target = k == "width" ? &width : k == "height" ? &height : k == "depth" ? &depth : nullptr;
    if (!target) return fail("unknown key '" + k + "'");
    if (!v.is_number_integer()) return fail("'" + k + "' must be a whole number");
    *target = v.get<int>();
  }
  // Tested here because the constructor would quietly clamp: a width of 9000 is an error in a
  // file, not 8192.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return fail("width and height must be 1..8192");
  if (depth != 0 && depth != 16 && depth != 24) return fail("depth must be 0, 16 or 24");
  auto texture = std::make_shared<RenderTexture>(width, height, depth, std::string(path));
  Cache()[key] = texture;
  return texture;
}

}  // namespace engine
