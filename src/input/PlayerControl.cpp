#include "input/PlayerControl.h"

void PlayerControl::Describe(engine::TypeBuilder<PlayerControl>& /*type*/) {}
