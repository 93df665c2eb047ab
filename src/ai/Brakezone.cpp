/*
 * Exposes the zone's speed limit to the engine's type registry.
 */
#include "ai/Brakezone.h"

void Brakezone::Describe(engine::TypeBuilder<Brakezone>& type) { type.Field("targetSpeed", &Brakezone::targetSpeed); }
