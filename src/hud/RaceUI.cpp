/*
 * Copies the state of the race into the HUD's texts, images and panels, and runs its timed
 * messages and screen fades. OnStart blanks the elements and sets up the panels; after that
 * OnUpdate looks for the player and, once it is found, refreshes the figures by race type and the
 * lists by race state. The panel for a state is switched in UpdateUIPanels, not on every frame.
 * Messages, countdown words and rewards are pushed in by calls, and sequences spread the timed
 * ones over several frames. Restart and Exit both go through LeaveFor.
 */
#include "hud/RaceUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "replay/ReplayManager.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"

// Filled in OnCreate and emptied in OnDestroy, so PostRaceInfo and PostCountDownText test it
// before use.
engine::Ref<RaceUI> RaceUI::instance;

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

// An element left unset is skipped, here and in both SetShown forms, so a HUD can do without the
// elements written through these helpers.
void SetText(const engine::Ref<engine::ui::Text>& element, const std::string& value) {
  if (element) element->text = value;
}

void SetShown(const engine::Ref<engine::ui::Image>& element, bool shown) {
  if (element) element->SetEnabled(shown);
}

// Switches the whole object, where the Image form above toggles the component and leaves its
// object active.
void SetShown(const engine::Ref<engine::SceneObject>& element, bool shown) {
  if (element) element->SetActive(shown);
}

// The racer in position `index` + 1 of the live ranking, or null where the list ends.
Statistics* RankedRacer(const RankManager& ranks, int index) {
  // Callers count up to totalRacers, which may run past the list, so the bounds are checked here
  // and the null result ends their loops.
  if (index < 0 || index >= static_cast<int>(ranks.racerRanks.size())) return nullptr;
  engine::SceneObject* racer = ranks.racerRanks[static_cast<size_t>(index)].racer.get();
  return racer ? racer->GetComponent<Statistics>() : nullptr;
}

// Passing an error_code keeps is_regular_file from throwing; a path that cannot be checked counts
// as a missing scene.
bool SceneExists(const std::string& name) {
  const std::filesystem::path file = engine::Engine::Current().resources().ScenePath(name);
  std::error_code ignored;
  return !file.empty() && std::filesystem::is_regular_file(file, ignored);
}

}  // namespace

// ---- records ---------------------------------------------------------------------------

void RaceUI::RacerInfoUI::Describe(engine::TypeBuilder<RacerInfoUI>& type) {
  // The strings are registered names, separate from the C++ members: renaming a member leaves its
  // registered name unchanged until the string is edited too.
  type.Field("position", &RacerInfoUI::position);
  type.Field("name", &RacerInfoUI::name);
  type.Field("vehicleName", &RacerInfoUI::vehicleName);
  type.Field("bestLapTime", &RacerInfoUI::bestLapTime);
  type.Field("totalTime", &RacerInfoUI::totalTime);
}

void RaceUI::RacingUI::Describe(engine::TypeBuilder<RacingUI>& type) {
  type.Field("rank", &RacingUI::rank);
  type.Field("lap", &RacingUI::lap);
  type.Field("currentLapTime", &RacingUI::currentLapTime);
  type.Field("previousLapTime", &RacingUI::previousLapTime);
  type.Field("bestLapTime", &RacingUI::bestLapTime);
  type.Field("totalTime", &RacingUI::totalTime);
  type.Field("countdown", &RacingUI::countdown);
  type.Field("raceInfo", &RacingUI::raceInfo);
  type.Field("finishedText", &RacingUI::finishedText);
  type.Field("inRaceStandings", &RacingUI::inRaceStandings);
  type.Field("playerColor", &RacingUI::playerColor);
  type.Field("normalColor", &RacingUI::normalColor);
  type.Field("wrongwayText", &RacingUI::wrongwayText);
  type.Field("wrongwayImage", &RacingUI::wrongwayImage);
}

void RaceUI::DriftingUI::Describe(engine::TypeBuilder<DriftingUI>& type) {
  type.Field("driftPanel", &DriftingUI::driftPanel);
  type.Field("totalDriftPoints", &DriftingUI::totalDriftPoints);
  type.Field("currentDriftPoints", &DriftingUI::currentDriftPoints);
  type.Field("driftMultiplier", &DriftingUI::driftMultiplier);
  type.Field("driftStatus", &DriftingUI::driftStatus);
  type.Field("goldPoints", &DriftingUI::goldPoints);
  type.Field("silverPoints", &DriftingUI::silverPoints);
  type.Field("bronzePoints", &DriftingUI::bronzePoints);
}

void RaceUI::VehicleUI::Describe(engine::TypeBuilder<VehicleUI>& type) {
  type.Field("currentSpeed", &VehicleUI::currentSpeed);
  type.Field("currentGear", &VehicleUI::currentGear);
  type.Field("nitroBar", &VehicleUI::nitroBar);
  type.Field("speedText3D", &VehicleUI::speedText3D);
  type.Field("gearText3D", &VehicleUI::gearText3D);
  type.Field("needle", &VehicleUI::needle);
  type.Field("minNeedleAngle", &VehicleUI::minNeedleAngle);
  type.Field("maxNeedleAngle", &VehicleUI::maxNeedleAngle);
  type.Field("rotationMultiplier", &VehicleUI::rotationMultiplier);
  // A result, not a setting: VehicleGUI overwrites it on each pass from the speed and the two
  // angles.
  type.Field("needleRotation", &VehicleUI::needleRotation);
}

void RaceUI::DriftResults::Describe(engine::TypeBuilder<DriftResults>& type) {
  type.Field("totalPoints", &DriftResults::totalPoints);
  type.Field("driftRaceTime", &DriftResults::driftRaceTime);
  type.Field("bestDrift", &DriftResults::bestDrift);
  type.Field("longestDrift", &DriftResults::longestDrift);
  type.Field("gold", &DriftResults::gold);
  type.Field("silver", &DriftResults::silver);
  type.Field("bronze", &DriftResults::bronze);
}

void RaceUI::Rewards::Describe(engine::TypeBuilder<Rewards>& type) {
  type.Field("rewardCurrency", &Rewards::rewardCurrency);
  type.Field("rewardVehicle", &Rewards::rewardVehicle);
  type.Field("rewardTrack", &Rewards::rewardTrack);
}

// ---- start-up ----------------------------------------------------------------------------

void RaceUI::OnCreate() { instance = this; }

void RaceUI::OnStart() {
  // The veil has to start out transparent, because ScreenFadeOut leaves one whose alpha is already
  // above 0 as it is.
  if (fadeOnStart && screenFade) StartScreenFadeOut(fadeSpeed);
  ClearUI();
  ConfigureUiBasedOnRaceType();
  UpdateUIPanels();
  // The race manager may have spawned the grid before this start (starts run in no fixed
  // order); its standings rows were hidden again just above.
  RefreshInRaceStandings();
}

void RaceUI::OnDestroy() {
  // Only the current holder clears the reference: if another RaceUI has taken it over in the
  // meantime, that one stays reachable.
  if (instance == this) instance.reset();
}

// Blanks the lists and one-off lines, so a row that no racer fills later stays empty. The in-race
// standings are treated differently: each row gets a fixed number and is hidden until
// RefreshInRaceStandings shows it.
void RaceUI::ClearUI() {
  for (const RacerInfoUI& row : startingGrid) {
    SetText(row.position, "");
    SetText(row.name, "");
    SetText(row.vehicleName, "");
  }
  for (size_t k = 0; k < racingUI.inRaceStandings.size(); ++k) {
    const RacerInfoUI& row = racingUI.inRaceStandings[k];
    if (!row.position) continue;
    row.position->text = std::to_string(k + 1);
    // The row is hidden through the parent of its position text, so each row needs a parent of its
    // own; with a shared parent, showing one row would show them all.
    if (engine::SceneObject* holder = row.position->object().parent()) holder->SetActive(false);
  }
  for (const RacerInfoUI& row : raceResults) {
    SetText(row.position, "");
    SetText(row.name, "");
    SetText(row.totalTime, "");
    SetText(row.vehicleName, "");
    SetText(row.bestLapTime, "");
  }
  SetText(racingUI.raceInfo, "");
  SetText(racingUI.countdown, "");
  SetText(racingUI.finishedText, "");
  SetText(rewardTexts.rewardCurrency, "");
  SetText(rewardTexts.rewardVehicle, "");
  SetText(rewardTexts.rewardTrack, "");
}

// Without a RaceManager the panels stay as the scene has them. The medal limits are written once,
// here, so a limit changed later in the race would not reach the screen.
void RaceUI::ConfigureUiBasedOnRaceType() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  const bool drift = manager->_raceType == RaceType::Drift;
  SetShown(driftUI.driftPanel, drift);
  SetShown(raceResultsPanel, !drift);
  SetShown(driftResultsPanel, drift);
  if (!drift) return;
  SetText(driftUI.goldPoints, FormatN0(manager->goldDriftPoints));
  SetText(driftUI.silverPoints, FormatN0(manager->silverDriftPoints));
  SetText(driftUI.bronzePoints, FormatN0(manager->bronzeDriftPoints));
}

// ---- every frame ---------------------------------------------------------------------------

void RaceUI::OnUpdate() {
  // The frame that finds the player writes nothing yet; the figures start on the next one.
  if (!player) {
    FindPlayer();
    return;
  }
  UpdateUI();
  VehicleGUI();
}

void RaceUI::FindPlayer() {
  engine::SceneObject* vehicle = scene().FindWithTag("Player");
  if (!vehicle) return;
  player = vehicle->GetComponent<Statistics>();
  // Taken from the same object as player. It stays empty on a vehicle with no
  // DriftPointController, and the drift methods then leave the points alone.
  if (player) driftpointcontroller = vehicle->GetComponent<DriftPointController>();
}

void RaceUI::UpdateUI() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  // This runs in all race states, Paused and Complete included; the race type only decides which
  // lines are written and how they are worded.
  switch (manager->_raceType) {
    case RaceType::TimeTrial: TimeTrialUI(); break;
    case RaceType::Checkpoints: CheckpointRaceUI(); break;
    case RaceType::Elimination: EliminationRaceUI(); break;
    case RaceType::Drift: DriftRaceUI(); break;
    case RaceType::Circuit:
    case RaceType::LapKnockout:
    case RaceType::SpeedTrap: DefaultUI(); break;
  }

  const RankManager* ranks = RankManager::instance.get();
  // The lists are refilled on every frame, so a change of rank or a late finisher shows up without
  // any event. Paused and KnockedOut have nothing to refill: the fail texts are pushed in through
  // SetFailRace.
  switch (manager->_raceState) {
    case RaceState::StartingGrid:
      if (ranks) FillStartingGrid(*ranks);
      break;
    case RaceState::Racing:
      if (ranks) FillInRaceStandings(*ranks);
      WrongwayUI();
      break;
    case RaceState::Complete:
      if (manager->_raceType == RaceType::Drift) FillDriftResults();
      else if (ranks) FillRaceResults(*ranks);
      break;
    case RaceState::Replay: ShowReplayProgress(); break;
    case RaceState::Paused:
    case RaceState::KnockedOut: break;
  }
}

namespace {

// Rank 3 with 8 current racers reads "Pos 3/8"; without a RankManager the total reads 0.
std::string PositionText(const Statistics& player) {
  const RankManager* ranks = RankManager::instance.get();
  return "Pos " + std::to_string(player.rank) + "/" + std::to_string(ranks ? ranks->currentRacers : 0);
}

// Uses RaceManager::instance without a test, so a caller has to check it first, as DefaultUI,
// EliminationRaceUI and DriftRaceUI do.
std::string LapOfLaps(const Statistics& player) {
  return "Lap " + std::to_string(player.lap) + "/" + std::to_string(RaceManager::instance->totalLaps);
}

}  // namespace

void RaceUI::DefaultUI() {
  if (!player || !RaceManager::instance) return;
  SetText(racingUI.rank, PositionText(*player));
  SetText(racingUI.lap, LapOfLaps(*player));
  SetText(racingUI.currentLapTime, "Current " + player->currentLapTime);
  SetText(racingUI.totalTime, "Total " + player->totalRaceTime);
  SetText(racingUI.previousLapTime, GetPrevLapTime());
  SetText(racingUI.bestLapTime, GetBestLapTime());
}

void RaceUI::TimeTrialUI() {
  if (!player || !RaceManager::instance) return;
  SetText(racingUI.rank, PositionText(*player));
  // The lap stands alone, without totalLaps; this is the one difference from DefaultUI.
  SetText(racingUI.lap, "Lap " + std::to_string(player->lap));
  SetText(racingUI.currentLapTime, "Current " + player->currentLapTime);
  SetText(racingUI.totalTime, "Total " + player->totalRaceTime);
  SetText(racingUI.previousLapTime, GetPrevLapTime());
  SetText(racingUI.bestLapTime, GetBestLapTime());
}

void RaceUI::CheckpointRaceUI() {
  if (!player || !RaceManager::instance) return;
  // The total covers the whole race, not one lap: 8 checkpoints over 3 laps give 24, so checkpoint
  // 5 reads "CP 5/24".
  const int all = static_cast<int>(player->checkpoints.size()) * RaceManager::instance->totalLaps;
  SetText(racingUI.rank, PositionText(*player));
  SetText(racingUI.lap, "CP " + std::to_string(player->checkpoint) + "/" + std::to_string(all));
  SetText(racingUI.currentLapTime, "Time : " + player->currentLapTime);
  // Written as blanks and not just skipped, because ClearUI does not touch these two lines and the
  // scene's own text would stay.
  SetText(racingUI.totalTime, "");
  SetText(racingUI.previousLapTime, "");
  SetText(racingUI.bestLapTime, GetBestLapTime());
}

void RaceUI::EliminationRaceUI() {
  if (!player || !RaceManager::instance) return;
  SetText(racingUI.rank, PositionText(*player));
  SetText(racingUI.lap, LapOfLaps(*player));
  // The line that shows the current lap in other races carries the elimination clock here.
  SetText(racingUI.currentLapTime, "Time : " + RaceManager::FormatTime(RaceManager::instance->eliminationCounter));
  SetText(racingUI.totalTime, "Total " + player->totalRaceTime);
  SetText(racingUI.previousLapTime, GetPrevLapTime());
  SetText(racingUI.bestLapTime, GetBestLapTime());
}

void RaceUI::DriftRaceUI() {
  if (!player || !RaceManager::instance) return;
  if (const DriftPointController* drift = driftpointcontroller.get()) {
    SetText(driftUI.totalDriftPoints, FormatN0(drift->totalDriftPoints) + " Pts");
    // Both lines go blank when there is nothing to report: 1500 points read "+ 1,500 Pts" and 0
    // reads nothing, while the multiplier appears from 2 upwards.
    SetText(driftUI.currentDriftPoints,
            drift->currentDriftPoints > 0 ? "+ " + FormatN0(drift->currentDriftPoints) + " Pts" : "");
    SetText(driftUI.driftMultiplier, drift->driftMultiplier >= 2 ? "x " + std::to_string(drift->driftMultiplier) : "");
  }
  SetText(racingUI.rank, "");
  SetText(racingUI.lap, LapOfLaps(*player));
  SetText(racingUI.currentLapTime, "Time " + player->currentLapTime);
  SetText(racingUI.totalTime, "Total " + player->totalRaceTime);
  SetText(racingUI.previousLapTime, GetPrevLapTime());
  SetText(racingUI.bestLapTime, GetBestLapTime());
}

std::string RaceUI::GetPrevLapTime() const {
  // A lap time that is still empty, as before the first lap is done, shows dashes.
  if (!player || player->prevLapTime.empty()) return "Last --:--:--";
  return "Last " + player->prevLapTime;
}

std::string RaceUI::GetBestLapTime() const {
  const engine::Prefs* prefs = engine::Prefs::Current();
  // The best time is read from the preferences under a key for each scene, not from
  // player->bestLapTime, which the results list uses. A scene named Harbour would use the key
  // "BestTimeHarbour".
  const std::string key = "BestTime" + scene().name();
  if (!prefs || !prefs->HasKey(key)) return "Best --:--:--";
  return "Best " + prefs->GetString(key);
}

void RaceUI::WrongwayUI() {
  // Both elements are written on every racing frame, so the warning goes away as soon as the flag
  // drops.
  const bool wrong = player && player->goingWrongway;
  SetText(racingUI.wrongwayText, wrong ? "Wrong Way!" : "");
  SetShown(racingUI.wrongwayImage, wrong);
}

void RaceUI::VehicleGUI() {
  if (engine::Graphics::drawsNothing()) return;  // gauges nobody reads
  // A bus's gauges, or a bike's; with both, the bike's are written last and stay.
  bool shown = false;
  float needleSpeed = 0;
  std::string speed;
  std::string gear;
  if (player) {
    // The callback is generic because the vehicle controllers differ in type; each one visited
    // overwrites the values before it. The unit only picks the label, and the number is not
    // converted: 62.5 with MPH reads "62.5MPH".
    vehicle_controls::ForEach(player->object(), [&](const auto& vehicle) {
      speed = FormatNumber(vehicle.currentSpeed) + (vehicle._speedUnit == Car_Controller::SpeedUnit::MPH ? "MPH" : "KPH");
      gear = std::to_string(vehicle.currentGear);
      SetText(vehicleUI.currentSpeed, speed);
      SetText(vehicleUI.currentGear, gear);
      if (vehicleUI.nitroBar) vehicleUI.nitroBar->SetFillAmount(vehicle.nitroCapacity);
      needleSpeed = vehicle.currentSpeed;
      shown = true;
    });
  }

  // A maxNeedleAngle of 0 would divide by zero, so it gives t = 0; so does a missing vehicle,
  // which rests the needle at minNeedleAngle. With angles 40 and 240, multiplier 1 and speed 60, t
  // is 60 / 240 = 0.25 and the rotation is 40 + 200 * 0.25 = 90. The clamp keeps the needle
  // between the two angles at higher speeds.
  const float t = shown && vehicleUI.maxNeedleAngle != 0
                      ? needleSpeed / vehicleUI.maxNeedleAngle * vehicleUI.rotationMultiplier
                      : 0.0f;
  vehicleUI.needleRotation =
      vehicleUI.minNeedleAngle + (vehicleUI.maxNeedleAngle - vehicleUI.minNeedleAngle) * std::clamp(t, 0.0f, 1.0f);
  if (vehicleUI.needle) {
    // Only z is replaced; x and y are read back and kept, so a needle on a tilted dial keeps its
    // tilt. The sign is turned, so a rotation of 90 becomes z = -90.
    engine::Vec3 angles = vehicleUI.needle->transform().localEulerAngles();
    angles.z = -vehicleUI.needleRotation;
    vehicleUI.needle->transform().SetLocalEulerAngles(angles);
  }

  // Most scenes have neither 3D text: a miss is looked for again only once the scene changes.
  if ((!vehicleUI.speedText3D || !vehicleUI.gearText3D) && texts3DSoughtAt_ != engine::Scene::structureRevision()) {
    // A text that is already set is kept, so a reference assigned in the scene wins over the
    // search by name.
    auto find3D = [this](engine::Ref<engine::ui::TextMesh>& element, const char* name) {
      if (element) return;
      if (engine::SceneObject* holder = scene().Find(name)) element = holder->GetComponent<engine::ui::TextMesh>();
    };
    find3D(vehicleUI.speedText3D, "3DSpeedText");
    find3D(vehicleUI.gearText3D, "3DGearText");
    texts3DSoughtAt_ = engine::Scene::structureRevision();
  }
  // With no vehicle this pass, the 3D texts keep their last reading, as the flat ones do.
  if (!shown) return;
  if (vehicleUI.speedText3D) vehicleUI.speedText3D->text = speed;
  if (vehicleUI.gearText3D) vehicleUI.gearText3D->text = gear;
}

// ---- panels and lists ------------------------------------------------------------------------

const std::vector<engine::ui::Rect>& RaceUI::HudZones(float width, float height) {
  const engine::Vec2 screen{width, height};
  // One result is kept per frame and screen size, which spares repeated callers the walk over the
  // HUD. The returned reference points at zones_, which a later call may rewrite, so copy the list
  // to hold on to it.
  if (zonesFrame_ == engine::Time::frameCount() && zonesScreen_ == screen) return zones_;
  zonesFrame_ = engine::Time::frameCount();
  zonesScreen_ = screen;
  zones_.clear();
  // The frame is already recorded by now, so a hidden race panel answers with an empty list for
  // the rest of this frame, even if the panel is shown in the meantime.
  if (!racePanel || !racePanel->activeInHierarchy()) return zones_;
  // The race panel's whole canvas, not the panel alone: the countdown's animated digits stand
  // beside it.
  const engine::ui::Canvas* canvas = engine::ui::UILayout::CanvasOf(*racePanel);
  const engine::SceneObject& hud = canvas ? canvas->object() : *racePanel;
  for (const engine::SceneObject* element : hud.Descendants(false)) {
    if (!element->activeInHierarchy() || !element->GetComponent<engine::ui::RectTransform>()) continue;
    const auto* text = element->GetComponent<engine::ui::Text>();
    const auto* picture = element->GetComponent<engine::ui::Image>();
    // An empty text, or an image with alpha 0.05 or less, takes up no room. The countdown line
    // therefore adds a zone only while it holds a word.
    const bool shows = (text && text->enabled() && !text->text.empty()) ||
                       (picture && picture->enabled() && picture->color.a > 0.05f);
    if (!shows) continue;
    engine::ui::Rect r = engine::ui::UILayout::ScreenRect(*element, width, height);
    // A veil over the whole screen is no zone of its own.
    if (r.width * r.height > 0.4f * width * height) continue;
    // A text without a backing shows only where its words are: about half its size per
    // character wide (the HUD's bold face), one size tall, placed in its box as it is aligned.
    if (text && !(picture && picture->enabled())) {
      const engine::ui::Canvas* textCanvas = engine::ui::UILayout::CanvasOf(*element);
      // Font sizes are in canvas units while the zone is in screen units, so the size is scaled
      // before the two are compared.
      const float size =
          static_cast<float>(text->fontSize) * (textCanvas ? textCanvas->ScaleFactor(width, height) : 1.0f);
      // Five characters at size 20 give 0.52 * 20 * 5 = 52; in a box 200 wide the zone shrinks to
      // 52. The minimum keeps a long text from growing past its box.
      const float words = std::min(r.width, 0.52f * size * static_cast<float>(text->text.size()));
      const float tall = std::min(r.height, size);
      const int align = static_cast<int>(text->alignment);
      // The alignment number is read as a 3 by 3 grid, the remainder giving the column and the
      // quotient the row. A value of 4 is the centre of both: 52 wide words in a box of 200 move
      // right by 148 * 0.5 = 74. Both shifts must come before width and height are overwritten, as
      // they use the old size.
      r.x += (r.width - words) * (align % 3 == 0 ? 0.0f : align % 3 == 1 ? 0.5f : 1.0f);
      r.y += (r.height - tall) * (align / 3 == 0 ? 1.0f : align / 3 == 1 ? 0.5f : 0.0f);
      r.width = words;
      r.height = tall;
    }
    zones_.push_back(r);
  }
  return zones_;
}

// Nothing here calls this on a change of state, only OnStart does, so whoever changes _raceState
// has to call it for the new panel to appear.
void RaceUI::UpdateUIPanels() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  const std::pair<engine::Ref<engine::SceneObject>, RaceState> panels[] = {
      {startingGridPanel, RaceState::StartingGrid}, {racePanel, RaceState::Racing},
      {pausePanel, RaceState::Paused},              {failRacePanel, RaceState::KnockedOut},
      {raceCompletePanel, RaceState::Complete},     {replayPanel, RaceState::Replay}};
  // Each state is listed once, so at most one of these panels is switched on and the rest are
  // switched off in the same pass.
  for (const auto& [panel, state] : panels) SetShown(panel, manager->_raceState == state);
}

void RaceUI::RefreshInRaceStandings() {
  const RankManager* ranks = RankManager::instance.get();
  if (!ranks || ranks->totalRacers < 2) return;
  // With 6 rows and 4 racers the first 4 rows are shown. Rows are only ever switched on here;
  // hiding them is left to ClearUI. A lone racer gets no standings at all.
  const size_t shown = std::min(racingUI.inRaceStandings.size(), static_cast<size_t>(ranks->totalRacers));
  for (size_t k = 0; k < shown; ++k) {
    const RacerInfoUI& row = racingUI.inRaceStandings[k];
    if (row.position && row.position->object().parent()) row.position->object().parent()->SetActive(true);
  }
}

std::string RaceUI::ListedName(const Statistics& racer, float speedRecord) {
  const RaceManager* manager = RaceManager::instance.get();
  if (manager && manager->_raceType == RaceType::SpeedTrap) {
    return racer.racerDetails.racerName + " [" + FormatNumber(speedRecord) + " mph]";
  }
  return racer.racerDetails.racerName;
}

// A grid or results list with fewer rows than racers shows the leading ones.
void RaceUI::FillStartingGrid(const RankManager& ranks) {
  if (startingGrid.empty()) return;
  for (int k = 0; k < ranks.totalRacers; ++k) {
    const Statistics* racer = RankedRacer(ranks, k);
    // The first gap in the ranking ends the list, and the rows after it keep what they had, which
    // is blank after ClearUI.
    if (!racer) break;
    if (k >= static_cast<int>(startingGrid.size())) continue;
    const RacerInfoUI& row = startingGrid[static_cast<size_t>(k)];
    SetText(row.position, std::to_string(racer->rank));
    SetText(row.name, racer->racerDetails.racerName);
    SetText(row.vehicleName, racer->racerDetails.vehicleName);
  }
}

void RaceUI::FillInRaceStandings(const RankManager& ranks) {
  if (racingUI.inRaceStandings.empty() || ranks.totalRacers < 2) return;
  for (int k = 0; k < ranks.totalRacers; ++k) {
    const Statistics* racer = RankedRacer(ranks, k);
    if (!racer) break;
    if (k >= static_cast<int>(racingUI.inRaceStandings.size())) continue;
    const RacerInfoUI& row = racingUI.inRaceStandings[static_cast<size_t>(k)];
    // The speed record sits in the ranking entry and not in Statistics, so it is read by the same
    // index k that RankedRacer has just checked.
    SetText(row.name, ListedName(*racer, ranks.racerRanks[static_cast<size_t>(k)].speedRecord));
    // The player is told apart by the address of its Statistics, so two racers with the same name
    // are not confused. The colour is set again on every frame because the player moves between
    // rows as ranks change.
    const engine::Color colour = racer == player.get() ? racingUI.playerColor : racingUI.normalColor;
    if (row.position) row.position->color = colour;
    if (row.name) row.name->color = colour;
  }
}

void RaceUI::FillRaceResults(const RankManager& ranks) {
  const RaceManager* manager = RaceManager::instance.get();
  // The notice stands while the race is complete but the result is not final, and is blanked once
  // it is. It is written before the test for rows, so it works without a results list.
  const bool provisional = manager && manager->raceCompleted && !manager->resultFinal;
  SetText(provisionalText, provisional ? "PROVISIONAL: racers still on track" : "");
  if (raceResults.empty()) return;
  for (int k = 0; k < ranks.totalRacers; ++k) {
    const Statistics* racer = RankedRacer(ranks, k);
    if (!racer) break;
    if (k >= static_cast<int>(raceResults.size())) continue;
    const RacerInfoUI& row = raceResults[static_cast<size_t>(k)];
    SetText(row.position, std::to_string(racer->rank));
    SetText(row.name, ListedName(*racer, ranks.racerRanks[static_cast<size_t>(k)].speedRecord));
    // The order matters: a racer flagged both knocked out and finished reads "Knocked Out". As
    // this runs every frame, "Running..." turns into a time once the racer finishes.
    if (racer->knockedOut) SetText(row.totalTime, "Knocked Out");
    else if (racer->finishedRace) SetText(row.totalTime, racer->totalRaceTime);
    else SetText(row.totalTime, "Running...");
    SetText(row.bestLapTime, racer->bestLapTime.empty() ? "--:--:--" : racer->bestLapTime);
    SetText(row.vehicleName, racer->racerDetails.vehicleName);
  }
}

void RaceUI::FillDriftResults() {
  const DriftPointController* drift = driftpointcontroller.get();
  if (!drift || !player) return;
  char seconds[32];
  // Two decimals, so a drift of 3.456 seconds reads "3.46 s".
  std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(drift->longestDrift));
  SetText(driftResults.totalPoints, "Total Points : " + FormatN0(drift->totalDriftPoints));
  SetText(driftResults.driftRaceTime, "Time : " + player->totalRaceTime);
  SetText(driftResults.bestDrift, "Best Drift : " + FormatN0(drift->bestDrift) + " pts");
  SetText(driftResults.longestDrift, "Longest Drift : " + std::string(seconds) + " s");
  // In a drift race the rank is the medal class; below bronze (4) still shows bronze.
  SetShown(driftResults.gold, player->rank == 1);
  SetShown(driftResults.silver, player->rank == 2);
  SetShown(driftResults.bronze, player->rank > 2);
}

void RaceUI::ShowReplayProgress() {
  const ReplayManager* replay = ReplayManager::instance.get();
  if (!replay) return;
  if (progressBar) progressBar->SetFillAmount(replay->ReplayPercent);
  const int speed = replay->PlaybackSpeed;
  // The sign gives the direction and the size gives the rate: 0 reads "PAUSED", -2 reads "REWIND
  // x2", 4 reads "x4", and the normal rate of 1 leaves the line blank.
  const std::string how = speed == 0 ? "PAUSED" : speed < 0 ? "REWIND x" + std::to_string(-speed)
                                                  : speed > 1 ? "x" + std::to_string(speed) : "";
  SetText(replaySpeedText, how);
}

// ---- what the race flow writes -------------------------------------------------------------------

void RaceUI::ShowRaceInfo(const std::string& info, float time, engine::Color c) { StartSequence(RaceInfo(info, time, c)); }

// Shows one message for the given time and then fades it. The text is taken by value so that the
// sequence owns a copy; a reference to the caller's string could dangle once the sequence has
// waited a frame.
engine::Sequence RaceUI::RaceInfo(std::string info, float time, engine::Color c) {
  engine::ui::Text* line = racingUI.raceInfo.get();
  if (!line) co_return;
  // The line's own text serves as the busy flag. A message that arrives while another is up is set
  // aside, and its time and colour are not kept with it.
  if (!line->text.empty()) {
    raceInfos.push_back(std::move(info));
    co_return;
  }
  line->text = info;
  float alpha = 1;
  line->color = engine::Color{c.r, c.g, c.b, alpha};
  co_await engine::WaitSeconds{time};
  // Alpha drops by 2 per second of game time, so the fade lasts half a second. The line is tested
  // again after each wait, because it may have gone in between.
  while (alpha > 0) {
    co_await engine::NextFrame{};
    if (!racingUI.raceInfo) co_return;
    alpha -= 2 * engine::Time::deltaTime();
    racingUI.raceInfo->color.a = alpha;
  }
  // The text has to be cleared before the next message starts, or RaceInfo would find the line
  // busy and put that message back in the list.
  racingUI.raceInfo->text.clear();
  CheckRaceInfoList();
}

// Takes from the back, so the newest waiting message comes first: if A and then B are waiting, B
// is shown before A. Each runs for 2 seconds in white, whatever it was posted with.
void RaceUI::CheckRaceInfoList() {
  if (raceInfos.empty()) return;
  std::string newest = std::move(raceInfos.back());
  raceInfos.pop_back();
  StartSequence(RaceInfo(std::move(newest), 2, engine::Color::White()));
}

// Unlike RaceInfo, this replaces a text that is already up and queues nothing. Go through
// StartDriftRaceInfo, which stops the earlier sequence first.
engine::Sequence RaceUI::ShowDriftRaceInfo(std::string info, engine::Color c) {
  if (!driftUI.driftStatus) co_return;
  driftUI.driftStatus->text = std::move(info);
  driftUI.driftStatus->color = c;
  co_await engine::WaitSeconds{2};
  SetText(driftUI.driftStatus, "");
}

void RaceUI::StartDriftRaceInfo(const std::string& info, engine::Color c) {
  // A newer status takes the line for its own two seconds; the older one's clock must not
  // clear it early.
  if (driftStatusSequence_) StopSequence(driftStatusSequence_);
  driftStatusSequence_ = StartSequence(ShowDriftRaceInfo(info, c));
}

void RaceUI::SetCountDownText(const std::string& value) { SetText(racingUI.countdown, value); }

void RaceUI::SetFinishedText(const std::string& word) { SetText(racingUI.finishedText, word); }

// Clears the race panel down to the finish word. Without that word, or without the panel, nothing
// is hidden.
void RaceUI::DisableRacePanelChildren() {
  if (!racingUI.finishedText || !racePanel) return;
  engine::SceneObject* keep = &racingUI.finishedText->object();
  for (engine::SceneObject* child : racePanel->Descendants(true)) {
    // Hiding a parent of the finish word would hide the word with it.
    bool holdsFinishWord = false;
    // The walk begins at the word itself, so the word is kept along with its ancestors. If the
    // panel holds a box and the box holds the word, the box stays and its other children are
    // hidden.
    for (const engine::SceneObject* up = keep; up; up = up->parent()) {
      if (up == child) holdsFinishWord = true;
    }
    if (!holdsFinishWord) child->SetActive(false);
  }
}

void RaceUI::SetFailRace(const std::string& title, const std::string& reason) {
  SetText(failTitle, title);
  SetText(failReason, reason);
}

void RaceUI::SetRewardText(const std::string& currency, const std::string& vehicleUnlock,
                           const std::string& trackUnlock) {
  // An empty argument leaves its line alone, so rewards may arrive in separate calls without
  // wiping each other; ClearUI is what blanks the lines.
  if (!currency.empty()) SetText(rewardTexts.rewardCurrency, "You won : " + currency + " Cr");
  if (!vehicleUnlock.empty()) SetText(rewardTexts.rewardVehicle, "You Unlocked : " + vehicleUnlock);
  if (!trackUnlock.empty()) SetText(rewardTexts.rewardTrack, "You Unlocked : " + trackUnlock);
}

// ---- fades ------------------------------------------------------------------------------------------

engine::Sequence RaceUI::ScreenFadeOut(float speed) {
  // An alpha above 0 means the veil is already in use, perhaps by a fade still running, and a
  // second one would fight over the same value.
  if (!screenFade || screenFade->color.a > 0) co_return;
  // A fade that never advances would leave the race behind black for good.
  if (speed <= 0) co_return;
  // Here "out" is the veil going away: it starts opaque and clears the view. At speed 0.5 this
  // takes 2 seconds of game time.
  float alpha = 1;
  screenFade->color.a = alpha;
  while (alpha > 0) {
    co_await engine::NextFrame{};
    if (!screenFade) co_return;
    alpha -= engine::Time::deltaTime() * speed;
    screenFade->color.a = alpha;
  }
}

// The opposite fade: the veil closes over the view and the scene is loaded at the end. With no
// veil, or a speed of 0 or less, the load follows at once, so the request is carried out either
// way.
engine::Sequence RaceUI::ScreenFadeIn(float speed, std::string scene) {
  if (screenFade && speed > 0) {
    float alpha = 0;
    screenFade->color.a = alpha;
    while (alpha < 1) {
      alpha += engine::Time::deltaTime() * speed;
      // Alpha is written before the wait, so the fully opaque veil gets a frame of its own before
      // the load.
      screenFade->color.a = alpha;
      co_await engine::NextFrame{};
      if (!screenFade) break;
    }
  }
  engine::Scenes::Load(std::move(scene));
}

void RaceUI::StartScreenFadeOut(float speed) { StartSequence(ScreenFadeOut(speed)); }

// ---- controls ---------------------------------------------------------------------------------------

void RaceUI::PauseResume() {
  if (RaceManager* manager = RaceManager::instance.get()) manager->PauseRace();
}

// Restarting is loading the current scene again by its name.
void RaceUI::Restart() { LeaveFor(scene().name()); }

void RaceUI::Exit() { LeaveFor(menuScene); }

// The way out for both Restart and Exit. leaving_ is set only after the scene has been found, so a
// failed request can be tried again, while a second press during the fade is ignored.
void RaceUI::LeaveFor(const std::string& target) {
  if (leaving_) return;
  // Fading out towards a scene that cannot load would leave the player on a black screen;
  // the race stays as it is instead.
  if (!SceneExists(target)) {
    engine::Log::Error("No scene named '" + target + "' to load; the race stays on screen.");
    return;
  }
  const RaceManager* manager = RaceManager::instance.get();
  // The pause is lifted first because ScreenFadeIn advances by game time, which stands still while
  // paused; the veil would otherwise never close and the load would not come.
  if (manager && manager->_raceState == RaceState::Paused) PauseResume();
  leaving_ = true;
  // Leaving fades at twice the speed of the opening: with fadeSpeed 0.5 it takes one second and
  // not two.
  if (fadeOnExit && screenFade) StartSequence(ScreenFadeIn(2 * fadeSpeed, target));
  else engine::Scenes::Load(target);
}

void RaceUI::StartCountDown(float time) {
  // The countdown is the manager's sequence but is started on this component; without a manager
  // the call does nothing.
  if (RaceManager* manager = RaceManager::instance.get()) StartSequence(manager->Countdown(time));
}

void RaceUI::PostRaceInfo(const std::string& info, float time, engine::Color c) {
  // The event is emitted before the HUD is looked up, so the log has the message even when no HUD
  // exists to show it.
  engine::EventLog::Emit("info", {{"text", info}});
  if (RaceUI* hud = instance.get()) hud->ShowRaceInfo(info, time, c);
}

void RaceUI::PostCountDownText(const std::string& value) {
  engine::EventLog::Emit("countdown", {{"text", value}});
  if (RaceUI* hud = instance.get()) hud->SetCountDownText(value);
}

// ---- number formats -----------------------------------------------------------------------------

std::string RaceUI::FormatN0(float value) {
  // Infinity and NaN have no integer form, and converting them to long long would be undefined, so
  // FormatNumber spells them out.
  if (!std::isfinite(value)) return FormatNumber(value);
  // Halves round away from zero, so 1234.5 becomes 1,235. A value such as -0.4 rounds to zero,
  // which does not count as negative, and reads "0" without a sign.
  const double whole = std::round(static_cast<double>(value));
  const bool negative = whole < 0;
  std::string digits = std::to_string(static_cast<long long>(std::fabs(whole)));
  // Working from the right keeps the positions still to come valid after each insert. For 1234567
  // the first comma goes in at 4, giving 1234,567, and the next at 1, giving 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return negative ? "-" + digits : digits;
}

// Gives the shortest digits that read back as the same float, without an exponent: 60 reads "60"
// and 62.5 reads "62.5".
std::string RaceUI::FormatNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // The buffer of 64 holds any finite float in fixed notation, so the error code is not examined.
  // to_chars adds no terminating zero, which is why the string is built from the end pointer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

void RaceUI::Describe(engine::TypeBuilder<RaceUI>& type) {
  // FindPlayer runs only while player is empty, so a player set through this field needs
  // driftpointcontroller set along with it.
  type.Field("player", &RaceUI::player);
  type.Field("driftpointcontroller", &RaceUI::driftpointcontroller);
  type.Field("startingGridPanel", &RaceUI::startingGridPanel);
  type.Field("startingGrid", &RaceUI::startingGrid);
  type.Field("racePanel", &RaceUI::racePanel);
  type.Field("pausePanel", &RaceUI::pausePanel);
  type.Field("racingUI", &RaceUI::racingUI);
  type.Field("driftUI", &RaceUI::driftUI);
  type.Field("vehicleUI", &RaceUI::vehicleUI);
  type.Field("failRacePanel", &RaceUI::failRacePanel);
  type.Field("failTitle", &RaceUI::failTitle);
  type.Field("failReason", &RaceUI::failReason);
  type.Field("raceCompletePanel", &RaceUI::raceCompletePanel);
  type.Field("raceResultsPanel", &RaceUI::raceResultsPanel);
  type.Field("driftResultsPanel", &RaceUI::driftResultsPanel);
  type.Field("raceResults", &RaceUI::raceResults);
  type.Field("provisionalText", &RaceUI::provisionalText);
  type.Field("driftResults", &RaceUI::driftResults);
  type.Field("rewardTexts", &RaceUI::rewardTexts);
  type.Field("replayPanel", &RaceUI::replayPanel);
  type.Field("progressBar", &RaceUI::progressBar);
  type.Field("replaySpeedText", &RaceUI::replaySpeedText);
  type.Field("screenFade", &RaceUI::screenFade);
  type.Field("fadeSpeed", &RaceUI::fadeSpeed);
  type.Field("fadeOnStart", &RaceUI::fadeOnStart);
  type.Field("fadeOnExit", &RaceUI::fadeOnExit);
  type.Field("menuScene", &RaceUI::menuScene);
  // The messages waiting for the info line, oldest first; CheckRaceInfoList takes them from the
  // end.
  type.Field("raceInfos", &RaceUI::raceInfos);
  type.Method("UpdateUIPanels", &RaceUI::UpdateUIPanels);
  type.Method("RefreshInRaceStandings", &RaceUI::RefreshInRaceStandings);
  // The name is bound to StartScreenFadeOut, which hands the fade to StartSequence; ScreenFadeOut
  // itself only returns a sequence for someone to start.
  type.Method("ScreenFadeOut", &RaceUI::StartScreenFadeOut);
  type.Method("StartCountDown", &RaceUI::StartCountDown);
  type.Method("PauseResume", &RaceUI::PauseResume);
  type.Method("Restart", &RaceUI::Restart);
  type.Method("Exit", &RaceUI::Exit);
}
