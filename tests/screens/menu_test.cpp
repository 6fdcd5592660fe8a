// The main menu, the help screen and the farewell, driven by keys typed at chosen polls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expected_screens.hpp"
#include "machine.hpp"
#include "screens/screens.hpp"

namespace screens_test {
namespace {

using platform::ExtendedKey;
using platform::ProgramEnd;

void TypeLine(platform::Platform& platform, const std::string& line) {
  for (char c : line) platform.keys().Push(std::string(1, c));
  platform.keys().Push(std::string(1, platform::kEnterChar));
}

struct ScreenCase {
  const char* name;
  std::function<void(world::GameContext&)> show;
  world::Scene scene;
  const std::vector<ExpectedLine>* lines;
  std::vector<std::string> keysToLeave;
};

// Each screen as it waits for its first key, shown on background 0 even after a blue sky.
TEST(FrontEndScreens, ShowTheirLinesInTheirColoursOnBlack) {
  const std::vector<ScreenCase> cases = {
      {"menu", screens::RunMainMenu, world::Scene::Menu, &kMenuScreen, {"1"}},
      {"help", screens::ShowHelp, world::Scene::Help, &kHelpScreen, {"x"}},
      {"farewell", screens::ShowFarewell, world::Scene::Farewell, &kFarewellScreen, {"\r"}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.platform.OpenScreen();
    machine.platform.SetColours(platform::Attribute::kRed, platform::DisplayColour::kBlue);
    bool seen = false;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (seen) return;
      seen = true;
      ExpectTextScreen(p.screen(), *c.lines);
      EXPECT_EQ(p.screen().background(), 0);
      EXPECT_EQ(machine.context.scene, c.scene);
      for (const std::string& key : c.keysToLeave) p.keys().Push(key);
    };
    try {
      c.show(machine.context);
    } catch (const ProgramEnd&) {
    }
    EXPECT_TRUE(seen);
  }
}

// Any key but 1, 2 and 3 clears the menu, prints it again and waits; the keys are compared as
// whole texts, so an extended key whose scan code is a digit's character is no choice.
TEST(MainMenu, RedrawsForAnyOtherKey) {
  const std::vector<std::string> keys = {"a",
                                         "Z",
                                         "4",
                                         "0",
                                         " ",
                                         "\r",
                                         ExtendedKey(platform::scan::kUp),
                                         ExtendedKey(platform::scan::kF1),
                                         ExtendedKey('1'),  // Alt+N
                                         ExtendedKey('2'),  // Alt+M
                                         ExtendedKey('3')};
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    Machine machine;
    machine.context.mission.level = 4;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (machine.backend.polls() == 1) {
        // Something the redraw must clear away.
        p.SetBackground(platform::DisplayColour::kBlue);
        p.Locate(20, 1);
        p.Print("LEFT OVER");
        p.keys().Push(key);
      } else if (machine.backend.polls() == 2) {
        ExpectTextScreen(p.screen(), kMenuScreen);
        EXPECT_EQ(p.screen().background(), 0);
        EXPECT_EQ(machine.context.scene, world::Scene::Menu);
        p.keys().Push("1");
      } else {
        throw ProgramEnd{99};
      }
    };
    EXPECT_NO_THROW(screens::RunMainMenu(machine.context));
    EXPECT_EQ(machine.backend.polls(), 2);
    EXPECT_EQ(machine.context.mission.level, 4);
    ExpectTextScreen(machine.platform.screen(), kMenuScreen);  // left for the caller to draw over
  }
}

// "2" then "1" typed ahead: the 1 leaves the help screen, and the menu waits for a new key.
TEST(MainMenu, KeyTypedAheadLeavesHelpAndMenuWaitsAgain) {
  Machine machine;
  std::vector<world::Scene> scenes;
  machine.backend.onPoll = [&](platform::Platform& p) {
    scenes.push_back(machine.context.scene);
    switch (machine.backend.polls()) {
      case 1:
        p.keys().Push("2");
        p.keys().Push("1");
        break;
      case 2:
        ExpectTextScreen(p.screen(), kHelpScreen);
        break;
      case 3:
        ExpectTextScreen(p.screen(), kMenuScreen);
        p.keys().Push("1");
        break;
      default:
        throw ProgramEnd{99};
    }
  };
  EXPECT_NO_THROW(screens::RunMainMenu(machine.context));
  EXPECT_EQ(machine.backend.polls(), 3);
  EXPECT_EQ(scenes, (std::vector<world::Scene>{world::Scene::Menu, world::Scene::Help, world::Scene::Menu}));
  EXPECT_TRUE(machine.platform.keys().Empty());
}

// The help screen takes exactly one key, whatever it is, and leaves the rest queued.
TEST(HelpScreen, LeftByAnyKey) {
  const std::vector<std::string> keys = {"x", "1", "3", " ", "\r", "\x1b", ExtendedKey(platform::scan::kDown)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    Machine machine;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (machine.backend.polls() > 1) throw ProgramEnd{99};
      p.keys().Push(key);
      p.keys().Push("later");
    };
    EXPECT_NO_THROW(screens::ShowHelp(machine.context));
    EXPECT_EQ(machine.backend.polls(), 1);
    EXPECT_EQ(machine.platform.keys().Pop(), "later");
    EXPECT_EQ(machine.context.scene, world::Scene::Menu);
  }
}

struct FarewellCase {
  const char* name;
  bool throughMenu;                // reached by "3" at the menu, or called directly
  std::vector<std::string> lines;  // typed one at each new prompt; all but the last rejected
};

// The farewell ends the program with status 0 only after a line the text entry accepts; each
// rejected line gets "Redo from start" and the prompt again.
TEST(FarewellScreen, EndsWithStatusZeroAfterAnAcceptedLine) {
  const std::vector<FarewellCase> cases = {
      {"Enter alone", false, {""}},
      {"any text", false, {"goodbye"}},
      {"comma, then accepted", false, {"a,b", "fine"}},
      {"two rejected", false, {"x,y", "\"q\"z", ""}},
      {"from the menu", true, {""}},
  };
  for (const FarewellCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    std::size_t typed = 0;
    int promptRow = 8;
    bool menuLeft = !c.throughMenu;
    machine.backend.onPoll = [&](platform::Platform& p) {
      if (!menuLeft) {
        menuLeft = true;
        p.keys().Push("3");
        return;
      }
      const std::vector<std::string> rows = p.screen().TextRows();
      if (rows[promptRow - 1].starts_with("Press enter...")) {
        if (typed == c.lines.size()) throw ProgramEnd{99};  // asked again after the last line
        EXPECT_EQ(machine.context.scene, world::Scene::Farewell);
        if (typed > 0) {
          EXPECT_EQ(rows[promptRow - 3].substr(0, 14 + c.lines[typed - 1].size()),
                    "Press enter..." + c.lines[typed - 1]);
          EXPECT_EQ(rows[promptRow - 2].substr(0, 16), "Redo from start ");
        }
        TypeLine(p, c.lines[typed]);
        ++typed;
        promptRow += 2;
      }
    };
    std::optional<int> status;
    try {
      if (c.throughMenu) {
        screens::RunMainMenu(machine.context);
      } else {
        screens::ShowFarewell(machine.context);
      }
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(typed, c.lines.size());
  }
}

}  // namespace
}  // namespace screens_test
