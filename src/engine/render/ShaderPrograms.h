#pragma once

// The programs the engine's shaders draw with, and their GLSL. One source serves desktop GL
// 3.3 core and GLES 3.0: only the first lines (version, precision) differ by target.
namespace engine::ShaderPrograms {

enum Program { kLit = 0, kUnlit = 1, kSky = 2, kShadowCaster = 3, kCount = 4 };

// The vertex and fragment source of a program, without the version line.
const char* VertexSource(int program);
const char* FragmentSource(int program);
// "#version 330 core\n" or "#version 300 es\nprecision highp float;...".
const char* Prelude(bool gles);

}  // namespace engine::ShaderPrograms
