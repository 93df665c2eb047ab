#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

namespace testing_support {

// A headless engine on the shipped assets with an empty scene "Test", the console quiet,
// every log line captured, an empty in-memory preferences store and the random source seeded 0. Step it with RunFrames / RunSeconds at a fixed frame time.
class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(std::string assets = OMNIBUS_TEST_ASSETS);
  ~EngineTest() override;

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  engine::SceneObject* Create(const std::string& name, engine::SceneObject* parent = nullptr) {
    return scene().CreateObject(name, parent);
  }
  void RunFrames(long long frames) { runner_->RunFrames(frames); }
  void RunSeconds(double seconds) { runner_->RunSeconds(seconds); }
  void SetFrameTime(float frameTime);
  engine::HeadlessRunner& runner() { return *runner_; }
  engine::Prefs& prefs() { return *prefs_; }

  engine::LogCapture log;

 private:
  std::unique_ptr<engine::Prefs> prefs_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::HeadlessRunner> runner_;
};

}  // namespace testing_support
