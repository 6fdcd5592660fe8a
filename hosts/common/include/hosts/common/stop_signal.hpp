#pragma once
// SIGINT, SIGTERM, SIGHUP (the terminal or the connection went away) and SIGQUIT ask the program
// to end cleanly: the handler only raises a flag, which the backends look at between the game's
// calls, so the game unwinds to main as from the farewell. SIGPIPE and SIGXFSZ are ignored, so a
// write to a reader that went away or over the file-size limit fails with EPIPE or EFBIG and is
// told like any other failed write.

namespace hosts::common {

void InstallStopSignalHandlers();
bool StopSignalled();
// Readable once a stop signal has come (-1 before the handlers are installed): a thread can
// block on it and wake at once, where looking at the flag would mean waking now and then.
int StopSignalWakeDescriptor();

}  // namespace hosts::common
