/*
 * Decides whether to draw with the software or the accelerated renderer, and words the reason
 * along with the choice. The first rule that has an answer wins: the explicit setting, then the
 * environment variables, then the GPU render nodes. Everything learnt about the machine comes
 * through the functions in SystemView, which RealSystem fills with the real ones, so the same
 * rules can run on a described system.
 */
#include "hosts/window/renderer_choice.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace hosts::window {

namespace {

constexpr const char* kDeviceFolder = "/dev/dri";
constexpr const char* kDrmClassFolder = "/sys/class/drm";

// Kernel drivers with a render node but no GPU behind it: OpenGL on them is Mesa's software
// rasteriser. Display-only drivers are here too in case a kernel gives them a node.
constexpr std::array<std::string_view, 10> kDriversWithoutGpu = {
    "vgem", "vkms", "udl", "evdi", "simpledrm", "simple-framebuffer", "ofdrm", "bochs-drm", "cirrus", "hyperv_drm"};

// Mesa's own names for its software rasterisers, as GALLIUM_DRIVER takes them.
constexpr std::array<std::string_view, 4> kSoftwareRasterisers = {"llvmpipe", "softpipe", "swrast", "lavapipe"};

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Mesa reads LIBGL_ALWAYS_SOFTWARE as a yes/no; anything but an explicit no (or nothing) asks
// for its software rasteriser.
bool SetToYes(const std::optional<std::string>& value) {
  if (!value || value->empty()) return false;
  const std::string lower = Lower(*value);
  return !(lower == "0" || lower == "n" || lower == "no" || lower == "f" || lower == "false");
}

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Takes the first node that has a GPU driver and can be opened. Each node passed over leaves its
// cause in `passedOver`, so a software result explains every node that was tried.
RendererDecision FromRenderNodes(const SystemView& system) {
  std::vector<std::string> nodes;
  for (const std::string& name : system.listFolder(kDeviceFolder)) {
    if (name.starts_with("renderD")) nodes.push_back(name);
  }
  // Folder listings come in no set order; sorting makes the choice repeatable, with renderD128
  // tried before renderD129.
  std::sort(nodes.begin(), nodes.end());
  if (nodes.empty()) return {Renderer::kSoftware, "auto: no GPU render node in /dev/dri"};

  std::string passedOver;
  for (const std::string& node : nodes) {
    const std::string device = std::string(kDeviceFolder) + "/" + node;
    // The driver is the last part of the link's target: one ending in "/drivers/i915" gives
    // "i915". Without a link the name stays empty, matches no listed driver, and the node is
    // judged by whether it can be opened.
    const auto driverLink = system.readLink(std::string(kDrmClassFolder) + "/" + node + "/device/driver");
    const std::string driver = driverLink ? std::filesystem::path(*driverLink).filename().string() : "";
    const std::string named = device + (driver.empty() ? "" : " (" + driver + ")");
    if (!passedOver.empty()) passedOver += "; ";
    if (Contains(kDriversWithoutGpu, driver)) {
      passedOver += named + " has no GPU behind it";
    } else if (!system.canOpen(device)) {
      passedOver += named + " cannot be opened";
    } else {
      return {Renderer::kAccelerated, "auto: GPU render node " + named};
    }
  }
  return {Renderer::kSoftware, "auto: no usable GPU render node: " + passedOver};
}

}  // namespace

SystemView RealSystem() {
  SystemView system;
  system.environment = ProcessEnvironment();
  system.listFolder = [](const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing or unreadable folder sets `error` and the loop never starts, so the list is empty
    // rather than an exception thrown. The increment reports errors the same way and ends the
    // loop.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      names.push_back(it->path().filename().string());
    }
    return names;
  };
  system.readLink = [](const std::string& link) -> std::optional<std::string> {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error) return std::nullopt;
    return target.string();
  };
  // Asks for both read and write permission without opening the device.
  system.canOpen = [](const std::string& device) { return ::access(device.c_str(), R_OK | W_OK) == 0; };
  return system;
}

RendererDecision ChooseRenderer(RendererSetting setting, const SystemView& system) {
  if (setting == RendererSetting::kSoftware) return {Renderer::kSoftware, "asked for"};
  if (setting == RendererSetting::kAccelerated) return {Renderer::kAccelerated, "asked for"};

  // SDL's own variable is the player's word on the matter.
  if (const auto driver = system.environment("SDL_RENDER_DRIVER"); driver && !driver->empty()) {
    // Any name but "software", in whatever case, counts as accelerated: "opengl" does. This
    // returns before Mesa's variables and the render nodes are looked at.
    return {Lower(*driver) == "software" ? Renderer::kSoftware : Renderer::kAccelerated,
            "auto: SDL_RENDER_DRIVER=" + *driver + " is set"};
  }
  if (const auto forced = system.environment("LIBGL_ALWAYS_SOFTWARE"); SetToYes(forced)) {
    // `forced` holds a value here, since SetToYes is false for an unset variable.
    return {Renderer::kSoftware, "auto: LIBGL_ALWAYS_SOFTWARE=" + *forced + " makes OpenGL a software rasteriser"};
  }
  if (const auto gallium = system.environment("GALLIUM_DRIVER");
      gallium && Contains(kSoftwareRasterisers, Lower(*gallium))) {
    return {Renderer::kSoftware, "auto: GALLIUM_DRIVER=" + *gallium + " is a software rasteriser"};
  }
  return FromRenderNodes(system);
}

}  // namespace hosts::window
