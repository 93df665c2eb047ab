#pragma once

// Drivers (the player, the AI, replay and ghost playback) and readers (the HUD, speed traps)
// reach a racer's vehicle through these, whichever kind it is. The bus's and the bike's
// controllers carry the same input and state fields under the same names, so one generic
// lambda serves both.

#include "engine/core/SceneObject.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace vehicle_controls {

// Writes: `use` runs on every controller the racer carries (a bus's, a bike's, or both).
template <class Use>
void ForEach(Car_Controller* car, Motorbike_Controller* bike, Use&& use) {
  if (car) use(*car);
  if (bike) use(*bike);
}

template <class Use>
void ForEach(const engine::SceneObject& racer, Use&& use) {
  ForEach(racer.GetComponent<Car_Controller>(), racer.GetComponent<Motorbike_Controller>(), use);
}

// Reads: the value from the bike's controller when there is one, else the bus's, else `none`.
template <class T, class Field>
T Read(const Car_Controller* car, const Motorbike_Controller* bike, T none, Field&& read) {
  if (bike) return read(*bike);
  if (car) return read(*car);
  return none;
}

template <class T, class Field>
T Read(const engine::SceneObject& racer, T none, Field&& read) {
  return Read(racer.GetComponent<Car_Controller>(), racer.GetComponent<Motorbike_Controller>(), none, read);
}

}  // namespace vehicle_controls
