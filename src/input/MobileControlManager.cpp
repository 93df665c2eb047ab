#include "input/MobileControlManager.h"

#include <algorithm>
#include <string>

#include "cameras/PlayerCamera.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "hud/RaceUI.h"
#include "input/InputManager.h"
#include "input/PlayerControl.h"
#include "input/UIButton.h"
#include "race/RaceManager.h"

engine::Ref<MobileControlManager> MobileControlManager::instance;

namespace {

constexpr const char* kControlTypeKey = "MobileControlType";
constexpr const char* kNoTiltMessage = "No tilt sensor here: steer with the touch buttons";

void SetShown(const engine::Ref<engine::SceneObject>& panel, bool shown) {
  if (panel) panel->SetActive(shown);
}

// A click of `button` calls `method` on the named component of `target`, once however often
// the buttons are collected.
void AddClickCall(UIButton& button, engine::SceneObject& target, const std::string& component, const std::string& method) {
  auto* click = button.GetComponent<engine::ui::Button>();
  if (!click) click = button.object().AddComponent<engine::ui::Button>();
  auto& calls = click->onClick.calls;
  const bool wired = std::any_of(calls.begin(), calls.end(), [&](const engine::ui::EventCall& call) {
    return call.target.get() == &target && call.component == component && call.method == method;
  });
  if (wired) return;
  engine::ui::EventCall call;
  call.target = &target;
  call.component = component;
  call.method = method;
  calls.push_back(std::move(call));
}

}  // namespace

void MobileControlManager::OnCreate() {
  instance = this;
  engine::Prefs* prefs = engine::Prefs::Current();
  if (prefs && !prefs->HasKey(kControlTypeKey)) prefs->SetString(kControlTypeKey, "Touch");
}

void MobileControlManager::OnDestroy() {
  if (instance == this) instance.reset();
}

// The message line stands where the countdown's digits do, so on the grid the word waits for
// the start and the digits to clear: the moment the player has to steer.
engine::Sequence MobileControlManager::TellNoTilt() {
  co_await engine::WaitUntil{[] {
    const RaceManager* race = RaceManager::instance.get();
    const RaceUI* hud = RaceUI::instance.get();
    const engine::ui::Text* count = hud ? hud->racingUI.countdown.get() : nullptr;
    return !race || (race->raceStarted && (!count || count->text.empty()));
  }};
  RaceUI::PostRaceInfo(kNoTiltMessage, 6, engine::Color::Yellow());
}

void MobileControlManager::OnStart() {
  playerControl = scene().FindComponent<PlayerControl>();
  // A control that started before this manager (the race panel was hidden then) never got
  // its layout; choosing it again is the same choice.
  if (playerControl && playerControl->UsesMobileControls() && playerControl->enabled()) {
    UpdateControls(*playerControl);
  } else {
    SetMobileUiButtons();
  }
}

void MobileControlManager::UpdateControls(PlayerControl& control) {
  const engine::Prefs* prefs = engine::Prefs::Current();
  std::string type = prefs ? prefs->GetString(kControlTypeKey) : std::string();
  // Tilt steering on a device that cannot feel a tilt could not steer at all: this race
  // steers by touch, and the player is told why (the stored choice stays for a device that can).
  if (type == "Tilt" && !engine::Input::accelerometerPresent()) {
    type = "Touch";
    if (!toldNoTilt_) StartSequence(TellNoTilt());
    toldNoTilt_ = true;
  }
  if (type == "Touch") {
    SetShown(touchPanel, true);
    SetShown(tiltPanel, false);
    control.mobileSteerType = PlayerControl::MobileSteerType::TouchSteer;
  } else if (type == "Tilt") {
    SetShown(touchPanel, false);
    SetShown(tiltPanel, true);
    control.mobileSteerType = PlayerControl::MobileSteerType::TiltToSteer;
  }
  playerControl = &control;
  SetMobileUiButtons();
}

void MobileControlManager::SetMobileUiButtons() {
  InputManager* manager = InputManager::instance.get();
  if (!manager || !playerControl) return;
  // Refilled from scratch, so a button of the layout just hidden does not linger in a slot.
  InputManager::MobileInput& record = manager->mobileInput;
  record = InputManager::MobileInput{};
  // Active relative to this object: the race panel above may be hidden for the moment, a
  // hidden layout below keeps its buttons out.
  std::vector<engine::SceneObject*> shown{&object()};
  for (engine::SceneObject* child : object().Descendants(false)) shown.push_back(child);
  for (engine::SceneObject* holder : shown) {
    for (UIButton* button : holder->GetComponents<UIButton>()) {
      using Action = UIButton::ButtonAction;
      switch (button->buttonAction) {
        case Action::Accelerate: record.accelerate = button; break;
        case Action::Brake: record.brake = button; break;
        case Action::Handbrake: record.handBrake = button; break;
        case Action::SteerLeft: record.steerLeft = button; break;
        case Action::SteerRight: record.steerRight = button; break;
        case Action::Nitro: record.nitro = button; break;
        case Action::SwitchCamera:
        case Action::Respawn:
        case Action::Pause: Wire(*button); break;
      }
    }
  }
}

void MobileControlManager::Wire(UIButton& button) {
  switch (button.buttonAction) {
    case UIButton::ButtonAction::Respawn:
      AddClickCall(button, playerControl->object(), "PlayerControl", "Respawn");
      break;
    case UIButton::ButtonAction::SwitchCamera:
      // SwitchCameras steps the index and shows the view, as the switch key does.
      if (PlayerCamera* camera = playerControl->playerCam.get()) {
        AddClickCall(button, camera->object(), "PlayerCamera", "SwitchCameras");
      }
      break;
    case UIButton::ButtonAction::Pause:
      if (RaceUI* hud = RaceUI::instance.get()) AddClickCall(button, hud->object(), "RaceUI", "PauseResume");
      break;
    default: break;
  }
}

void MobileControlManager::Describe(engine::TypeBuilder<MobileControlManager>& type) {
  type.Field("playerControl", &MobileControlManager::playerControl)
      .Field("touchPanel", &MobileControlManager::touchPanel)
      .Field("tiltPanel", &MobileControlManager::tiltPanel);
  type.Method("SetMobileUiButtons", &MobileControlManager::SetMobileUiButtons);
}
