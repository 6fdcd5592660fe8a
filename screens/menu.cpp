// The hub between the title and the missions: the main menu, the help screen and the farewell.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/colours.hpp"
#include "screens/screens.hpp"
#include "world/actions.hpp"
#include "world/keys.hpp"

namespace screens {
namespace {

using platform::Attribute;

constexpr platform::DisplayColour kBackground = platform::DisplayColour::kBlack;

// One line of a text screen, printed at the cursor and followed by a line end; a colour, when
// given, becomes the foreground before the line and holds for the lines after it.
struct TextLine {
  std::optional<Attribute> foreground;
  std::string_view text;
};

void PrintLines(platform::Platform& platform, std::span<const TextLine> lines) {
  for (const TextLine& line : lines) {
    if (line.foreground) platform.SetForeground(*line.foreground);
    if (line.text.empty()) {
      platform.PrintEmptyLine();
    } else {
      platform.Print(line.text, platform::After::LineEnd);
    }
  }
}

constexpr Attribute kMenuForeground = Attribute::kLightRed;
constexpr TextLine kMenuLines[] = {
    {{}, "                QUERNLK SOFTWARE FLIGHT SIMULATOR!!!!!!!!!!"},
    {{}, ""},
    {{}, ""},
    {{}, ""},
    {Attribute::kLightMagenta, "                                1=New Game"},
    {{}, "                                  2=Help"},
    {{}, "                                  3=Exit"},
    {{}, ""},
};
constexpr std::string_view kNewGameKey = world::GameKey(world::Action::Menu1);
constexpr std::string_view kHelpKey = world::GameKey(world::Action::Menu2);
constexpr std::string_view kExitKey = world::GameKey(world::Action::Menu3);

constexpr Attribute kHelpForeground = Attribute::kLightRed;
constexpr TextLine kHelpLines[] = {
    {{}, ""},
    {{}, "              QUERNLOK SOFTWARE FLIGHT SIMULATOR!!!!!!!"},
    {Attribute::kWhite, "Welcome to Quernlok Software Flight Simulator..."},
    {{}, ""},
    {{}, "You are a fearless fighter pilot who's duty is to protect the sky"},
    {{}, "from enemies."},
    {{}, ""},
    {Attribute::kYellow, "                              CONTROLS:"},
    {{}, "Up arrow dives,     Down arrow pulls up"},
    {{}, "Left and Right arrows rotate your plane."},
    {{}, "Space Bar shoots your gun. You have unlimited ammunition."},
    {{}, "l = auto locates your plane "},
    {{}, "p = pauses"},
    {{}, ""},
    {{}, "Press any key..."},
};

constexpr Attribute kFarewellForeground = Attribute::kYellow;
constexpr TextLine kFarewellLines[] = {
    {{}, ""},
    {{}, "Thank you for playing Quernlok Softwares Flight Simulator..."},
    {Attribute::kLightRed, "By Quernlok Software"},
    {{}, ""},
    // The address is under a reserved domain, so it points at nobody's real site.
    {Attribute::kLightCyan, "For more quality games, go to www.quernlok.example"},
    {{}, ""},
    {{}, ""},
};
constexpr Attribute kFarewellPromptForeground = Attribute::kWhite;
constexpr std::string_view kFarewellPrompt = "Press enter...";
constexpr int kExitStatus = 0;

}  // namespace

void RunMainMenu(world::GameContext& context) {
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  for (;;) {
    context.scene = world::Scene::Menu;
    platform.Clear();
    platform.SetColours(kMenuForeground, kBackground);
    PrintLines(platform, kMenuLines);
    // Whole texts: an extended key's two characters never equal a choice.
    const std::string key = world::WaitForKey(platform);
    if (key == kNewGameKey) return;  // the menu stays on the screen for the caller to draw over
    if (key == kHelpKey) ShowHelp(context);
    if (key == kExitKey) ShowFarewell(context);
  }
}

void ShowHelp(world::GameContext& context) {
  context.scene = world::Scene::Help;
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  platform.Clear();
  platform.SetColours(kHelpForeground, kBackground);
  PrintLines(platform, kHelpLines);
  world::WaitForKey(platform);  // any key; it is used up here
  context.scene = world::Scene::Menu;
}

void ShowFarewell(world::GameContext& context) {
  context.scene = world::Scene::Farewell;
  platform::Platform& platform = context.platform;
  platform.OpenScreen();
  platform.Clear();
  platform.SetColours(kFarewellForeground, kBackground);
  PrintLines(platform, kFarewellLines);
  platform.SetForeground(kFarewellPromptForeground);
  platform.InputLine(kFarewellPrompt);  // whatever line is accepted, it is not used
  platform.EndProgram(kExitStatus);
}

}  // namespace screens
