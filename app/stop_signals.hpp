// SIGTERM and SIGINT for a headless run: instead of ending the process at
// once, they are noted, and the script runner stops between two frames so the
// program can close its output and exit with the signal's status.
//   installStopSignals();
//   ... if (int sig = stopSignal()) return 128 + sig;
#pragma once

#include <string>

namespace story {

/// Notes SIGTERM and SIGINT from now on (the second of them ends the process as usual).
void installStopSignals();
/// The signal that asked the run to stop, or 0.
int stopSignal();
/// "SIGTERM", "SIGINT".
std::string signalName(int signal);

}  // namespace story
