/*
 * One macro list drives the whole GL binding: it expands here into the members of Functions and in
 * Load into one lookup per member, so the table and its loading cannot drift apart. Once a context
 * is current, Load is called with that context's lookup function and fills the global f, through
 * which the renderer's calls go. Members start null, so nothing may be called through f before
 * Load has returned true, nor after a GlContext's destructor has emptied it. There is one f for
 * the process, so it serves one context at a time: loading for a second replaces what the first
 * one had.
 */
#pragma once

// The GL functions the renderer uses, fetched at run time from whichever context is
// current (SDL's or EGL's), so no GL loader library is needed and one build serves desktop
// GL 3.3 core and GLES 3.0. Only the renderer's .cpp files include this.

#include <GL/glcorearb.h>

namespace engine::gl {

// Each row gives the pointer type from glcorearb.h, the member name in Functions and the GL symbol
// to look up. The row for Clear becomes the member `PFNGLCLEARPROC Clear = nullptr;` below and, in
// Load, a call of loader("glClear") whose result is cast to that type. The cast accepts any
// pointer type, so the three parts must belong together. A new function needs one new row and
// nothing else. Every row is required: one the context cannot supply makes Load fail, so a
// function that only desktop GL has, such as glPolygonMode, would shut out GLES 3.0.
#define OMNIBUS_GL_FUNCTIONS(X)                                             \
  X(PFNGLGETSTRINGPROC, GetString, glGetString)                             \
  X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                       \
  X(PFNGLGETERRORPROC, GetError, glGetError)                                \
  X(PFNGLCLEARPROC, Clear, glClear)                                         \
  X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                          \
  X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                \
  X(PFNGLSCISSORPROC, Scissor, glScissor)                                   \
  X(PFNGLENABLEPROC, Enable, glEnable)                                      \
  X(PFNGLDISABLEPROC, Disable, glDisable)                                   \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                             \
  X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                             \
  X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                             \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)     \
  X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                \
  X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                             \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                 \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                       \
  X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                          \
  X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                          \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers, glDrawBuffers)                       \
  X(PFNGLFINISHPROC, Finish, glFinish)                                      \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)           \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)           \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)  \
  X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                          \
  X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                          \
  X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                          \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                 \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor) \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f)              \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                          \
  X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                    \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                    \
  X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                 \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                       \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)        \
  X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                    \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                 \
  X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                    \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                       \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                    \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)     \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                 \
  X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                          \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)  \
  X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                             \
  X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                             \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)        \
  X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                       \
  X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                       \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                 \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                          \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                 \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)              \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)              \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)           \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)           \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D) \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)  \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)        \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage) \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)

// The table is a plain struct of pointers and owns nothing: copying it or emptying it frees
// nothing, as the code behind the addresses belongs to the driver. Because each member defaults to
// null, `Functions{}` is the empty table, which is what ~GlContext assigns to f. Load fills a
// local table and copies it over in one go, so between them f is either complete or all null,
// never half filled. Member names drop the gl prefix, so a call reads gl::f.Clear(...). The helper
// macro is undefined right after use to keep its name out of the files that include this one.
struct Functions {
#define OMNIBUS_GL_MEMBER(type, member, symbol) type member = nullptr;
  OMNIBUS_GL_FUNCTIONS(OMNIBUS_GL_MEMBER)
#undef OMNIBUS_GL_MEMBER
};

// The functions of the current context. Valid while that context is current.
extern Functions f;

using ProcLoader = void* (*)(const char* name);
// Fetches every function; on failure names the first one missing.
bool Load(ProcLoader loader, const char** missing);

}  // namespace engine::gl
