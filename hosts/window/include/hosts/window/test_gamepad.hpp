#pragma once
// A gamepad for the window tests: SDL's virtual joystick, plugged in at the start and driven by
// lines the test writes to a named pipe as it plays, so a test plays the game with a gamepad under
// an X server that has none. Reached only through a hidden command-line option.
#include <memory>
#include <string>
#include <vector>

namespace hosts::window {

class TestGamepad {
 public:
  // Opens the pipe (without waiting for a writer) and plugs the gamepad in. Each line is one step:
  // `button NAME down|up`, `axis NAME VALUE`, `unplug` or `plug` (SDL's button and axis names;
  // values as the joystick's axes take them, a trigger from -32768 at rest to 32767).
  explicit TestGamepad(const std::string& pipe);
  ~TestGamepad();
  TestGamepad(const TestGamepad&) = delete;
  TestGamepad& operator=(const TestGamepad&) = delete;

  // Plays the lines written so far. Throws std::runtime_error for a line that is not a step.
  void Play();

 private:
  void Step(const std::string& line);
  void Plug();
  void Unplug();
  int pipe_ = -1;
  std::string pending_;
  int device_ = -1;
  void* joystick_ = nullptr;  // SDL_Joystick
};

}  // namespace hosts::window
