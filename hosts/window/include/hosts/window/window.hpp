#pragma once
// The game window (SDL2): the picture shown 4:3 as the monitor showed it, sharp at any size, and
// the keyboard as the PC's key buffer saw it. Modelled time is made real here by sleeping it off.
#include <chrono>
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the default window size; N: N x 640 x 480
  bool squarePixels = false;
};

class Window : public Backend {
 public:
  static constexpr const char* kTitle = "Quernlok Software Flight Simulator";
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 960;

  explicit Window(const WindowOptions& options);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  double TrueTimeOfDay(const Platform& platform) override;
  void OnPoll(Platform& platform) override;
  void OnTimeAdvanced(Platform& platform) override;
  void Show(const ShownPicture& picture, double now) override;

 private:
  struct Sdl;
  double RealElapsed() const;
  // Takes the window's events; waits at most `timeoutSeconds` for the first one.
  void TakeEvents(Platform& platform, double timeoutSeconds);
  // Shows the picture, through the software or the accelerated renderer.
  void Render();
  void RenderSoftware();
  void RenderAccelerated();
  void ToggleFullscreen();
  bool HoldWindowSize();

  std::unique_ptr<Sdl> sdl_;
  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::uint8_t> shownAttributes_;
  std::array<int, 16> shownPalette_{};
  bool havePicture_ = false;
  bool freshPicture_ = false;  // Render is showing a new picture, not redrawing for the window
};

}  // namespace platform
