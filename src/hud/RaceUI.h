#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"

class RankManager;

// The race HUD and its result screens: the texts of each race type redrawn every frame, the
// vehicle gauges, the panel of each race state, the grid, standings and results lists, the
// message and drift-status lines, the fades, and the pause, restart and exit controls.
class RaceUI : public engine::Component {
 public:
  // One row of a racer list (grid, live standings, results), row 0 at the top.
  struct RacerInfoUI {
    engine::Ref<engine::ui::Text> position;
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> vehicleName;
    engine::Ref<engine::ui::Text> bestLapTime;
    engine::Ref<engine::ui::Text> totalTime;

    static void Describe(engine::TypeBuilder<RacerInfoUI>& type);
  };

  struct RacingUI {
    engine::Ref<engine::ui::Text> rank;
    engine::Ref<engine::ui::Text> lap;
    engine::Ref<engine::ui::Text> currentLapTime;
    engine::Ref<engine::ui::Text> previousLapTime;
    engine::Ref<engine::ui::Text> bestLapTime;
    engine::Ref<engine::ui::Text> totalTime;
    engine::Ref<engine::ui::Text> countdown;
    engine::Ref<engine::ui::Text> raceInfo;
    engine::Ref<engine::ui::Text> finishedText;
    std::vector<RacerInfoUI> inRaceStandings;
    engine::Color playerColor{0, 1, 0, 1};
    engine::Color normalColor{1, 1, 1, 1};
    engine::Ref<engine::ui::Text> wrongwayText;
    engine::Ref<engine::ui::Image> wrongwayImage;

    static void Describe(engine::TypeBuilder<RacingUI>& type);
  };

  struct DriftingUI {
    engine::Ref<engine::SceneObject> driftPanel;
    engine::Ref<engine::ui::Text> totalDriftPoints;
    engine::Ref<engine::ui::Text> currentDriftPoints;
    engine::Ref<engine::ui::Text> driftMultiplier;
    engine::Ref<engine::ui::Text> driftStatus;
    engine::Ref<engine::ui::Text> goldPoints;
    engine::Ref<engine::ui::Text> silverPoints;
    engine::Ref<engine::ui::Text> bronzePoints;

    static void Describe(engine::TypeBuilder<DriftingUI>& type);
  };

  struct VehicleUI {
    engine::Ref<engine::ui::Text> currentSpeed;
    engine::Ref<engine::ui::Text> currentGear;
    engine::Ref<engine::ui::Image> nitroBar;
    engine::Ref<engine::ui::TextMesh> speedText3D;
    engine::Ref<engine::ui::TextMesh> gearText3D;
    engine::Ref<engine::SceneObject> needle;
    float minNeedleAngle = -20;
    float maxNeedleAngle = 220;
    float rotationMultiplier = 0.85f;
    float needleRotation = 0;

    static void Describe(engine::TypeBuilder<VehicleUI>& type);
  };

  struct DriftResults {
    engine::Ref<engine::ui::Text> totalPoints;
    engine::Ref<engine::ui::Text> driftRaceTime;
    engine::Ref<engine::ui::Text> bestDrift;
    engine::Ref<engine::ui::Text> longestDrift;
    engine::Ref<engine::ui::Image> gold;
    engine::Ref<engine::ui::Image> silver;
    engine::Ref<engine::ui::Image> bronze;

    static void Describe(engine::TypeBuilder<DriftResults>& type);
  };

  struct Rewards {
    engine::Ref<engine::ui::Text> rewardCurrency;
    engine::Ref<engine::ui::Text> rewardVehicle;
    engine::Ref<engine::ui::Text> rewardTrack;

    static void Describe(engine::TypeBuilder<Rewards>& type);
  };

  static engine::Ref<RaceUI> instance;

  engine::Ref<Statistics> player;
  engine::Ref<DriftPointController> driftpointcontroller;
  engine::Ref<engine::SceneObject> startingGridPanel;
  std::vector<RacerInfoUI> startingGrid;
  engine::Ref<engine::SceneObject> racePanel;
  engine::Ref<engine::SceneObject> pausePanel;
  RacingUI racingUI;
  DriftingUI driftUI;
  VehicleUI vehicleUI;
  engine::Ref<engine::SceneObject> failRacePanel;
  engine::Ref<engine::ui::Text> failTitle;
  engine::Ref<engine::ui::Text> failReason;
  engine::Ref<engine::SceneObject> raceCompletePanel;
  engine::Ref<engine::SceneObject> raceResultsPanel;
  engine::Ref<engine::SceneObject> driftResultsPanel;
  std::vector<RacerInfoUI> raceResults;
  // Says so while the player's position may still change (a score others can still beat).
  engine::Ref<engine::ui::Text> provisionalText;
  DriftResults driftResults;
  Rewards rewardTexts;
  engine::Ref<engine::SceneObject> replayPanel;
  engine::Ref<engine::ui::Image> progressBar;
  // Beside the replay bar: how the replay runs ("PAUSED", "x2", "REWIND"), empty at normal speed.
  engine::Ref<engine::ui::Text> replaySpeedText;
  engine::Ref<engine::ui::Image> screenFade;
  float fadeSpeed = 0.5f;
  bool fadeOnStart = true;
  bool fadeOnExit = true;
  std::string menuScene = "Menu";
  std::vector<std::string> raceInfos;

  // Start-up and the per-frame texts.
  void ClearUI();
  void ConfigureUiBasedOnRaceType();
  void UpdateUI();
  void DefaultUI();
  void TimeTrialUI();
  void CheckpointRaceUI();
  void EliminationRaceUI();
  void DriftRaceUI();
  void VehicleGUI();
  void WrongwayUI();
  std::string GetPrevLapTime() const;
  std::string GetBestLapTime() const;

  // Where the racing HUD's texts, gauges and buttons are on a screen of this size (pixels from
  // the bottom-left): the race panel's and whatever else of the HUD shows over the race (the
  // countdown's digits), for whatever the HUD should not be hidden under (the racer labels).
  // Empty while the race panel is not up.
  const std::vector<engine::ui::Rect>& HudZones(float width, float height);

  // Panels and lists.
  void UpdateUIPanels();
  void RefreshInRaceStandings();

  // What the race flow writes.
  void ShowRaceInfo(const std::string& info, float time, engine::Color c);
  engine::Sequence RaceInfo(std::string info, float time, engine::Color c);
  engine::Sequence ShowDriftRaceInfo(std::string info, engine::Color c);
  // The drift scorer's way to the status line: the sequence above, run on the HUD.
  void StartDriftRaceInfo(const std::string& info, engine::Color c);
  void SetCountDownText(const std::string& value);
  void SetFinishedText(const std::string& word);
  void DisableRacePanelChildren();
  void SetFailRace(const std::string& title, const std::string& reason);
  void SetRewardText(const std::string& currency, const std::string& vehicleUnlock, const std::string& trackUnlock);
  engine::Sequence ScreenFadeOut(float speed);
  engine::Sequence ScreenFadeIn(float speed, std::string scene);
  // Starts the fade from black by name, as the replay restart does.
  void StartScreenFadeOut(float speed);

  // The screen's controls.
  void PauseResume();
  void Restart();
  void Exit();
  // The starting grid's control: the race manager's countdown after `time` seconds, run here.
  void StartCountDown(float time);

  // The race's way to the HUD: writes the event and shows it when a HUD exists.
  static void PostRaceInfo(const std::string& info, float time, engine::Color c);
  static void PostCountDownText(const std::string& value);

  // Whole numbers with thousands grouping ("12,500"), halves away from zero.
  static std::string FormatN0(float value);
  // A number as short as it reads back exactly: "87" for a whole one, "87.5" otherwise.
  static std::string FormatNumber(float value);

  static void Describe(engine::TypeBuilder<RaceUI>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void FindPlayer();
  void FillStartingGrid(const RankManager& ranks);
  void FillInRaceStandings(const RankManager& ranks);
  void FillRaceResults(const RankManager& ranks);
  void FillDriftResults();
  void ShowReplayProgress();
  void CheckRaceInfoList();
  // The name a racer list shows: with the summed trap speeds in a speed-trap race.
  static std::string ListedName(const Statistics& racer, float speedRecord);
  // Restart and Exit: resume a paused race, then fade out and load, or load at once.
  void LeaveFor(const std::string& scene);

  // A fade to black is on its way to another scene: further presses change nothing.
  bool leaving_ = false;
  // HudZones of this frame and screen size.
  std::vector<engine::ui::Rect> zones_;
  long long zonesFrame_ = -1;
  engine::Vec2 zonesScreen_{0, 0};
  // The scene structure the 3D speed and gear texts were last looked for in.
  unsigned long long texts3DSoughtAt_ = ~0ull;
  // The drift status showing now, so a newer status can end it.
  engine::SequenceId driftStatusSequence_ = 0;
};
