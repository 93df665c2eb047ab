#include "engine/render/WindowRunner.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIWindowEvents.h"
#include "support/EngineTest.h"

namespace engine {
namespace {

// Puts one window event in SDL's queue in a chosen frame, as the window manager or the system
// would between two frames, and can ask for a scene load in the same frame.
class EventAtFrame : public Component {
 public:
  long long frame = 0;
  SDL_Event event{};
  std::optional<std::string> load;
  long long framesSeen = 0;

 protected:
  void OnUpdate() override {
    if (++framesSeen != frame) return;
    SDL_PushEvent(&event);
    if (load) Scenes::Load(*load);
  }
};

SDL_Event Quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}

SDL_Event WindowEvent(Uint8 kind) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) event.window.windowID = SDL_GetWindowID(window);
  return event;
}

SDL_Event AppEvent(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// A real window loop on SDL's offscreen video driver, so the whole path from SDL's queue to
// the end of the run is exercised without a display.
class WindowRunnerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver) previousDriver_ = driver;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings settings;
    settings.width = 64;
    settings.height = 36;
    settings.vsync = false;
    std::string error;
    if (!runner.Open(settings, error)) GTEST_SKIP() << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void TearDown() override {
    if (previousDriver_) setenv("SDL_VIDEODRIVER", previousDriver_->c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    Application::SetFocused(true);
  }

  EventAtFrame* At(long long frame, const SDL_Event& event) {
    auto* pusher = Create("Window Events")->AddComponent<EventAtFrame>();
    pusher->frame = frame;
    pusher->event = event;
    return pusher;
  }

  WindowRunner runner;

 private:
  std::optional<std::string> previousDriver_;
};

struct Closing {
  const char* name;
  SDL_Event event;
};

class WindowClosingTest : public WindowRunnerTest, public testing::WithParamInterface<Closing> {};

TEST_P(WindowClosingTest, EndsTheRunBeforeTheNextFrame) {
  At(3, GetParam().event);
  EXPECT_EQ(runner.Run(engine(), 10.0), 3);
  EXPECT_TRUE(engine().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(EveryWay, WindowClosingTest,
                         testing::Values(Closing{"SdlQuit", Quit()},
                                         Closing{"WindowManagersClose", WindowEvent(SDL_WINDOWEVENT_CLOSE)},
                                         Closing{"SystemEndsTheApp", AppEvent(SDL_APP_TERMINATING)}),
                         [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

TEST_F(WindowRunnerTest, AClosePostedWhileASceneLoadsEndsTheRunBeforeTheLoadedSceneRuns) {
  EventAtFrame* pusher = At(2, WindowEvent(SDL_WINDOWEVENT_CLOSE));
  pusher->load = "RenderDemo";
  // It moves into the loaded scene, so it would count a frame run there.
  engine().KeepOnLoad(&pusher->object());
  EXPECT_EQ(runner.Run(engine(), 10.0), 2);
  EXPECT_EQ(engine().scene().name(), "RenderDemo");
  EXPECT_EQ(pusher->framesSeen, 2) << "no frame of the loaded scene ran";
}

TEST_F(WindowRunnerTest, LosingTheWindowOrGoingToTheBackgroundReadsUnfocusedUntilItComesBack) {
  struct Case {
    const char* name;
    SDL_Event away;
    SDL_Event back;
  };
  const Case cases[] = {
      {"the window's focus", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
      {"a phone app sent to the background", AppEvent(SDL_APP_WILLENTERBACKGROUND),
       AppEvent(SDL_APP_DIDENTERFOREGROUND)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    At(1, c.away);
    At(3, c.back);
    runner.Run(engine(), 0.0);  // one frame: the first event is queued, not yet seen
    EXPECT_TRUE(Application::focused());
    bool unfocusedSeen = false;
    for (int frame = 0; frame < 3; ++frame) {
      runner.Run(engine(), 0.0);
      unfocusedSeen |= !Application::focused();
    }
    EXPECT_TRUE(unfocusedSeen);
    EXPECT_TRUE(Application::focused());
    EXPECT_FALSE(engine().quitRequested()) << "leaving the window is not closing it";
    engine().NewScene("Test");
  }
}

// A tap focuses a field during a frame, after that frame's events were read; the keys typed
// next must already find the window's text input (a phone's keyboard) running, or the first
// letters of a name are lost.
TEST_F(WindowRunnerTest, ATappedFieldTakesTheFirstKeysTypedWithNoOtherEventBetween) {
  ui::ScriptedPointerSource pointers;
  ui::EventSystem::SetPointerSource(&pointers);
  Create("EventSystem")->AddComponent<ui::EventSystem>();
  SceneObject* canvas = Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  SceneObject* fieldObject = Create("Name Field", canvas);
  auto* rect = fieldObject->AddComponent<ui::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  fieldObject->AddComponent<ui::Image>();
  auto* field = fieldObject->AddComponent<ui::InputField>();
  field->textComponent = Create("Text", fieldObject)->AddComponent<ui::Text>();
  ui::UIWindowEvents::Attach(runner);
  EXPECT_FALSE(SDL_IsTextInputActive()) << "no field is being edited yet";

  pointers.Down(0, {32, 18});
  pointers.Up(0, {32, 18});
  runner.Run(engine(), 0.0);  // the tap lands: the field has the focus
  ASSERT_TRUE(field->focused());
  runner.Run(engine(), 0.0);  // no window event at all in between
  EXPECT_TRUE(SDL_IsTextInputActive());

  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "Ann");
  SDL_PushEvent(&typed);
  runner.Run(engine(), 0.0);
  EXPECT_EQ(field->text(), "Ann");
  ui::EventSystem::SetPointerSource(nullptr);
}

}  // namespace
}  // namespace engine
