// What a stop signal is called and the exit code it gives, the same whichever way it was caught.

#include "cli/stopsignals.h"

#include <csignal>

namespace vx16t::cli {

const char* StopSignalName()
{
    switch (StopSignal()) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "";
    }
}

int StoppedExitCode()
{
    return 128 + StopSignal();
}

} // namespace vx16t::cli
