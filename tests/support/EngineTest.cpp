#include "support/EngineTest.h"

namespace testing_support {

EngineTest::EngineTest(std::string assets) {
  engine::Log::SetConsoleEnabled(false);
  engine_ = std::make_unique<engine::Engine>(assets);
  engine_->NewScene("Test");
  runner_ = std::make_unique<engine::HeadlessRunner>(*engine_);
}

EngineTest::~EngineTest() {
  runner_.reset();
  engine_.reset();
}

void EngineTest::SetFrameTime(float frameTime) {
  runner_ = std::make_unique<engine::HeadlessRunner>(*engine_, frameTime);
}

}  // namespace testing_support
