#include "ai/OpponentControl.h"

void OpponentControl::Describe(engine::TypeBuilder<OpponentControl>& /*type*/) {}
