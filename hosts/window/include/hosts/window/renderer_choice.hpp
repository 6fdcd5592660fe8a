#pragma once
// Which of SDL's renderers the window uses, decided before SDL starts and without loading OpenGL
// into the game: an OpenGL that is a software rasteriser costs far more than SDL's own software
// renderer, so the accelerated one is only worth it where a real GPU is behind it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/settings.hpp"
#include "hosts/window/xdg_paths.hpp"

namespace hosts::window {

// The parts of the system the choice looks at, injected so it is tested with made-up machines.
struct SystemView {
  Environment environment;
  // The names in a folder; empty when it is missing or cannot be read.
  std::function<std::vector<std::string>(const std::string& folder)> listFolder;
  // Where a symbolic link points; nullopt when it is not one.
  std::function<std::optional<std::string>(const std::string& link)> readLink;
  // Whether this process may open the device for reading and writing, as OpenGL would.
  std::function<bool(const std::string& device)> canOpen;
};
SystemView RealSystem();

enum class Renderer { kSoftware, kAccelerated };

struct RendererDecision {
  Renderer renderer = Renderer::kSoftware;
  std::string reason;  // for --verbose
};

RendererDecision ChooseRenderer(RendererSetting setting, const SystemView& system);

}  // namespace hosts::window
