/*
 * Runs the menu as a state machine: a button method changes the state, an index or a selection,
 * and UpdateUI then redraws the page from them. LoadValues must run before OnStart, since it
 * brings in the currency, the chosen vehicle, the settings and what is owned. Purchases go through
 * Buy, a prompt and AcceptPrompt, which charges and writes the ownership keys back to the store.
 * Colours and rims are tried on the display vehicle first and saved once applied. Play writes the
 * race's settings to the store and starts the load that FollowLoad then watches.
 */
#include "kit/MenuManager.h"

#include <algorithm>
#include <cstdlib>

#include "audio/SoundManager.h"
#include "effects/GraphicsQuality.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "race/PlayerData.h"
#include "vehicles/VehicleLook.h"

namespace {

using engine::ui::Button;

// May be null, which is why the helpers below test it: without a store, reads give their fallback
// and writes do nothing.
engine::Prefs* Store() { return engine::Prefs::Current(); }

// The key is looked up first so that a stored 0 can be told from a missing value: with `absent` at
// 5, a stored 0 gives 0 and a missing key gives 5.
int StoredInt(const std::string& key, int absent = 0) {
  const engine::Prefs* prefs = Store();
  return prefs && prefs->HasKey(key) ? prefs->GetInt(key) : absent;
}

bool Stored(const std::string& key) {
  const engine::Prefs* prefs = Store();
  return prefs && prefs->HasKey(key);
}

void StoreInt(const std::string& key, int value) {
  if (engine::Prefs* prefs = Store()) prefs->SetInt(key, value);
}

void StoreString(const std::string& key, const std::string& value) {
  if (engine::Prefs* prefs = Store()) prefs->SetString(key, value);
}

// An unset reference is skipped, so a scene may leave out a panel or button without each caller
// having to test for it.
void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// For references to components: it switches the whole object the component sits on, not the
// component alone. A reference to a SceneObject still picks the overload above, because a plain
// function wins over an equally good template.
template <class T>
void Show(const engine::Ref<T>& component, bool shown) {
  if (component) component->object().SetActive(shown);
}

void Write(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

// A button's one call, replacing whatever it did before.
void Wire(const engine::Ref<Button>& button, engine::SceneObject& target, const char* method) {
  if (!button) return;
  engine::ui::EventCall call;
  call.target = &target;
  call.component = "MenuManager";
  call.method = method;
  // Assigned, not appended: ShowPrompt wires the same two buttons for each prompt, and appended
  // calls would make one click run those of earlier prompts too.
  button->onClick.calls = {call};
}

// Adds a call beside those the event already has, so running it twice for one event would make the
// handler run twice. The Dynamic argument hands the control's new value to the method, which is
// why the methods bound this way take one parameter.
void Listen(engine::ui::UIEvent& event, engine::SceneObject& target, const char* method) {
  engine::ui::EventCall call;
  call.target = &target;
  call.component = "MenuManager";
  call.method = method;
  call.argument = engine::ui::EventArgument::Dynamic;
  event.calls.push_back(call);
}

// The bounds check shared by the lists: an index that is negative or past the end gives null, and
// so does any index into an empty list. The pointer goes into the vector itself, so it must not be
// kept across a change of the list's size.
template <class T>
T* At(std::vector<T>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

// Steps round the ends of a list. In C++ -1 % 5 is -1, so the count is added before the second
// remainder: (-1 + 5) % 5 = 4, the last of five. Index 5 gives 0, and so does an empty list,
// sparing a division by zero.
int Wrap(int index, int count) { return count > 0 ? ((index % count) + count) % count : 0; }

// Clamping t keeps a long frame from carrying the value past its target.
float Lerp(float from, float to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return from + (to - from) * t;
}

// Both the track page's caption and the value Play stores under "AiDifficulty", so a change of
// wording here changes the stored data as well. Custom, and a number outside the enum, end at the
// return after the switch.
const char* DifficultyText(OpponentControl::AiDifficulty difficulty) {
  switch (difficulty) {
    case OpponentControl::AiDifficulty::Easy: return "Easy";
    case OpponentControl::AiDifficulty::Meduim: return "Medium";
    case OpponentControl::AiDifficulty::Hard: return "Hard";
    case OpponentControl::AiDifficulty::Custom: break;
  }
  return "Custom";
}

// A race type as the track page shows it: its name in words.
std::string RaceTypeCaption(RaceManager::RaceType type) {
  // Just the names that need a space are spelled out; the rest fall through to RaceTypeName. The
  // two are kept apart because Play stores the spaceless form.
  switch (type) {
    case RaceManager::RaceType::LapKnockout: return "Lap Knockout";
    case RaceManager::RaceType::TimeTrial: return "Time Trial";
    case RaceManager::RaceType::SpeedTrap: return "Speed Trap";
    default: return MenuManager::RaceTypeName(type);
  }
}

}  // namespace

// Puts a comma before each group of three digits, working from the right so that the positions
// still to come do not shift. 1234567 has seven digits: a comma goes in at 4, then at 1, giving
// "1,234,567". The sign is put back at the end so it is not counted as a digit. The widening to
// long long lets even the lowest int lose its sign without overflow.
std::string MenuManager::FormatCurrency(int amount) {
  const long long value = amount;
  std::string digits = std::to_string(std::llabs(value));
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return value < 0 ? "-" + digits : digits;
}

// The form Play writes to the store under "RaceType", so these strings are data and not captions.
// The switch has no default, which lets a compiler warn when a new race type is not handled; a
// number outside the enum comes out as "Circuit".
std::string MenuManager::RaceTypeName(RaceManager::RaceType type) {
  switch (type) {
    case RaceManager::RaceType::Circuit: return "Circuit";
    case RaceManager::RaceType::LapKnockout: return "LapKnockout";
    case RaceManager::RaceType::TimeTrial: return "TimeTrial";
    case RaceManager::RaceType::SpeedTrap: return "SpeedTrap";
    case RaceManager::RaceType::Checkpoints: return "Checkpoints";
    case RaceManager::RaceType::Elimination: return "Elimination";
    case RaceManager::RaceType::Drift: return "Drift";
  }
  return "Circuit";
}

// ---- start ------------------------------------------------------------------------------------

void MenuManager::OnCreate() { LoadValues(); }

// Fills the menu from the store. Controls are set through their WithoutNotify calls, so that
// showing a stored value does not count as the player changing it.
void MenuManager::LoadValues() {
  PlayerData::LoadCurrency();
  if (Stored("SelectedVehicle")) vehicleIndex = StoredInt("SelectedVehicle");
  // A stored index past the line-up (a vehicle taken out of the scene) falls back to the first.
  if (!At(menuVehicles, vehicleIndex)) vehicleIndex = 0;
  // With both indices equal, the first CycleVehicles keeps the vehicle's own angle.
  prevVehicleIndex = vehicleIndex;

  const engine::Prefs* prefs = Store();
  // Full volume until the player has stored another; a stored 0 is kept as silence.
  if (masterVolume) {
    masterVolume->SetValueWithoutNotify(prefs && prefs->HasKey("MasterVolume") ? prefs->GetFloat("MasterVolume") : 1.0f);
  }
  if (Stored("GraphicLevel")) SetGraphicsQuality(StoredInt("GraphicLevel"));
  // Stored is true just when there is a store, so prefs can be used here without a test of its
  // own.
  if (playerName && Stored("PlayerName")) playerName->SetTextWithoutNotify(prefs->GetString("PlayerName"));

  const std::string controls = prefs ? prefs->GetString("MobileControlType") : std::string();
  if (mobileAutoAcceleration) {
    mobileAutoAcceleration->SetIsOnWithoutNotify(prefs && prefs->GetString("AutoAcceleration") == "True");
  }
  // With neither "Touch" nor "Tilt" stored, both toggles show off.
  if (mobileTouchSteer) mobileTouchSteer->SetIsOnWithoutNotify(controls == "Touch");
  if (mobileTiltSteer) mobileTiltSteer->SetIsOnWithoutNotify(controls == "Tilt");

  // What the scene gives away is owned from the start; everything else is owned once bought.
  for (MenuVehicle& vehicle : menuVehicles) {
    // The write comes before the read: a vehicle the scene gives away is recorded as owned, then
    // the flag is taken from the store for all alike. The key is built from the name, as in
    // "BusUnlocked" for a vehicle named "Bus", so renaming a vehicle loses what was bought under
    // the old name.
    if (vehicle.unlocked) StoreInt(vehicle.name + "Unlocked", 1);
    vehicle.unlocked = StoredInt(vehicle.name + "Unlocked") == 1;
  }
  for (MenuTrack& track : menuTracks) {
    if (track.unlocked) StoreInt(track.name + "Unlocked", 1);
    track.unlocked = StoredInt(track.name + "Unlocked") == 1;
  }

  for (int v = 0; v < static_cast<int>(menuVehicles.size()); ++v) {
    const std::string& name = menuVehicles[v].name;
    // Applying the stored choice again also records it as owned. An index that no longer fits the
    // list is ignored by ApplyColor and ApplyRim. The look is shown last, once both choices have
    // been through the store.
    if (Stored("CurrentBodyColor" + name)) ApplyColor(StoredInt("CurrentBodyColor" + name), v);
    if (Stored("CurrentRim" + name)) ApplyRim(StoredInt("CurrentRim" + name), v);
    ShowStoredLook(v);
  }
}

// Relies on LoadValues having set the vehicle index and the currency, as CycleVehicles and
// UpdateUI use them here.
void MenuManager::OnStart() {
  state = State::Main;
  CycleVehicles();
  BindSettings();
  if (graphicLevel) graphicLevel->SetValueWithoutNotify(GraphicsQuality::StoredLevel());
  // -1 stands for nothing chosen, because 0 is a valid index into the colour and rim lists.
  selectedColorID = selectedRimID = selectedUpgradeID = -1;
  // Keeps the scene's own setting: a drag switches autoRotateVehicles off for a while, and this
  // tells whether to switch it on again.
  _autoRotate = autoRotateVehicles;
  SyncTrackSettings();
  UpdateUI();
}

// To be run once, as Listen appends. The method names are plain strings, so the compiler does not
// check them against the names Describe registers; a renamed method has to be changed in both
// places.
void MenuManager::BindSettings() {
  if (masterVolume) Listen(masterVolume->onValueChanged, object(), "SetMasterVolFromSlider");
  if (playerName) Listen(playerName->onEndEdit, object(), "SetPlayerNameFromInputField");
  if (graphicLevel) Listen(graphicLevel->onValueChanged, object(), "GetGrahicLevelFromDropdown");
  if (mobileAutoAcceleration) Listen(mobileAutoAcceleration->onValueChanged, object(), "ToggleAutoAccel");
}

// ---- every frame ------------------------------------------------------------------------------

void MenuManager::OnUpdate() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
    // An open prompt is what the back key closes first, as its CANCEL (or OK) would.
    if (promptPanel && promptPanel->activeSelf()) ClosePromptPanel();
    else Back();
  }
  RotateVehicle();
  EaseStats();
  FollowLoad();
}

void MenuManager::RotateVehicle() {
  engine::SceneObject* shown = DisplayVehicle(vehicleIndex);
  if (!shown) return;
  if (autoRotateVehicles) {
    // Scaled by the frame time, so the turn per second does not depend on the frame rate;
    // rotateDir is 1 or -1 once a drag has set it.
    shown->transform().Rotate({0, rotateSpeed * engine::Time::deltaTime() * rotateDir, 0}, engine::Space::World);
  }
  if (!rotateVehicleByDrag) return;

  // "Fire1": the left mouse button, or the first finger on a phone.
  const auto& touches = engine::Input::touches();
  // A touch takes precedence over the mouse position, and just the first finger counts, so a
  // second one does not disturb the drag.
  const engine::Touch* finger = touches.empty() ? nullptr : &touches.front();
  const engine::Vec2 pointer = finger ? finger->position : engine::Input::mousePosition();
  const bool down = engine::Input::GetKeyDown(engine::KeyCode::Mouse0) ||
                    (finger && finger->phase == engine::TouchPhase::Began);
  const bool up = engine::Input::GetKeyUp(engine::KeyCode::Mouse0) ||
                  (finger && (finger->phase == engine::TouchPhase::Ended || finger->phase == engine::TouchPhase::Canceled));
  if (down) {
    if (const engine::Camera* camera = engine::Camera::main()) {
      const engine::Ray ray = camera->ScreenPointToRay({pointer.x, pointer.y, 0});
      if (const auto hit = engine::Physics::Raycast(ray.origin, ray.direction)) {
        for (engine::Collider* collider : shown->GetComponentsInChildren<engine::Collider>(true)) {
          if (collider == hit->collider) {
            autoRotateVehicles = false;
            raycastTarget = true;
          } else {
            raycastTarget = false;
            if (_autoRotate) autoRotateVehicles = true;
          }
        }
      }
    }
  } else if (up) {
    // raycastTarget marks a drag in progress, so a release that follows a press elsewhere on the
    // page leaves the turning direction alone.
    if (raycastTarget) {
      // Let go on the left half and it turns on that way; on the right, the other.
      rotateDir = pointer.x / static_cast<float>(engine::Screen::width()) < 0.5f ? 1.0f : -1.0f;
      if (_autoRotate) autoRotateVehicles = true;
    }
    raycastTarget = false;
  } else if (raycastTarget) {
    // The turn follows the pointer's horizontal movement with its sign reversed: 10 pixels to the
    // right turn the vehicle by -10 about the world's vertical axis. Frame time plays no part,
    // since the movement is already a distance.
    if (finger && finger->phase == engine::TouchPhase::Moved) {
      shown->transform().Rotate({0, -finger->deltaPosition.x, 0}, engine::Space::World);
    } else if (!finger && engine::Input::GetKey(engine::KeyCode::Mouse0)) {
      // A mouse drags the bus round as a finger does.
      shown->transform().Rotate({0, -(pointer.x - lastPointer_.x), 0}, engine::Space::World);
    }
  }
  // Recorded even while nothing is pressed, so the first frame of a mouse drag measures from where
  // the pointer was the frame before and the vehicle does not jump.
  lastPointer_ = pointer;
}

// Moves the stat bars a share of the remaining way each frame, fast at first and slower near the
// end. At 60 frames a second t is 0.05, so a bar at 0.2 heading for 0.8 goes to 0.23. As the
// target is read anew each time, switching vehicles halfway just bends the movement.
void MenuManager::EaseStats() {
  const MenuVehicle* vehicle = At(menuVehicles, vehicleIndex);
  if (!vehicle) return;
  const float t = engine::Time::deltaTime() * 3;
  auto ease = [t](const engine::Ref<engine::ui::Image>& bar, float target) {
    if (bar) bar->SetFillAmount(Lerp(bar->fillAmount(), target, t));
  };
  ease(speed, vehicle->speed);
  ease(accel, vehicle->acceleration);
  ease(handling, vehicle->handling);
  ease(braking, vehicle->braking);
}

void MenuManager::FollowLoad() {
  // Empty until Play starts a load, and again after a failed one.
  if (!async) return;
  if (loadingBar) loadingBar->SetFillAmount(async->progress());
  if (!async->failed()) return;
  // The track would not load (the log says why): back to its page rather than a bar that waits forever.
  async.reset();
  // The state is set directly because TrackSelect would also play the button sound, and no button
  // was pressed.
  state = State::TrackSelect;
  UpdateUI();
}

// ---- pages ------------------------------------------------------------------------------------

void MenuManager::PlayButtonSound() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlaySound("Button", true);
}

void MenuManager::VehicleSelect() {
  PlayButtonSound();
  state = State::VehicleSelect;
  UpdateUI();
}

// The steppers are synced before the redraw, so the first press of an arrow starts from this
// track's own values.
void MenuManager::TrackSelect() {
  PlayButtonSound();
  state = State::TrackSelect;
  SyncTrackSettings();
  UpdateUI();
}

void MenuManager::Customize() {
  PlayButtonSound();
  state = State::Customize;
  // The unlocked flags sit on the shared colour and rim lists while ownership is kept per vehicle,
  // so they have to be read again for the vehicle on show. Otherwise a colour bought for one bus
  // would count as owned on another.
  RefreshCustomizeOwnership();
  UpdateUI();
}

void MenuManager::Settings() {
  PlayButtonSound();
  // The same button opens and closes the page. Without this test a second press would store
  // Settings as the previous state, and Back could no longer leave the page.
  if (state == State::Settings) {
    state = previousState;
  } else {
    previousState = state;
    state = State::Settings;
  }
  UpdateUI();
}

void MenuManager::Back() {
  PlayButtonSound();
  switch (state) {
    case State::Main:
      engine::Application::Quit();
      break;
    case State::VehicleSelect:
      state = State::Main;
      prevVehicleIndex = vehicleIndex;
      // Browsing alone does not choose a vehicle, so the stored one comes back on show. With
      // nothing stored, StoredInt gives 0, the first vehicle. prevVehicleIndex is set beforehand
      // so that CycleVehicles can pass on the angle of the one just left.
      vehicleIndex = StoredInt("SelectedVehicle");
      if (!At(menuVehicles, vehicleIndex)) vehicleIndex = 0;
      CycleVehicles();
      break;
    case State::TrackSelect:
      state = State::Main;
      break;
    case State::Customize:
      // Leaving without buying drops the selection and takes the preview off the vehicle. Callers
      // that want to keep a choice must therefore save it before they call Back.
      ClearCart();
      ShowStoredLook(vehicleIndex);
      state = State::VehicleSelect;
      break;
    case State::Settings:
      state = previousState;
      break;
    case State::Loading:
      // The track is on its way; there is no going back from here.
      break;
  }
  UpdateUI();
}

void MenuManager::ChooseVehicle() {
  const MenuVehicle* vehicle = At(menuVehicles, vehicleIndex);
  // Only an owned vehicle can be the one the player races.
  if (vehicle && vehicle->unlocked) StoreInt("SelectedVehicle", vehicleIndex);
  // Back reads "SelectedVehicle" again, so the store has to come first. For a vehicle not owned
  // nothing was stored, and Back returns to the earlier choice.
  Back();
}

void MenuManager::NextArrow() {
  PlayButtonSound();
  if (state == State::VehicleSelect) {
    // Taken before the step, so CycleVehicles knows which vehicle's angle to carry over.
    prevVehicleIndex = vehicleIndex;
    vehicleIndex = Wrap(vehicleIndex + 1, static_cast<int>(menuVehicles.size()));
    CycleVehicles();
  } else if (state == State::TrackSelect) {
    trackIndex = Wrap(trackIndex + 1, static_cast<int>(menuTracks.size()));
    // Each track carries its own race type and difficulty, so the steppers are reset whenever
    // another one comes on show.
    SyncTrackSettings();
  }
  UpdateUI();
}

void MenuManager::PreviousArrow() {
  PlayButtonSound();
  if (state == State::VehicleSelect) {
    prevVehicleIndex = vehicleIndex;
    vehicleIndex = Wrap(vehicleIndex - 1, static_cast<int>(menuVehicles.size()));
    CycleVehicles();
  } else if (state == State::TrackSelect) {
    trackIndex = Wrap(trackIndex - 1, static_cast<int>(menuTracks.size()));
    SyncTrackSettings();
  }
  UpdateUI();
}

// Null for an index outside the list as well as for an entry with no object set; callers have to
// test for it.
engine::SceneObject* MenuManager::DisplayVehicle(int index) const {
  if (index < 0 || index >= static_cast<int>(menuVehicles.size())) return nullptr;
  return menuVehicles[index].vehicle.get();
}

void MenuManager::CycleVehicles() {
  const engine::SceneObject* previous = DisplayVehicle(prevVehicleIndex);
  // Read from the vehicle being left, before the loop switches objects on and off.
  const engine::Quat turned = previous ? previous->transform().rotation() : engine::Quat{};
  for (int k = 0; k < static_cast<int>(menuVehicles.size()); ++k) {
    // Visits the whole list and not just the old and new entries, so displays that the scene left
    // active are hidden too.
    if (engine::SceneObject* display = DisplayVehicle(k)) display->SetActive(k == vehicleIndex);
  }
  // The turntable keeps its angle from one bus to the next.
  if (engine::SceneObject* current = DisplayVehicle(vehicleIndex); current && previous) {
    current->transform().SetRotation(turned);
  }
}

// ---- race settings ----------------------------------------------------------------------------

MenuManager::MenuVehicle* MenuManager::CurrentVehicle() { return At(menuVehicles, vehicleIndex); }
// Null when the index does not fit, as with an empty list, so the result has to be tested before
// use.
MenuManager::MenuTrack* MenuManager::CurrentTrack() { return At(menuTracks, trackIndex); }

void MenuManager::SyncTrackSettings() {
  // The steppers start from what the track on show has, not from the last track's.
  if (const MenuTrack* track = CurrentTrack()) {
    // The steppers count from 1 while the enums count from 0: race type 2 shows as stepper 3, and
    // the Adjust methods subtract the 1 again.
    raceTypeIndex = static_cast<int>(track->raceType) + 1;
    aiDiffIndex = static_cast<int>(track->aiDifficulty) + 1;
  }
}

void MenuManager::AdjustRaceType(int by) {
  // std::clamp needs a lower bound no higher than the upper one, hence the inner max: a raceTypes
  // of 0 still leaves the range 1 to 1. With raceTypes at 4, a step up from 4 stays at 4, which is
  // enum value 3.
  raceTypeIndex = std::clamp(raceTypeIndex + by, 1, std::max(1, raceTypes));
  if (MenuTrack* track = CurrentTrack()) track->raceType = static_cast<RaceManager::RaceType>(raceTypeIndex - 1);
  UpdateUI();
}

void MenuManager::AdjustLaps(int by) {
  // The new value lives in the menu's own track entry and reaches the store when Play runs.
  if (MenuTrack* track = CurrentTrack()) track->laps = std::clamp(track->laps + by, 1, 1000);
  UpdateUI();
}

void MenuManager::AdjustAiCount(int by) {
  // Zero opponents is allowed. maxOpponents must not be negative, as the clamp needs its upper
  // bound at or above 0.
  if (MenuTrack* track = CurrentTrack()) track->aiCount = std::clamp(track->aiCount + by, 0, maxOpponents);
  UpdateUI();
}

void MenuManager::AdjustAiDifficulty(int by) {
  // The stepper's 1 to 4 stand for the enum values 0 to 3. A further difficulty would need this
  // limit raised as well as a text in DifficultyText.
  aiDiffIndex = std::clamp(aiDiffIndex + by, 1, 4);
  if (MenuTrack* track = CurrentTrack()) {
    track->aiDifficulty = static_cast<OpponentControl::AiDifficulty>(aiDiffIndex - 1);
  }
  UpdateUI();
}

// ---- buying -----------------------------------------------------------------------------------

int MenuManager::BuyPrice() const {
  switch (state) {
    case State::VehicleSelect:
      return vehicleIndex >= 0 && vehicleIndex < static_cast<int>(menuVehicles.size()) ? menuVehicles[vehicleIndex].price
                                                                                       : 0;
    case State::TrackSelect:
      return trackIndex >= 0 && trackIndex < static_cast<int>(menuTracks.size()) ? menuTracks[trackIndex].price : 0;
    // The total that DrawCustomizePage last worked out, so a change to one of the part prices
    // counts here after UpdateUI has run.
    case State::Customize: return incartCr;
    default: return 0;
  }
}

// Charges nothing: it picks the texts for the page and opens the prompt, leaving the purchase to
// AcceptPrompt. On a page with nothing for sale it returns before any prompt appears.
void MenuManager::Buy() {
  PlayButtonSound();
  const char* what = nullptr;
  const char* question = nullptr;
  switch (state) {
    case State::VehicleSelect:
      what = "You do not have enough currency to buy this vehicle";
      question = "Do you really want to purchase this vehicle?";
      break;
    case State::TrackSelect:
      what = "You do not have enough currency to buy this track";
      question = "Do you really want to purchase this track?";
      break;
    case State::Customize:
      what = "You do not have enough currency to make this purchase";
      question = "Do you really want to make this purchase?";
      break;
    default: return;
  }
  // Having exactly the price is enough: 500 in currency buys an item at 500 and leaves 0.
  const bool enough = PlayerData::currency >= BuyPrice();
  ShowPrompt(enough ? "CONFIRM ACTION" : "NOT ENOUGH CURRENCY", enough ? question : what, enough);
}

void MenuManager::ShowPrompt(const std::string& title, const std::string& text, bool enough) {
  // One panel serves both cases. When the player can pay, accept goes on to the purchase; when
  // not, it just closes the panel, and the cancel button is hidden as there is nothing to decide.
  Wire(accept, object(), enough ? "AcceptPrompt" : "ClosePromptPanel");
  Wire(cancel, object(), "ClosePromptPanel");
  Show(cancel, enough);
  Write(promptTitle, title);
  Write(promptText, text);
  Show(promptPanel, true);
}

void MenuManager::AcceptPrompt() {
  // Nothing is charged that the player cannot pay, whoever calls.
  if (PlayerData::currency < BuyPrice()) return ClosePromptPanel();
  // Goes by the page still open behind the prompt, so the state must not change between Buy and
  // here.
  switch (state) {
    case State::VehicleSelect:
      if (MenuVehicle* vehicle = CurrentVehicle()) {
        PlayerData::DeductCurrency(vehicle->price);
        // The flag updates the page at once, and the stored key makes the purchase last into the
        // next start, where LoadValues reads it.
        vehicle->unlocked = true;
        StoreInt(vehicle->name + "Unlocked", 1);
      }
      break;
    case State::TrackSelect:
      if (MenuTrack* track = CurrentTrack()) {
        PlayerData::DeductCurrency(track->price);
        track->unlocked = true;
        StoreInt(track->name + "Unlocked", 1);
      }
      break;
    case State::Customize:
      // The charge and both Apply calls must come before Back, which empties the cart: after it
      // the total would be 0 and both selections -1. Chosen items already owned are applied here
      // too, having added 0 to the total.
      PlayerData::DeductCurrency(incartCr);
      if (selectedColorID >= 0) ApplyColor(selectedColorID, vehicleIndex);
      if (selectedRimID >= 0) ApplyRim(selectedRimID, vehicleIndex);
      Back();
      break;
    default: break;
  }
  UpdateUI();
  ClosePromptPanel();
}

void MenuManager::ClosePromptPanel() {
  // Runs after an accepted purchase as well as after a cancelled one. For a purchase on the
  // customize page Back has already moved the state on, so the cart test below does not apply.
  Show(promptPanel, false);
  // The selection goes, and with it what the cart charges for: a cart left with a total and
  // nothing in it would take the currency for nothing at the next BUY.
  if (state == State::Customize) ClearCart();
  selectedColorID = selectedRimID = selectedUpgradeID = -1;
  lastColTex.clear();
  lastRimTex.clear();
  // A preview the player did not buy goes back to what the bus wears.
  ShowStoredLook(vehicleIndex);
  UpdateUI();
}

// ---- paint shop -------------------------------------------------------------------------------

void MenuManager::ClearCart() {
  // The part prices must go along with the total, because DrawCustomizePage adds them up again at
  // each redraw. Neither the display nor the page is touched here; callers restore the look and
  // call UpdateUI themselves.
  incartCr = bodyColPrice = rimPrice = upgradePrice = 0;
  selectedColorID = selectedRimID = selectedUpgradeID = -1;
}

void MenuManager::RefreshCustomizeOwnership() {
  const MenuVehicle* vehicle = CurrentVehicle();
  if (!vehicle) return;
  for (VisualUpgrade& color : bodyColors) {
    // The key joins the colour's ID and the vehicle's name, such as "BodyColor3Bus", and must be
    // built just as ApplyColor builds it. A missing key reads as 0 and so as not owned.
    color.unlocked = StoredInt("BodyColor" + std::to_string(color.ID) + vehicle->name) == 1;
  }
  for (VisualUpgrade& rim : rims) rim.unlocked = StoredInt("VehicleRim" + std::to_string(rim.ID) + vehicle->name) == 1;
}

// Takes an item's ID but remembers its place in the list: with IDs 10, 20 and 30, picking 20 sets
// selectedColorID to 1. An unknown ID leaves the selection as it was.
void MenuManager::SelectColor(int ID) {
  for (int k = 0; k < static_cast<int>(bodyColors.size()); ++k) {
    if (bodyColors[k].ID != ID) continue;
    selectedColorID = k;
    // Overwritten and not added to, so trying a second colour replaces the first one's price in
    // the cart. An owned colour costs 0.
    bodyColPrice = bodyColors[k].unlocked ? 0 : bodyColors[k].price;
    // A preview alone, with nothing saved. The rim being tried is passed along because ShowLook
    // starts again from the stored look and would drop it otherwise.
    ShowLook(vehicleIndex, k, selectedRimID >= 0 ? selectedRimID : -1);
    break;
  }
  PlayButtonSound();
  UpdateUI();
}

void MenuManager::SelectRim(int ID) {
  // Works as SelectColor does, with the roles swapped: the index is kept, the price replaces the
  // last rim's, and the colour being tried stays on.
  for (int k = 0; k < static_cast<int>(rims.size()); ++k) {
    if (rims[k].ID != ID) continue;
    selectedRimID = k;
    rimPrice = rims[k].unlocked ? 0 : rims[k].price;
    ShowLook(vehicleIndex, selectedColorID >= 0 ? selectedColorID : -1, k);
    break;
  }
  PlayButtonSound();
  UpdateUI();
}

// Records the colour as owned and as the one this vehicle wears. It takes no payment and checks
// none, so callers settle that first. An index outside either list changes nothing.
void MenuManager::ApplyColor(int color, int vehicle) {
  VisualUpgrade* item = At(bodyColors, color);
  const MenuVehicle* target = At(menuVehicles, vehicle);
  if (!item || !target) return;
  item->unlocked = true;
  const std::string owned = "BodyColor" + std::to_string(item->ID) + target->name;
  if (!Stored(owned)) StoreInt(owned, 1);
  // The current colour is saved as its list index while ownership is saved by ID. Reordering
  // bodyColors therefore changes which colour a saved choice means, though not which ones are
  // owned.
  StoreInt("CurrentBodyColor" + target->name, color);
}

// The rim's counterpart of ApplyColor, with the same split: ownership goes by ID, the current
// choice by list index.
void MenuManager::ApplyRim(int rim, int vehicle) {
  VisualUpgrade* item = At(rims, rim);
  const MenuVehicle* target = At(menuVehicles, vehicle);
  if (!item || !target) return;
  item->unlocked = true;
  const std::string owned = "VehicleRim" + std::to_string(item->ID) + target->name;
  if (!Stored(owned)) StoreInt(owned, 1);
  StoreInt("CurrentRim" + target->name, rim);
}

// Draws a look on the display vehicle without saving it; -1 for colour or rim means that part is
// not being tried on. A vehicle without a display object or a VehicleLook is left alone.
void MenuManager::ShowLook(int vehicle, int color, int rim) {
  engine::SceneObject* display = DisplayVehicle(vehicle);
  VehicleLook* look = display ? display->GetComponent<VehicleLook>() : nullptr;
  if (!look) return;
  // What is not being tried on stays as the bus wears it.
  look->ApplyStoredLook();
  if (color >= 0) look->ApplyBodyColor(color);
  if (rim >= 0) look->ApplyRim(rim);
}

// With both parts at -1, ShowLook does no more than put the stored look back.
void MenuManager::ShowStoredLook(int vehicle) { ShowLook(vehicle, -1, -1); }

void MenuManager::ApplyCustomizationChanges() {
  // The free way out of the paint shop: DrawCustomizePage offers the apply button at a total of 0,
  // so no charge is made. Saving comes before Back, which clears the selection and then shows the
  // stored look.
  if (selectedColorID >= 0) ApplyColor(selectedColorID, vehicleIndex);
  if (selectedRimID >= 0) ApplyRim(selectedRimID, vehicleIndex);
  Back();
}

void MenuManager::RevertCustomizationChanges() {
  // Unlike Back, this keeps the player on the customize page, with an empty cart.
  ClearCart();
  ShowStoredLook(vehicleIndex);
  UpdateUI();
}

// ---- settings ---------------------------------------------------------------------------------

void MenuManager::SetGraphicsQuality(int level) {
  // The level may come from the store, so a number outside the range is pulled to the nearest end
  // before it is used and saved again.
  level = std::clamp(level, static_cast<int>(GraphicsQuality::Low), static_cast<int>(GraphicsQuality::High));
  // Without notify, because the dropdown's change event itself leads here.
  if (graphicLevel) graphicLevel->SetValueWithoutNotify(level);
  // The renderer takes a new level at once; there is nothing costly to put off until later, so
  // applyExpensiveGraphicChanges changes nothing here.
  engine::Graphics::SetQuality(GraphicsQuality::SettingsFor(level));
  StoreInt("GraphicLevel", level);
}

void MenuManager::GetGrahicLevelFromDropdown(int level) { SetGraphicsQuality(level); }

void MenuManager::SetMasterVolFromSlider(float volume) {
  // Saved before SetVolume is called, which is handed no volume of its own.
  if (engine::Prefs* prefs = Store()) prefs->SetFloat("MasterVolume", volume);
  if (SoundManager* sound = SoundManager::instance.get()) sound->SetVolume();
}

void MenuManager::SetPlayerNameFromInputField(std::string name) { StoreString("PlayerName", name); }

// The two steering toggles act as a pair: each method sets both, without notify, so that one does
// not set off the other's events. MobileControlManager compares the stored word exactly, so
// "Touch" and "Tilt" must keep their spelling.
void MenuManager::ToggleTouchControl() {
  if (mobileTouchSteer) mobileTouchSteer->SetIsOnWithoutNotify(true);
  if (mobileTiltSteer) mobileTiltSteer->SetIsOnWithoutNotify(false);
  StoreString("MobileControlType", "Touch");
}

void MenuManager::ToggleTiltControl() {
  if (mobileTouchSteer) mobileTouchSteer->SetIsOnWithoutNotify(false);
  if (mobileTiltSteer) mobileTiltSteer->SetIsOnWithoutNotify(true);
  StoreString("MobileControlType", "Tilt");
}

// Stored as a word and not a number; LoadValues compares it with "True", so any other text reads
// as off.
void MenuManager::ToggleAutoAccel(bool on) { StoreString("AutoAcceleration", on ? "True" : "False"); }

// ---- the race ---------------------------------------------------------------------------------

void MenuManager::Play() {
  const MenuVehicle* vehicle = CurrentVehicle();
  const MenuTrack* track = CurrentTrack();
  // Only what the player owns goes racing.
  if (!vehicle || !track || !vehicle->unlocked || !track->unlocked) return;
  state = State::Loading;
  UpdateUI();
  // The settings are written before the load begins, so they are in the store by the time the
  // track's scene starts. The vehicle goes in by its resourceName, not by the name shown in the
  // menu.
  StoreString("PlayerVehicle", vehicle->resourceName);
  StoreString("RaceType", RaceTypeName(track->raceType));
  StoreString("AiDifficulty", DifficultyText(track->aiDifficulty));
  StoreInt("Opponents", track->aiCount);
  StoreInt("Laps", track->laps);
  // Emptied first so that the bar does not show the end of an earlier, failed load.
  if (loadingBar) loadingBar->SetFillAmount(0);
  // Keeping the handle is what lets FollowLoad move the bar and return to the track page on
  // failure.
  async = engine::Scenes::LoadInBackground(track->sceneName);
}

void MenuManager::OpenMainMenu() {
  PlayButtonSound();
  engine::Scenes::Load("MainMenu");
}

// ---- redraw -----------------------------------------------------------------------------------

void MenuManager::UpdateUI() {
  // Redraws from the current state and indices, not from what changed, so it can be called at any
  // time and as often as needed. Code that changes what a page shows has to call it afterwards.
  Write(playerCurrency, FormatCurrency(PlayerData::currency) + " Cr");
  Show(cart, state == State::Customize);
  const bool arrows = state == State::VehicleSelect || state == State::TrackSelect;
  Show(nextArrow, arrows);
  Show(prevArrow, arrows);
  Show(vehicleStats, state == State::VehicleSelect || state == State::Customize);

  // The state has one value at a time, so at most one of these panels is on.
  Show(mainPanel, state == State::Main);
  Show(vehicleSelectPanel, state == State::VehicleSelect);
  Show(trackSelectPanel, state == State::TrackSelect);
  Show(customizePanel, state == State::Customize);
  Show(settingsPanel, state == State::Settings);
  Show(loadingPanel, state == State::Loading);

  switch (state) {
    case State::Main:
      // The price and the lock are shared by several pages, so the main page has to clear what the
      // last one left.
      Write(itemPrice, "");
      Show(locked, false);
      // The main page carries its own title.
      Write(menuState, "");
      break;
    case State::VehicleSelect: DrawVehiclePage(); break;
    case State::TrackSelect: DrawTrackPage(); break;
    case State::Customize: DrawCustomizePage(); break;
    case State::Settings: Write(menuState, "SETTINGS"); break;
    case State::Loading: break;
  }
}

void MenuManager::DrawVehiclePage() {
  const MenuVehicle* vehicle = CurrentVehicle();
  if (!vehicle) return;
  Write(vehicleName, vehicle->name);
  Write(itemPrice, vehicle->unlocked ? "" : FormatCurrency(vehicle->price) + " Cr");
  Show(locked, !vehicle->unlocked);
  // Select and customize stand against buy: an owned vehicle offers the first two, a locked one
  // just the purchase.
  Show(selectVehicleButton, vehicle->unlocked);
  Show(customizeButton, vehicle->unlocked);
  Show(buyVehicleButton, !vehicle->unlocked);
  Write(menuState, "VEHICLE SELECT");
}

void MenuManager::DrawTrackPage() {
  const MenuTrack* track = CurrentTrack();
  if (!track) return;
  Write(trackName, track->name);
  Write(trackLength, track->trackLength);
  // A track without a picture keeps the one before.
  if (trackImage && !track->image.empty()) trackImage->sprite = track->image;
  Write(raceType, RaceTypeCaption(track->raceType));
  Write(lapCount, std::to_string(track->laps));
  Write(aiCount, std::to_string(track->aiCount));
  Write(aiDifficulty, DifficultyText(track->aiDifficulty));
  Write(itemPrice, track->unlocked ? "" : FormatCurrency(track->price) + " Cr");
  Show(locked, !track->unlocked);
  Show(raceButton, track->unlocked);
  Show(buyTrackButton, !track->unlocked);
  const engine::Prefs* prefs = Store();
  // Built from the scene's name, so changing the track's displayed name keeps its record. The time
  // is stored as finished text and shown as it stands.
  const std::string key = "BestTime" + track->sceneName;
  Write(bestTime, prefs && prefs->HasKey(key) ? prefs->GetString(key) : "--:--:--");
  Write(menuState, "TRACK SELECT");
}

void MenuManager::DrawCustomizePage() {
  // The total is worked out here and nowhere else: an unowned colour at 300 and an owned rim at 0
  // give 300. BuyPrice and AcceptPrompt rely on this figure, so a changed selection needs a redraw
  // before it can be charged.
  incartCr = bodyColPrice + rimPrice + upgradePrice;
  for (auto* items : {&bodyColors, &rims}) {
    for (const VisualUpgrade& item : *items) Write(item.priceText, item.unlocked ? "Owned" : FormatCurrency(item.price));
  }
  Show(colorsPanel, true);
  const bool chosen = selectedColorID >= 0 || selectedRimID >= 0 || selectedUpgradeID >= 0;
  // Apply and buy exclude each other. An owned colour alone totals 0 and offers apply; add a rim
  // at 200 and the total turns the offer into buy, which covers both. With nothing chosen neither
  // shows.
  Show(apply, incartCr == 0 && chosen);
  Show(buy, incartCr > 0);
  Write(itemPrice, FormatCurrency(incartCr) + " Cr");
  Write(menuState, "CUSTOMIZE");
}

// ---- description ------------------------------------------------------------------------------

void MenuManager::MenuVehicle::Describe(engine::TypeBuilder<MenuVehicle>& type) {
  // The strings stand apart from the C++ names: renaming a member leaves its registered name as it
  // is, while changing a string changes the name the field is known by.
  type.Field("name", &MenuVehicle::name);
  type.Field("resourceName", &MenuVehicle::resourceName);
  type.Field("vehicle", &MenuVehicle::vehicle);
  type.Field("price", &MenuVehicle::price);
  type.Field("unlocked", &MenuVehicle::unlocked);
  type.Field("speed", &MenuVehicle::speed);
  type.Field("acceleration", &MenuVehicle::acceleration);
  type.Field("handling", &MenuVehicle::handling);
  type.Field("braking", &MenuVehicle::braking);
}

void MenuManager::MenuTrack::Describe(engine::TypeBuilder<MenuTrack>& type) {
  type.Field("name", &MenuTrack::name);
  type.Field("trackLength", &MenuTrack::trackLength);
  type.Field("sceneName", &MenuTrack::sceneName);
  type.Field("image", &MenuTrack::image);
  type.Field("raceType", &MenuTrack::raceType);
  type.Field("aiDifficulty", &MenuTrack::aiDifficulty);
  type.Field("laps", &MenuTrack::laps);
  type.Field("aiCount", &MenuTrack::aiCount);
  type.Field("price", &MenuTrack::price);
  type.Field("unlocked", &MenuTrack::unlocked);
}

void MenuManager::CustomizeItem::Describe(engine::TypeBuilder<CustomizeItem>& type) {
  type.Field("name", &CustomizeItem::name);
  type.Field("ID", &CustomizeItem::ID);
  type.Field("price", &CustomizeItem::price);
  type.Field("priceText", &CustomizeItem::priceText);
  type.Field("unlocked", &CustomizeItem::unlocked);
}

void MenuManager::BodyColorAndRims::Describe(engine::TypeBuilder<BodyColorAndRims>& type) {
  type.Field("vehicle_name", &BodyColorAndRims::vehicle_name);
  type.Field("texture", &BodyColorAndRims::texture);
}

void MenuManager::VisualUpgrade::Describe(engine::TypeBuilder<VisualUpgrade>& type) {
  // The address of an inherited member has the base class's type, so the casts turn it into a
  // member pointer of VisualUpgrade. The last field is the type's own and needs none.
  type.Field("name", static_cast<std::string VisualUpgrade::*>(&VisualUpgrade::name));
  type.Field("ID", static_cast<int VisualUpgrade::*>(&VisualUpgrade::ID));
  type.Field("price", static_cast<int VisualUpgrade::*>(&VisualUpgrade::price));
  type.Field("priceText", static_cast<engine::Ref<engine::ui::Text> VisualUpgrade::*>(&VisualUpgrade::priceText));
  type.Field("unlocked", static_cast<bool VisualUpgrade::*>(&VisualUpgrade::unlocked));
  type.Field("visualUpgrade", &VisualUpgrade::visualUpgrade);
}

void MenuManager::VehicleUpgrade::Describe(engine::TypeBuilder<VehicleUpgrade>& type) {
  type.Field("vehicle_name", &VehicleUpgrade::vehicle_name);
  type.Field("speed", &VehicleUpgrade::speed);
  type.Field("acceleration", &VehicleUpgrade::acceleration);
  type.Field("handling", &VehicleUpgrade::handling);
  type.Field("braking", &VehicleUpgrade::braking);
}

void MenuManager::Describe(engine::TypeBuilder<MenuManager>& type) {
  // Registered, but OnStart sets it to Main, so another starting value does not last.
  type.Field("state", &MenuManager::state);
  type.Field("menuVehicles", &MenuManager::menuVehicles);
  type.Field("menuTracks", &MenuManager::menuTracks);
  type.Field("bodyColors", &MenuManager::bodyColors);
  type.Field("rims", &MenuManager::rims);
  type.Field("mainPanel", &MenuManager::mainPanel);
  type.Field("vehicleSelectPanel", &MenuManager::vehicleSelectPanel);
  type.Field("trackSelectPanel", &MenuManager::trackSelectPanel);
  type.Field("customizePanel", &MenuManager::customizePanel);
  type.Field("vehicleStats", &MenuManager::vehicleStats);
  type.Field("settingsPanel", &MenuManager::settingsPanel);
  type.Field("promptPanel", &MenuManager::promptPanel);
  type.Field("loadingPanel", &MenuManager::loadingPanel);
  type.Field("playerCurrency", &MenuManager::playerCurrency);
  type.Field("menuState", &MenuManager::menuState);
  type.Field("vehicleName", &MenuManager::vehicleName);
  type.Field("selectVehicleButton", &MenuManager::selectVehicleButton);
  type.Field("buyVehicleButton", &MenuManager::buyVehicleButton);
  type.Field("customizeButton", &MenuManager::customizeButton);
  type.Field("speed", &MenuManager::speed);
  type.Field("accel", &MenuManager::accel);
  type.Field("handling", &MenuManager::handling);
  type.Field("braking", &MenuManager::braking);
  type.Field("trackImage", &MenuManager::trackImage);
  type.Field("trackName", &MenuManager::trackName);
  type.Field("raceType", &MenuManager::raceType);
  type.Field("lapCount", &MenuManager::lapCount);
  type.Field("aiCount", &MenuManager::aiCount);
  type.Field("aiDifficulty", &MenuManager::aiDifficulty);
  type.Field("bestTime", &MenuManager::bestTime);
  type.Field("trackLength", &MenuManager::trackLength);
  type.Field("raceButton", &MenuManager::raceButton);
  type.Field("buyTrackButton", &MenuManager::buyTrackButton);
  type.Field("apply", &MenuManager::apply);
  type.Field("buy", &MenuManager::buy);
  type.Field("colorsPanel", &MenuManager::colorsPanel);
  type.Field("incartCr", &MenuManager::incartCr);
  type.Field("bodyColPrice", &MenuManager::bodyColPrice);
  type.Field("rimPrice", &MenuManager::rimPrice);
  type.Field("upgradePrice", &MenuManager::upgradePrice);
  type.Field("selectedColorID", &MenuManager::selectedColorID);
  type.Field("selectedRimID", &MenuManager::selectedRimID);
  type.Field("selectedUpgradeID", &MenuManager::selectedUpgradeID);
  type.Field("playerName", &MenuManager::playerName);
  type.Field("masterVolume", &MenuManager::masterVolume);
  type.Field("graphicLevel", &MenuManager::graphicLevel);
  type.Field("mobileTouchSteer", &MenuManager::mobileTouchSteer);
  type.Field("mobileTiltSteer", &MenuManager::mobileTiltSteer);
  type.Field("mobileAutoAcceleration", &MenuManager::mobileAutoAcceleration);
  type.Field("applyExpensiveGraphicChanges", &MenuManager::applyExpensiveGraphicChanges);
  type.Field("loadingBar", &MenuManager::loadingBar);
  type.Field("promptTitle", &MenuManager::promptTitle);
  type.Field("promptText", &MenuManager::promptText);
  type.Field("accept", &MenuManager::accept);
  type.Field("cancel", &MenuManager::cancel);
  type.Field("itemPrice", &MenuManager::itemPrice);
  type.Field("locked", &MenuManager::locked);
  type.Field("cart", &MenuManager::cart);
  type.Field("nextArrow", &MenuManager::nextArrow);
  type.Field("prevArrow", &MenuManager::prevArrow);
  type.Field("autoRotateVehicles", &MenuManager::autoRotateVehicles);
  type.Field("rotateVehicleByDrag", &MenuManager::rotateVehicleByDrag);
  type.Field("rotateSpeed", &MenuManager::rotateSpeed);
  type.Field("maxOpponents", &MenuManager::maxOpponents);
  type.Field("raceTypes", &MenuManager::raceTypes);
  // A starting value that LoadValues replaces when a vehicle choice is stored, or when the index
  // does not fit the list.
  type.Field("vehicleIndex", &MenuManager::vehicleIndex);
  type.Field("prevVehicleIndex", &MenuManager::prevVehicleIndex);
  type.Field("trackIndex", &MenuManager::trackIndex);
  type.Field("raceTypeIndex", &MenuManager::raceTypeIndex);
  type.Field("aiDiffIndex", &MenuManager::aiDiffIndex);
  type.Method("VehicleSelect", &MenuManager::VehicleSelect);
  type.Method("TrackSelect", &MenuManager::TrackSelect);
  type.Method("Customize", &MenuManager::Customize);
  type.Method("Settings", &MenuManager::Settings);
  type.Method("Back", &MenuManager::Back);
  type.Method("NextArrow", &MenuManager::NextArrow);
  type.Method("PreviousArrow", &MenuManager::PreviousArrow);
  type.Method("ChooseVehicle", &MenuManager::ChooseVehicle);
  type.Method("Buy", &MenuManager::Buy);
  // ShowPrompt wires this method and ClosePromptPanel to the prompt's buttons by these names, so
  // the strings have to stay equal to the ones there.
  type.Method("AcceptPrompt", &MenuManager::AcceptPrompt);
  type.Method("ClosePromptPanel", &MenuManager::ClosePromptPanel);
  type.Method("Play", &MenuManager::Play);
  // The four Adjust methods take the step as their argument, so one method serves both directions,
  // with 1 for up and -1 for down.
  type.Method("AdjustRaceType", &MenuManager::AdjustRaceType);
  type.Method("AdjustLaps", &MenuManager::AdjustLaps);
  type.Method("AdjustAiCount", &MenuManager::AdjustAiCount);
  type.Method("AdjustAiDifficulty", &MenuManager::AdjustAiDifficulty);
  type.Method("SelectColor", &MenuManager::SelectColor);
  type.Method("SelectRim", &MenuManager::SelectRim);
  type.Method("ApplyCustomizationChanges", &MenuManager::ApplyCustomizationChanges);
  type.Method("RevertCustomizationChanges", &MenuManager::RevertCustomizationChanges);
  type.Method("ToggleTouchControl", &MenuManager::ToggleTouchControl);
  type.Method("ToggleTiltControl", &MenuManager::ToggleTiltControl);
  type.Method("OpenMainMenu", &MenuManager::OpenMainMenu);
  // These last four are the names BindSettings passes to Listen, and each takes the new value from
  // its control.
  type.Method("SetMasterVolFromSlider", &MenuManager::SetMasterVolFromSlider);
  type.Method("SetPlayerNameFromInputField", &MenuManager::SetPlayerNameFromInputField);
  type.Method("GetGrahicLevelFromDropdown", &MenuManager::GetGrahicLevelFromDropdown);
  type.Method("ToggleAutoAccel", &MenuManager::ToggleAutoAccel);
}
