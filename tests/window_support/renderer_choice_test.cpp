/*
 * These tests check how the window host picks between the software and the accelerated renderer,
 * and the reason it gives. ChooseRenderer sees the system only through a SystemView, so ViewOf
 * builds one from a made-up Machine, and device nodes, drivers, permissions and environment can be
 * varied without real hardware. A table covers the automatic choice, a second test the explicit
 * settings, and the last one asks the real system.
 */
#include "hosts/window/renderer_choice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fake_environment.hpp"

namespace hosts::window {
namespace {

// A made-up machine: its render nodes with their kernel drivers, which of them this user may
// open, and its environment.
struct Machine {
  // The defaults let a case give only what matters to it: {} is a machine with no GPU and an empty
  // environment.
  Machine(std::map<std::string, std::string> nodes = {}, std::set<std::string> closed = {},
          std::map<std::string, std::string> environment = {})
      : nodes(std::move(nodes)), closed(std::move(closed)), environment(std::move(environment)) {}
  // A map keeps the nodes sorted by name, so renderD128 is listed before renderD129.
  std::map<std::string, std::string> nodes;  // renderD128 -> driver ("" when sysfs does not say)
  std::set<std::string> closed;              // nodes this user may not open
  std::map<std::string, std::string> environment;
  // Entries of /dev/dri that are not render nodes; they come first in the listing, and the choice
  // has to pass over them.
  std::vector<std::string> otherDevices = {"card0", "by-path"};
};

// Each function captures its own copy of the machine, so the view stays usable after the machine
// it was made from is gone.
SystemView ViewOf(const Machine& machine) {
  SystemView view;
  view.environment = FakeEnvironment(machine.environment);
  view.listFolder = [machine](const std::string& folder) {
    std::vector<std::string> names;
    // Without nodes the folder looks empty, leaving out even otherDevices, as on a system with no
    // /dev/dri.
    if (folder != "/dev/dri" || machine.nodes.empty()) return names;
    names = machine.otherDevices;
    for (const auto& [node, driver] : machine.nodes) names.push_back(node);
    return names;
  };
  // Mimics sysfs, where a node's driver is a link whose last part is the driver's name: for
  // renderD128 with i915 the answer ends in /drivers/i915. An empty driver gives no link at all,
  // and the reason then leaves out the part in brackets.
  view.readLink = [machine](const std::string& link) -> std::optional<std::string> {
    for (const auto& [node, driver] : machine.nodes) {
      if (link == "/sys/class/drm/" + node + "/device/driver" && !driver.empty()) {
        return "../../../../bus/pci/drivers/" + driver;
      }
    }
    return std::nullopt;
  };
  // Every device opens unless it is named in closed.
  view.canOpen = [machine](const std::string& device) {
    for (const auto& node : machine.closed) {
      if (device == "/dev/dri/" + node) return false;
    }
    return true;
  };
  return view;
}

struct Case {
  const char* what;
  Machine machine;
  Renderer renderer;
  const char* reason;
};

// The environment is weighed before the nodes: SDL_RENDER_DRIVER=opengl gives the accelerated
// renderer even with no node, and LIBGL_ALWAYS_SOFTWARE=1 gives software despite an i915. Among
// nodes, vgem and vkms are passed over for having no GPU behind them, so in the two-node case
// renderD129 is taken.
TEST(RendererChoice, AutoLooksForARealGpu) {
  const Case cases[] = {
      {"no GPU at all, as in a virtual machine or CI", {}, Renderer::kSoftware, "auto: no GPU render node in /dev/dri"},
      {"an Intel GPU",
       {{{"renderD128", "i915"}}},
       Renderer::kAccelerated,
       "auto: GPU render node /dev/dri/renderD128 (i915)"},
      {"a node whose driver sysfs does not tell",
       {{{"renderD128", ""}}},
       Renderer::kAccelerated,
       "auto: GPU render node /dev/dri/renderD128"},
      {"a virtual GEM device only",
       {{{"renderD128", "vgem"}}},
       Renderer::kSoftware,
       "auto: no usable GPU render node: /dev/dri/renderD128 (vgem) has no GPU behind it"},
      {"a GPU this user may not open",
       {{{"renderD128", "amdgpu"}}, {"renderD128"}},
       Renderer::kSoftware,
       "auto: no usable GPU render node: /dev/dri/renderD128 (amdgpu) cannot be opened"},
      {"a virtual node first, then a GPU",
       {{{"renderD128", "vkms"}, {"renderD129", "nouveau"}}},
       Renderer::kAccelerated,
       "auto: GPU render node /dev/dri/renderD129 (nouveau)"},
      {"Mesa told to use its software rasteriser",
       {{{"renderD128", "i915"}}, {}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}},
       Renderer::kSoftware,
       "auto: LIBGL_ALWAYS_SOFTWARE=1 makes OpenGL a software rasteriser"},
      {"LIBGL_ALWAYS_SOFTWARE explicitly off",
       {{{"renderD128", "i915"}}, {}, {{"LIBGL_ALWAYS_SOFTWARE", "false"}}},
       Renderer::kAccelerated,
       "auto: GPU render node /dev/dri/renderD128 (i915)"},
      {"Gallium told to use llvmpipe",
       {{{"renderD128", "radeon"}}, {}, {{"GALLIUM_DRIVER", "llvmpipe"}}},
       Renderer::kSoftware,
       "auto: GALLIUM_DRIVER=llvmpipe is a software rasteriser"},
      {"SDL's own variable asks for software",
       {{{"renderD128", "i915"}}, {}, {{"SDL_RENDER_DRIVER", "software"}}},
       Renderer::kSoftware,
       "auto: SDL_RENDER_DRIVER=software is set"},
      {"SDL's own variable asks for OpenGL",
       {{}, {}, {{"SDL_RENDER_DRIVER", "opengl"}}},
       Renderer::kAccelerated,
       "auto: SDL_RENDER_DRIVER=opengl is set"},
  };
  for (const Case& c : cases) {
    const RendererDecision decision = ChooseRenderer(RendererSetting::kAuto, ViewOf(c.machine));
    EXPECT_EQ(decision.renderer, c.renderer) << c.what;
    EXPECT_EQ(decision.reason, c.reason) << c.what;
  }
}

// On each machine one of the two settings goes against what the automatic choice would give, so a
// setting that was not obeyed would show.
TEST(RendererChoice, AnExplicitChoiceStandsWhateverTheMachine) {
  const Machine withGpu{{{"renderD128", "i915"}}};
  const Machine withoutGpu{{}, {}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}};
  for (const Machine& machine : {withGpu, withoutGpu}) {
    EXPECT_EQ(ChooseRenderer(RendererSetting::kSoftware, ViewOf(machine)).renderer, Renderer::kSoftware);
    EXPECT_EQ(ChooseRenderer(RendererSetting::kAccelerated, ViewOf(machine)).renderer, Renderer::kAccelerated);
  }
}

// The result depends on the machine running the test, so only the start of the reason can be
// checked.
TEST(RendererChoice, RealSystemAnswersWithAReason) {
  // Whatever this machine has, the real view must give a decision with a reason.
  const RendererDecision decision = ChooseRenderer(RendererSetting::kAuto, RealSystem());
  EXPECT_THAT(decision.reason, ::testing::StartsWith("auto: "));
}

}  // namespace
}  // namespace hosts::window
