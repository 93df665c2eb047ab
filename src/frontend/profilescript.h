#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
namespace ui {
class InputField;
class Text;
}  // namespace ui
}  // namespace engine

// The player's profile on the main menu: the display name and the profile picture, entered in
// the profile panel and shown on the main page.
class profilescript : public engine::Component {
 public:
  engine::Ref<engine::ui::InputField> username;
  std::vector<engine::Ref<engine::SceneObject>> mainimages;      // a selection marker per picture
  std::vector<engine::Ref<engine::SceneObject>> userimage;       // the picture buttons
  std::vector<engine::Ref<engine::SceneObject>> ImagesMainMenu;  // the picture on the main page, by index
  engine::Ref<engine::ui::Text> Musername;
  engine::Ref<engine::SceneObject> mainmenu;
  engine::Ref<engine::SceneObject> profileMenu;

  static void Describe(engine::TypeBuilder<profilescript>& type);

  void selectimages(int num);
  void setName();
  // Opens the profile panel with the stored name in the field, ready to change.
  void Open();
  // Closes the panel, keeping the stored name.
  void Close();
  bool isOpen() const;

 protected:
  void OnStart() override;
};
