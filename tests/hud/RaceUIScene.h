/*
 * Builds a race scene and hangs a complete HUD on it, keeping a plain pointer to each element so
 * that tests can read what the HUD writes. The race scene comes first, because the HUD and its
 * main panels are taken from it. Each element is then created under the panel it should show and
 * hide with, and is stored both in the HUD's own field and in HudScene. The pointers own nothing
 * and hold only as long as the scene they were built in.
 */
#pragma once

// The race-rule scene with a HUD that has every element wired: the in-race texts, the
// standings, grid and results rows, the drift texts and results, the gauges and the panels.

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hud/RaceUI.h"
#include "race/RaceFlowScene.h"

namespace hud_test {

// One line of a racer list as the test sees it. The holder is the parent of the five texts, so its
// active state tells whether the row shows.
struct Row {
  engine::SceneObject* holder = nullptr;
  engine::ui::Text* position = nullptr;
  engine::ui::Text* name = nullptr;
  engine::ui::Text* vehicleName = nullptr;
  engine::ui::Text* bestLapTime = nullptr;
  engine::ui::Text* totalTime = nullptr;
};

struct HudScene {
  race_test::RaceScene race;
  RaceUI* hud = nullptr;
  engine::ui::Text* rank = nullptr;
  engine::ui::Text* lap = nullptr;
  engine::ui::Text* currentLapTime = nullptr;
  engine::ui::Text* previousLapTime = nullptr;
  engine::ui::Text* bestLapTime = nullptr;
  engine::ui::Text* totalTime = nullptr;
  engine::ui::Text* wrongwayText = nullptr;
  engine::ui::Image* wrongwayImage = nullptr;
  // Build adds to these lists and never clears them. A second Build on the same HudScene would
  // leave the old rows in front, with the new ones starting at index 6 for the default row count,
  // so assign a fresh HudScene first.
  std::vector<Row> standings;
  std::vector<Row> grid;
  std::vector<Row> results;
  engine::ui::Text* provisional = nullptr;
  engine::SceneObject* gridPanel = nullptr;
  engine::SceneObject* pausePanel = nullptr;
  engine::SceneObject* resultsPanel = nullptr;
  engine::SceneObject* driftResultsPanel = nullptr;
  engine::SceneObject* driftPanel = nullptr;
  engine::ui::Text* totalDriftPoints = nullptr;
  engine::ui::Text* currentDriftPoints = nullptr;
  engine::ui::Text* driftMultiplier = nullptr;
  engine::ui::Text* driftStatus = nullptr;
  engine::ui::Text* goldPoints = nullptr;
  engine::ui::Text* silverPoints = nullptr;
  engine::ui::Text* bronzePoints = nullptr;
  engine::ui::Text* driftTotal = nullptr;
  engine::ui::Text* driftTime = nullptr;
  engine::ui::Text* bestDrift = nullptr;
  engine::ui::Text* longestDrift = nullptr;
  engine::ui::Image* gold = nullptr;
  engine::ui::Image* silver = nullptr;
  engine::ui::Image* bronze = nullptr;
  engine::ui::Text* speed = nullptr;
  engine::ui::Text* gear = nullptr;
  engine::ui::Image* nitroBar = nullptr;
  engine::SceneObject* needle = nullptr;

  // `rows` rows in each racer list.
  void Build(engine::Scene& scene, int racers, RaceManager::RaceType type, int playerStartRank, int rows = 6,
             const std::vector<float>& gridDistances = {-12, -18, -24, -30, -36, -42}) {
    // Has to run before anything else here: it supplies hud, and with it the racePanel and
    // raceCompletePanel that serve as parents below.
    race.Build(scene, racers, type, playerStartRank, gridDistances);
    hud = race.hud;
    engine::SceneObject* canvas = &hud->object();
    engine::SceneObject* racePanel = hud->racePanel.get();
    // The lambdas capture by reference and are used only within this call. The parent matters,
    // since an element disappears when a panel above it is switched off.
    auto text = [&](const std::string& name, engine::SceneObject* parent) {
      return scene.CreateObject(name, parent)->AddComponent<engine::ui::Text>();
    };
    auto image = [&](const std::string& name, engine::SceneObject* parent) {
      return scene.CreateObject(name, parent)->AddComponent<engine::ui::Image>();
    };
    auto panel = [&](const std::string& name, engine::SceneObject* parent) { return scene.CreateObject(name, parent); };
    auto rowsIn = [&](const std::string& list, engine::SceneObject* parent, std::vector<Row>& out,
                      std::vector<RaceUI::RacerInfoUI>& fields) {
      for (int k = 0; k < rows; ++k) {
        Row row;
        row.holder = panel(list + " " + std::to_string(k + 1), parent);
        row.position = text("Position", row.holder);
        row.name = text("Name", row.holder);
        row.vehicleName = text("Vehicle", row.holder);
        row.bestLapTime = text("Best", row.holder);
        row.totalTime = text("Total", row.holder);
        // The same row goes into both lists at the same index, so standings[2] in a test is the
        // row the HUD writes for its third entry.
        out.push_back(row);
        // The values are matched to RacerInfoUI by position. As they are all texts, a swapped pair
        // would compile and put names in the wrong column.
        fields.push_back({row.position, row.name, row.vehicleName, row.bestLapTime, row.totalTime});
      }
    };

    // A reference, because the assignments have to reach the HUD itself; a copy would be filled
    // and thrown away.
    RaceUI::RacingUI& racing = hud->racingUI;
    // Assignment runs from right to left: the new text goes into the plain pointer first and from
    // there into the HUD's field, so both name the same element.
    racing.rank = rank = text("Rank", racePanel);
    racing.lap = lap = text("Lap", racePanel);
    racing.currentLapTime = currentLapTime = text("Current", racePanel);
    racing.previousLapTime = previousLapTime = text("Previous", racePanel);
    racing.bestLapTime = bestLapTime = text("Best", racePanel);
    racing.totalTime = totalTime = text("Total", racePanel);
    racing.wrongwayText = wrongwayText = text("Wrong Way", racePanel);
    racing.wrongwayImage = wrongwayImage = image("Wrong Way Sign", racePanel);
    rowsIn("Standing", panel("Standings", racePanel), standings, racing.inRaceStandings);

    hud->startingGridPanel = gridPanel = panel("Grid Panel", canvas);
    rowsIn("Grid Row", gridPanel, grid, hud->startingGrid);
    hud->pausePanel = pausePanel = panel("Pause Panel", canvas);
    // Both results panels hang under the race's own complete panel, so they can show only while
    // that one is active.
    engine::SceneObject* complete = hud->raceCompletePanel.get();
    hud->raceResultsPanel = resultsPanel = panel("Results", complete);
    rowsIn("Result", resultsPanel, results, hud->raceResults);
    hud->provisionalText = provisional = text("Provisional", resultsPanel);
    hud->driftResultsPanel = driftResultsPanel = panel("Drift Results", complete);
    // Filled by position, four texts and then three medal images, so the order here must follow
    // the fields of driftResults.
    hud->driftResults = {text("Total Points", driftResultsPanel), text("Drift Time", driftResultsPanel),
                         text("Best Drift", driftResultsPanel),  text("Longest Drift", driftResultsPanel),
                         image("Gold", driftResultsPanel),       image("Silver", driftResultsPanel),
                         image("Bronze", driftResultsPanel)};
    // The braces above leave no room for the chained assignment used elsewhere, so the plain
    // pointers are fetched back from the HUD's fields.
    driftTotal = hud->driftResults.totalPoints.get();
    driftTime = hud->driftResults.driftRaceTime.get();
    bestDrift = hud->driftResults.bestDrift.get();
    longestDrift = hud->driftResults.longestDrift.get();
    gold = hud->driftResults.gold.get();
    silver = hud->driftResults.silver.get();
    bronze = hud->driftResults.bronze.get();

    // A child of racePanel, so hiding that panel on pause takes the drift texts with it.
    hud->driftUI.driftPanel = driftPanel = panel("Drift Panel", racePanel);
    hud->driftUI.totalDriftPoints = totalDriftPoints = text("Drift Total", driftPanel);
    hud->driftUI.currentDriftPoints = currentDriftPoints = text("Drift Current", driftPanel);
    hud->driftUI.driftMultiplier = driftMultiplier = text("Drift Multiplier", driftPanel);
    hud->driftUI.driftStatus = driftStatus = text("Drift Status", driftPanel);
    hud->driftUI.goldPoints = goldPoints = text("Gold Points", driftPanel);
    hud->driftUI.silverPoints = silverPoints = text("Silver Points", driftPanel);
    hud->driftUI.bronzePoints = bronzePoints = text("Bronze Points", driftPanel);

    hud->vehicleUI.currentSpeed = speed = text("Speed", racePanel);
    hud->vehicleUI.currentGear = gear = text("Gear", racePanel);
    hud->vehicleUI.nitroBar = nitroBar = image("Nitro", racePanel);
    hud->vehicleUI.needle = needle = panel("Needle", racePanel);
  }

  // Looks the player up in the scene on each call instead of keeping a pointer, so it needs the
  // scene that Build was given.
  Statistics* Player(engine::Scene& scene) const { return race.Player(scene); }
};

}  // namespace hud_test
