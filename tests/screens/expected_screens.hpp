/*
 * Holds the rows and colours that the menu, help and farewell tests pass to ExpectTextScreen. The
 * first entry is text row 1, so an empty entry keeps the lines after it in place, and rows beyond
 * the list must be blank. Leading spaces and spelling are compared exactly.
 */
#pragma once
// The text screens of the front end, line by line with their colours, as the player must see them.
#include <vector>

#include "machine.hpp"

namespace screens_test {

inline const std::vector<ExpectedLine> kMenuScreen = {
    {"                QUERNLK SOFTWARE FLIGHT SIMULATOR!!!!!!!!!!", 12},
    {},
    {},
    {},
    {"                                1=New Game", 13},
    {"                                  2=Help", 13},
    {"                                  3=Exit", 13},
    {},
};

inline const std::vector<ExpectedLine> kHelpScreen = {
    {},
    {"              QUERNLOK SOFTWARE FLIGHT SIMULATOR!!!!!!!", 12},
    {"Welcome to Quernlok Software Flight Simulator...", 15},
    {},
    {"You are a fearless fighter pilot who's duty is to protect the sky", 15},
    {"from enemies.", 15},
    {},
    {"                              CONTROLS:", 14},
    {"Up arrow dives,     Down arrow pulls up", 14},
    {"Left and Right arrows rotate your plane.", 14},
    {"Space Bar shoots your gun. You have unlimited ammunition.", 14},
    {"l = auto locates your plane ", 14},
    {"p = pauses", 14},
    {},
    {"Press any key...", 14},
};

inline const std::vector<ExpectedLine> kFarewellScreen = {
    {},
    {"Thank you for playing Quernlok Softwares Flight Simulator...", 14},
    {"By Quernlok Software", 12},
    {},
    {"For more quality games, go to www.quernlok.example", 11},
    {},
    {},
    {"Press enter...", 15},
};

}  // namespace screens_test
