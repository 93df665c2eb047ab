/*
 * On start, matches the stored vehicle name against the listed objects' names and leaves only one
 * of them active.
 */
#include "frontend/ChosenBusShowcase.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "frontend/StoredData.h"

void ChosenBusShowcase::OnStart() {
  const std::string chosen = StoredData::PlayerVehicle();
  const auto named = std::find_if(buses.begin(), buses.end(), [&](const auto& bus) { return bus && bus->name == chosen; });
  // Positions are compared, not names, so of two buses with the same name only the first shows. An
  // empty list skips the loop.
  const auto shown = named != buses.end() ? named : buses.begin();
  for (auto bus = buses.begin(); bus != buses.end(); ++bus) {
    if (*bus) (*bus)->SetActive(bus == shown);
  }
}

engine::SceneObject* ChosenBusShowcase::Shown() const {
  for (const auto& bus : buses) {
    if (bus && bus->activeSelf()) return bus.get();
  }
  return nullptr;
}

void ChosenBusShowcase::Describe(engine::TypeBuilder<ChosenBusShowcase>& type) {
  type.Field("buses", &ChosenBusShowcase::buses);
}
