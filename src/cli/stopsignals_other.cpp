#include "cli/stopsignals.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

std::atomic<int> g_signal{0};

extern "C" void noteStopSignal(int number)
{
    g_signal.store(number);
    std::signal(number, SIG_DFL); // a second one ends the program at once
}

} // namespace

void CatchStopSignals()
{
    for (const int number : {SIGINT, SIGTERM})
        std::signal(number, noteStopSignal);
}

int StopSignal()
{
    return g_signal.load();
}

// Without a descriptor to wake it, the flag is looked at every 20 ms.
bool WaitUnlessStopped(milliseconds wait)
{
    const auto end = steady_clock::now() + wait;
    while (StopSignal() == 0) {
        const auto now = steady_clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::min<nanoseconds>(end - now, 20ms));
    }
    return true;
}

} // namespace vx16t::cli
