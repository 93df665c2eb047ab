/*
 * Turns a scene's cameras into GL draw calls, one camera at a time. Renderers that pass culling
 * become Items; these are sorted, merged into Batches by Gather and drawn with one matrix per
 * instance from a shared buffer. What a whole view has in common sits in pass_, and Use sends it
 * to a program once for each value of passSerial_, so that counter must go up after pass_ changes.
 * A mirror may draw another camera from inside RenderCamera, overwriting pass_, the shadow map and
 * the instance buffer, so these are filled only after the mirrors have finished.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Skybox.h"

namespace engine {
namespace {

using gl::f;

// Indexed by the Uniform enum, so both lists must keep the same order and length: Compile reads
// kUniformCount names, and a missing one would read past the end.
constexpr const char* kUniformNames[] = {
    "uViewProjection", "uShadowMatrix", "uShadowNormalOffset", "uMainTexST", "_Color", "_MainTex", "_EmissionColor",
    "_Glossiness", "_ReflectionTex", "_ReflectionStrength", "uCameraPosition", "uViewport", "uSunDirection",
    "uSunColor", "uAmbient", "uShadowMap", "uShadow", "uReceiveShadows", "uFogColor", "uFog",
    "uInverseViewProjection", "_SkyColor", "_HorizonColor", "_GroundColor", "_SunSize", "_CloudColor", "_CloudCover"};

// Compile stores these units in the sampler uniforms once, so textures have to be bound to the
// same units ever after.
enum TextureUnit { kMainUnit = 0, kReflectionUnit = 1, kShadowUnit = 2 };

Vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A part of a batch must lie inside its mesh's indices; one that does not is not drawn.
bool PartFits(const MeshRenderer& r) {
  const Mesh* mesh = r.mesh();
  // The sum is made in size_t, where two large ints cannot overflow. First 0 with count 0, the
  // whole mesh, fits even an empty mesh, which DrawBatches then skips.
  return mesh && static_cast<size_t>(r.firstIndex()) + static_cast<size_t>(r.indexCount()) <= mesh->triangles().size();
}

bool Sees(const Camera& camera, const SceneObject& object) {
  // The mask keeps the shift within 0 to 31, since a longer one is undefined: layer 33 tests bit
  // 1.
  return (static_cast<unsigned>(camera.cullingMask) >> static_cast<unsigned>(object.layer & 31)) & 1u;
}

// The sun: the scene's chosen one, else the first enabled directional light.
const Light* FindSun(const Scene& scene, const RenderSettings* settings) {
  // The chosen light is taken whatever its lightType. If it is switched off, the search below goes
  // on without it.
  if (settings && settings->sun && settings->sun->isActiveAndEnabled()) return settings->sun.get();
  for (const Light* light : scene.FindComponents<Light>()) {
    if (light->enabled() && light->lightType == LightType::Directional) return light;
  }
  return nullptr;
}

GLuint SolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  GLuint texture = 0;
  const std::uint8_t pixel[4] = {r, g, b, a};
  f.GenTextures(1, &texture);
  f.BindTexture(GL_TEXTURE_2D, texture);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // The default minifying filter wants mipmaps, and this texture has a single level, so without
  // this it would be incomplete and not sample its colour.
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

}  // namespace

// Builds the programs first, then the shared textures, buffers and shadow framebuffer. Any failure
// returns early with problem_ set and the later ids still 0, which the destructor copes with.
SceneRenderer::SceneRenderer(bool gles) {
  for (int p = 0; p < ShaderPrograms::kCount; ++p) {
    if (!Compile(p, gles)) return;
  }
  f.GenVertexArrays(1, &emptyVertexArray_);
  f.GenBuffers(1, &instanceBuffer_);
  white_ = SolidTexture(255, 255, 255, 255);
  clear_ = SolidTexture(0, 0, 0, 0);  // a mirror that has drawn nothing yet: only the sky shows

  f.GenTextures(1, &shadowMap_);
  f.BindTexture(GL_TEXTURE_2D, shadowMap_);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  shadowMapSize_ = kShadowMapSize;
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling compares a given depth with the stored one instead of returning it, and LEQUAL passes
  // what is no farther from the light than the nearest caster. With linear filtering the results
  // of neighbouring texels may be blended.
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  f.GenFramebuffers(1, &shadowFramebuffer_);
  f.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // There is no colour attachment, so drawing and reading colour are both turned off; some GL
  // versions call the framebuffer incomplete otherwise.
  const GLenum none = GL_NONE;
  f.DrawBuffers(1, &none);
  f.ReadBuffer(GL_NONE);
  if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    problem_ = "the shadow map framebuffer is not complete";
    return;
  }
  f.BindFramebuffer(GL_FRAMEBUFFER, 0);
  defaultSky_ = std::make_unique<Material>(Shader::Find("Skybox"), "Default sky");
  // Set only once everything the frame needs exists; until then RenderFrame and RenderCamera
  // return without drawing.
  ready_ = true;
  if (Graphics::overlayFactory()) overlay_ = Graphics::overlayFactory()(gles);
}

// Needs the GL context still current, both for the calls here and for the members destroyed after
// this body. The screen pointer is cleared first so that ForScreen cannot hand out a dead
// renderer.
SceneRenderer::~SceneRenderer() {
  if (forScreen_ == this) forScreen_ = nullptr;
  for (Program& p : programs_) {
    if (p.id) f.DeleteProgram(p.id);
  }
  if (emptyVertexArray_) f.DeleteVertexArrays(1, &emptyVertexArray_);
  if (instanceBuffer_) f.DeleteBuffers(1, &instanceBuffer_);
  // GL ignores 0 in this list, so textures that were never made need no test.
  const GLuint textures[] = {white_, clear_, shadowMap_};
  f.DeleteTextures(3, textures);
  if (shadowFramebuffer_) f.DeleteFramebuffers(1, &shadowFramebuffer_);
}

// Compiles both stages, links them and looks up the uniforms. On failure it fills problem_ and
// returns false, having deleted any stage it made.
bool SceneRenderer::Compile(int program, bool gles) {
  auto stage = [&](GLenum kind, const char* body) -> GLuint {
    const GLuint shader = f.CreateShader(kind);
    // GL joins the strings in order, so the prelude picked by gles comes before the body in every
    // stage.
    const char* sources[] = {ShaderPrograms::Prelude(gles), body};
    f.ShaderSource(shader, 2, sources, nullptr);
    f.CompileShader(shader);
    GLint ok = 0;
    f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char text[2048] = {};
      f.GetShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
      problem_ = "shader program " + std::to_string(program) + " does not compile: " + text;
      f.DeleteShader(shader);
      return 0;
    }
    return shader;
  };
  const GLuint vertex = stage(GL_VERTEX_SHADER, ShaderPrograms::VertexSource(program));
  if (!vertex) return false;
  const GLuint fragment = stage(GL_FRAGMENT_SHADER, ShaderPrograms::FragmentSource(program));
  if (!fragment) {
    f.DeleteShader(vertex);
    return false;
  }
  Program& p = programs_[program];
  p.id = f.CreateProgram();
  f.AttachShader(p.id, vertex);
  f.AttachShader(p.id, fragment);
  f.LinkProgram(p.id);
  // The program no longer needs the stages once linking is over; being still attached, they are
  // freed along with it.
  f.DeleteShader(vertex);
  f.DeleteShader(fragment);
  GLint linked = 0;
  f.GetProgramiv(p.id, GL_LINK_STATUS, &linked);
  // The id stays in programs_ even though linking failed, so the destructor deletes it.
  if (!linked) {
    char text[2048] = {};
    f.GetProgramInfoLog(p.id, sizeof(text) - 1, nullptr, text);
    problem_ = "shader program " + std::to_string(program) + " does not link: " + text;
    return false;
  }
  // A name the program does not use gives -1, and GL ignores writes to -1. That is why the same
  // setters can serve programs with different uniforms.
  for (int u = 0; u < kUniformCount; ++u) p.at[u] = f.GetUniformLocation(p.id, kUniformNames[u]);
  f.UseProgram(p.id);
  f.Uniform1i(p.at[kMainTex], kMainUnit);
  f.Uniform1i(p.at[kReflectionTex], kReflectionUnit);
  f.Uniform1i(p.at[kShadowMap], kShadowUnit);
  f.UseProgram(0);
  return true;
}

// Binds a program only when it changes and sends pass_ only when the program has not had this
// serial yet. If serial 5 uses a program twice, the second call sends nothing; at serial 6 it
// sends again. Serials start at 1, as passSerial_ is raised before the first use, so the initial
// passApplied of 0 never matches by mistake.
void SceneRenderer::Use(int program) {
  Program& p = programs_[program];
  if (currentProgram_ != program) {
    f.UseProgram(p.id);
    currentProgram_ = program;
  }
  if (p.passApplied != passSerial_) {
    SetPassUniforms(p);
    p.passApplied = passSerial_;
  }
}

// Writes to whichever program is bound, so p must be the current one; Use sees to that before
// calling.
void SceneRenderer::SetPassUniforms(Program& p) {
  const Pass& s = pass_;
  f.UniformMatrix4fv(p.at[kViewProjection], 1, GL_FALSE, glm::value_ptr(s.viewProjection));
  f.UniformMatrix4fv(p.at[kShadowMatrix], 1, GL_FALSE, glm::value_ptr(s.shadowMatrix));
  f.UniformMatrix4fv(p.at[kInverseViewProjection], 1, GL_FALSE, glm::value_ptr(glm::inverse(s.viewProjection)));
  f.Uniform1f(p.at[kShadowNormalOffset], s.shadowNormalOffset);
  f.Uniform3f(p.at[kCameraPosition], s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z);
  f.Uniform4f(p.at[kViewport], s.viewport.x, s.viewport.y, s.viewport.z, s.viewport.w);
  f.Uniform3f(p.at[kSunDirection], s.sunDirection.x, s.sunDirection.y, s.sunDirection.z);
  f.Uniform3f(p.at[kSunColor], s.sunColor.x, s.sunColor.y, s.sunColor.z);
  f.Uniform3f(p.at[kAmbient], s.ambient.x, s.ambient.y, s.ambient.z);
  f.Uniform4f(p.at[kFogColor], s.fogColor.x, s.fogColor.y, s.fogColor.z, s.fogColor.w);
  f.Uniform4f(p.at[kFog], s.fog.x, s.fog.y, s.fog.z, s.fog.w);
  f.Uniform4f(p.at[kShadow], s.shadow.x, s.shadow.y, s.shadow.z, s.shadow.w);
  f.Uniform4f(p.at[kSkyColor], s.skyColor.x, s.skyColor.y, s.skyColor.z, s.skyColor.w);
  f.Uniform4f(p.at[kHorizonColor], s.horizonColor.x, s.horizonColor.y, s.horizonColor.z, s.horizonColor.w);
  f.Uniform4f(p.at[kGroundColor], s.groundColor.x, s.groundColor.y, s.groundColor.z, s.groundColor.w);
  f.Uniform4f(p.at[kCloudColor], s.cloudColor.x, s.cloudColor.y, s.cloudColor.z, s.cloudColor.w);
  f.Uniform1f(p.at[kSunSize], s.sunSize);
  f.Uniform1f(p.at[kCloudCover], s.cloudCover);
}

// Leaves `unit` active, so a later bind without an ActiveTexture call lands there.
void SceneRenderer::BindTexture(int unit, GLuint texture) {
  f.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  f.BindTexture(GL_TEXTURE_2D, texture);
}

// Expects Use to have bound the item's program already. Uniforms keep their values in the program
// between draws, so each one is written for every batch, with a neutral value if the shader lacks
// the property; otherwise the previous material's value would show through.
void SceneRenderer::BindMaterial(const Item& item, const RenderTexture* drawingInto) {
  const Material& m = *item.material;
  const Program& p = programs_[item.program];
  auto texture = [&](const std::shared_ptr<const Texture>& t, GLuint fallback) {
    // A texture being drawn into cannot be read in the same pass.
    if (!t || t.get() == drawingInto) return fallback;
    return gpu_.TextureObject(t);
  };
  const Shader& shader = *m.shader;
  auto vec = [&](const char* name, const Vec4& neutral) { return shader.HasProperty(name) ? m.GetVector(name) : neutral; };
  const Vec4 color = ToVec(m.color);
  f.Uniform4f(p.at[kColor], color.x, color.y, color.z, color.w);
  f.Uniform4f(p.at[kMainTexST], m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
  const Vec4 emission = vec("_EmissionColor", Vec4(0));
  f.Uniform4f(p.at[kEmissionColor], emission.x, emission.y, emission.z, emission.w);
  f.Uniform1f(p.at[kGlossiness], vec("_Glossiness", Vec4(0)).x);
  f.Uniform1f(p.at[kReflectionStrength], vec("_ReflectionStrength", Vec4(0)).x);
  f.Uniform1f(p.at[kReceiveShadows], item.receiveShadows ? 1.0f : 0.0f);
  // A texture's first use uploads it, binding it on the active unit: that must be one bound
  // again below, never the shadow map's.
  f.ActiveTexture(GL_TEXTURE0 + kMainUnit);
  // Both objects are fetched before either is bound: uploading the reflection would otherwise
  // replace the main texture on its unit.
  const GLuint main = texture(m.mainTexture, white_);
  const GLuint reflection = texture(shader.HasProperty("_ReflectionTex") ? m.GetTexture("_ReflectionTex") : nullptr, clear_);
  BindTexture(kMainUnit, main);
  BindTexture(kReflectionUnit, reflection);

  switch (shader.blend()) {
    case BlendMode::Opaque:
      f.Disable(GL_BLEND);
      f.DepthMask(GL_TRUE);
      break;
    case BlendMode::AlphaBlend:
      f.Enable(GL_BLEND);
      // Alpha has its own factors so that coverage builds up in the target: 0.5 drawn over 0.5
      // gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would stay at 0.5.
      f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // Depth is still tested but not written, so opaque surfaces hide this one while it does not
      // hide transparent things drawn later.
      f.DepthMask(GL_FALSE);
      break;
    case BlendMode::Additive:
      f.Enable(GL_BLEND);
      // Colour is added in proportion to source alpha, and the target's own alpha is left as it
      // was.
      f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      f.DepthMask(GL_FALSE);
      break;
  }
}

// Issues one instanced call for a batch, whose matrices must already be in the instance buffer at
// batch.first. The program and material are the caller's business.
void SceneRenderer::Draw(const Batch& batch, const GpuResources::MeshBuffers& b) {
  f.BindVertexArray(b.vertexArray);
  // A disabled attribute array reads one constant instead. These constants belong to the context,
  // not the vertex array, so they are set for each draw: an upward normal, a zero texture
  // coordinate and white.
  if (!b.hasNormals) f.VertexAttrib4f(1, 0, 1, 0, 0);
  if (!b.hasUv) f.VertexAttrib4f(2, 0, 0, 0, 1);
  if (!b.hasColors) f.VertexAttrib4f(3, 1, 1, 1, 1);
  f.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // A matrix attribute takes four locations, 4 to 7, one column each. The divisor of 1 steps it
  // once per instance rather than per vertex.
  for (GLuint column = 0; column < 4; ++column) {
    const GLuint index = 4 + column;
    f.EnableVertexAttribArray(index);
    // The batch's first instance is chosen by moving the pointers. With 64-byte matrices and
    // 16-byte columns, first 3 and column 2 give 192 + 32 = 224.
    const size_t offset = batch.first * sizeof(Mat4) + column * sizeof(Vec4);
    f.VertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), reinterpret_cast<const void*>(offset));
    f.VertexAttribDivisor(index, 1);
  }
  const GLsizei indices = batch.indexCount > 0 ? batch.indexCount : b.indexCount;
  // GL wants bytes, not indices: firstIndex 6 starts at byte 24.
  const auto offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(GLuint));
  f.DrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, offset, static_cast<GLsizei>(batch.count));
  RenderStats& stats = Graphics::frameInProgress();
  ++stats.drawCalls;
  stats.triangles += indices / 3 * static_cast<int>(batch.count);
}

// Replaces the buffer with one matrix per item, in item order. Batch::first counts in that same
// order, so the items must be sorted before this and before Gather, and not moved afterwards.
void SceneRenderer::UploadInstances(const std::vector<Item>& items) {
  instances_.clear();
  for (const Item& item : items) instances_.push_back(item.model);
  f.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)),
               instances_.empty() ? nullptr : instances_.data(), GL_STREAM_DRAW);
}

// Merges each item into the latest batch where it can, so only neighbours join and the sort
// decides how much is saved. Items A, A, A, B of whole meshes become {first 0, count 3} and {first
// 3, count 1}. Batches point into `items`, which must stay unchanged until they are drawn.
std::vector<SceneRenderer::Batch> SceneRenderer::Gather(const std::vector<Item>& items, bool byLook) {
  std::vector<Batch> batches;
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& item = items[k];
    if (!batches.empty()) {
      Batch& last = batches.back();
      const Item& lead = *last.item;
      const bool alike = lead.mesh == item.mesh &&
                         (!byLook || (lead.material == item.material && lead.receiveShadows == item.receiveShadows &&
                                      lead.queue == item.queue));
      // Whole meshes that differ only in pose: one instanced call.
      if (alike && item.indexCount == 0 && lead.indexCount == 0) {
        ++last.count;
        continue;
      }
      // Parts of one batch end to end, in one pose: one call over both.
      if (alike && item.indexCount > 0 && last.indexCount > 0 && last.count == 1 && lead.model == item.model &&
          last.firstIndex + last.indexCount == item.firstIndex) {
        // Only the index range grows: 0 + 6 followed by 6 + 12 becomes 0 + 18. The count stays 1,
        // since the parts share the first one's matrix, and the next batch still starts at its own
        // k.
        last.indexCount += item.indexCount;
        continue;
      }
    }
    batches.push_back({k, 1, &item, item.firstIndex, item.indexCount});
  }
  return batches;
}

// Sorts, gathers, uploads and draws one list, in that order. A texture equal to `drawingInto` is
// swapped for a fallback when materials are bound.
void SceneRenderer::DrawBatches(std::vector<Item>& items, bool transparent, const RenderTexture* drawingInto) {
  if (items.empty()) return;
  if (transparent) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      // The distances are swapped between the two sides, so queues rise while distances fall:
      // within one queue, distance 9 is drawn before distance 5.
      return std::tie(a.queue, b.distance) < std::tie(b.queue, a.distance);
    });
  } else {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      // Puts equal programs, materials and meshes next to each other for Gather, and parts of a
      // mesh in index order so that they can be joined. Distance takes no part. The values from
      // get() are temporaries, which make_tuple copies and tie could not refer to.
      return std::make_tuple(a.queue, a.program, a.material, a.mesh.get(), a.receiveShadows, a.firstIndex) <
             std::make_tuple(b.queue, b.program, b.material, b.mesh.get(), b.receiveShadows, b.firstIndex);
    });
  }
  const std::vector<Batch> batches = Gather(items, true);
  UploadInstances(items);
  for (const Batch& batch : batches) {
    const GpuResources::MeshBuffers* buffers = gpu_.Buffers(batch.item->mesh);
    if (!buffers || buffers->indexCount == 0) continue;
    Use(batch.item->program);
    BindMaterial(*batch.item, drawingInto);
    Draw(batch, *buffers);
  }
  // The last material may have left depth writes off, and glClear obeys that mask. RenderFrame
  // clears without setting it, so the depth would not be cleared there.
  f.DepthMask(GL_TRUE);
  f.Disable(GL_BLEND);
}

// Reallocates the storage under the same texture id, so the framebuffer attachment and the
// sampling parameters carry over.
void SceneRenderer::SizeShadowMap(int size) {
  if (size == shadowMapSize_) return;
  BindTexture(kShadowUnit, shadowMap_);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  f.ActiveTexture(GL_TEXTURE0 + kMainUnit);
  shadowMapSize_ = size;
}

// Fits an orthographic light view around the camera's nearer range, draws the casters into it and
// fills the shadow fields of pass_. Returns false when nothing casts, before the shadow
// framebuffer is touched, and the caller then zeroes pass_.shadow. It leaves its own framebuffer,
// viewport and view matrix in place, so the caller must set them again.
bool SceneRenderer::DrawShadowMap(Camera& camera, const Light& sun, float shadowDistance,
                                  const std::vector<MeshRenderer*>& renderers) {
  // A sphere around the nearer part of the camera's view, seen along the light.
  const float nearDistance = std::max(camera.nearClipPlane, 0.01f);
  // Keeps some depth between the two ends: with a near plane of 0.3, a distance of 0.2 becomes
  // 0.4, and one beyond the far plane stops there.
  const float farDistance = std::clamp(shadowDistance, nearDistance + 0.1f, camera.farClipPlane);
  Vec3 corners[8];
  int n = 0;
  for (const float d : {nearDistance, farDistance}) {
    for (const Vec2 v : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) corners[n++] = camera.ViewportToWorldPoint(Vec3(v, d));
  }
  Vec3 centre(0);
  for (const Vec3& c : corners) centre += c / 8.0f;
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // Rounding up hides small float differences between frames. The texel size follows from the
  // radius, and snapping works only while that size holds still.
  radius = std::ceil(radius);

  const Vec3 along = glm::normalize(sun.transform().forward());
  // lookAt fails when up is parallel to the view direction, as under a sun straight overhead, so a
  // nearly vertical light uses z instead.
  const Vec3 up = std::abs(along.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Whole texels only, so the shadows do not shimmer as the camera moves.
  SizeShadowMap(Graphics::quality().shadowMapSize);
  const float texel = 2.0f * radius / static_cast<float>(shadowMapSize_);
  const Mat4 orientation = glm::lookAt(Vec3(0), along, up);
  // Snapping is done in the light's axes, on a grid fixed to the world because `orientation` has
  // no translation. With radius 32 and a map of 2048 a texel is 0.03125, so x = 1.01 drops to 1.0.
  // Depth along the light needs no snapping.
  Vec3 snapped = Vec3(orientation * Vec4(centre, 1));
  snapped.x = std::floor(snapped.x / texel) * texel;
  snapped.y = std::floor(snapped.y / texel) * texel;
  centre = Vec3(glm::inverse(orientation) * Vec4(snapped, 1));
  const float behind = 200.0f;  // casters up to this far towards the sun still cast
  const Mat4 view = glm::lookAt(centre - along * (radius + behind), centre, up);
  // The eye sits radius + behind before the centre, so the far side of the sphere is 2 * radius +
  // behind away: 264 for a radius of 32.
  const Mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + behind);
  const Mat4 lightViewProjection = projection * view;
  // Casters are tested against the light's volume, not the camera's, so an object out of view can
  // still throw its shadow into it.
  const Frustum volume(lightViewProjection);

  std::vector<Item> casters;
  for (MeshRenderer* r : renderers) {
    if (!r->enabled() || !r->castShadows || !Sees(camera, r->object()) || !PartFits(*r)) continue;
    std::shared_ptr<const Mesh> mesh = r->sharedMesh();
    if (!mesh) continue;
    bool casts = false;
    // One opaque casting material is enough, and the mesh is then drawn once however many
    // materials it has.
    for (const auto& m : r->materials) casts |= m && m->shader->castsShadows() && !m->transparent();
    if (!casts || !volume.Intersects(r->bounds())) continue;
    // The material stays null: this pass never calls BindMaterial, and Gather is told not to
    // compare looks.
    Item item;
    item.mesh = std::move(mesh);
    item.model = r->transform().localToWorldMatrix();
    item.program = ShaderPrograms::kShadowCaster;
    item.firstIndex = r->firstIndex();
    item.indexCount = r->indexCount();
    casters.push_back(std::move(item));
  }
  if (casters.empty()) return false;
  Graphics::frameInProgress().shadowCasters += static_cast<int>(casters.size());
  std::stable_sort(casters.begin(), casters.end(), [](const Item& a, const Item& b) {
    return std::make_tuple(a.mesh.get(), a.firstIndex) < std::make_tuple(b.mesh.get(), b.firstIndex);
  });

  f.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  f.Viewport(0, 0, shadowMapSize_, shadowMapSize_);
  // A scissor box left on would limit the clear below to a part of the map.
  f.Disable(GL_SCISSOR_TEST);
  f.DepthMask(GL_TRUE);
  f.Clear(GL_DEPTH_BUFFER_BIT);
  f.Enable(GL_DEPTH_TEST);
  f.DepthFunc(GL_LESS);
  f.Disable(GL_CULL_FACE);  // thin and open meshes cast from both sides
  f.Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more on steep slopes, so that surfaces do
  // not shadow themselves.
  f.PolygonOffset(1.5f, 2.0f);
  // Borrows the camera's slot for the light's matrix. RenderCamera writes the real one afterwards
  // and raises the serial again.
  pass_.viewProjection = lightViewProjection;
  ++passSerial_;
  Use(ShaderPrograms::kShadowCaster);
  const std::vector<Batch> batches = Gather(casters, false);
  UploadInstances(casters);
  for (const Batch& batch : batches) {
    const auto* buffers = gpu_.Buffers(batch.item->mesh);
    if (buffers && buffers->indexCount > 0) Draw(batch, *buffers);
  }
  f.Disable(GL_POLYGON_OFFSET_FILL);

  // Scales, then shifts, clip coordinates from -1..1 to the 0..1 of texture coordinates and depth:
  // -1 becomes 0 and 1 becomes 1.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  pass_.shadowMatrix = bias * lightViewProjection;
  const float depthRange = 2.0f * radius + behind;
  const bool soft = sun.shadows == LightShadows::Soft && Graphics::quality().softShadows;
  // Holds strength, the size of a texel in texture coordinates, the soft flag and the bias. The
  // bias is divided by the depth range to match stored depths: 0.05 over 264 is about 0.00019.
  pass_.shadow = {std::clamp(sun.shadowStrength, 0.0f, 1.0f), 1.0f / static_cast<float>(shadowMapSize_),
                  soft ? 1.0f : 0.0f, std::max(sun.shadowBias, 0.0f) / depthRange};
  pass_.shadowNormalOffset = texel * 1.5f;
  return true;
}

// Fills the sky fields of pass_ from the camera's own enabled Skybox, else the scene's, else the
// default. Call it after pass_ has been reset and before the serial is raised.
void SceneRenderer::SetPassSky(const Camera& camera, const RenderSettings* settings) {
  if (camera.clearFlags != CameraClearFlags::Skybox) {
    // No sky behind this view: its mirrors show the background colour instead.
    const Vec4 flat = ToVec(camera.backgroundColor);
    pass_.skyColor = pass_.horizonColor = pass_.groundColor = flat;
    pass_.cloudColor = Vec4(0);
    pass_.sunSize = pass_.cloudCover = 0;
    return;
  }
  const Material* sky = nullptr;
  if (const Skybox* own = camera.object().GetComponent<Skybox>(); own && own->enabled() && own->material) {
    sky = own->material.get();
  } else if (settings && settings->skybox) {
    sky = settings->skybox.get();
  }
  // A material for another program need not have the sky properties read below, so the default sky
  // replaces it.
  if (!sky || sky->shader->program() != ShaderPrograms::kSky) sky = defaultSky_.get();
  pass_.skyColor = sky->GetVector("_SkyColor");
  pass_.horizonColor = sky->GetVector("_HorizonColor");
  pass_.groundColor = sky->GetVector("_GroundColor");
  pass_.cloudColor = sky->GetVector("_CloudColor");
  pass_.sunSize = sky->GetFloat("_SunSize");
  pass_.cloudCover = sky->GetFloat("_CloudCover");
}

// Draws one triangle without vertex buffers; core GL still wants a vertex array bound, hence the
// empty one. Depth testing and culling stay off afterwards, and RenderCamera turns them on before
// the meshes.
void SceneRenderer::DrawSky() {
  Use(ShaderPrograms::kSky);
  f.Disable(GL_DEPTH_TEST);
  f.DepthMask(GL_FALSE);
  f.Disable(GL_CULL_FACE);
  f.Disable(GL_BLEND);
  f.BindVertexArray(emptyVertexArray_);
  f.DrawArrays(GL_TRIANGLES, 0, 3);
  ++Graphics::frameInProgress().drawCalls;
  f.DepthMask(GL_TRUE);
}

// Draws one camera into its target, and may be entered again from a listener. Calls nest at most
// five deep, which ends the recursion of mirrors that see each other; a deeper call returns
// without drawing.
void SceneRenderer::RenderCamera(Camera& camera) {
  if (!ready_ || depth_ > 4) return;
  ++depth_;
  Camera* outer = Camera::current();
  Camera::SetCurrent(&camera);
  Scene& scene = camera.scene();
  RenderStats& stats = Graphics::frameInProgress();
  ++stats.cameras;

  // 1. What this camera sees.
  const Mat4 viewMatrix = camera.worldToCameraMatrix();
  const Mat4 viewProjection = camera.projectionMatrix() * viewMatrix;
  const Frustum frustum(viewProjection);
  const std::vector<MeshRenderer*> renderers = scene.FindComponents<MeshRenderer>();
  const std::optional<Frustum>& volume = camera.cullingVolume();
  std::vector<MeshRenderer*> visible;
  for (MeshRenderer* r : renderers) {
    // Renderers with nothing to draw are dropped before the count, so they appear in neither the
    // culled nor the drawn statistics.
    if (!r->enabled() || r->materials.empty() || !r->mesh() || !PartFits(*r)) continue;
    const Bounds bounds = r->bounds();
    if (!Sees(camera, r->object()) || !frustum.Intersects(bounds) || (volume && !volume->Intersects(bounds))) {
      ++stats.renderersCulled;
      continue;
    }
    visible.push_back(r);
  }

  // 2. Objects that prepare themselves for this camera (mirrors) do so before it draws.
  std::vector<RenderListener*> listeners;
  // All listeners are collected before any is called, so a callback that changes an object's
  // components cannot upset this loop.
  for (MeshRenderer* r : visible) {
    for (const auto& component : r->object().components()) {
      if (!component->isActiveAndEnabled()) continue;
      if (auto* listener = dynamic_cast<RenderListener*>(component.get())) listeners.push_back(listener);
    }
  }
  for (RenderListener* listener : listeners) listener->OnWillRenderObject(camera);

  // 3. Light, fog and shadows for this view.
  const RenderSettings* settings = scene.FindComponent<RenderSettings>();
  const RenderSettings defaults;
  const RenderSettings& look = settings ? *settings : defaults;
  const Light* sun = FindSun(scene, settings);
  // Has to come after the listeners, because a nested RenderCamera writes to the same pass_.
  pass_ = Pass{};
  pass_.ambient = Vec3(look.ambientLight.r, look.ambientLight.g, look.ambientLight.b);
  if (sun) {
    // Negated to point from the scene towards the sun, against the light's travel.
    pass_.sunDirection = -glm::normalize(sun->transform().forward());
    pass_.sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
  }
  if (look.fog) {
    pass_.fogColor = ToVec(look.fogColor);
    // The mode stays 0, from the reset above, when fog is off.
    const float mode = look.fogMode == FogMode::Linear ? 1.0f : look.fogMode == FogMode::Exponential ? 2.0f : 3.0f;
    pass_.fog = {mode, look.fogDensity, look.fogStartDistance, look.fogEndDistance};
  }
  const QualitySettings& quality = Graphics::quality();
  const float shadowDistance = look.shadowDistance * quality.shadowDistance;
  // DrawShadowMap comes last so that the map is drawn only once every cheaper condition has
  // passed.
  const bool shadows = Graphics::shadowsAllowed() && quality.shadows && sun && sun->shadows != LightShadows::None &&
                       shadowDistance > 0 && DrawShadowMap(camera, *sun, shadowDistance, renderers);
  if (!shadows) pass_.shadow = Vec4(0);

  // 4. The camera's target, cleared as it asks.
  const RenderTexture* into = camera.targetTexture.get();
  // Bound only now because the mirrors and the shadow pass each leave another framebuffer behind.
  f.BindFramebuffer(GL_FRAMEBUFFER, into ? gpu_.RenderTarget(camera.targetTexture).framebuffer : screen_);
  const Vec4 rect = camera.pixelRect();
  const auto x = static_cast<GLint>(rect.x), y = static_cast<GLint>(rect.y);
  const auto w = static_cast<GLsizei>(rect.z), h = static_cast<GLsizei>(rect.w);
  f.Viewport(x, y, w, h);
  // The viewport does not limit glClear, but the scissor does: a camera covering half the window
  // clears only that half.
  f.Scissor(x, y, w, h);
  f.Enable(GL_SCISSOR_TEST);
  f.DepthMask(GL_TRUE);
  f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      f.ClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, camera.backgroundColor.a);
      f.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      f.Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  pass_.viewProjection = viewProjection;
  pass_.cameraPosition = camera.viewPosition();
  pass_.viewport = rect;
  SetPassSky(camera, settings);
  // Raised once the camera's values are all in place, so programs used in the shadow pass take
  // them up too.
  ++passSerial_;
  BindTexture(kShadowUnit, shadowMap_);
  if (camera.clearFlags == CameraClearFlags::Skybox) DrawSky();

  // 5. Opaque batches front to back in queue order, then transparent ones back to front.
  std::vector<Item> opaque, transparent;
  for (MeshRenderer* r : visible) {
    const Mat4 model = r->transform().localToWorldMatrix();
    const float distance = glm::length(r->bounds().center - pass_.cameraPosition);
    std::shared_ptr<const Mesh> mesh = r->sharedMesh();
    // Each material draws the same range again as an item of its own, so two materials make two
    // items.
    for (const auto& material : r->materials) {
      if (!material) continue;
      Item item;
      item.mesh = mesh;
      item.material = material.get();
      item.model = model;
      item.distance = distance;
      item.receiveShadows = r->receiveShadows;
      item.queue = material->queue();
      item.program = material->shader->program();
      item.firstIndex = r->firstIndex();
      item.indexCount = r->indexCount();
      if (item.program == ShaderPrograms::kSky) continue;  // a sky material on a mesh draws nothing
      (material->transparent() ? transparent : opaque).push_back(std::move(item));
    }
    ++stats.renderersDrawn;
  }
  for (ParticleRenderer* particles : scene.FindComponents<ParticleRenderer>()) {
    if (!particles->enabled() || !particles->material || !Sees(camera, particles->object())) continue;
    Item item;
    // The model matrix stays identity, so the billboards must already be in world space. They are
    // built anew for each camera, and only the extra culling volume is tested, not the frustum.
    item.mesh = particles->BuildBillboards(camera);
    if (!item.mesh || (volume && !volume->Intersects(item.mesh->bounds()))) continue;
    item.material = particles->material.get();
    item.distance = glm::length(particles->transform().position() - pass_.cameraPosition);
    item.receiveShadows = false;
    item.queue = item.material->queue();
    item.program = item.material->shader->program();
    if (item.program == ShaderPrograms::kSky) continue;
    (item.material->transparent() ? transparent : opaque).push_back(std::move(item));
  }
  f.Enable(GL_DEPTH_TEST);
  // Equal depth must pass, or a second material on the same mesh would lose to the first.
  f.DepthFunc(GL_LEQUAL);
  f.Enable(GL_CULL_FACE);
  f.CullFace(GL_BACK);
  // Front faces wind counter-clockwise in world space, which the camera's z flip shows
  // clockwise; a mirrored view flips that again.
  f.FrontFace(Graphics::invertCulling() ? GL_CCW : GL_CW);
  // Opaque items go first so that their depths can hide transparent ones behind them.
  DrawBatches(opaque, false, into);
  DrawBatches(transparent, true, into);

  f.Disable(GL_SCISSOR_TEST);
  f.BindVertexArray(0);
  // Matches the unbinding below. Code outside may bind programs of its own, and a stale value here
  // would make Use skip a bind it needs.
  currentProgram_ = -1;
  f.UseProgram(0);
  Camera::SetCurrent(outer);
  --depth_;
}

// Clears the whole target first, since the cameras may cover only parts of it, then draws them and
// the overlay.
void SceneRenderer::RenderFrame(Scene& scene, GLuint screen, int width, int height) {
  screen_ = screen;
  if (!ready_) return;
  Screen::SetSize(width, height);
  f.BindFramebuffer(GL_FRAMEBUFFER, screen_);
  f.Disable(GL_SCISSOR_TEST);
  f.Viewport(0, 0, width, height);
  f.ClearColor(0, 0, 0, 1);
  f.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::vector<Camera*> cameras;
  for (Camera* camera : scene.FindComponents<Camera>()) {
    if (camera->enabled()) cameras.push_back(camera);
  }
  // Lower depths come first and higher ones are drawn over them; equal depths keep the order in
  // which the scene lists them.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* camera : cameras) RenderCamera(*camera);
  // The last camera may have drawn into a texture, so the screen is bound again for the overlay.
  f.BindFramebuffer(GL_FRAMEBUFFER, screen_);
  if (overlay_) {
    f.Viewport(0, 0, width, height);
    overlay_->Draw(scene, width, height, gpu_);
  }
  if (++frames_ % 120 == 0) gpu_.Collect();
  Graphics::EndFrame();
}

}  // namespace engine
