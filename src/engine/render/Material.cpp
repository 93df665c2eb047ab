/*
 * Builds materials from JSON, either a file or an inline object, and stores their property values.
 * Load() wraps LoadOrError(), which resolves the path, tries the cache, parses the file and hands
 * the values to FromJson(). Helpers below FromJson() throw a Failure, which it catches and turns
 * into error text. The accessors send _Color and _MainTex to members of their own and other names
 * to maps, and the codec at the end routes both JSON forms into the same loading functions.
 */
#include "engine/render/Material.h"

#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// Keyed by the resolved file; weak, so a material nothing holds is freed.
std::map<std::string, std::weak_ptr<const Material>, std::less<>>& Cache() {
  static std::map<std::string, std::weak_ptr<const Material>, std::less<>> cache;
  return cache;
}

// Thrown only beneath FromJson(), which catches it. The message names the key but not the file;
// LoadOrError() puts the path in front.
struct Failure {
  std::string message;
};

Vec4 ColorToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color VecToColor(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

// Null or an empty string means no texture and gives nullptr; a texture that fails to load throws,
// so the caller need not tell the two apart.
std::shared_ptr<const Texture> ReadTexture(const Json& value, const std::string& key) {
  if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return nullptr;
  if (!value.is_string()) throw Failure{"'" + key + "' must be a texture path"};
  std::string error;
  auto texture = Texture::LoadOrError(value.get<std::string>(), error);
  if (!texture) throw Failure{"'" + key + "': " + error};
  return texture;
}

// Reads one value through the codec for its type and turns a level data error into a Failure
// naming the key, so FromJson() has a single kind of exception to catch.
template <class T>
T ReadValue(const Json& value, const std::string& key) {
  LoadContext context;
  context.field = key;
  T out{};
  try {
    FieldCodec<T>::Read(out, value, context);
  } catch (const LevelDataError& e) {
    throw Failure{"'" + key + "': " + e.message()};
  }
  return out;
}

}  // namespace

// A null shader falls back to Standard, because the property lookups use the shader without
// checking it.
Material::Material(const Shader* materialShader, std::string materialName)
    : name(std::move(materialName)), shader(materialShader ? materialShader : Shader::Find("Standard")) {}

std::shared_ptr<const Material> Material::Load(std::string_view path) {
  std::string error;
  auto material = LoadOrError(path, error);
  if (!material) Log::Error(error);
  return material;
}

std::shared_ptr<const Material> Material::LoadOrError(std::string_view path, std::string& error) {
  if (!Resources::HasCurrent()) {
    error = std::string(path) + ": no assets folder";
    return nullptr;
  }
  const auto file = Resources::Current().Resolve(path);
  if (!file) {
    error = std::string(path) + ": not a path inside the assets folder";
    return nullptr;
  }
  // An entry whose material has been freed fails to lock and falls through to a fresh load, which
  // overwrites it.
  if (auto it = Cache().find(file->string()); it != Cache().end()) {
    if (auto material = it->second.lock()) {
      Resources::Current().Hold(material);
      return material;
    }
  }
  Json json;
  try {
    json = LevelData::ParseFile(*file, std::string(path));
  } catch (const LevelDataError& e) {
    error = e.what();
    return nullptr;
  }
  // The path as given becomes the material's name, which the codec's Write() later puts out as the
  // reference. A cached material keeps the spelling it was first loaded with.
  std::shared_ptr<const Material> material = FromJson(json, std::string(path), error);
  if (!material) {
    error = std::string(path) + ": " + error;
    return nullptr;
  }
  // The cache pointer is weak, so it does not keep the material alive by itself.
  Cache()[file->string()] = material;
  Resources::Current().Hold(material);
  return material;
}

// All or nothing: the first bad key or value gives nullptr and a message, and the half-filled
// material is dropped. The result is not cached, so each call makes a separate material.
std::shared_ptr<Material> Material::FromJson(const Json& values, std::string materialName, std::string& error) {
  try {
    if (!values.is_object()) throw Failure{"a material is a JSON object"};
    // The shader is settled before the loop because properties are checked against it, so the
    // position of the shader key among the others does not matter.
    const Shader* shader = Shader::Find("Standard");
    if (auto it = values.find("shader"); it != values.end()) {
      if (!it->is_string()) throw Failure{"'shader' must be a shader name"};
      shader = Shader::Find(it->get<std::string>());
      if (!shader) {
        std::string known;
        for (const auto& n : Shader::Names()) known += (known.empty() ? "" : ", ") + n;
        throw Failure{"unknown shader '" + it->get<std::string>() + "' (known: " + known + ")"};
      }
    }
    auto material = std::make_shared<Material>(shader, std::move(materialName));
    auto checkProperty = [&](const std::string& property, ShaderPropertyKind kind) {
      const Shader::Property* p = shader->FindProperty(property);
      if (!p) throw Failure{"shader '" + shader->name() + "' has no property '" + property + "'"};
      // A colour property may also be given under "vectors", but a plain vector property under
      // "colors" is refused.
      const bool fits = p->kind == kind || (kind == ShaderPropertyKind::Vector && p->kind == ShaderPropertyKind::Color);
      if (!fits) throw Failure{"property '" + property + "' is not of that kind"};
    };
    for (const auto& [key, value] : values.items()) {
      if (key == "shader") continue;
      if (key == "color") {
        material->color = ReadValue<Color>(value, key);
      } else if (key == "texture") {
        material->mainTexture = ReadTexture(value, key);
      } else if (key == "textureScale") {
        material->mainTextureScale = ReadValue<Vec2>(value, key);
      } else if (key == "textureOffset") {
        material->mainTextureOffset = ReadValue<Vec2>(value, key);
      } else if (key == "renderQueue") {
        material->renderQueue = ReadValue<int>(value, key);
        // Both ends are allowed: -1 and 5000 pass, 5001 fails.
        if (material->renderQueue < -1 || material->renderQueue > 5000) throw Failure{"'renderQueue' must be -1..5000"};
      } else if (key == "colors" || key == "floats" || key == "vectors" || key == "textures") {
        if (!value.is_object()) throw Failure{"'" + key + "' must be an object of property names"};
        for (const auto& [property, v] : value.items()) {
          // Errors in a value name the group and the property, as in "floats.x" for x within
          // "floats".
          const std::string where = key + "." + property;
          if (key == "colors") {
            checkProperty(property, ShaderPropertyKind::Color);
            material->SetColor(property, ReadValue<Color>(v, where));
          } else if (key == "floats") {
            checkProperty(property, ShaderPropertyKind::Float);
            material->SetFloat(property, ReadValue<float>(v, where));
          } else if (key == "vectors") {
            checkProperty(property, ShaderPropertyKind::Vector);
            material->SetVector(property, ReadValue<Vec4>(v, where));
          } else {
            checkProperty(property, ShaderPropertyKind::Texture);
            material->SetTexture(property, ReadTexture(v, where));
          }
        }
      } else {
        // Unknown keys are refused, so a misspelt one is reported instead of silently leaving a
        // default.
        throw Failure{"unknown key '" + key + "'"};
      }
    }
    error.clear();
    return material;
  } catch (const Failure& failure) {
    error = failure.message;
    return nullptr;
  }
}

bool Material::HasProperty(std::string_view property) const { return shader->HasProperty(property); }

// _Color and the color member are one value, so either way of setting it shows in the other. Other
// colours go into the same map as floats and vectors, where a later set under the same name
// replaces the earlier value.
void Material::SetColor(std::string_view property, const Color& value) {
  if (property == "_Color") {
    color = value;
    return;
  }
  SetVector(property, ColorToVec(value));
}

Color Material::GetColor(std::string_view property) const {
  if (property == "_Color") return color;
  return VecToColor(GetVector(property));
}

// A float is kept in x with the rest zeroed: 0.5 is stored as (0.5, 0, 0, 0) and GetFloat() reads
// x back. Setting a float over a vector of that name therefore loses its y, z and w.
void Material::SetFloat(std::string_view property, float value) { SetVector(property, {value, 0, 0, 0}); }

float Material::GetFloat(std::string_view property) const { return GetVector(property).x; }

void Material::SetVector(std::string_view property, const Vec4& value) {
  if (property == "_Color") {
    color = VecToColor(value);
    return;
  }
  // The setters do not ask whether the shader has the property; only FromJson() checks that.
  if (auto it = vectors_.find(property); it != vectors_.end()) it->second = value;
  else vectors_.emplace(std::string(property), value);
}

// A value set on the material wins, then the shader's default, then zeros. An unknown name gives
// zeros, not an error.
Vec4 Material::GetVector(std::string_view property) const {
  if (property == "_Color") return ColorToVec(color);
  if (auto it = vectors_.find(property); it != vectors_.end()) return it->second;
  if (const Shader::Property* p = shader->FindProperty(property)) return p->defaultValue;
  return {0, 0, 0, 0};
}

void Material::SetTexture(std::string_view property, std::shared_ptr<const Texture> texture) {
  if (property == "_MainTex") {
    mainTexture = std::move(texture);
    return;
  }
  if (auto it = textures_.find(property); it != textures_.end()) it->second = std::move(texture);
  else textures_.emplace(std::string(property), std::move(texture));
}

// A texture set to null and one never set both come back as nullptr; no shader default is
// consulted here, unlike in GetVector().
std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
  if (property == "_MainTex") return mainTexture;
  if (auto it = textures_.find(property); it != textures_.end()) return it->second;
  return nullptr;
}

void FieldCodec<std::shared_ptr<const Material>>::Read(std::shared_ptr<const Material>& out, const Json& v,
                                                       LoadContext& c) {
  // Null or an empty string is a valid way to say no material, so it returns before the failure
  // check at the end.
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = nullptr;
    return;
  }
  std::string error;
  if (v.is_string()) {
    // A renderer's own copy is written out under its shared material's name plus
    // " (Instance)"; the copy's renderer takes the values over itself (CopyStateFrom).
    constexpr std::string_view kInstance = " (Instance)";
    // Repeated suffixes come off one at a time, so "a.json (Instance) (Instance)" loads "a.json".
    // A name that is nothing but the suffix is kept, so the path never becomes empty.
    std::string_view name = v.get_ref<const std::string&>();
    while (name.size() > kInstance.size() && name.ends_with(kInstance)) name.remove_suffix(kInstance.size());
    out = Material::LoadOrError(name, error);
  } else if (v.is_object()) {
    // An inline material has no file to be named after, so it takes the object's path, or
    // "Material" when that is empty.
    out = Material::FromJson(v, c.objectPath.empty() ? "Material" : c.objectPath, error);
  } else {
    detail::WrongType(c, "a material file or material values", v);
  }
  if (!out) c.Fail(error);
}

// Only the name is written, not the values; for a material loaded from a file that is the path
// Read() can load again.
Json FieldCodec<std::shared_ptr<const Material>>::Write(const std::shared_ptr<const Material>& v) {
  return v ? Json(v->name) : Json(nullptr);
}

}  // namespace engine
