#pragma once

// Small scenes for the race tests, built in code the way a level file would build them.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "race/WaypointCircuit.h"

namespace race_test {

// A path container carrying a WaypointCircuit over nodes "N0", "N1", ... at the positions.
// The container is switched on only once the node list is filled, as a level load does.
inline WaypointCircuit* MakeCircuit(engine::Scene& scene, const std::vector<engine::Vec3>& positions,
                                    const std::string& name = "Path") {
  engine::SceneObject* path = scene.CreateObject(name);
  path->SetActive(false);
  auto* circuit = path->AddComponent<WaypointCircuit>();
  for (size_t k = 0; k < positions.size(); ++k) {
    engine::SceneObject* node = scene.CreateObject("N" + std::to_string(k), path);
    node->transform().SetPosition(positions[k]);
    circuit->waypointList.items.emplace_back(node);
  }
  path->SetActive(true);
  return circuit;
}

inline std::vector<engine::Vec3> Square() { return {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}; }

// `count` grid positions "Grid 1", ... 6 m apart along -x, all facing +x.
inline engine::SceneObject* MakeGrid(engine::Scene& scene, int count) {
  engine::SceneObject* grid = scene.CreateObject("Grid");
  for (int k = 0; k < count; ++k) {
    engine::SceneObject* point = scene.CreateObject("Grid " + std::to_string(k + 1), grid);
    point->transform().SetPosition({-6.0f * static_cast<float>(k), 0, -3});
    point->transform().SetEulerAngles({0, 90, 0});
  }
  return grid;
}

// A racer template: a Statistics with the names, tagged "Player" for the player's vehicle
// and carrying an OpponentControl otherwise.
inline std::shared_ptr<const engine::Template> VehicleTemplate(const std::string& name, const std::string& vehicleName,
                                                               bool player = false) {
  nlohmann::json root = {{"name", name}};
  nlohmann::json components = nlohmann::json::array();
  components.push_back({{"type", "Statistics"},
                        {"racerDetails", {{"racerName", name + " Driver"}, {"vehicleName", vehicleName}}}});
  if (player) {
    root["tag"] = "Player";
  } else {
    components.push_back({{"type", "OpponentControl"}});
  }
  root["components"] = components;
  return std::make_shared<const engine::Template>("Test/" + name, "Test/" + name + ".json", root);
}

}  // namespace race_test
