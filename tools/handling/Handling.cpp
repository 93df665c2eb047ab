/*
 * Drives a bus template over a flat slab in simulated time and turns the results into figures and
 * a Markdown table. Measure builds a fresh Drive for each of its four runs, so none inherits speed
 * or position from another. A run sets the driver inputs, then Until steps the simulation to a
 * condition or a time limit. Table formats the finished figures.
 */
#include "Handling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "input/PlayerControl.h"
#include "race/Statistics.h"
#include "vehicles/Car_Controller.h"

namespace handling {
namespace {

constexpr float kStep = engine::Time::kPhysicsStep;
constexpr float kMph = 2.237f;

// One bus on a long flat slab, its driver's seat empty: the drives below write its inputs.
class Drive {
 public:
  Drive(const std::string& assets, const std::string& busTemplate) : engine_(assets), runner_(engine_, kStep) {
    engine_.NewScene("Handling");
    engine::Scene& scene = engine_.scene();
    engine::SceneObject* ground = scene.CreateObject("Ground");
    auto* slab = ground->AddComponent<engine::BoxCollider>();
    // The top lies at y = 0 and the length runs from z = -3000 to 3000. Starting at z = -2900
    // leaves 5900 m ahead, enough for 90 s at an average of 65 m/s.
    slab->size = {1200, 2, 6000};
    slab->center = {0, -1, 0};
    if (auto original = engine::Template::Load(busTemplate)) {
      bus_ = scene.Instantiate(*original, {0, 0, -2900}, engine::Quat(1, 0, 0, 0));
    }
    if (!bus_) return;
    if (auto* player = bus_->GetComponent<PlayerControl>()) player->SetEnabled(false);
    car_ = bus_->GetComponent<Car_Controller>();
    body_ = bus_->GetComponent<engine::Rigidbody>();
    runner_.RunFrames(1);
    if (car_) car_->controllable = true;
    Inputs(0, 0, 0);
    runner_.RunFrames(50);  // settled on its springs
  }

  bool ready() const { return car_ && body_; }
  Car_Controller& car() { return *car_; }
  float Mph() const { return glm::length(body_->velocity()) * kMph; }
  engine::Vec3 Position() const { return bus_->transform().position(); }
  float Yaw() const { return glm::degrees(std::atan2(bus_->transform().forward().x, bus_->transform().forward().z)); }

  void Inputs(float motor, float brake, float steer) {
    car_->motorInput = motor;
    car_->brakeInput = brake;
    car_->steerInput = steer;
    car_->handbrakeInput = 0;
    car_->usingNitro = false;
  }

  // Steps until `done` holds or `seconds` pass; the seconds it took, or -1.
  float Until(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
    // The condition is tested before each step, so one that already holds returns 0, and once more
    // after the last step. A condition that is always false makes a run of fixed length, whose -1
    // the callers ignore.
    const int steps = static_cast<int>(seconds / kStep);
    for (int k = 0; k < steps; ++k) {
      if (done()) return static_cast<float>(k) * kStep;
      if (each) each();
      runner_.RunFrames(1);
    }
    return done() ? seconds : -1;
  }

 private:
  // Declared before runner_, which is constructed from it and must be destroyed first.
  engine::Engine engine_;
  engine::HeadlessRunner runner_;
  engine::SceneObject* bus_ = nullptr;
  Car_Controller* car_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
};

}  // namespace

Figures Measure(const std::string& assets, const std::string& busTemplate) {
  RegisterGameComponents();
  engine::Log::SetConsoleEnabled(false);
  // An in-memory store keeps the player's saved settings out of the measurement.
  std::unique_ptr<engine::Prefs> prefs = engine::Prefs::OpenInMemory();
  engine::Prefs::SetCurrent(prefs.get());
  Figures f;
  f.bus = busTemplate;
  {
    // From the line: flat out for a minute.
    engine::Random::Global().Seed(0);
    Drive d(assets, busTemplate);
    if (!d.ready()) return f;
    if (const auto* stats = d.car().GetComponent<Statistics>()) f.shown = stats->racerDetails.vehicleName;
    d.Inputs(1, 0, 0);
    f.zeroToThirty = d.Until([&] { return d.Mph() >= 30; }, 60);
    // This leg starts at 30 mph and gets what is left of the minute. If 30 took 8 s, 52 s remain,
    // and reaching 50 after 12 more is recorded as 20 s. The max keeps a -1 from lengthening the
    // limit.
    f.zeroToFifty = d.Until([&] { return d.Mph() >= 50; }, 60 - std::max(f.zeroToThirty, 0.0f));
    if (f.zeroToFifty >= 0) f.zeroToFifty += f.zeroToThirty;
    float fastest = 0;
    d.Until([] { return false; }, 30, [&] { fastest = std::max(fastest, d.Mph()); });
    // The callback samples before each step, so the speed after the last one is added here.
    f.topSpeed = std::max(fastest, d.Mph());
  }
  {
    // Up to 50, then off the throttle.
    Drive d(assets, busTemplate);
    d.Inputs(1, 0, 0);
    if (d.Until([&] { return d.Mph() >= 50; }, 60) >= 0) {
      d.Inputs(0, 0, 0);
      f.coastFiftyToThirty = d.Until([&] { return d.Mph() <= 30; }, 60);
    }
  }
  {
    // Up to 50, then the brake held until it stands (before the brake turns into reverse).
    Drive d(assets, busTemplate);
    d.Inputs(1, 0, 0);
    if (d.Until([&] { return d.Mph() >= 50; }, 60) >= 0) {
      d.Inputs(0, 1, 0);
      // No step has run since the brake was applied, so this is still the point where braking
      // begins.
      const engine::Vec3 from = d.Position();
      f.brakeFiftyToZero = d.Until([&] { return d.car().velocityDir.z <= 0.3f; }, 30);
      f.brakingDistance = glm::length(d.Position() - from);
    }
  }
  {
    // Up to 30, then full lock with the throttle working to hold 30.
    Drive d(assets, busTemplate);
    d.Inputs(1, 0, 0);
    if (d.Until([&] { return d.Mph() >= 30; }, 60) >= 0) {
      // Full throttle up to 28 mph, half at 29 and none from 30 on. The brake stays off, so excess
      // speed is lost only by coasting.
      const auto hold = [&] { d.Inputs(std::clamp((30 - d.Mph()) * 0.5f, 0.0f, 1.0f), 0, 1); };
      d.Until([] { return false; }, 4, hold);
      const float yaw0 = d.Yaw();
      float turned = 0, last = yaw0, speed = 0;
      int steps = 0;
      d.Until([] { return false; }, 2, [&] {
        hold();
        const float yaw = d.Yaw();
        float delta = yaw - last;
        // Yaw jumps at 180 degrees: going from 179 to -179 gives -358, which becomes a turn of 2.
        if (delta > 180) delta -= 360;
        if (delta < -180) delta += 360;
        turned += delta;
        last = yaw;
        speed += d.Mph() / kMph;
        ++steps;
      });
      const float rate = glm::radians(std::abs(turned)) / (static_cast<float>(steps) * kStep);
      const float metres = speed / static_cast<float>(std::max(steps, 1));
      // A bus that hardly turns would give a meaningless radius, so the defaults stay. Otherwise
      // 13.4 m/s at 0.5 rad/s gives a radius of 26.8 m and 0.68 g, and Table prints the diameter,
      // 54 m.
      if (rate > 1e-3f) {
        f.turnRadius = metres / rate;
        f.lateralG = metres * rate / 9.81f;
      }
    }
  }
  engine::Prefs::SetCurrent(nullptr);
  return f;
}

std::vector<std::string> ShippedBuses() {
  return {"PlayerVehicles/CityBus", "PlayerVehicles/Coach", "PlayerVehicles/SchoolBus", "PlayerVehicles/DoubleDecker",
          "PlayerVehicles/Minibus"};
}

std::string Table(const std::vector<Figures>& rows) {
  std::string out =
      "| bus | 0-30 mph | 0-50 mph | top speed | coast 50-30 | brake 50-0 | braking distance | full lock at 30 mph |\n"
      "|---|---|---|---|---|---|---|---|\n";
  const auto seconds = [](float s) {
    char text[32];
    if (s < 0) return std::string("never");
    std::snprintf(text, sizeof text, "%.1f s", s);
    return std::string(text);
  };
  for (const Figures& f : rows) {
    char line[256];
    // The temporary strings behind c_str() live until this call ends. A bus without a display name
    // is listed by its template path.
    std::snprintf(line, sizeof line, "| %s | %s | %s | %.0f mph | %s | %s | %.0f m | %.0f m circle, %.2f g |\n",
                  f.shown.empty() ? f.bus.c_str() : f.shown.c_str(), seconds(f.zeroToThirty).c_str(),
                  seconds(f.zeroToFifty).c_str(), f.topSpeed, seconds(f.coastFiftyToThirty).c_str(),
                  seconds(f.brakeFiftyToZero).c_str(), f.brakingDistance, 2 * f.turnRadius, f.lateralG);
    out += line;
  }
  return out;
}

}  // namespace handling
