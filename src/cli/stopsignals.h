#pragma once
// SIGINT (Ctrl-C) and SIGTERM end a run of vx16t-cli the way its own end does: the exchange in
// flight is finished, so that its reply reaches no later program on the line, then the command
// stops at its next request, says where it stopped and closes the port, which lets go of the
// exclusive flag the open set. A second signal of the same kind ends the program at once.

#include <chrono>

namespace vx16t::cli {

// From here on SIGINT and SIGTERM are noted instead of ending the process.
void CatchStopSignals();

// The signal that asked the run to stop, 0 while none has.
int StopSignal();

// "SIGINT", "SIGTERM", or empty while none has come.
const char* StopSignalName();

// Waits for `wait`, or less when a stop signal comes first; true when one has come.
bool WaitUnlessStopped(std::chrono::milliseconds wait);

// What a shell reports for a program that the signal ended: 128 + its number (130, 143).
int StoppedExitCode();

} // namespace vx16t::cli
