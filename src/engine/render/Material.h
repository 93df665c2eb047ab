#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// How a renderer draws: a shader and the values of its properties. Materials are files under
// assets/ (usually assets/materials/<name>.json), shared by every renderer that names them,
// or values written in a renderer's level data; a renderer makes its own copy when code asks
// for one to change.
//
//   { "shader": "Standard", "color": "#d8a020", "texture": "textures/bus.png",
//     "textureScale": [1, 1], "textureOffset": [0, 0], "renderQueue": 2000,
//     "colors": {"_EmissionColor": [0, 0, 0]}, "floats": {"_Glossiness": 0.5},
//     "textures": {"_ReflectionTex": "rendertextures/Mirror.json"} }
class Material {
 public:
  std::string name;
  const Shader* shader;  // never null
  Color color = Color::White();
  std::shared_ptr<const Texture> mainTexture;
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};
  // -1 draws in the shader's queue.
  int renderQueue = -1;

  explicit Material(const Shader* materialShader = nullptr, std::string materialName = "Material");

  // A material file by its path below assets/ ("materials/BusBody.json"), read once and
  // shared. A broken file logs one error naming it and yields nullptr; LoadOrError says why.
  static std::shared_ptr<const Material> Load(std::string_view path);
  static std::shared_ptr<const Material> LoadOrError(std::string_view path, std::string& error);
  // A material from its JSON values; nullptr and the reason when they are wrong.
  static std::shared_ptr<Material> FromJson(const Json& values, std::string materialName, std::string& error);

  // Properties by their shader name: "_Color" is `color`, "_MainTex" is `mainTexture`. A
  // property the material never set reads as the shader's default.
  bool HasProperty(std::string_view property) const;
  void SetColor(std::string_view property, const Color& value);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;
  void SetVector(std::string_view property, const Vec4& value);
  Vec4 GetVector(std::string_view property) const;
  void SetTexture(std::string_view property, std::shared_ptr<const Texture> texture);
  std::shared_ptr<const Texture> GetTexture(std::string_view property) const;

  int queue() const { return renderQueue >= 0 ? renderQueue : shader->renderQueue(); }
  bool transparent() const { return queue() > 2500; }

 private:
  std::map<std::string, Vec4, std::less<>> vectors_;  // colours, vectors and floats (x)
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
};

// Level data names a material file or writes its values in place:
//   "materials": ["materials/BusBody.json", {"shader": "Unlit", "color": "#ffffff"}]
template <>
struct FieldCodec<std::shared_ptr<const Material>> {
  static constexpr const char* kName = "material";
  static void Read(std::shared_ptr<const Material>& out, const Json& v, LoadContext& c);
  static Json Write(const std::shared_ptr<const Material>& v);
};

}  // namespace engine
