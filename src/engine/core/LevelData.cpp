#include "engine/core/LevelData.h"

#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

using Json = nlohmann::json;

const std::set<std::string_view> kObjectKeys = {"name",     "tag",        "layer",    "active",   "position",
                                                "rotation", "scale",      "components", "children", "template",
                                                "overrides"};

// Field values wait until every object of the file exists, so references can point anywhere.
struct PendingFields {
  Component* component = nullptr;
  const TypeInfo* type = nullptr;
  Json values;
  LoadContext context;
};

struct Build {
  Scene& scene;
  std::vector<PendingFields> pending;
  std::vector<const Template*> templateStack;  // guards against a template containing itself
};

std::string ChildPath(const std::string& parentPath, const std::string& name) {
  return parentPath.empty() ? name : parentPath + "/" + name;
}

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& field,
                       const std::string& message) {
  throw LevelDataError(file, path, field, message);
}

void ReadVector(const Json& value, Vec3& out, const std::string& file, const std::string& path, const char* key) {
  LoadContext context{file, path, key, nullptr};
  FieldCodec<Vec3>::Read(out, value, context);
}

// Splits an override key "[child/path:]Type.field".
struct OverrideKey {
  std::string objectPath, type, field;
};

OverrideKey ParseOverrideKey(const std::string& key, const std::string& file, const std::string& path) {
  OverrideKey parsed;
  std::string rest = key;
  if (const size_t colon = rest.find(':'); colon != std::string::npos) {
    parsed.objectPath = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
  }
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
    Fail(file, path, "overrides", "'" + key + "' is not of the form [child/path:]Component.field");
  }
  parsed.type = rest.substr(0, dot);
  parsed.field = rest.substr(dot + 1);
  return parsed;
}

const TypeInfo& ComponentType(const Json& entry, const std::string& file, const std::string& path, size_t index) {
  const std::string where = "components[" + std::to_string(index) + "]";
  if (!entry.is_object()) Fail(file, path, where, "a component entry is an object with a \"type\"");
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) Fail(file, path, where, "a component entry needs a \"type\" name");
  const TypeInfo* info = Registry::Global().Find(type->get<std::string>());
  if (!info) Fail(file, path, where, "unknown component type '" + type->get<std::string>() + "'");
  return *info;
}

void CheckFieldNames(const TypeInfo& type, const Json& entry, const std::string& file, const std::string& path) {
  for (const auto& [key, value] : entry.items()) {
    if (key == "type" || key == "enabled") continue;
    if (!type.FindField(key)) Fail(file, path, key, "unknown field of " + type.name);
  }
}

void CheckObjectEntry(const Json& entry, const std::string& file, const std::string& parentPath);

void CheckTemplateInstance(const Json& entry, const std::string& file, const std::string& path) {
  const Json& name = entry["template"];
  if (!name.is_string()) Fail(file, path, "template", "expected a template name");
  if (!Resources::Current().TemplateExists(name.get<std::string>())) {
    Fail(file, path, "template", "template '" + name.get<std::string>() + "' not found");
  }
  if (auto overrides = entry.find("overrides"); overrides != entry.end()) {
    if (!overrides->is_object()) Fail(file, path, "overrides", "expected an object of \"Component.field\": value");
    for (const auto& [key, value] : overrides->items()) {
      const OverrideKey parsed = ParseOverrideKey(key, file, path);
      const TypeInfo* type = Registry::Global().Find(parsed.type);
      if (!type) Fail(file, path, "overrides", "unknown component type '" + parsed.type + "' in '" + key + "'");
      if (!type->FindField(parsed.field)) Fail(file, path, "overrides", "unknown field '" + parsed.field + "' of " + type->name);
    }
  }
}

void CheckObjectEntry(const Json& entry, const std::string& file, const std::string& parentPath) {
  if (!entry.is_object()) Fail(file, parentPath, "", "an object entry is a JSON object");
  std::string name = "Object";
  if (auto n = entry.find("name"); n != entry.end()) {
    if (!n->is_string()) Fail(file, parentPath, "name", "expected a string");
    name = n->get<std::string>();
  }
  const std::string path = ChildPath(parentPath, name);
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
    for (const Json& child : *children) CheckObjectEntry(child, file, path);
  }
}

SceneObject* BuildObject(Build& build, const Json& entry, SceneObject* parent, const std::string& file,
                         const std::string& parentPath, const std::function<SceneObject*(std::string_view)>& resolve);

// Builds a template's tree; references inside it resolve from its own root.
SceneObject* BuildTemplate(Build& build, const Template& original, SceneObject* parent, const std::string& outerPath) {
  for (const Template* open : build.templateStack) {
    if (open == &original) Fail(original.file(), outerPath, "template", "template '" + original.name() + "' contains itself");
  }
  build.templateStack.push_back(&original);
  auto root = std::make_shared<SceneObject*>(nullptr);
  auto resolve = [root](std::string_view path) -> SceneObject* { return *root ? (*root)->Find(path) : nullptr; };
  *root = BuildObject(build, original.root(), parent, original.file(), "", resolve);
  build.templateStack.pop_back();
  return *root;
}

void ApplyTransform(SceneObject& object, const Json& entry, const std::string& file, const std::string& path) {
  Transform& t = object.transform();
  if (auto p = entry.find("position"); p != entry.end()) {
    Vec3 position = t.localPosition;
    ReadVector(*p, position, file, path, "position");
    t.localPosition = position;
  }
  if (auto r = entry.find("rotation"); r != entry.end()) {
    Vec3 degrees{0};
    ReadVector(*r, degrees, file, path, "rotation");
    t.localRotation = math::FromEuler(degrees);
  }
  if (auto s = entry.find("scale"); s != entry.end()) {
    Vec3 scale = t.localScale;
    ReadVector(*s, scale, file, path, "scale");
    t.localScale = scale;
  }
}

void ApplyHeader(SceneObject& object, const Json& entry, const std::string& file, const std::string& path) {
  if (auto tag = entry.find("tag"); tag != entry.end()) {
    if (!tag->is_string()) Fail(file, path, "tag", "expected a string");
    object.tag = tag->get<std::string>();
  }
  if (auto layer = entry.find("layer"); layer != entry.end()) {
    if (layer->is_string()) {
      const int index = Layers::NameToLayer(layer->get<std::string>());
      if (index < 0) Fail(file, path, "layer", "no layer is named '" + layer->get<std::string>() + "'");
      object.layer = index;
    } else if (layer->is_number_integer() && layer->get<int>() >= 0 && layer->get<int>() < Layers::kCount) {
      object.layer = layer->get<int>();
    } else {
      Fail(file, path, "layer", "expected a layer name or a number 0..31");
    }
  }
  if (auto active = entry.find("active"); active != entry.end()) {
    if (!active->is_boolean()) Fail(file, path, "active", "expected true or false");
    object.SetActive(active->get<bool>());
  }
}

void AddComponents(Build& build, SceneObject& object, const Json& entry, const std::string& file, const std::string& path,
                   const std::function<SceneObject*(std::string_view)>& resolve) {
  auto components = entry.find("components");
  if (components == entry.end()) return;
  for (size_t k = 0; k < components->size(); ++k) {
    const Json& c = (*components)[k];
    const TypeInfo& type = ComponentType(c, file, path, k);
    CheckFieldNames(type, c, file, path);
    Component* component = object.AddComponent(type);
    if (auto enabled = c.find("enabled"); enabled != c.end()) {
      if (!enabled->is_boolean()) Fail(file, path, "enabled", "expected true or false");
      component->SetEnabled(enabled->get<bool>());
    }
    Json values = Json::object();
    for (const auto& [key, value] : c.items()) {
      if (key != "type" && key != "enabled") values[key] = value;
    }
    build.pending.push_back({component, &type, std::move(values), LoadContext{file, path, "", resolve}});
  }
}

void ApplyOverrides(Build& build, SceneObject& instance, const Json& entry, const std::string& file, const std::string& path,
                    const std::function<SceneObject*(std::string_view)>& resolve) {
  auto overrides = entry.find("overrides");
  if (overrides == entry.end()) return;
  for (const auto& [key, value] : overrides->items()) {
    const OverrideKey parsed = ParseOverrideKey(key, file, path);
    SceneObject* target = instance.Find(parsed.objectPath);
    if (!target) Fail(file, path, "overrides", "the template has no object '" + parsed.objectPath + "' for '" + key + "'");
    Component* component = target->GetComponent(parsed.type);
    if (!component) Fail(file, path, "overrides", "'" + target->Path() + "' has no " + parsed.type + " for '" + key + "'");
    build.pending.push_back({component, component->type(), Json{{parsed.field, value}},
                             LoadContext{file, target->Path(), "", resolve}});
  }
}

SceneObject* BuildObject(Build& build, const Json& entry, SceneObject* parent, const std::string& file,
                         const std::string& parentPath, const std::function<SceneObject*(std::string_view)>& resolve) {
  CheckObjectEntry(entry, file, parentPath);
  SceneObject* object = nullptr;
  std::string path;
  if (auto templateName = entry.find("template"); templateName != entry.end()) {
    auto original = Resources::Current().LoadTemplate(templateName->get<std::string>());
    if (!original) Fail(file, ChildPath(parentPath, entry.value("name", std::string("Object"))), "template",
                        "template '" + templateName->get<std::string>() + "' could not be loaded");
    object = BuildTemplate(build, *original, parent, parentPath);
    if (auto n = entry.find("name"); n != entry.end()) object->name = n->get<std::string>();
    path = ChildPath(parentPath, object->name);
    ApplyOverrides(build, *object, entry, file, path, resolve);
  } else {
    object = build.scene.CreateObject(entry.value("name", std::string("Object")), parent);
    path = ChildPath(parentPath, object->name);
  }
  ApplyHeader(*object, entry, file, path);
  ApplyTransform(*object, entry, file, path);
  AddComponents(build, *object, entry, file, path, resolve);
  if (auto children = entry.find("children"); children != entry.end()) {
    for (const Json& child : *children) BuildObject(build, child, object, file, path, resolve);
  }
  return object;
}

void ApplyPendingFields(Build& build) {
  for (PendingFields& p : build.pending) {
    for (const auto& [key, value] : p.values.items()) {
      const FieldInfo* field = p.type->FindField(key);
      if (!field) p.context.Fail("unknown field of " + p.type->name);
      p.context.field = key;
      field->read(p.component, value, p.context);
    }
  }
}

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
  const Json entry = DescribeObject(original);
  const std::string originalPath = original.Path();
  Build build{scene, {}, {}};
  auto root = std::make_shared<SceneObject*>(nullptr);
  // References written as paths of the original: those inside its subtree lead into the copy.
  auto resolve = [root, originalPath, &scene](std::string_view path) -> SceneObject* {
    if (path == originalPath) return *root;
    if (path.starts_with(originalPath + "/")) return (*root)->Find(path.substr(originalPath.size() + 1));
    return scene.FindPath(path);
  };
  scene.BeginLoad();
  try {
    *root = BuildObject(build, entry, parent, "copy of " + originalPath, "", resolve);
    ApplyPendingFields(build);
  } catch (...) {
    if (*root) scene.Destroy(*root);
    scene.EndLoad({});
    throw;
  }
  SceneObject* copy = *root;
  copy->name = original.name + "(Clone)";
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  CopyStates(original, *copy);
  scene.EndLoad({copy});
  return copy;
}

Json LevelData::ParseFile(const std::filesystem::path& file, const std::string& displayName) {
  const auto text = ReadFile(file);
  if (!text) throw LevelDataError(displayName, "", "", "cannot read the file");
  try {
    return Json::parse(*text);
  } catch (const Json::parse_error& e) {
    // Turn the byte offset into a line and column a designer can find.
    size_t line = 1, column = 1;
    for (size_t k = 0; k + 1 < e.byte && k < text->size(); ++k) {
      if ((*text)[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw LevelDataError(displayName, "", "",
                         "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column));
  }
}

void LevelData::LoadScene(Scene& scene, const std::filesystem::path& file) {
  const std::string display = file.filename().string();
  const Json root = ParseFile(file, display);
  if (!root.is_object()) throw LevelDataError(display, "", "", "a scene file is an object with \"objects\"");
  for (const auto& [key, value] : root.items()) {
    if (key != "objects" && key != "comment") throw LevelDataError(display, "", key, "unknown key of a scene file");
  }
  const Json& objects = root.contains("objects") ? root["objects"] : Json::array();
  if (!objects.is_array()) throw LevelDataError(display, "", "objects", "expected a list of object entries");

  Build build{scene, {}, {}};
  auto resolve = [&scene](std::string_view path) { return scene.FindPath(path); };
  scene.BeginLoad();
  std::vector<SceneObject*> roots;
  try {
    for (const Json& entry : objects) roots.push_back(BuildObject(build, entry, nullptr, display, "", resolve));
    ApplyPendingFields(build);
  } catch (...) {
    scene.EndLoad({});
    throw;
  }
  scene.EndLoad(roots);
}

void LevelData::ValidateTemplate(const Json& root, const std::string& file) { CheckObjectEntry(root, file, ""); }

SceneObject* LevelData::Instantiate(Scene& scene, const Template& original, const Vec3* position, const Quat* rotation,
                                    SceneObject* parent) {
  Build build{scene, {}, {}};
  scene.BeginLoad();
  SceneObject* root = nullptr;
  try {
    root = BuildTemplate(build, original, parent, "");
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
