#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/render/GlApi.h"

namespace engine {

class Mesh;
class Texture;
class RenderTexture;

// The GL objects behind meshes, textures and render textures, made on first use and made
// again when their source changes. Entries whose source is gone are freed by Collect().
class GpuResources {
 public:
  struct MeshBuffers {
    GLuint vertexArray = 0;
    GLuint buffers[5] = {};  // positions, normals, uvs, colours, indices
    GLsizei indexCount = 0;
    bool hasNormals = false, hasUv = false, hasColors = false;
  };
  struct Target {
    GLuint framebuffer = 0;
    GLuint color = 0;  // texture
    GLuint depth = 0;  // renderbuffer
    int width = 0, height = 0;
  };

  GpuResources() = default;
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  // Buffers holding the mesh as it is now, or nullptr when it cannot be drawn (the reason
  // is logged once per version). The instance attributes (4..7) are left to the caller.
  const MeshBuffers* Buffers(const std::shared_ptr<const Mesh>& mesh);
  // The texture object (a render texture's colour), uploaded when its pixels changed.
  GLuint TextureObject(const std::shared_ptr<const Texture>& texture);
  const Target& RenderTarget(const std::shared_ptr<const RenderTexture>& texture);
  // A framebuffer of our own of this size (the offscreen screen).
  static Target MakeTarget(int width, int height, int depthBits);
  static void FreeTarget(Target& target);

  // Frees the GL objects of sources that no longer exist.
  void Collect();

 private:
  struct MeshEntry {
    std::weak_ptr<const Mesh> source;
    uint64_t version = 0;
    bool drawable = false;
    MeshBuffers buffers;
  };
  struct TextureEntry {
    std::weak_ptr<const Texture> source;
    uint64_t version = 0;
    GLuint texture = 0;
  };
  struct TargetEntry {
    std::weak_ptr<const Texture> source;
    Target target;
  };
  static void FreeMesh(MeshBuffers& buffers);

  std::map<const Mesh*, MeshEntry> meshes_;
  std::map<const Texture*, TextureEntry> textures_;
  std::map<const Texture*, TargetEntry> targets_;
};

}  // namespace engine
