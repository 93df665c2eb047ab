/*
 * Looks up registered types, fields, methods and enums by name, and turns JSON values into C++
 * fields and back. ReadRecord finds the field for each key and calls its read function; the codecs
 * below check kind and range, then store the value. They share a LoadContext, whose `field` holds
 * the path of the field being read. Bad data is reported through its Fail or through WrongType,
 * and neither may return, since the code after them uses the value as already checked. CallMethod
 * instead logs a problem and returns false.
 */
#include "engine/core/Reflection.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Control characters written out, so that a NUL cannot cut the message short.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes are negative; without the cast they would count as control
    // characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // An escape takes four characters and a NUL: a newline becomes \x0a, which also keeps a
      // message on one line.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

// Two thirds of the budget go to the start and the rest to the end: with 80, the first 53 and last
// 27 bytes. The budget counts bytes before escaping, so the ellipsis and escaped characters come
// on top.
std::string Shorten(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return Printable(text);
  // Cut on character boundaries, so the message stays valid UTF-8.
  auto boundary = [&](size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  // Stepping back leaves a split character out of the head, while for the tail it brings the whole
  // character in, which can add a few bytes.
  const size_t head = boundary(maxBytes * 2 / 3);
  const size_t tail = boundary(text.size() - (maxBytes - maxBytes * 2 / 3));
  return Printable(text.substr(0, head)) + "..." + Printable(text.substr(tail));
}

std::string Quote(std::string_view text) {
  constexpr size_t kLongest = 80;
  if (text.size() <= kLongest) return "'" + Printable(text) + "'";
  return "'" + Shorten(text, kLongest) + "' (" + std::to_string(text.size()) + " bytes)";
}

// The base class is initialised first, so the lambda reads the parameters before they are moved
// into the members. The text of what() is shortened part by part, while the members keep the full
// strings. Empty parts are left out: a file a.json with only a field 'speed' gives "a.json: field
// 'speed': " and the message.
LevelDataError::LevelDataError(std::string file, std::string objectPath, std::string field, std::string message)
    : std::runtime_error([&] {
        std::string text = file.empty() ? "level data" : Shorten(file, 200);
        if (!objectPath.empty()) text += ": object '" + Shorten(objectPath, 200) + "'";
        if (!field.empty()) text += ": field '" + Shorten(field, 120) + "'";
        return text + ": " + Shorten(message, 400);
      }()),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      message_(std::move(message)) {}

// When two names share a number, the first one in `values` is returned. The pointer leads into
// `values` and is good only while that entry stays in place.
const std::string* EnumInfo::NameOf(int value) const {
  for (const auto& [name, v] : values) {
    if (v == value) return &name;
  }
  return nullptr;
}

const int* EnumInfo::ValueOf(std::string_view valueName) const {
  for (const auto& [name, v] : values) {
    if (name == valueName) return &v;
  }
  return nullptr;
}

// A linear search; the result points into `fields`, so do not keep it across a change to that
// list.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
  for (const MethodInfo& m : methods) {
    if (m.name == methodName) return &m;
  }
  return nullptr;
}

const FieldInfo* RecordInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

// Built on first use, so code that runs during static initialisation in other files can already
// call it.
Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(const std::type_info& type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::FindEnum(const std::type_info& type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> Registry::Types() const {
  std::vector<const TypeInfo*> types;
  for (const auto& [name, info] : byName_) types.push_back(info.get());
  return types;
}

const TypeInfo* FindTypeInfo(const std::type_info& type) { return Registry::Global().Find(type); }

bool CallMethod(Component& target, std::string_view method, const MethodArgument& argument) {
  const TypeInfo* type = target.type();
  // A component without type information is treated like one that lacks the method.
  const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
  if (!info) {
    Log::Error("No method '" + std::string(method) + "' on " + target.TypeName() + " of '" + target.object().name + "'");
    return false;
  }
  // A method that takes no argument may be called with any kind; otherwise the kinds must match
  // exactly.
  if (info->argument != argument.kind && info->argument != ArgumentKind::None) {
    Log::Error("Method '" + std::string(method) + "' of " + target.TypeName() + " takes another kind of argument");
    return false;
  }
  info->call(target, argument);
  return true;
}

namespace detail {

std::string Shown(const Json& value) {
  // Replacement of bad UTF-8 keeps dump() from throwing on a string the parser let through.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr size_t kLongest = 80;
  if (text.size() <= kLongest) return text;
  return Shorten(text, kLongest) + " (" + std::to_string(text.size()) + " bytes)";
}

float ReadFiniteFloat(const Json& value, LoadContext& context, const char* expected) {
  if (!value.is_number()) WrongType(context, expected, value);
  // Read as a double so that overflow shows before narrowing: 1e39 is a finite double but above
  // the largest float, about 3.4e38.
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    context.Fail("value " + Shown(value) + " is beyond the range of a float");
  }
  return static_cast<float>(number);
}

namespace {
std::string BoundText(double value) {
  char text[32];
  // %g keeps six significant digits, so the float 0.1 shows as 0.1 and not as 0.10000000149.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
}  // namespace

void CheckAssetFile(const std::string& path, LoadContext& context) {
  // An empty path means no asset. Without current Resources there is no folder to look in, so the
  // path is accepted unchecked.
  if (path.empty() || !Resources::HasCurrent()) return;
  const auto file = Resources::Current().Resolve(path);
  if (!file) context.Fail(Quote(path) + " is not a path inside the assets folder");
  std::error_code ignored;
  // The error_code overload does not throw: a path that cannot be examined is reported as a
  // missing file.
  if (!std::filesystem::is_regular_file(*file, ignored)) context.Fail("no file " + Quote(path) + " in the assets folder");
}

void CheckRange(int value, ValueRange range, LoadContext& context) {
  if (value < range.min || value > range.max) {
    context.Fail("value " + std::to_string(value) + " is outside " + BoundText(range.min) + ".." + BoundText(range.max));
  }
}

void CheckRange(float value, ValueRange range, LoadContext& context) {
  // Written as a negated "inside" test because comparisons with NaN are false: NaN is refused
  // here, but would pass a test for below or above.
  if (!(value >= range.min && value <= range.max)) {
    context.Fail("value " + BoundText(value) + " is outside " + BoundText(range.min) + ".." + BoundText(range.max));
  }
}

void WrongType(LoadContext& context, const char* expected, const Json& value) {
  context.Fail(std::string("expected ") + expected + ", found " + Shown(value));
}

// Each call allocates another RecordInfo, so a caller should keep the reference and not call again
// for the same record.
const RecordInfo& BuildRecordInfo(std::string name, const std::function<void(RecordInfo&)>& fill) {
  auto* info = new RecordInfo();  // lives as long as the program, like the registry
  info->name = std::move(name);
  fill(*info);
  return *info;
}

// Only keys present in the JSON are touched; a field that is not mentioned keeps the value the
// owner already has.
void ReadRecord(const RecordInfo& info, void* owner, const Json& value, LoadContext& context) {
  if (!value.is_object()) WrongType(context, "an object of named fields", value);
  const std::string outer = context.field;
  for (const auto& [key, fieldValue] : value.items()) {
    const FieldInfo* field = info.FindField(key);
    // Set before the check, so that an unknown key is named in the error too. Nested records
    // extend it: inside `wheel`, the key `radius` gives "wheel.radius".
    context.field = outer + "." + key;
    if (!field) context.Fail("unknown field");
    field->read(owner, fieldValue, context);
  }
  // Put back for the caller, whose later errors would otherwise name the last key read here.
  context.field = outer;
}

Json WriteRecord(const RecordInfo& info, const void* owner) {
  Json out = Json::object();
  for (const FieldInfo& field : info.fields) out[field.name] = field.write(owner);
  return out;
}

// Null and an empty string both mean "no object" and are valid. Any other path must resolve; with
// no resolver set, it counts as not found.
SceneObject* ResolveObjectPath(const Json& value, LoadContext& context) {
  if (value.is_null()) return nullptr;
  if (!value.is_string()) WrongType(context, "an object path", value);
  const std::string path = value.get<std::string>();
  if (path.empty()) return nullptr;
  SceneObject* found = context.resolveObject ? context.resolveObject(path) : nullptr;
  if (!found) context.Fail("no object at path " + Quote(path));
  return found;
}

// Writes a null reference as the empty string, which ResolveObjectPath reads back as null.
std::string ObjectPathOf(const SceneObject* object) { return object ? object->Path() : std::string(); }

int ReadEnum(const std::type_info& type, const Json& v, LoadContext& c) {
  const EnumInfo* info = Registry::Global().FindEnum(type);
  if (v.is_number_integer()) {
    const auto number = v.get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
      c.Fail("value " + Shown(v) + " is out of range");
    }
    // A number must belong to a named value when the enum is registered; for an unregistered enum
    // there is nothing to check against, and it is taken as is.
    if (info && !info->NameOf(static_cast<int>(number))) c.Fail("value " + Shown(v) + " names no " + info->name);
    return static_cast<int>(number);
  }
  if (!v.is_string()) WrongType(c, "an enum value name", v);
  if (!info) c.Fail("enum names are not registered for this field");
  const std::string name = v.get<std::string>();
  if (const int* value = info->ValueOf(name)) return *value;
  std::string valid;
  // Lists the accepted names, such as "Low, High", so the message itself shows what to type.
  for (const auto& [valueName, number] : info->values) valid += (valid.empty() ? "" : ", ") + valueName;
  c.Fail(Quote(name) + " is not a " + info->name + " (one of " + valid + ")");
}

Json WriteEnum(const std::type_info& type, int value) {
  const EnumInfo* info = Registry::Global().FindEnum(type);
  const std::string* name = info ? info->NameOf(value) : nullptr;
  // An unregistered enum is written as its number, which ReadEnum takes back.
  return name ? Json(*name) : Json(value);
}

}  // namespace detail

void FieldCodec<int>::Read(int& out, const Json& v, LoadContext& c) {
  // A double without a fraction counts as whole: 3.0 is read as 3, while 3.5 is refused.
  if (!v.is_number_integer() && !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())) {
    detail::WrongType(c, "a whole number", v);
  }
  const double number = v.get<double>();
  // Must come before the cast below, since converting a double outside the target's range is
  // undefined. A double holds both int limits exactly.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    c.Fail("value " + detail::Shown(v) + " does not fit a 32-bit integer");
  }
  out = static_cast<int>(v.is_number_integer() ? v.get<long long>() : static_cast<long long>(number));
}

namespace {
// `out` must point at `count` floats in a row; the vector codecs pass the address of x and rely on
// the other components following it. Elements are stored as they are checked, so a failure at the
// third leaves the first two already changed.
void ReadFloats(float* out, size_t count, const Json& v, LoadContext& c, const char* expected) {
  if (!v.is_array() || v.size() != count) detail::WrongType(c, expected, v);
  for (size_t k = 0; k < count; ++k) {
    if (!v[k].is_number()) detail::WrongType(c, expected, v);
    out[k] = detail::ReadFiniteFloat(v[k], c, expected);
  }
}
}  // namespace

void FieldCodec<Vec2>::Read(Vec2& out, const Json& v, LoadContext& c) { ReadFloats(&out.x, 2, v, c, "[x, y]"); }
void FieldCodec<Vec3>::Read(Vec3& out, const Json& v, LoadContext& c) { ReadFloats(&out.x, 3, v, c, "[x, y, z]"); }
void FieldCodec<Vec4>::Read(Vec4& out, const Json& v, LoadContext& c) {
  ReadFloats(&out.x, 4, v, c, "[x, y, z, w]");
}

void FieldCodec<Quat>::Read(Quat& out, const Json& v, LoadContext& c) {
  // The angles go through a local, so a bad element leaves the quaternion as it was.
  Vec3 degrees;
  ReadFloats(&degrees.x, 3, v, c, "Euler degrees [x, y, z]");
  out = math::FromEuler(degrees);
}

Json FieldCodec<Quat>::Write(const Quat& v) {
  // The angles come back wrapped, so a yaw read as -90 is written as about 270: the same rotation,
  // but not the same numbers.
  const Vec3 e = math::ToEuler(v);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(Color& out, const Json& v, LoadContext& c) {
  if (v.is_string()) {
    const std::string text = v.get<std::string>();
    // Alpha starts at 255, so the short form is opaque.
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = (text.size() == 7 && std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                    (text.size() == 9 && std::sscanf(text.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) detail::WrongType(c, "a colour \"#rrggbb\" or \"#rrggbbaa\"", v);
    // "#ff8000" scans as 255, 128 and 0, giving about (1, 0.502, 0, 1).
    out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) detail::WrongType(c, "a colour [r, g, b] or [r, g, b, a]", v);
  // The fourth entry stays 1 for a three-element array. Array components are stored unscaled and
  // unclamped, so 2.0 remains 2.0.
  float values[4] = {0, 0, 0, 1};
  for (size_t k = 0; k < v.size(); ++k) {
    values[k] = detail::ReadFiniteFloat(v[k], c, "a colour [r, g, b] or [r, g, b, a]");
  }
  out = {values[0], values[1], values[2], values[3]};
}

}  // namespace engine
