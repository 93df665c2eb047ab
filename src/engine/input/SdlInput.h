#pragma once

union SDL_Event;

namespace engine {

class WindowRunner;

// The player's devices through SDL: keyboard, mouse, touches, the first game controller
// (hot-plugged: the first one connected is read until it goes, then the next one still
// connected), and the device's accelerometer where it has one. It turns the window's
// events into the engine's input feed.
class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Listens to the runner's events from now on; the runner must not outlive this.
  void Attach(WindowRunner& runner);
  void Handle(const SDL_Event& event);

 private:
  void OpenController(int deviceIndex);
  void CloseController();
  void OpenFirstController();
  void OpenAccelerometer();

  void* controller_ = nullptr;  // SDL_GameController
  int controllerId_ = -1;       // its joystick instance id
  void* sensor_ = nullptr;      // SDL_Sensor
  int sensorId_ = -1;
  bool controllerSystem_ = false;
  bool sensorSystem_ = false;
};

}  // namespace engine
