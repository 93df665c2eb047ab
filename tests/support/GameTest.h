#pragma once

#include "GameComponents.h"
#include "support/EngineTest.h"

namespace testing_support {

// An engine fixture with every game component registered (game tests only).
class GameTest : public EngineTest {
 protected:
  GameTest() { RegisterGameComponents(); }
};

}  // namespace testing_support
