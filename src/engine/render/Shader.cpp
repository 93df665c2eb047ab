/*
 * Keeps the fixed table of shaders and answers lookups by name. The table is built on the first
 * call to Find or Names and does not change afterwards, so a pointer from Find can be kept and
 * compared. An entry ties a program index to a queue, a blend mode and a list of properties with
 * their defaults. Several entries share one program and differ only in that state.
 */
#include "engine/render/Shader.h"

#include <deque>

#include "engine/render/ShaderPrograms.h"

namespace engine {
namespace {

using P = Shader::Property;
using K = ShaderPropertyKind;

// A function-local static, so the table is built once, on first use, and static initialisers
// elsewhere may already call Find. The lambda lets the finished list be const.
const std::deque<Shader>& All() {
  static const std::deque<Shader> shaders = [] {
    std::deque<Shader> list;
    const P color{"_Color", K::Color, {1, 1, 1, 1}};
    const P mainTex{"_MainTex", K::Texture, {1, 1, 1, 1}};
    const P emission{"_EmissionColor", K::Color, {0, 0, 0, 1}};
    const P gloss{"_Glossiness", K::Float, {0.2f, 0, 0, 0}};
    // The bool is castsShadows: true for the opaque entries of the geometry queue, false for the
    // blended ones and the sky.
    list.emplace_back("Standard", ShaderPrograms::kLit, Shader::kGeometryQueue, BlendMode::Opaque, true,
                      std::vector<P>{color, mainTex, emission, gloss});
    // Runs the same lit program as Standard but lists neither emission nor gloss, so FindProperty
    // gives nullptr for those two.
    list.emplace_back("Transparent/Diffuse", ShaderPrograms::kLit, Shader::kTransparentQueue, BlendMode::AlphaBlend,
                      false, std::vector<P>{color, mainTex});
    list.emplace_back("Unlit", ShaderPrograms::kUnlit, Shader::kGeometryQueue, BlendMode::Opaque, true,
                      std::vector<P>{color, mainTex});
    list.emplace_back("Particles", ShaderPrograms::kUnlit, Shader::kTransparentQueue, BlendMode::AlphaBlend, false,
                      std::vector<P>{color, mainTex});
    list.emplace_back("Particles/Additive", ShaderPrograms::kUnlit, Shader::kTransparentQueue, BlendMode::Additive,
                      false, std::vector<P>{color, mainTex});
    // The default cover of 0 skips the cloud branch of the sky code, so the sky starts clear. The
    // sun's 0.04 is a radius in radians, about 2.3 degrees.
    list.emplace_back("Skybox", ShaderPrograms::kSky, Shader::kBackgroundQueue, BlendMode::Opaque, false,
                      std::vector<P>{{"_SkyColor", K::Color, {0.32f, 0.52f, 0.86f, 1}},
                                     {"_HorizonColor", K::Color, {0.78f, 0.86f, 0.94f, 1}},
                                     {"_GroundColor", K::Color, {0.42f, 0.40f, 0.38f, 1}},
                                     {"_SunSize", K::Float, {0.04f, 0, 0, 0}},
                                     {"_CloudColor", K::Color, {1, 1, 1, 1}},
                                     {"_CloudCover", K::Float, {0, 0, 0, 0}}});
    // A strength above 0 switches on the mirror branch of the lit program; 0.5 mixes surface and
    // mirror in equal parts.
    list.emplace_back("Reflective", ShaderPrograms::kLit, Shader::kGeometryQueue, BlendMode::Opaque, true,
                      std::vector<P>{color, mainTex, emission, gloss,
                                     {"_ReflectionTex", K::Texture, {0, 0, 0, 1}},
                                     {"_ReflectionStrength", K::Float, {0.5f, 0, 0, 0}}});
    // Not drawn by the scene's renderer: the UI draws a picture's shine band itself.
    list.emplace_back("UI/Shine", ShaderPrograms::kUnlit, Shader::kTransparentQueue, BlendMode::Additive, false,
                      std::vector<P>{{"_Color", K::Color, {1, 1, 1, 0.55f}},
                                     {"_Width", K::Float, {0, 0, 0, 0}},
                                     {"_TimeController", K::Float, {0, 0, 0, 0}}});
    return list;
  }();
  return shaders;
}

}  // namespace

Shader::Shader(std::string name, int program, int queue, BlendMode blend, bool castsShadows,
               std::vector<Property> properties)
    : name_(std::move(name)),
      program_(program),
      queue_(queue),
      blend_(blend),
      castsShadows_(castsShadows),
      properties_(std::move(properties)) {}

// Names must match exactly, case included.
const Shader* Shader::Find(std::string_view name) {
  for (const Shader& shader : All()) {
    if (shader.name() == name) return &shader;
  }
  return nullptr;
}

std::vector<std::string> Shader::Names() {
  std::vector<std::string> names;
  for (const Shader& shader : All()) names.push_back(shader.name());
  return names;
}

// The pointer leads into this shader's own list and lives as long as the shader does.
const Shader::Property* Shader::FindProperty(std::string_view propertyName) const {
  for (const Property& p : properties_) {
    if (p.name == propertyName) return &p;
  }
  return nullptr;
}

}  // namespace engine
