/*
 * Keeps the profile panel, the main page and StoredData in step. OnStart restores the saved
 * picture and name, and on the first run shows the main page with the placeholder name. A picture
 * choice is stored at once by selectimages, while a typed name is stored only by setName, which
 * also closes the panel.
 */
#include "frontend/profilescript.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "frontend/StoredData.h"

namespace {

void Show(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// An index outside the list gives null, which Show ignores, so a picture number beyond a list
// lights nothing.
engine::SceneObject* At(const std::vector<engine::Ref<engine::SceneObject>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

}  // namespace

void profilescript::OnStart() {
  selectimages(StoredData::ProfilePicture());
  if (!StoredData::ProfileStarted()) {
    StoredData::SetProfileStarted();
    Show(mainmenu.get(), true);
    Show(profileMenu.get(), false);
    StoredData::SetPlayerName(StoredData::kNoName);
  }
  if (Musername) Musername->text = StoredData::PlayerName();
}

void profilescript::selectimages(int num) {
  // The markers stop at the last picture button there is, as many as there are buttons.
  for (int i = 0; i < static_cast<int>(userimage.size()); ++i) Show(At(mainimages, i), false);
  // Comes after the markers are cleared, so a single one stays lit.
  Show(At(mainimages, num), true);
  StoredData::SetProfilePicture(num);
  for (const auto& picture : ImagesMainMenu) Show(picture.get(), false);
  Show(At(ImagesMainMenu, StoredData::ProfilePicture()), true);
}

void profilescript::setName() {
  const std::string typed = username ? username->text() : std::string();
  // The main page gets the value SetPlayerName returns, not the typed text, so it shows what the
  // store reports.
  const std::string stored = StoredData::SetPlayerName(typed);
  if (typed.empty()) engine::Log::Info("nulllll");
  if (Musername) Musername->text = stored;
  Show(profileMenu.get(), false);
  StoredData::SetProfileStarted();
}

void profilescript::Open() {
  // The placeholder name becomes an empty field, so the player does not have to delete it before
  // typing.
  if (username) username->SetTextWithoutNotify(StoredData::PlayerName() == StoredData::kNoName ? std::string()
                                                                                                 : StoredData::PlayerName());
  Show(profileMenu.get(), true);
}

void profilescript::Close() { Show(profileMenu.get(), false); }

bool profilescript::isOpen() const { return profileMenu && profileMenu->activeSelf(); }

void profilescript::Describe(engine::TypeBuilder<profilescript>& type) {
  type.Field("username", &profilescript::username);
  type.Field("mainimages", &profilescript::mainimages);
  type.Field("userimage", &profilescript::userimage);
  type.Field("ImagesMainMenu", &profilescript::ImagesMainMenu);
  type.Field("Musername", &profilescript::Musername);
  type.Field("mainmenu", &profilescript::mainmenu);
  type.Field("profileMenu", &profilescript::profileMenu);
  type.Method("selectimages", &profilescript::selectimages);
  type.Method("setName", &profilescript::setName);
  type.Method("Open", &profilescript::Open);
  type.Method("Close", &profilescript::Close);
}
