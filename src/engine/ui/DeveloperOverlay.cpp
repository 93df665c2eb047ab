/*
 * Builds the overlay's ImGui windows anew each time Build runs, which must be inside an open ImGui
 * frame. The tree and the inspector work together through one shared selection: a click in the
 * tree writes it, and the inspector reads it later in the same pass. Component fields are edited
 * by way of JSON: a field is written out, a widget changes a local copy, and a changed copy is
 * read back into the component. Gizmo lines are drawn apart from the windows, through the camera
 * found by DrawGizmos.
 */
#include "engine/ui/DeveloperOverlay.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "engine/core/LevelDataError.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Graphics.h"

namespace engine::ui {
namespace {

// One selection for the whole program, made on first use; it is not tied to the scene given to
// Build.
Ref<SceneObject>& Selection() {
  static Ref<SceneObject> selection;
  return selection;
}

// Draws the object and, while its node is open, its children by recursion. The object's address is
// the ImGui id, so siblings with the same name open and close separately.
void Tree(SceneObject& object) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (object.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (Selection().get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const bool open = ImGui::TreeNodeEx(static_cast<void*>(&object), flags, "%s", object.name.c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only opens or closes the node; a click elsewhere on the row selects the
  // object.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Selection() = &object;
  // TreeNodeEx pushes a level only when it returns true, so TreePop must be skipped for a closed
  // node. A leaf counts as open and does reach the pop.
  if (!open) return;
  for (SceneObject* child : object.children()) Tree(*child);
  ImGui::TreePop();
}

// One field as an editor when its JSON is a plain value, else as text.
void Field(Component& component, const FieldInfo& field) {
  // The value is fetched afresh on each call, so the widget follows changes the running game
  // makes.
  Json value = field.write(&component);
  Json edited;
  bool changed = false;
  const char* label = field.name.c_str();
  if (value.is_boolean()) {
    bool on = value.get<bool>();
    changed = ImGui::Checkbox(label, &on);
    edited = on;
  } else if (value.is_number_integer()) {
    // Integers are tested before is_number(), which is true for them too and would give them the
    // float editor.
    int number = value.get<int>();
    changed = ImGui::InputInt(label, &number);
    edited = number;
  } else if (value.is_number()) {
    float number = value.get<float>();
    changed = ImGui::DragFloat(label, &number, 0.01f);
    edited = number;
  } else if (value.is_string()) {
    std::string text = value.get<std::string>();
    changed = ImGui::InputText(label, &text);
    edited = text;
  } else {
    // Arrays, objects and null are shown only; `changed` stays false, so nothing is read back.
    ImGui::TextWrapped("%s: %s", label, value.dump().c_str());
  }
  if (!changed) return;
  // Reading back takes the same kind of context as loading, with object paths looked up in the
  // component's own scene. The lambda holds the component by reference, so the context must not
  // outlive this call.
  LoadContext context;
  context.file = "developer overlay";
  context.objectPath = component.object().Path();
  context.field = field.name;
  context.resolveObject = [&component](std::string_view path) { return component.scene().FindPath(path); };
  try {
    field.read(&component, edited, context);
  } catch (const LevelDataError&) {
    // A value the field refuses (an unknown enum number, say) leaves it as it was.
  }
}

void Inspector(SceneObject& object) {
  ImGui::Text("%s", object.Path().c_str());
  bool active = object.activeSelf();
  // This is the object's own flag: under an inactive parent it can be ticked while the tree still
  // shows the object greyed.
  if (ImGui::Checkbox("active", &active)) object.SetActive(active);
  for (const auto& owned : object.components()) {
    Component& component = *owned;
    const TypeInfo* type = component.type();
    // A component without type information gets its title from TypeName() and shows only the
    // enabled box.
    const std::string title = type ? type->name : component.TypeName();
    // Labels such as "enabled" repeat for each component and a collapsing header opens no id
    // scope, so the address keeps their widgets apart.
    ImGui::PushID(&component);
    if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      bool enabled = component.enabled();
      if (ImGui::Checkbox("enabled", &enabled)) component.SetEnabled(enabled);
      if (type) {
        for (const FieldInfo& field : type->fields) Field(component, field);
      }
    }
    ImGui::PopID();
  }
}

// Over the picture of the last camera that draws to the screen, the one the player sees on top.
void DrawGizmos(float displayHeight) {
  Camera* view = nullptr;
  for (Camera* camera : Camera::allCameras()) {
    if (!camera->targetTexture) view = camera;
  }
  if (!view) return;
  // The background list lies behind all ImGui windows, so the lines never cover the overlay.
  ImDrawList& draw = *ImGui::GetBackgroundDrawList();
  for (const Gizmos::Line& line : Gizmos::lines()) {
    const auto ends = Gizmos::OnScreen(*view, line);
    if (!ends) continue;
    const ImU32 colour = ImGui::ColorConvertFloat4ToU32(ImVec4(line.color.r, line.color.g, line.color.b, line.color.a));
    // The y from OnScreen counts up from the bottom and ImGui's counts down from the top: at
    // height 1080, y 100 becomes 980.
    draw.AddLine(ImVec2(ends->first.x, displayHeight - ends->first.y), ImVec2(ends->second.x, displayHeight - ends->second.y),
                 colour, 1.5f);
  }
}

}  // namespace

SceneObject* DeveloperOverlay::selected() { return Selection().get(); }

void DeveloperOverlay::Select(SceneObject* object) { Selection() = object; }

void DeveloperOverlay::Build(Scene& scene) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (showGizmos_) DrawGizmos(display.y);
  // FirstUseEver makes these only starting values; a window the user has moved or resized keeps
  // its place.
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, display.y * 0.6f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Scene")) {
    const RenderStats& frame = Graphics::lastFrame();
    // Unscaled time of one frame, while the fps figure is an average, so the two need not match.
    const float ms = Time::unscaledDeltaTime() * 1000;
    // The frame rate averaged over the last frames, as the HUD's readout shows it.
    ImGui::Text("%s  %.2f ms  %.0f fps  %d draw calls  %d triangles", scene.name().c_str(), ms, ImGui::GetIO().Framerate,
                frame.drawCalls, frame.triangles);
    ImGui::Separator();
    ImGui::Checkbox("Gizmos", &showGizmos_);
    ImGui::Separator();
    for (SceneObject* root : scene.roots()) Tree(*root);
  }
  // ImGui needs End() after each Begin(), even when Begin() returns false for a collapsed window.
  ImGui::End();
  // Read after the tree is drawn, so a click shows its object in this same frame.
  SceneObject* chosen = Selection().get();
  if (!chosen || chosen->IsDestroyed()) return;
  // The 360 wide window leaves a 10 pixel margin: on a 1920 wide display it spans 1550 to 1910.
  ImGui::SetNextWindowPos(ImVec2(display.x - 370, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(360, display.y * 0.8f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Inspector")) Inspector(*chosen);
  ImGui::End();
}

}  // namespace engine::ui
