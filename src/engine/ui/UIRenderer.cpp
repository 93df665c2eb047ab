/*
 * Builds one ImGui frame from the scene and the developer overlay, then replays its draw lists
 * through OpenGL. BuildFrame needs no renderer object and fills a caller's texture list; Draw
 * passes the member list, which Upload then searches to turn the raw pointers in draw commands
 * back into GPU textures. The constructor uploads the glyph atlas once, and the GL calls need a
 * current context.
 */
#include "engine/ui/UIRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Gizmos.h"
#include "engine/render/GlApi.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasDrawer.h"
#include "engine/ui/DeveloperOverlay.h"
#include "engine/ui/UIFonts.h"

namespace engine::ui {

using gl::f;

namespace {

// Carries no #version line, because the constructor puts the GLES or desktop header in front of
// both stages.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 projection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = uv;
  vColor = color;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The atlas has only a red channel, so alphaOnly turns it into white with that alpha and the
// vertex colour tints the glyph. Scene textures keep their own four channels.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D tex;
uniform int alphaOnly;
out vec4 fragColor;
void main() {
  vec4 t = texture(tex, vUv);
  if (alphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  fragColor = vColor * t;
}
)";

// Returns 0 on failure, with the driver's log in problem, cut to 1023 characters; the failed
// shader is already deleted by then. On success the caller owns the shader.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& problem) {
  const GLuint shader = f.CreateShader(stage);
  const char* text = source.c_str();
  f.ShaderSource(shader, 1, &text, nullptr);
  f.CompileShader(shader);
  GLint ok = 0;
  f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    f.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    problem = log;
    f.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// A failed compile or link returns early with program_ at 0, which makes ready() false and keeps
// Draw from uploading. The other GL names then stay 0 too, and the destructor skips them.
UIRenderer::UIRenderer(bool gles) {
  const std::string header = gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
  std::string problem;
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, header + kVertex, problem);
  // The fragment stage is tried only after the vertex stage compiled, so problem describes the
  // stage that failed.
  const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, header + kFragment, problem) : 0;
  if (!vertex || !fragment) {
    Log::Error("UI program does not compile: " + problem);
    if (vertex) f.DeleteShader(vertex);
    return;
  }
  program_ = f.CreateProgram();
  f.AttachShader(program_, vertex);
  f.AttachShader(program_, fragment);
  f.LinkProgram(program_);
  // GL only marks attached shaders for deletion here; they live on until the program is deleted,
  // so linking is unaffected.
  f.DeleteShader(vertex);
  f.DeleteShader(fragment);
  GLint linked = 0;
  f.GetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    Log::Error("UI program does not link");
    f.DeleteProgram(program_);
    program_ = 0;
    return;
  }
  projectionAt_ = f.GetUniformLocation(program_, "projection");
  textureAt_ = f.GetUniformLocation(program_, "tex");
  alphaOnlyAt_ = f.GetUniformLocation(program_, "alphaOnly");
  f.GenVertexArrays(1, &vertexArray_);
  f.GenBuffers(1, &vertexBuffer_);
  f.GenBuffers(1, &indexBuffer_);

  // The glyphs are coverage only: one channel, read as alpha by the program.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  UIFonts::Atlas().GetTexDataAsAlpha8(&pixels, &width, &height);
  f.GenTextures(1, &atlas_);
  f.BindTexture(GL_TEXTURE_2D, atlas_);
  // Atlas rows are packed one byte per pixel. GL's default alignment of 4 would misread rows whose
  // width is not a multiple of four.
  f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UIRenderer::~UIRenderer() {
  if (program_) f.DeleteProgram(program_);
  if (vertexArray_) f.DeleteVertexArrays(1, &vertexArray_);
  const GLuint buffers[] = {vertexBuffer_, indexBuffer_};
  // Both buffers are generated together, so testing one of them covers the pair.
  if (vertexBuffer_) f.DeleteBuffers(2, buffers);
  if (atlas_) f.DeleteTextures(1, &atlas_);
}

ImDrawData* UIRenderer::BuildFrame(Scene& scene, int width, int height, std::vector<std::shared_ptr<const Texture>>& textures) {
  UIFonts::Ensure();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // ImGui expects a time step above zero, so a frame without elapsed time reports 0.0001 seconds.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  // The overlay's windows answer the mouse; draw-list pixels count from the top.
  const Vec2 mouse = Input::mousePosition();
  // Input counts y from the bottom and ImGui from the top: in a window 720 high, a mouse y of 700
  // becomes 20.
  io.MousePos = ImVec2(mouse.x, static_cast<float>(height) - mouse.y);
  for (int button = 0; button < 3; ++button) io.MouseDown[button] = Input::GetMouseButton(button);
  io.MouseWheel = Input::mouseScrollDelta().y;
  ImGui::NewFrame();
  // Draw commands hold bare texture pointers, so this list has to outlive the drawing of the
  // frame; its shared pointers keep the textures alive. Clearing it drops those of the previous
  // frame.
  textures.clear();
  // The background list lies under all ImGui windows, so the developer overlay shows on top of the
  // game's UI.
  CanvasDrawer::DrawScene(scene, static_cast<float>(width), static_cast<float>(height), *ImGui::GetBackgroundDrawList(), textures);
  if (DeveloperOverlay::visible()) DeveloperOverlay::Build(scene);
  // This frame's lines are drawn; the next frame draws its own, and none while nobody looks.
  Gizmos::Clear();
  Gizmos::SetEnabled(DeveloperOverlay::visible() && DeveloperOverlay::showGizmos());
  DeveloperOverlay::SetCapturesMouse(DeveloperOverlay::visible() && io.WantCaptureMouse);
  ImGui::Render();
  return ImGui::GetDrawData();
}

// Runs a complete frame, so it moves ImGui's input and time on and clears the gizmos just as
// drawing does.
int UIRenderer::BuildFrameVertices(Scene& scene, int width, int height, std::vector<std::shared_ptr<const Texture>>& textures) {
  const ImDrawData* data = BuildFrame(scene, width, height, textures);
  return data ? data->TotalVtxCount : 0;
}

void UIRenderer::Draw(Scene& scene, int width, int height, GpuResources& gpu) {
  // The frame is built even without a usable program, so overlay input and gizmo clearing carry on
  // while nothing is drawn.
  ImDrawData* data = BuildFrame(scene, width, height, textures_);
  if (!program_ || !data || data->TotalIdxCount == 0) return;
  Upload(*data, width, height, gpu);
}

void UIRenderer::Upload(const ImDrawData& data, int width, int height, GpuResources& gpu) {
  f.Enable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.75,
  // where the colour factors would give 0.5.
  f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  f.Disable(GL_DEPTH_TEST);
  f.Disable(GL_CULL_FACE);
  f.Enable(GL_SCISSOR_TEST);
  f.UseProgram(program_);
  // Draw-list pixels have y down from the top-left; GL's clip space has y up.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Column by column, as GL reads it: x becomes 2x/w - 1 and y becomes 1 - 2y/h. At 1280 by 720,
  // pixel (0, 0) lands on (-1, 1) and (1280, 720) on (1, -1).
  const float projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  f.UniformMatrix4fv(projectionAt_, 1, GL_FALSE, projection);
  f.Uniform1i(textureAt_, 0);
  f.ActiveTexture(GL_TEXTURE0);
  f.BindVertexArray(vertexArray_);
  f.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The vertex array object records the index buffer binding, so it has to be bound before this
  // call.
  f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  for (GLuint a = 0; a < 3; ++a) f.EnableVertexAttribArray(a);
  RenderStats& stats = Graphics::frameInProgress();
  // Each list overwrites both buffers, so its commands must be issued before the next list is
  // loaded.
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    f.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      // ClipRect holds two corners, not a size. Cutting it to the screen and skipping empty
      // results keeps negative sizes, which GL rejects, away from Scissor.
      const float x0 = std::max(cmd.ClipRect.x, 0.0f), y0 = std::max(cmd.ClipRect.y, 0.0f);
      const float x1 = std::min(cmd.ClipRect.z, w), y1 = std::min(cmd.ClipRect.w, h);
      if (x1 <= x0 || y1 <= y0) continue;
      // Scissor counts from the bottom: at height 720, a clip from y 100 to 300 starts at 420 and
      // is 200 high.
      f.Scissor(static_cast<GLint>(x0), static_cast<GLint>(h - y1), static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      GLuint texture = atlas_;
      bool alphaOnly = true;
      // The atlas is known by its marker address; any other id must be a texture in this frame's
      // list, or the command is skipped.
      if (cmd.TextureId != UIFonts::AtlasTextureId()) {
        auto found = std::find_if(textures_.begin(), textures_.end(), [&](const auto& t) { return static_cast<const void*>(t.get()) == cmd.TextureId; });
        if (found == textures_.end()) continue;
        texture = gpu.TextureObject(*found);
        alphaOnly = false;
      }
      f.BindTexture(GL_TEXTURE_2D, texture);
      f.Uniform1i(alphaOnlyAt_, alphaOnly ? 1 : 0);
      // The vertex offset moves the attribute pointers, which GLES 3.0 allows without base-vertex draws.
      const size_t base = static_cast<size_t>(cmd.VtxOffset) * sizeof(ImDrawVert);
      f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<const void*>(base + offsetof(ImDrawVert, pos)));
      f.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<const void*>(base + offsetof(ImDrawVert, uv)));
      // Colours are four bytes; normalising maps 0..255 to the 0..1 the shader multiplies with.
      f.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                            reinterpret_cast<const void*>(base + offsetof(ImDrawVert, col)));
      // A single instance draws the same as a plain indexed call. The index type follows the size
      // ImGui was built with.
      f.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                              sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<size_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)), 1);
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(cmd.ElemCount / 3);
    }
  }
  for (GLuint a = 0; a < 3; ++a) f.DisableVertexAttribArray(a);
  f.BindVertexArray(0);
  f.Disable(GL_SCISSOR_TEST);
  f.Disable(GL_BLEND);
  f.Enable(GL_DEPTH_TEST);
}

}  // namespace engine::ui
