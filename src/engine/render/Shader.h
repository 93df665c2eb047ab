#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class ShaderPropertyKind { Color, Float, Vector, Texture };
enum class BlendMode { Opaque, AlphaBlend, Additive };

// A way of drawing, found by name: which properties its materials carry, where in the frame
// it draws and how it blends. The engine's shaders:
//   "Standard"             lit by the sun and ambient light, fogged, casts and receives shadows
//   "Transparent/Diffuse"  lit like Standard, blended by the colour's alpha, drawn back to front
//   "Unlit"                colour × texture × vertex colour, fogged
//   "Particles"            unlit, vertex colour and alpha blended ("Particles/Additive" adds)
//   "Skybox"               a sky gradient with a sun disc, behind everything
//   "Reflective"           Standard mixed with "_ReflectionTex" seen from the mirror side
//   "UI/Shine"             a band of light the UI sweeps over a picture (engine/ui/Image.h)
class Shader {
 public:
  struct Property {
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Color;
    Vec4 defaultValue{1, 1, 1, 1};  // colours and vectors; x for floats
  };

  // Render queues: lower draws first.
  static constexpr int kBackgroundQueue = 1000;
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  // The shader of this name, or nullptr. Shaders live as long as the program.
  static const Shader* Find(std::string_view name);
  static std::vector<std::string> Names();

  const std::string& name() const { return name_; }
  const std::vector<Property>& properties() const { return properties_; }
  const Property* FindProperty(std::string_view propertyName) const;
  bool HasProperty(std::string_view propertyName) const { return FindProperty(propertyName) != nullptr; }
  int renderQueue() const { return queue_; }
  BlendMode blend() const { return blend_; }
  bool castsShadows() const { return castsShadows_; }
  // The program that draws it (an index into the renderer's compiled programs).
  int program() const { return program_; }

  Shader(std::string name, int program, int queue, BlendMode blend, bool castsShadows, std::vector<Property> properties);

 private:
  std::string name_;
  int program_;
  int queue_;
  BlendMode blend_;
  bool castsShadows_;
  std::vector<Property> properties_;
};

}  // namespace engine
