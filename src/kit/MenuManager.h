#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/OpponentControl.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "race/RaceManager.h"

namespace engine {
class SceneLoad;
class SceneObject;
namespace ui {
class Button;
class Dropdown;
class Image;
class InputField;
class Slider;
class Text;
class Toggle;
}  // namespace ui
}  // namespace engine

// The kit's own single-screen menu: a main page, the vehicle page with the bus on its turntable
// and its stats bars, the track page with the race settings and the best lap, the paint shop
// for body colours and rims, the settings page, and the loading page while the track loads.
// Vehicles, tracks and paint are bought with the kit currency after a confirmation prompt; the
// race gets its choices through the same stored keys the front end leaves it.
class MenuManager : public engine::Component {
 public:
  enum class State : int { Main = 0, VehicleSelect = 1, TrackSelect = 2, Customize = 3, Settings = 4, Loading = 5 };

  struct MenuVehicle {
    std::string name;          // shown, and the stem of its stored keys
    std::string resourceName;  // the vehicle template the race loads
    engine::Ref<engine::SceneObject> vehicle;  // its display model in this scene
    int price = 0;
    bool unlocked = false;
    float speed = 0;
    float acceleration = 0;
    float handling = 0;
    float braking = 0;

    static void Describe(engine::TypeBuilder<MenuVehicle>& type);
  };

  struct MenuTrack {
    std::string name;
    std::string trackLength;  // shown as it is
    std::string sceneName;    // the race scene, also the stem of its best-time key
    std::string image;        // its picture
    RaceManager::RaceType raceType = RaceManager::RaceType::Circuit;
    OpponentControl::AiDifficulty aiDifficulty = OpponentControl::AiDifficulty::Custom;
    int laps = 0;
    int aiCount = 0;
    int price = 0;
    bool unlocked = false;

    static void Describe(engine::TypeBuilder<MenuTrack>& type);
  };

  struct CustomizeItem {
    std::string name;
    int ID = 0;  // in stored keys and on the item's button
    int price = 0;
    engine::Ref<engine::ui::Text> priceText;
    bool unlocked = false;

    static void Describe(engine::TypeBuilder<CustomizeItem>& type);
  };

  struct BodyColorAndRims {
    std::string vehicle_name;
    std::string texture;

    static void Describe(engine::TypeBuilder<BodyColorAndRims>& type);
  };

  struct VisualUpgrade : CustomizeItem {
    std::vector<BodyColorAndRims> visualUpgrade;

    static void Describe(engine::TypeBuilder<VisualUpgrade>& type);
  };

  // Performance parts: kept in the data for a shop that sells them, not sold yet.
  struct VehicleUpgrade {
    std::string vehicle_name;
    float speed = 0;
    float acceleration = 0;
    float handling = 0;
    float braking = 0;

    static void Describe(engine::TypeBuilder<VehicleUpgrade>& type);
  };

  State state = State::Main;
  std::vector<MenuVehicle> menuVehicles;
  std::vector<MenuTrack> menuTracks;
  std::vector<VisualUpgrade> bodyColors;
  std::vector<VisualUpgrade> rims;

  engine::Ref<engine::SceneObject> mainPanel;
  engine::Ref<engine::SceneObject> vehicleSelectPanel;
  engine::Ref<engine::SceneObject> trackSelectPanel;
  engine::Ref<engine::SceneObject> customizePanel;
  engine::Ref<engine::SceneObject> vehicleStats;
  engine::Ref<engine::SceneObject> settingsPanel;
  engine::Ref<engine::SceneObject> promptPanel;
  engine::Ref<engine::SceneObject> loadingPanel;

  engine::Ref<engine::ui::Text> playerCurrency;
  engine::Ref<engine::ui::Text> menuState;
  engine::Ref<engine::ui::Text> vehicleName;

  engine::Ref<engine::ui::Button> selectVehicleButton;
  engine::Ref<engine::ui::Button> buyVehicleButton;
  engine::Ref<engine::ui::Button> customizeButton;

  engine::Ref<engine::ui::Image> speed;
  engine::Ref<engine::ui::Image> accel;
  engine::Ref<engine::ui::Image> handling;
  engine::Ref<engine::ui::Image> braking;

  engine::Ref<engine::ui::Image> trackImage;
  engine::Ref<engine::ui::Text> trackName;
  engine::Ref<engine::ui::Text> raceType;
  engine::Ref<engine::ui::Text> lapCount;
  engine::Ref<engine::ui::Text> aiCount;
  engine::Ref<engine::ui::Text> aiDifficulty;
  engine::Ref<engine::ui::Text> bestTime;
  engine::Ref<engine::ui::Text> trackLength;
  engine::Ref<engine::ui::Button> raceButton;
  engine::Ref<engine::ui::Button> buyTrackButton;

  engine::Ref<engine::ui::Button> apply;
  engine::Ref<engine::ui::Button> buy;
  engine::Ref<engine::SceneObject> colorsPanel;
  int incartCr = 0;
  int bodyColPrice = 0;
  int rimPrice = 0;
  int upgradePrice = 0;
  int selectedColorID = -1;
  int selectedRimID = -1;
  int selectedUpgradeID = -1;

  engine::Ref<engine::ui::InputField> playerName;
  engine::Ref<engine::ui::Slider> masterVolume;
  engine::Ref<engine::ui::Dropdown> graphicLevel;
  engine::Ref<engine::ui::Toggle> mobileTouchSteer;
  engine::Ref<engine::ui::Toggle> mobileTiltSteer;
  engine::Ref<engine::ui::Toggle> mobileAutoAcceleration;
  bool applyExpensiveGraphicChanges = false;

  engine::Ref<engine::ui::Image> loadingBar;

  engine::Ref<engine::ui::Text> promptTitle;
  engine::Ref<engine::ui::Text> promptText;
  engine::Ref<engine::ui::Button> accept;
  engine::Ref<engine::ui::Button> cancel;
  engine::Ref<engine::ui::Text> itemPrice;
  engine::Ref<engine::ui::Image> locked;
  engine::Ref<engine::ui::Image> cart;

  engine::Ref<engine::ui::Button> nextArrow;
  engine::Ref<engine::ui::Button> prevArrow;

  bool autoRotateVehicles = true;
  bool rotateVehicleByDrag = true;
  float rotateSpeed = 5.0f;  // degrees per second

  int maxOpponents = 5;
  int raceTypes = 7;

  int vehicleIndex = 0;
  int prevVehicleIndex = 0;
  int trackIndex = 0;
  int raceTypeIndex = 1;
  int aiDiffIndex = 1;

  std::shared_ptr<const engine::SceneLoad> async;
  State previousState = State::Main;
  bool raycastTarget = false;
  bool _autoRotate = false;
  float rotateDir = 1.0f;
  std::string lastColTex;
  std::string lastRimTex;

  static void Describe(engine::TypeBuilder<MenuManager>& type);

  // Buttons of the pages.
  void VehicleSelect();
  void TrackSelect();
  void Customize();
  void Settings();
  void Back();
  void NextArrow();
  void PreviousArrow();
  void ChooseVehicle();
  void Buy();
  void AcceptPrompt();
  void ClosePromptPanel();
  void Play();
  void AdjustRaceType(int by);
  void AdjustLaps(int by);
  void AdjustAiCount(int by);
  void AdjustAiDifficulty(int by);
  void SelectColor(int ID);
  void SelectRim(int ID);
  void ApplyCustomizationChanges();
  void RevertCustomizationChanges();
  void ToggleTouchControl();
  void ToggleTiltControl();
  // Leaves the kit for the game's own main menu.
  void OpenMainMenu();

  // Bound to the settings controls when the menu starts.
  void SetMasterVolFromSlider(float volume);
  void SetPlayerNameFromInputField(std::string name);
  void GetGrahicLevelFromDropdown(int level);
  void ToggleAutoAccel(bool on);

  void UpdateUI();
  void CycleVehicles();
  void SetGraphicsQuality(int level);

  // Thousands grouped with commas, no decimals: 100000 reads "100,000".
  static std::string FormatCurrency(int amount);
  static std::string RaceTypeName(RaceManager::RaceType type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void LoadValues();
  void BindSettings();
  void PlayButtonSound();
  void RotateVehicle();
  void EaseStats();
  void FollowLoad();
  void ClearCart();
  void RefreshCustomizeOwnership();
  void ApplyColor(int color, int vehicle);
  void ApplyRim(int rim, int vehicle);
  void ShowStoredLook(int vehicle);
  void ShowLook(int vehicle, int color, int rim);
  void ShowPrompt(const std::string& title, const std::string& text, bool enough);
  void SyncTrackSettings();
  int BuyPrice() const;
  MenuVehicle* CurrentVehicle();
  MenuTrack* CurrentTrack();
  engine::SceneObject* DisplayVehicle(int index) const;
  void DrawVehiclePage();
  void DrawTrackPage();
  void DrawCustomizePage();

  engine::Vec2 lastPointer_{0, 0};
};
