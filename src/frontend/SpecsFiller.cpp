#include "frontend/SpecsFiller.h"

#include "engine/core/Time.h"

namespace {

// An empty bar fills in three seconds; the last step may pass the limit by less than a frame's share.
void Grow(engine::ui::Image* bar, float limit) {
  if (bar && bar->fillAmount() < limit) bar->SetFillAmount(bar->fillAmount() + engine::Time::deltaTime() / 3);
}

void Empty(engine::ui::Image* bar) {
  if (bar) bar->SetFillAmount(0);
}

}  // namespace

void SpecsFiller::OnUpdate() {
  Grow(Speed.get(), SpeedLimit);
  Grow(Braking.get(), BrakeLimit);
  Grow(Handling.get(), HandleLimit);
}

void SpecsFiller::OnDisable() {
  Empty(Speed.get());
  Empty(Braking.get());
  Empty(Handling.get());
}

void SpecsFiller::Describe(engine::TypeBuilder<SpecsFiller>& type) {
  type.Field("Speed", &SpecsFiller::Speed);
  type.Field("Braking", &SpecsFiller::Braking);
  type.Field("Handling", &SpecsFiller::Handling);
  type.Field("SpeedLimit", &SpecsFiller::SpeedLimit);
  type.Field("BrakeLimit", &SpecsFiller::BrakeLimit);
  type.Field("HandleLimit", &SpecsFiller::HandleLimit);
  type.Field("once", &SpecsFiller::once);
}
