#pragma once

// Each component describes itself once: its fields (name -> member), the methods that
// buttons, sliders and delayed calls may call by name, and the names of its enums. Level
// data is read through that description, so a field's name in the data is its name in code.
//
//   void RaceManager::Describe(engine::TypeBuilder<RaceManager>& type) {
//     type.Field("totalLaps", &RaceManager::totalLaps);
//     type.Method("StartRace", &RaceManager::StartRace);
//   }
//
// Plain records (RaceRewards) describe themselves the same way and nest inside fields.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

using Json = nlohmann::json;

// Where a value being read comes from, for error messages and for resolving references.
struct LoadContext {
  std::string file;
  std::string objectPath;
  std::string field;
  // Resolves an object path of the file being read ("Track/Path"); nullptr when not found.
  std::function<SceneObject*(std::string_view path)> resolveObject;

  [[noreturn]] void Fail(const std::string& message) const {
    throw LevelDataError(file, objectPath, field, message);
  }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(void* owner, const Json& value, LoadContext& context)> read;
  std::function<Json(const void* owner)> write;
};

enum class ArgumentKind { None, Int, Float, Bool, String, Object };

// The argument a button, slider or level-data event passes to a method called by name.
struct MethodArgument {
  ArgumentKind kind = ArgumentKind::None;
  int intValue = 0;
  float floatValue = 0;
  bool boolValue = false;
  std::string stringValue;
  SceneObject* objectValue = nullptr;
};

struct MethodInfo {
  std::string name;
  ArgumentKind argument = ArgumentKind::None;
  std::function<void(Component&, const MethodArgument&)> call;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;

  const std::string* NameOf(int value) const;
  const int* ValueOf(std::string_view name) const;
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  // Components of a lower order start and update first (default 0).
  int order = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view fieldName) const;
  const MethodInfo* FindMethod(std::string_view methodName) const;
};

// The field list of a plain record type.
struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view fieldName) const;
};

class Registry {
 public:
  static Registry& Global();

  // Registers component type T under `name`; T::Describe(TypeBuilder<T>&) fills it in.
  template <class T>
  const TypeInfo& Add(std::string name);
  template <class E>
    requires std::is_enum_v<E>
  void AddEnum(std::string name, std::vector<std::pair<std::string, E>> values);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  const EnumInfo* FindEnum(const std::type_info& type) const;
  std::vector<const TypeInfo*> Types() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  std::map<std::type_index, EnumInfo> enums_;
};

// ---------------------------------------------------------------------------------------
// Field codecs: how a C++ value reads from and writes to level data.

template <class T, class Enable = void>
struct FieldCodec;  // no codec: the field's type is not supported in level data

template <class T>
class TypeBuilder;

template <class T>
concept DescribedRecord = requires(TypeBuilder<T>& builder) { T::Describe(builder); } &&
                          !std::is_base_of_v<Component, T>;

namespace detail {
[[noreturn]] void WrongType(LoadContext& context, const char* expected, const Json& value);
// A value as a message shows it: its JSON, cut to a readable length.
std::string Shown(const Json& value);
// A float as level data may give it: finite and within a float's range (1e39 is not).
float ReadFiniteFloat(const Json& value, LoadContext& context, const char* expected);
const RecordInfo& BuildRecordInfo(std::string name, const std::function<void(RecordInfo&)>& fill);
void ReadRecord(const RecordInfo& info, void* owner, const Json& value, LoadContext& context);
Json WriteRecord(const RecordInfo& info, const void* owner);
SceneObject* ResolveObjectPath(const Json& value, LoadContext& context);
std::string ObjectPathOf(const SceneObject* object);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr const char* kName = "bool";
  static void Read(bool& out, const Json& v, LoadContext& c) {
    if (!v.is_boolean()) detail::WrongType(c, "true or false", v);
    out = v.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
};

template <>
struct FieldCodec<int> {
  static constexpr const char* kName = "int";
  static void Read(int& out, const Json& v, LoadContext& c);
  static Json Write(const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
  static constexpr const char* kName = "float";
  static void Read(float& out, const Json& v, LoadContext& c) { out = detail::ReadFiniteFloat(v, c, "a number"); }
  static Json Write(const float& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kName = "string";
  static void Read(std::string& out, const Json& v, LoadContext& c) {
    if (!v.is_string()) detail::WrongType(c, "a string", v);
    out = v.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
  static constexpr const char* kName = "vector2";
  static void Read(Vec2& out, const Json& v, LoadContext& c);
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr const char* kName = "vector3";
  static void Read(Vec3& out, const Json& v, LoadContext& c);
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vec4> {
  static constexpr const char* kName = "vector4";
  static void Read(Vec4& out, const Json& v, LoadContext& c);
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Rotations are Euler degrees in level data.
template <>
struct FieldCodec<Quat> {
  static constexpr const char* kName = "rotation";
  static void Read(Quat& out, const Json& v, LoadContext& c);
  static Json Write(const Quat& v);
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static constexpr const char* kName = "colour";
  static void Read(Color& out, const Json& v, LoadContext& c);
  static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

namespace detail {
int ReadEnum(const std::type_info& type, const Json& v, LoadContext& c);
Json WriteEnum(const std::type_info& type, int value);
}  // namespace detail

// Enums read by value name ("Circuit") or by number.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* kName = "enum";
  static void Read(E& out, const Json& v, LoadContext& c) {
    out = static_cast<E>(detail::ReadEnum(typeid(E), v, c));
  }
  static Json Write(const E& v) { return detail::WriteEnum(typeid(E), static_cast<int>(v)); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr const char* kName = "list";
  static void Read(std::vector<T>& out, const Json& v, LoadContext& c) {
    if (!v.is_array()) detail::WrongType(c, "a list", v);
    std::vector<T> values(v.size());
    const std::string field = c.field;
    for (size_t k = 0; k < v.size(); ++k) {
      c.field = field + "[" + std::to_string(k) + "]";
      FieldCodec<T>::Read(values[k], v[k], c);
    }
    c.field = field;
    out = std::move(values);
  }
  static Json Write(const std::vector<T>& values) {
    Json out = Json::array();
    for (const T& value : values) out.push_back(FieldCodec<T>::Write(value));
    return out;
  }
};

// A reference to an object of the same file, by its path; null or "" for none.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static constexpr const char* kName = "object reference";
  static void Read(Ref<SceneObject>& out, const Json& v, LoadContext& c) {
    out = detail::ResolveObjectPath(v, c);
  }
  static Json Write(const Ref<SceneObject>& v) { return detail::ObjectPathOf(v.get()); }
};

// A reference to a component: the path of its object; the object's first component of
// that kind is taken.
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static constexpr const char* kName = "component reference";
  static void Read(Ref<T>& out, const Json& v, LoadContext& c) {
    SceneObject* object = detail::ResolveObjectPath(v, c);
    if (!object) {
      out = nullptr;
      return;
    }
    T* component = object->template GetComponent<T>();
    if (!component) c.Fail("object '" + detail::ObjectPathOf(object) + "' has no component of the referenced kind");
    out = component;
  }
  static Json Write(const Ref<T>& v) { return v ? Json(detail::ObjectPathOf(&v->object())) : Json(nullptr); }
};

// Asset references (templates, text resources, clips, materials): a name the resource
// store resolves. Each asset type T provides `static std::shared_ptr<const T> Load(name)`.
template <class T>
  requires requires(std::string_view name) {
    { T::Load(name) } -> std::convertible_to<std::shared_ptr<const T>>;
  }
struct FieldCodec<std::shared_ptr<const T>> {
  static constexpr const char* kName = "asset reference";
  static void Read(std::shared_ptr<const T>& out, const Json& v, LoadContext& c) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
      out = nullptr;
      return;
    }
    if (!v.is_string()) detail::WrongType(c, "an asset name", v);
    const std::string name = v.get<std::string>();
    if (name.find('\0') != std::string::npos) c.Fail("the asset name " + Quote(name) + " holds a NUL byte");
    if constexpr (requires(std::string& error) { T::LoadOrError(name, error); }) {
      // The asset's own reason (a broken template names its own file), and only that.
      std::string error;
      out = T::LoadOrError(name, error);
      if (!out) c.Fail(error.empty() ? "asset " + Quote(name) + " not found" : error);
    } else {
      out = T::Load(name);
      if (!out) c.Fail("asset " + Quote(name) + " not found");
    }
  }
  static Json Write(const std::shared_ptr<const T>& v) {
    if (!v) return nullptr;
    if constexpr (requires { v->name(); }) {
      return v->name();
    } else {
      return v->name;
    }
  }
};

template <class T>
  requires DescribedRecord<T>
struct FieldCodec<T> {
  static constexpr const char* kName = "record";
  static const RecordInfo& Info();
  static void Read(T& out, const Json& v, LoadContext& c) { detail::ReadRecord(Info(), &out, v, c); }
  static Json Write(const T& v) { return detail::WriteRecord(Info(), &v); }
};

// ---------------------------------------------------------------------------------------

// The values a numeric field may take; a value outside is a level-data error. Counts and sizes
// that decide an allocation or a physics cost carry one, so a typo cannot take the machine.
struct ValueRange {
  double min;
  double max;
};

// A string field that names a file below the assets folder ("textures/ui/Circle.png"), or ""
// for none: checked at load to exist and to stay inside the folder.
struct AssetFile {};

namespace detail {
void CheckAssetFile(const std::string& path, LoadContext& context);
void CheckRange(int value, ValueRange range, LoadContext& context);
void CheckRange(float value, ValueRange range, LoadContext& context);
template <class V>
  requires requires(const V& v) { v.length(); v[0]; }
void CheckRange(const V& value, ValueRange range, LoadContext& context) {
  for (int k = 0; k < value.length(); ++k) CheckRange(value[k], range, context);
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods = nullptr,
                       int* order = nullptr)
      : fields_(fields), methods_(methods), order_(order) {}

  // A member of T or of one of its bases (shared collider fields, say).
  template <class V, class Owner>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Field(std::string name, V Owner::*member) {
    FieldInfo info;
    info.name = std::move(name);
    info.typeName = FieldCodec<V>::kName;
    info.read = [member](void* owner, const Json& value, LoadContext& context) {
      FieldCodec<V>::Read(static_cast<T*>(owner)->*member, value, context);
    };
    info.write = [member](const void* owner) {
      return FieldCodec<V>::Write(static_cast<const T*>(owner)->*member);
    };
    fields_.push_back(std::move(info));
    return *this;
  }

  // A numeric field (or each element of a vector field) within bounds.
  template <class V, class Owner>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Field(std::string name, V Owner::*member, ValueRange range) {
    Field(std::move(name), member);
    fields_.back().read = [member, range](void* owner, const Json& value, LoadContext& context) {
      V& field = static_cast<T*>(owner)->*member;
      FieldCodec<V>::Read(field, value, context);
      detail::CheckRange(field, range, context);
    };
    return *this;
  }

  template <class Owner>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Field(std::string name, std::string Owner::*member, AssetFile) {
    Field(std::move(name), member);
    fields_.back().read = [member](void* owner, const Json& value, LoadContext& context) {
      std::string& field = static_cast<T*>(owner)->*member;
      FieldCodec<std::string>::Read(field, value, context);
      detail::CheckAssetFile(field, context);
    };
    return *this;
  }

  template <class R>
  TypeBuilder& Method(std::string name, R (T::*method)()) {
    MethodInfo info;
    info.name = std::move(name);
    info.call = [method](Component& self, const MethodArgument&) { (static_cast<T&>(self).*method)(); };
    if (methods_) methods_->push_back(std::move(info));
    return *this;
  }

  template <class R, class Arg>
  TypeBuilder& Method(std::string name, R (T::*method)(Arg)) {
    using A = std::remove_cvref_t<Arg>;
    MethodInfo info;
    info.name = std::move(name);
    info.argument = KindOf<A>();
    info.call = [method](Component& self, const MethodArgument& arg) {
      (static_cast<T&>(self).*method)(Extract<A>(arg));
    };
    if (methods_) methods_->push_back(std::move(info));
    return *this;
  }

  // Components of a lower order start and update before others (default 0).
  TypeBuilder& Order(int order) {
    if (order_) *order_ = order;
    return *this;
  }

 private:
  template <class A>
  static constexpr ArgumentKind KindOf() {
    if constexpr (std::is_same_v<A, int>) return ArgumentKind::Int;
    else if constexpr (std::is_same_v<A, float>) return ArgumentKind::Float;
    else if constexpr (std::is_same_v<A, bool>) return ArgumentKind::Bool;
    else if constexpr (std::is_same_v<A, std::string>) return ArgumentKind::String;
    else if constexpr (std::is_same_v<A, SceneObject*>) return ArgumentKind::Object;
    else static_assert(sizeof(A) == 0, "unsupported argument type for a method called by name");
  }
  template <class A>
  static A Extract(const MethodArgument& arg) {
    if constexpr (std::is_same_v<A, int>) return arg.intValue;
    else if constexpr (std::is_same_v<A, float>) return arg.floatValue;
    else if constexpr (std::is_same_v<A, bool>) return arg.boolValue;
    else if constexpr (std::is_same_v<A, std::string>) return arg.stringValue;
    else return arg.objectValue;
  }

  std::vector<FieldInfo>& fields_;
  std::vector<MethodInfo>* methods_;
  int* order_;
};

template <class T>
  requires DescribedRecord<T>
const RecordInfo& FieldCodec<T>::Info() {
  static const RecordInfo& info = detail::BuildRecordInfo(typeid(T).name(), [](RecordInfo& record) {
    TypeBuilder<T> builder(record.fields);
    T::Describe(builder);
  });
  return info;
}

template <class T>
const TypeInfo& Registry::Add(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "only components are registered");
  if (auto existing = byName_.find(name); existing != byName_.end()) return *existing->second;  // idempotent
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cppType = typeid(T);
  info->create = [] { return std::make_unique<T>(); };
  TypeBuilder<T> builder(info->fields, &info->methods, &info->order);
  T::Describe(builder);
  TypeInfo* raw = info.get();
  byType_[typeid(T)] = raw;
  byName_[std::move(name)] = std::move(info);
  return *raw;
}

template <class E>
  requires std::is_enum_v<E>
void Registry::AddEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
  EnumInfo info;
  info.name = std::move(name);
  for (auto& [valueName, value] : values) info.values.emplace_back(std::move(valueName), static_cast<int>(value));
  enums_[typeid(E)] = std::move(info);
}

// Calls a registered method by name. Returns false (and logs) when it does not exist or
// takes another kind of argument.
bool CallMethod(Component& target, std::string_view method, const MethodArgument& argument = {});

}  // namespace engine
