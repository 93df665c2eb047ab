/*
 * Mirrors meshes, textures and render textures as GL objects, in three maps keyed by the source's
 * address. A lookup first checks the entry's weak pointer against the caller's object, since an
 * address can be reused, and then compares versions to decide whether to upload again. Render
 * targets have no version and are made once per source. Lookups, Collect() and the destructor all
 * issue GL calls, so the context that made the objects must be current for each of them.
 */
#include "engine/render/GpuResources.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

using gl::f;

// Replaces the buffer's whole store, so data that grew or shrank needs no special case. The buffer
// stays bound to the target, which the VertexAttribPointer calls that follow depend on.
template <class T>
void Upload(GLuint buffer, const std::vector<T>& data, GLenum target, GLenum usage) {
  f.BindBuffer(target, buffer);
  f.BufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.empty() ? nullptr : data.data(), usage);
}

}  // namespace

// The entries hold plain GL names that nothing else deletes, so this must run while the context is
// still current. GL ignores the name 0, which covers entries that were never filled.
GpuResources::~GpuResources() {
  for (auto& [key, entry] : meshes_) FreeMesh(entry.buffers);
  for (auto& [key, entry] : textures_) f.DeleteTextures(1, &entry.texture);
  for (auto& [key, entry] : targets_) FreeTarget(entry.target);
}

// Resetting the names to 0 makes a second call harmless and lets Buffers() see that it must
// generate new ones.
void GpuResources::FreeMesh(MeshBuffers& buffers) {
  if (buffers.vertexArray) f.DeleteVertexArrays(1, &buffers.vertexArray);
  f.DeleteBuffers(5, buffers.buffers);
  buffers = {};
}

// The result points into the map entry. Adding other meshes does not move it, but it ends when
// Collect() erases the entry, and a later call for the same mesh may refill it.
const GpuResources::MeshBuffers* GpuResources::Buffers(const std::shared_ptr<const Mesh>& mesh) {
  // The first sight of a mesh creates an empty entry here; its weak pointer counts as expired, so
  // it takes the reset branch below.
  MeshEntry& entry = meshes_[mesh.get()];
  if (entry.source.expired() || entry.source.lock() != mesh) {
    // A new mesh, or a new one at a freed one's address.
    FreeMesh(entry.buffers);
    entry = MeshEntry{};
    entry.source = mesh;
  }
  // For an unchanged mesh the earlier verdict stands, so one with a problem gives nullptr again
  // without a second check or log line.
  if (entry.version == mesh->version()) return entry.drawable ? &entry.buffers : nullptr;
  // Noted before the check, so that a version that fails is remembered as well.
  entry.version = mesh->version();
  if (const std::string problem = mesh->Problem(); !problem.empty()) {
    Log::Error("Mesh '" + mesh->name + "' cannot be drawn: " + problem);
    entry.drawable = false;
    return nullptr;
  }
  MeshBuffers& b = entry.buffers;
  if (!b.vertexArray) {
    f.GenVertexArrays(1, &b.vertexArray);
    f.GenBuffers(5, b.buffers);
  }
  const GLenum usage = mesh->dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // The attribute layout and the index buffer binding set below are recorded in this vertex array.
  f.BindVertexArray(b.vertexArray);
  b.hasNormals = !mesh->normals().empty();
  b.hasUv = !mesh->uv().empty();
  b.hasColors = !mesh->colors().empty();
  Upload(b.buffers[0], mesh->vertices(), GL_ARRAY_BUFFER, usage);
  f.EnableVertexAttribArray(0);
  f.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  // The vertex array is reused from version to version, so an attribute the mesh has lost must be
  // switched off, or draws would go on reading the old buffer. VertexAttribPointer takes whichever
  // array buffer is bound, hence the upload just before it.
  auto optional = [&](GLuint index, GLuint buffer, bool present, GLint size, const auto& data) {
    if (!present) {
      f.DisableVertexAttribArray(index);
      return;
    }
    Upload(buffer, data, GL_ARRAY_BUFFER, usage);
    f.EnableVertexAttribArray(index);
    f.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  optional(1, b.buffers[1], b.hasNormals, 3, mesh->normals());
  optional(2, b.buffers[2], b.hasUv, 2, mesh->uv());
  optional(3, b.buffers[3], b.hasColors, 4, mesh->colors());
  // The element buffer binding belongs to the vertex array, so this has to come before the array
  // is unbound.
  Upload(b.buffers[4], mesh->triangles(), GL_ELEMENT_ARRAY_BUFFER, usage);
  b.indexCount = static_cast<GLsizei>(mesh->triangles().size());
  f.BindVertexArray(0);
  entry.drawable = true;
  return &b;
}

// May leave the 2D texture binding changed, since an upload binds the texture and does not restore
// the old one.
GLuint GpuResources::TextureObject(const std::shared_ptr<const Texture>& texture) {
  if (texture->isRenderTexture()) {
    return RenderTarget(std::static_pointer_cast<const RenderTexture>(texture)).color;
  }
  TextureEntry& entry = textures_[texture.get()];
  if (entry.source.expired() || entry.source.lock() != texture) {
    if (entry.texture) f.DeleteTextures(1, &entry.texture);
    entry = TextureEntry{};
    entry.source = texture;
  }
  // The same GL name is kept across versions; only its contents are replaced.
  if (entry.texture && entry.version == texture->version()) return entry.texture;
  if (!entry.texture) f.GenTextures(1, &entry.texture);
  entry.version = texture->version();
  f.BindTexture(GL_TEXTURE_2D, entry.texture);
  // Rows are read without padding, whatever alignment was set before: 3 pixels take 12 bytes,
  // which an alignment of 8 would stretch to 16.
  f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->pixels().data());
  // Filter and wrap modes are applied only when an upload happens, so changing them alone has no
  // effect until the texture's version changes.
  const bool mipmaps = texture->filterMode == FilterMode::Trilinear;
  if (mipmaps) f.GenerateMipmap(GL_TEXTURE_2D);
  // GL's default minifying filter expects mipmaps, and a texture without them would count as
  // incomplete, so the filter is always set. Magnifying has no mipmap modes, so trilinear falls
  // back to linear there.
  const GLint minFilter = texture->filterMode == FilterMode::Point ? GL_NEAREST
                          : mipmaps                                ? GL_LINEAR_MIPMAP_LINEAR
                                                                   : GL_LINEAR;
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  const GLint wrap = texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return entry.texture;
}

// Leaves the new framebuffer and its colour texture bound and the clear colour changed; a caller
// that is in the middle of drawing must restore what it needs, as RenderTarget() does. The caller
// owns the result and gives it to FreeTarget().
GpuResources::Target GpuResources::MakeTarget(int width, int height, int depthBits) {
  Target t;
  t.width = width;
  t.height = height;
  f.GenFramebuffers(1, &t.framebuffer);
  f.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  f.GenTextures(1, &t.color);
  f.BindTexture(GL_TEXTURE_2D, t.color);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (depthBits > 0) {
    f.GenRenderbuffers(1, &t.depth);
    f.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // A request for 24 bits gets 24, 16 or fewer gets 16, and 0 makes no depth buffer at all.
    f.RenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width, height);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  // An incomplete framebuffer is only logged; the target is still returned.
  if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Render texture " + std::to_string(width) + "x" + std::to_string(height) + " is not complete");
  }
  // Start black rather than with whatever the memory held.
  f.ClearColor(0, 0, 0, 1);
  f.Clear(GL_COLOR_BUFFER_BIT | (depthBits > 0 ? GL_DEPTH_BUFFER_BIT : 0));
  return t;
}

void GpuResources::FreeTarget(Target& t) {
  if (t.framebuffer) f.DeleteFramebuffers(1, &t.framebuffer);
  if (t.color) f.DeleteTextures(1, &t.color);
  if (t.depth) f.DeleteRenderbuffers(1, &t.depth);
  t = {};
}

// Size and depth are read from the source only when the target is made. The reference stays valid
// until Collect() erases the entry.
const GpuResources::Target& GpuResources::RenderTarget(const std::shared_ptr<const RenderTexture>& texture) {
  TargetEntry& entry = targets_[texture.get()];
  if (entry.source.expired() || entry.source.lock() != texture) {
    FreeTarget(entry.target);
    entry = TargetEntry{};
    entry.source = texture;
  }
  if (!entry.target.framebuffer) {
    // A target can be made in the middle of another pass, for instance when TextureObject() first
    // meets a render texture, so the framebuffer in use is bound again afterwards.
    GLint previous = 0;
    f.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    entry.target = MakeTarget(texture->width(), texture->height(), texture->depth());
    f.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }
  return entry.target;
}

// The GL objects go before the entry, because erasing an entry frees no GL names. erase() returns
// the next position, so the loop steps forward only when it keeps an entry.
void GpuResources::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      FreeMesh(it->second.buffers);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      f.DeleteTextures(1, &it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.source.expired()) {
      FreeTarget(it->second.target);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
