#pragma once
// SIGINT and SIGTERM ask the program to end cleanly: the handler only raises a flag, which the
// backends look at between the game's calls, so the game unwinds to main as from the farewell.

namespace platform {

void InstallStopSignalHandlers();
bool StopSignalled();

}  // namespace platform
