#include "hosts/window/test_gamepad.hpp"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace hosts::window {

TestGamepad::TestGamepad(const std::string& pipe) {
  pipe_ = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pipe_ < 0) throw std::runtime_error("cannot open the test gamepad's pipe " + pipe + ": " + std::strerror(errno));
  Plug();
}

void TestGamepad::Play() {
  // A step is a few words. Each poll takes what a test could have written since the last one and
  // no more, a line at a time, so an endless source (a device, `yes`) never holds the window up.
  constexpr std::size_t kLongestLine = 256;
  constexpr std::size_t kMostEachPoll = 16 * 1024;
  char buffer[512];
  for (std::size_t taken = 0; taken < kMostEachPoll;) {
    const ssize_t count = ::read(pipe_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    taken += static_cast<std::size_t>(count);
    pending_.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
      Step(pending_.substr(start, end - start));
    }
    pending_.erase(0, start);
    if (pending_.size() > kLongestLine) {
      throw std::runtime_error("not a test gamepad step: a line longer than " + std::to_string(kLongestLine) +
                               " bytes");
    }
  }
}

void TestGamepad::Step(const std::string& line) {
  std::istringstream words(line);
  std::string kind, name, state;
  int value = 0;
  auto* joystick = static_cast<SDL_Joystick*>(joystick_);
  words >> kind;
  if (kind == "button" && words >> name >> state && (state == "down" || state == "up")) {
    const int button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      if (joystick) SDL_JoystickSetVirtualButton(joystick, button, state == "down" ? SDL_PRESSED : SDL_RELEASED);
      return;
    }
  } else if (kind == "axis" && words >> name >> value) {
    const int axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (axis != SDL_CONTROLLER_AXIS_INVALID) {
      if (joystick) SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
      return;
    }
  } else if (kind == "plug") {
    Plug();
    return;
  } else if (kind == "unplug") {
    Unplug();
    return;
  } else if (kind.empty()) {
    return;
  }
  throw std::runtime_error("not a test gamepad step: " + line);
}

TestGamepad::~TestGamepad() {
  Unplug();
  if (pipe_ >= 0) ::close(pipe_);
}

void TestGamepad::Plug() {
  if (device_ >= 0) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Every button and axis, in SDL's order: the joystick's button i is the controller's button i.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "flightsim test gamepad";
  device_ = SDL_JoystickAttachVirtualEx(&desc);
  if (device_ < 0) throw std::runtime_error(std::string("cannot attach the test gamepad: ") + SDL_GetError());
  joystick_ = SDL_JoystickOpen(device_);
  if (!joystick_) throw std::runtime_error(std::string("cannot open the test gamepad: ") + SDL_GetError());
  // A trigger at rest is at the joystick axis's least value (the game controller reads it as 0).
  for (int trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), trigger, SDL_JOYSTICK_AXIS_MIN);
  }
}

void TestGamepad::Unplug() {
  if (device_ < 0) return;
  SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  SDL_JoystickDetachVirtual(device_);
  joystick_ = nullptr;
  device_ = -1;
}

}  // namespace hosts::window
