/*
 * Puts the process-wide log, random, graphics and preferences settings into a known state, then
 * builds an engine with an empty scene and a runner to step it.
 */
#include "support/EngineTest.h"

#include "engine/core/Random.h"
#include "engine/render/Graphics.h"

namespace testing_support {

EngineTest::EngineTest(std::string assets) {
  engine::Log::SetConsoleEnabled(false);
  engine::Random::Global().Seed(0);
  engine::Graphics::SetQuality({});  // a scene of an earlier test may have lowered it
  prefs_ = engine::Prefs::OpenInMemory();
  engine::Prefs::SetCurrent(prefs_.get());
  engine_ = std::make_unique<engine::Engine>(assets);
  engine_->NewScene("Test");
  runner_ = std::make_unique<engine::HeadlessRunner>(*engine_);
}

// Reverse order of construction: the runner refers to the engine, and the preferences stay current
// until the engine is gone.
EngineTest::~EngineTest() {
  runner_.reset();
  engine_.reset();
  engine::Prefs::SetCurrent(nullptr);
  prefs_.reset();
}

// Only the runner is replaced; the engine and its scene carry on.
void EngineTest::SetFrameTime(float frameTime) {
  runner_ = std::make_unique<engine::HeadlessRunner>(*engine_, frameTime);
}

}  // namespace testing_support
