/*
 * Turns level JSON into scene objects in two passes: BuildObject checks an entry, creates the
 * object with its components and children and queues the component fields, then ApplyPendingFields
 * reads the queue once every object exists. Loading a scene, instantiating a template and cloning
 * a live object share this path and differ mainly in where references are resolved from. A Build
 * carries the scene, the queue and the templates being built through one such run. Each run starts
 * with BeginLoad, and one that keeps its objects ends with EndLoad, which is given the new root
 * objects.
 */
#include "engine/core/LevelData.h"

#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/PlainJson.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A key missing here is refused by CheckObjectEntry, so a new key must be added here as well as
// read in BuildObject or one of its helpers. The views point at string literals, which live as
// long as the program.
const std::set<std::string_view> kObjectKeys = {"name",     "tag",        "layer",    "active",   "position",
                                                "rotation", "scale",      "components", "children", "template",
                                                "overrides"};

// Field values wait until every object of the file exists, so references can point anywhere.
struct PendingFields {
  // Not owned: the object it was added to must still exist when the queue is applied.
  Component* component = nullptr;
  const TypeInfo* type = nullptr;
  // A copy of its own, since the JSON it came from may belong to a template that is released
  // before the queue is read.
  Json values;
  LoadContext context;
};

struct Build {
  Scene& scene;
  // Applied in the order queued, so when two entries set the same field the later one wins;
  // overrides depend on this.
  std::vector<PendingFields> pending;
  std::vector<const Template*> templateStack;  // guards against a template containing itself
};

// No level file needs more; past these a hostile file would only exhaust the stack.
constexpr size_t kMaxJsonDepth = 512;
// The root is level 0, so 127 is the deepest level accepted. Each object level takes two JSON
// levels, its own braces and its "children" list, so 128 levels of objects need about 256 of the
// 512 JSON levels.
constexpr int kMaxObjectDepth = 128;  // objects inside objects, templates included

std::string ChildPath(const std::string& parentPath, const std::string& name) {
  return parentPath.empty() ? name : parentPath + "/" + name;
}

// Marked as not returning so that callers can go on to use the value they have just tested without
// an else branch.
[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& field,
                       const std::string& message) {
  throw LevelDataError(file, path, field, message);
}

// Past these a pose is no longer a place on a track: positions within 1000 km, scales within
// 100,000 times, so a typo cannot make a shape that every contact has to test.
constexpr ValueRange kPositionRange{-1e6, 1e6};
// Zero and negative scales lie within the range; only the size is limited.
constexpr ValueRange kScaleRange{-1e5, 1e5};

// Reads a vector at once instead of queueing it: a pose holds no references, so the context gets
// no resolver. The range is checked after reading, and `out` is the caller's local variable, so
// the transform is left alone when either step throws.
void ReadVector(const Json& value, Vec3& out, const std::string& file, const std::string& path, const char* key,
                ValueRange range) {
  LoadContext context{file, path, key, nullptr};
  FieldCodec<Vec3>::Read(out, value, context);
  detail::CheckRange(out, range, context);
}

// Splits an override key "[child/path:]Type.field".
struct OverrideKey {
  std::string objectPath, type, field;
};

// For "axle/left:Wheel.radius" this gives the path "axle/left", the type "Wheel" and the field
// "radius". Without a colon the path stays empty and the key is about the instance itself. The
// first dot after the colon splits type from field, and both must be non-empty, so ".radius" and
// "Wheel." are refused.
OverrideKey ParseOverrideKey(const std::string& key, const std::string& file, const std::string& path) {
  OverrideKey parsed;
  std::string rest = key;
  if (const size_t colon = rest.find(':'); colon != std::string::npos) {
    parsed.objectPath = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
  }
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
    Fail(file, path, "overrides", Quote(key) + " is not of the form [child/path:]Component.field");
  }
  parsed.type = rest.substr(0, dot);
  parsed.field = rest.substr(dot + 1);
  return parsed;
}

// Used both when checking and when building. The pending fields keep the address of the returned
// type, so the registry's entry must stay in place until they are applied.
const TypeInfo& ComponentType(const Json& entry, const std::string& file, const std::string& path, size_t index) {
  const std::string where = "components[" + std::to_string(index) + "]";
  if (!entry.is_object()) Fail(file, path, where, "a component entry is an object with a \"type\"");
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) Fail(file, path, where, "a component entry needs a \"type\" name");
  const TypeInfo* info = Registry::Global().Find(type->get<std::string>());
  if (!info) Fail(file, path, where, "unknown component type " + Quote(type->get<std::string>()));
  return *info;
}

void CheckFieldNames(const TypeInfo& type, const Json& entry, const std::string& file, const std::string& path) {
  for (const auto& [key, value] : entry.items()) {
    // These two belong to the entry itself and are handled by ComponentType and AddComponents, so
    // they are not looked up as fields.
    if (key == "type" || key == "enabled") continue;
    if (!type.FindField(key)) Fail(file, path, key, "unknown field of " + type.name);
  }
}

// Checks what can be known without loading the template: that it exists and that each override
// names a registered type and one of its fields. Whether the template really has the object and
// the component named is found out in ApplyOverrides, once the tree is built.
void CheckTemplateInstance(const Json& entry, const std::string& file, const std::string& path) {
  const Json& name = entry["template"];
  if (!name.is_string()) Fail(file, path, "template", "expected a template name");
  if (!Resources::Current().TemplateExists(name.get<std::string>())) {
    Fail(file, path, "template", "template " + Quote(name.get<std::string>()) + " not found");
  }
  if (auto overrides = entry.find("overrides"); overrides != entry.end()) {
    if (!overrides->is_object()) Fail(file, path, "overrides", "expected an object of \"Component.field\": value");
    for (const auto& [key, value] : overrides->items()) {
      const OverrideKey parsed = ParseOverrideKey(key, file, path);
      const TypeInfo* type = Registry::Global().Find(parsed.type);
      if (!type) Fail(file, path, "overrides", "unknown component type " + Quote(parsed.type) + " in " + Quote(key));
      if (!type->FindField(parsed.field)) Fail(file, path, "overrides", "unknown field " + Quote(parsed.field) + " of " + type->name);
    }
  }
}

// Checks one entry's own keys (not its children's), so a tree is checked in one pass.
void CheckObjectEntry(const Json& entry, const std::string& file, const std::string& parentPath, int depth) {
  if (!entry.is_object()) Fail(file, parentPath, "", "an object entry is a JSON object");
  std::string name = "Object";
  // The name is read before the other keys because their errors are reported under a path that
  // contains it; a bad name is therefore reported under the parent's path. An entry without one
  // counts as "Object", the same default BuildObject uses.
  if (auto n = entry.find("name"); n != entry.end()) {
    if (!n->is_string()) Fail(file, parentPath, "name", "expected a string");
    name = n->get<std::string>();
  }
  const std::string path = ChildPath(parentPath, name);
  if (depth >= kMaxObjectDepth) {
    Fail(file, path, "children", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  }
  for (const auto& [key, value] : entry.items()) {
    if (!kObjectKeys.count(key)) Fail(file, path, key, "unknown key of an object entry");
  }
  if (entry.contains("overrides") && !entry.contains("template")) Fail(file, path, "overrides", "overrides need a \"template\"");
  if (entry.contains("template")) CheckTemplateInstance(entry, file, path);
  if (auto components = entry.find("components"); components != entry.end()) {
    if (!components->is_array()) Fail(file, path, "components", "expected a list");
    for (size_t k = 0; k < components->size(); ++k) {
      CheckFieldNames(ComponentType((*components)[k], file, path, k), (*components)[k], file, path);
    }
  }
  if (auto children = entry.find("children"); children != entry.end()) {
    if (!children->is_array()) Fail(file, path, "children", "expected a list");
  }
}

// Walks the whole tree without building anything. BuildObject does not call this: it checks its
// own entry and recurses itself, so calling this there would check deep entries again at every
// level.
void CheckObjectTree(const Json& entry, const std::string& file, const std::string& parentPath, int depth) {
  CheckObjectEntry(entry, file, parentPath, depth);
  auto children = entry.find("children");
  if (children == entry.end()) return;
  const std::string path = ChildPath(parentPath, entry.value("name", std::string("Object")));
  for (const Json& child : *children) CheckObjectTree(child, file, path, depth + 1);
}

// Declared ahead because BuildObject and BuildTemplate call each other.
SceneObject* BuildObject(Build& build, const Json& entry, SceneObject* parent, const std::string& file,
                         const std::string& parentPath, const std::function<SceneObject*(std::string_view)>& resolve,
                         int depth);

// Builds a template's tree; references inside it resolve from its own root.
SceneObject* BuildTemplate(Build& build, const Template& original, SceneObject* parent, const std::string& outerPath,
                           int depth) {
  // The stack holds the templates being built right now, from the outermost inwards. If A contains
  // B and B contains A, the second A is found here before it is built. Two copies of A side by
  // side are fine, since the first is popped before the second starts.
  for (const Template* open : build.templateStack) {
    if (open->name() == original.name()) {
      Fail(original.file(), outerPath, "template", "template " + Quote(original.name()) + " contains itself");
    }
  }
  build.templateStack.push_back(&original);
  // The resolver is copied into the pending fields and called after this function has returned, so
  // the root pointer lives in shared storage. It is null while the tree is being built and is
  // filled in before any field is read.
  auto root = std::make_shared<SceneObject*>(nullptr);
  auto resolve = [root](std::string_view path) -> SceneObject* { return *root ? (*root)->Find(path) : nullptr; };
  *root = BuildObject(build, original.root(), parent, original.file(), "", resolve, depth);
  build.templateStack.pop_back();
  return *root;
}

// Keys that are absent leave the transform as it is, so an instance entry changes only the parts
// of the template's pose that it names. Values are local to the parent.
void ApplyTransform(SceneObject& object, const Json& entry, const std::string& file, const std::string& path) {
  Transform& t = object.transform();
  if (auto p = entry.find("position"); p != entry.end()) {
    Vec3 position = t.localPosition;
    ReadVector(*p, position, file, path, "position", kPositionRange);
    t.localPosition = position;
  }
  if (auto r = entry.find("rotation"); r != entry.end()) {
    // Angles are given in degrees about three axes. They share the position range, which only
    // bounds their size: 720 is as valid as 0.
    Vec3 degrees{0};
    ReadVector(*r, degrees, file, path, "rotation", kPositionRange);
    t.localRotation = math::FromEuler(degrees);
  }
  if (auto s = entry.find("scale"); s != entry.end()) {
    Vec3 scale = t.localScale;
    ReadVector(*s, scale, file, path, "scale", kScaleRange);
    t.localScale = scale;
  }
}

// Like the transform, this runs for plain objects and template instances alike; on an instance the
// keys present replace what the template set and the others keep its values.
void ApplyHeader(SceneObject& object, const Json& entry, const std::string& file, const std::string& path) {
  if (auto tag = entry.find("tag"); tag != entry.end()) {
    if (!tag->is_string()) Fail(file, path, "tag", "expected a string");
    object.tag = tag->get<std::string>();
  }
  if (auto layer = entry.find("layer"); layer != entry.end()) {
    if (layer->is_string()) {
      const int index = Layers::NameToLayer(layer->get<std::string>());
      // Names are looked up in the table as it is now, so the project's layer names must be set
      // before a level that uses them is loaded.
      if (index < 0) Fail(file, path, "layer", "no layer is named " + Quote(layer->get<std::string>()));
      object.layer = index;
    } else if (layer->is_number_integer() && (layer->is_number_unsigned() || layer->get<long long>() >= 0) &&
               layer->get<unsigned long long>() < Layers::kCount) {
      // Read wide: 4294967303 is no layer, not layer 7.
      object.layer = static_cast<int>(layer->get<unsigned long long>());
    } else {
      Fail(file, path, "layer", "expected a layer name or a number 0..31");
    }
  }
  if (auto active = entry.find("active"); active != entry.end()) {
    if (!active->is_boolean()) Fail(file, path, "active", "expected true or false");
    object.SetActive(active->get<bool>());
  }
}

// Creates the components at once but only queues their fields. A reference may then point to an
// object or component that comes later in the file, which does not exist yet at this moment.
void AddComponents(Build& build, SceneObject& object, const Json& entry, const std::string& file, const std::string& path,
                   const std::function<SceneObject*(std::string_view)>& resolve) {
  auto components = entry.find("components");
  if (components == entry.end()) return;
  for (size_t k = 0; k < components->size(); ++k) {
    const Json& c = (*components)[k];
    const TypeInfo& type = ComponentType(c, file, path, k);
    CheckFieldNames(type, c, file, path);
    Component* component = object.AddComponent(type);
    // Set at once, not queued, because it is a plain flag that refers to nothing else.
    if (auto enabled = c.find("enabled"); enabled != c.end()) {
      if (!enabled->is_boolean()) Fail(file, path, "enabled", "expected true or false");
      component->SetEnabled(enabled->get<bool>());
    }
    Json values = Json::object();
    for (const auto& [key, value] : c.items()) {
      if (key != "type" && key != "enabled") values[key] = value;
    }
    // The context keeps the file, the object's path and the resolver, so an error found much later
    // still names the right place and a reference is resolved from the right root.
    build.pending.push_back({component, &type, std::move(values), LoadContext{file, path, "", resolve}});
  }
}

// Runs after BuildTemplate has queued the template's own values, so these are read later and
// replace them. With templates inside templates the outer override is queued last and wins.
// References in an override resolve from the file holding the instance, not from the template's
// root.
void ApplyOverrides(Build& build, SceneObject& instance, const Json& entry, const std::string& file, const std::string& path,
                    const std::function<SceneObject*(std::string_view)>& resolve) {
  auto overrides = entry.find("overrides");
  if (overrides == entry.end()) return;
  for (const auto& [key, value] : overrides->items()) {
    const OverrideKey parsed = ParseOverrideKey(key, file, path);
    // The path is relative to the instance, which already has its final name here, so that name is
    // not part of it.
    SceneObject* target = instance.Find(parsed.objectPath);
    if (!target) Fail(file, path, "overrides", "the template has no object " + Quote(parsed.objectPath) + " for " + Quote(key));
    Component* component = target->GetComponent(parsed.type);
    if (!component) Fail(file, path, "overrides", Quote(target->Path()) + " has no " + parsed.type + " for " + Quote(key));
    build.pending.push_back({component, component->type(), Json{{parsed.field, value}},
                             LoadContext{file, target->Path(), "", resolve}});
  }
}

SceneObject* BuildObject(Build& build, const Json& entry, SceneObject* parent, const std::string& file,
                         const std::string& parentPath, const std::function<SceneObject*(std::string_view)>& resolve,
                         int depth) {
  CheckObjectEntry(entry, file, parentPath, depth);
  SceneObject* object = nullptr;
  std::string path;
  if (auto templateName = entry.find("template"); templateName != entry.end()) {
    // A broken template stops the load with its own message, naming its own file.
    auto original = Resources::Current().LoadTemplateChecked(templateName->get<std::string>());
    // The template's root takes the place of this entry and so keeps its depth. That way the level
    // limit counts straight through nested templates.
    object = BuildTemplate(build, *original, parent, parentPath, depth);
    // Done before the path is formed, so errors in the rest of the entry show the name given in
    // this file. Without a name the instance keeps the template's.
    if (auto n = entry.find("name"); n != entry.end()) object->name = n->get<std::string>();
    path = ChildPath(parentPath, object->name);
    ApplyOverrides(build, *object, entry, file, path, resolve);
  } else {
    object = build.scene.CreateObject(entry.value("name", std::string("Object")), parent);
    path = ChildPath(parentPath, object->name);
  }
  ApplyHeader(*object, entry, file, path);
  ApplyTransform(*object, entry, file, path);
  // On a template instance the components and children listed here are added to those the template
  // brought along; they do not replace them.
  AddComponents(build, *object, entry, file, path, resolve);
  if (auto children = entry.find("children"); children != entry.end()) {
    for (const Json& child : *children) BuildObject(build, child, object, file, path, resolve, depth + 1);
  }
  return object;
}

// Must run after the last object of the build exists. JSON objects keep their keys sorted, so the
// fields of one component are read in alphabetical order, not in the order of the file; a field's
// reader must not count on another having been read first.
void ApplyPendingFields(Build& build) {
  for (PendingFields& p : build.pending) {
    for (const auto& [key, value] : p.values.items()) {
      const FieldInfo* field = p.type->FindField(key);
      if (!field) p.context.Fail("unknown field of " + p.type->name);
      // One context serves all fields of a component, so the field name is set anew before each
      // read for the sake of error messages.
      p.context.field = key;
      field->read(p.component, value, p.context);
    }
  }
}

// Writes the same keys that BuildObject reads. Destroyed components and children and components
// without a type are left out, and CopyStates has to skip exactly the same ones to keep its pairs
// aligned.
Json DescribeObject(const SceneObject& object) {
  const Transform& t = object.transform();
  Json entry = {{"name", object.name},
                {"tag", object.tag},
                {"layer", object.layer},
                {"active", object.activeSelf()},
                {"position", FieldCodec<Vec3>::Write(t.localPosition)},
                {"rotation", FieldCodec<Quat>::Write(t.localRotation)},
                {"scale", FieldCodec<Vec3>::Write(t.localScale)}};
  Json components = Json::array();
  for (const auto& c : object.components()) {
    if (c->destroyed()) continue;
    const TypeInfo* type = c->type();
    if (!type) continue;  // only described components can be copied
    Json values = {{"type", type->name}};
    // Written only when off: an entry without this key leaves the component as it was created.
    if (!c->enabled()) values["enabled"] = false;
    for (const FieldInfo& field : type->fields) values[field.name] = field.write(c.get());
    components.push_back(std::move(values));
  }
  entry["components"] = std::move(components);
  Json children = Json::array();
  for (const SceneObject* child : object.children()) {
    if (!child->IsDestroyed()) children.push_back(DescribeObject(*child));
  }
  entry["children"] = std::move(children);
  return entry;
}

}  // namespace

// Pairs each described component of the original with its copy, subtree by subtree.
void LevelData::CopyStates(const SceneObject& original, SceneObject& copy) {
  std::vector<Component*> from, to;
  for (const auto& c : original.components()) {
    if (!c->destroyed() && c->type()) from.push_back(c.get());
  }
  for (const auto& c : copy.components()) to.push_back(c.get());
  for (size_t k = 0; k < from.size() && k < to.size(); ++k) to[k]->CopyStateFrom(*from[k]);
  std::vector<const SceneObject*> originalChildren;
  for (const SceneObject* child : original.children()) {
    if (!child->IsDestroyed()) originalChildren.push_back(child);
  }
  for (size_t k = 0; k < originalChildren.size() && k < copy.children().size(); ++k) {
    CopyStates(*originalChildren[k], *copy.children()[k]);
  }
}

Json LevelData::Describe(const SceneObject& object) { return DescribeObject(object); }

SceneObject* LevelData::Clone(Scene& scene, const SceneObject& original, const Vec3& position, const Quat& rotation,
                              SceneObject* parent) {
  // Taken before anything is built, so the description cannot contain the copy even when the
  // parent lies inside the original's own subtree.
  const Json entry = DescribeObject(original);
  const std::string originalPath = original.Path();
  Build build{scene, {}, {}};
  auto root = std::make_shared<SceneObject*>(nullptr);
  // References written as paths of the original: those inside its subtree lead into the copy.
  auto resolve = [root, originalPath, &scene](std::string_view path) -> SceneObject* {
    if (path == originalPath) return *root;
    // The slash keeps siblings apart. For an original at "Car/Front", the path "Car/Front/Wheel"
    // becomes "Wheel" inside the copy, while "Car/Frontal" does not match and is looked up in the
    // scene.
    if (path.starts_with(originalPath + "/")) return (*root)->Find(path.substr(originalPath.size() + 1));
    return scene.FindPath(path);
  };
  scene.BeginLoad();
  try {
    *root = BuildObject(build, entry, parent, "copy of " + originalPath, "", resolve, 0);
    ApplyPendingFields(build);
  } catch (...) {
    // Reached with a root when a field fails to read: the finished tree is taken out again and the
    // load is closed with no new objects before the error goes on.
    if (*root) scene.Destroy(*root);
    scene.EndLoad({});
    throw;
  }
  SceneObject* copy = *root;
  // Renamed only after the fields are read, so that paths and error messages up to here use the
  // original's name.
  copy->name = original.name + "(Clone)";
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  // Comes after the fields and before EndLoad, so what a component copies for itself lies on top
  // of the values from the description and is in place when the load ends.
  CopyStates(original, *copy);
  scene.EndLoad({copy});
  return copy;
}

namespace {

// Builds the document itself, so that a number out of range stops with its place in the file
// like a syntax error does, and a document nested too deep stops before it is built.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
 public:
  // The first value read goes here and the rest is built inside it. Complete only if the parser
  // reports success.
  Json root;
  bool tooDeep = false;
  bool numberOutOfRange = false;
  size_t errorAt = 0;

  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& name) override {
    // Kept until the value arrives, which is the next event after a key. An object nested as that
    // value is stored before its own keys overwrite this one.
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) override {
    // The position counts the characters read so far. In {"a": 1e999} the number ends at 11 and
    // its token has 5 characters, so 11 - 5 + 1 = 7; ParseFile takes one off and gets offset 6,
    // the digit 1.
    numberOutOfRange = error.id == 406;
    // A number is reported once read whole; its place is where it starts.
    errorAt = numberOutOfRange && position >= lastToken.size() ? position - lastToken.size() + 1 : position;
    return false;
  }

 private:
  // Stores a value in the innermost open container, or as the root when none is open, and returns
  // its final address so that Open can go on filling it. A key that occurs twice in an object
  // keeps the last value.
  Json* Add(Json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    Json& slot = container[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Put(Json value) {
    Add(std::move(value));
    return true;
  }
  bool Open(Json container) {
    // 512 containers may be open at once and the next one is refused. Returning false makes the
    // parser stop there without calling parse_error, which is why ParseFile looks at `tooDeep`
    // first.
    if (open_.size() >= kMaxJsonDepth) {
      tooDeep = true;
      return false;
    }
    open_.push_back(Add(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::vector<Json*> open_;  // each points into its parent, which grows no more while it is open
  string_t key_;
};

// Line and column of a byte offset, as an editor counts them.
std::string Place(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t k = 0; k < offset && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the nesting first goes past the limit: the bracket that opens one level too many.
size_t TooDeepAt(const std::string& text) {
  size_t depth = 0;
  bool inString = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (inString) {
      if (c == '\\') ++k;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return k;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

Json LevelData::ParseFile(const std::filesystem::path& file, const std::string& displayName) {
  const auto text = ReadFile(file);
  if (!text) throw LevelDataError(displayName, "", "", "cannot read the file");
  // What our tools write reads on the quick path; the rest, and every error, on the full one.
  Json document;
  // A false here is no error yet: the same text is parsed again from the start, with the same
  // depth limit.
  if (ReadPlainJson(*text, document, kMaxJsonDepth)) return document;
  DocumentBuilder builder;
  if (Json::sax_parse(*text, &builder)) return std::move(builder.root);
  if (builder.tooDeep) {
    throw LevelDataError(displayName, "", "",
                         "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
                             Place(*text, TooDeepAt(*text)));
  }
  // The parser counts the offending character as read; the place is that character's.
  const size_t at = builder.errorAt > 0 ? builder.errorAt - 1 : 0;
  throw LevelDataError(displayName, "", "",
                       (builder.numberOutOfRange ? "a number out of range at " : "not valid JSON at ") + Place(*text, at));
}

void LevelData::LoadScene(Scene& scene, const std::filesystem::path& file) {
  // The same steps a loading screen takes, with a goal no file reaches, so a single call builds
  // everything. If either step throws, the destructor of `build` closes the load.
  SceneBuild build(scene, file);
  build.BuildSome(std::numeric_limits<int>::max());
  build.Finish();
}

namespace {

// Counts the entries written in the file: a template instance is one plus the children listed with
// it, whatever the template holds. Total and progress both use this count, so they meet at the
// end. Entries are not checked yet, so a malformed one simply counts as one.
int CountObjects(const Json& entry) {
  int count = 1;
  if (entry.is_object() && entry.contains("children") && entry["children"].is_array()) {
    for (const Json& child : entry["children"]) count += CountObjects(child);
  }
  return count;
}

}  // namespace

struct LevelData::SceneBuild::State {
  std::string display;
  Json root;
  Build build;
  std::vector<SceneObject*> roots;
  size_t next = 0;
  int total = 0;
  int built = 0;
  // True while the scene's load has begun and not ended; tells the destructor whether it still has
  // to end it.
  bool open = false;
};

LevelData::SceneBuild::SceneBuild(Scene& scene, const std::filesystem::path& file)
    : state_(new State{file.filename().string(), {}, Build{scene, {}, {}}, {}, 0, 0, 0, false}) {
  State& s = *state_;
  s.root = ParseFile(file, s.display);
  if (!s.root.is_object()) throw LevelDataError(s.display, "", "", "a scene file is an object with \"objects\"");
  for (const auto& [key, value] : s.root.items()) {
    if (key != "objects" && key != "comment") throw LevelDataError(s.display, "", key, "unknown key of a scene file");
  }
  if (!s.root.contains("objects")) s.root["objects"] = Json::array();
  if (!s.root["objects"].is_array()) throw LevelDataError(s.display, "", "objects", "expected a list of object entries");
  for (const Json& entry : s.root["objects"]) s.total += CountObjects(entry);
  // Last on purpose: a constructor that throws runs no destructor, so nothing that can fail may
  // come between opening the load and noting it.
  scene.BeginLoad();
  s.open = true;
}

LevelData::SceneBuild::~SceneBuild() {
  // Ends a load that was abandoned or failed before Finish could end it, with no new objects
  // handed over.
  if (state_ && state_->open) state_->build.scene.EndLoad({});
}

// With 10 asked for and entries of 4, 8 and 3 objects, the first call builds 4 and 8, stops at 12
// and returns false; the next builds the last 3 and returns true. An entry is never split, so one
// big entry is built in one call.
bool LevelData::SceneBuild::BuildSome(int objects) {
  State& s = *state_;
  const Json& entries = s.root["objects"];
  Scene& scene = s.build.scene;
  // Copied into the pending fields and called from Finish, so it may hold on to the scene but to
  // nothing local to this call.
  auto resolve = [&scene](std::string_view path) { return scene.FindPath(path); };
  // Added in a wider type, since LoadScene passes the largest int.
  const long long goal = static_cast<long long>(s.built) + objects;
  while (s.next < entries.size() && s.built < goal) {
    const Json& entry = entries[s.next++];
    s.roots.push_back(BuildObject(s.build, entry, nullptr, s.display, "", resolve, 0));
    s.built += CountObjects(entry);
  }
  return s.next >= entries.size();
}

// To be called once, after BuildSome has returned true; entries not built by then would be
// missing.
void LevelData::SceneBuild::Finish() {
  State& s = *state_;
  ApplyPendingFields(s.build);
  // Cleared after the fields, so a bad value still leaves the load for the destructor to end, and
  // before EndLoad, so that it is not ended twice.
  s.open = false;
  s.build.scene.EndLoad(s.roots);
}

int LevelData::SceneBuild::objectsTotal() const { return state_->total; }
int LevelData::SceneBuild::objectsBuilt() const { return state_->built; }

// Templates named inside this one are only looked up by name, so one that contains itself passes
// here and is caught when it is built.
void LevelData::ValidateTemplate(const Json& root, const std::string& file) { CheckObjectTree(root, file, "", 0); }

void LevelData::CheckTemplateValues(const Template& original) {
  // Built in a scene of its own that never runs: every field is read, every reference and
  // asset resolved, and no hook is called.
  Scene scratch("template check of " + original.name());
  Build build{scratch, {}, {}};
  scratch.BeginLoad();
  // The load is never ended, so nothing built here is handed on. `build` is declared after the
  // scene and so goes first, before the objects its queue points to.
  BuildTemplate(build, original, nullptr, "", 0);
  ApplyPendingFields(build);
}

// References resolve only within the new tree, as BuildTemplate sets them up. A null position or
// rotation keeps the one the template gives, relative to the parent; otherwise it is set after the
// object has its parent, as a world value.
SceneObject* LevelData::Instantiate(Scene& scene, const Template& original, const Vec3* position, const Quat* rotation,
                                    SceneObject* parent) {
  Build build{scene, {}, {}};
  scene.BeginLoad();
  SceneObject* root = nullptr;
  try {
    root = BuildTemplate(build, original, parent, "", 0);
    ApplyPendingFields(build);
  } catch (...) {
    if (root) scene.Destroy(root);
    scene.EndLoad({});
    throw;
  }
  root->name = original.objectName() + "(Clone)";
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  scene.EndLoad({root});
  return root;
}

}  // namespace engine
