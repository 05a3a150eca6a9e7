#include "cli/stopsignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

std::atomic<int> g_signal{0};
// A pipe that the handler writes a byte to, so that a wait in poll() wakes at once.
int g_wake[2] = {-1, -1};

extern "C" void noteStopSignal(int number)
{
    const int saved = errno;
    g_signal.store(number);
    if (g_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void CatchStopSignals()
{
    static_assert(std::atomic<int>::is_always_lock_free, "the handler stores to it");
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake[0] = g_wake[1] = -1; // the waits then poll the flag in short steps
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Back to the default after the first: a second Ctrl-C ends a run that does not stop.
    action.sa_flags = SA_RESETHAND;
    for (const int number : {SIGINT, SIGTERM})
        ::sigaction(number, &action, nullptr);
}

int StopSignal()
{
    return g_signal.load();
}

bool WaitUnlessStopped(milliseconds wait)
{
    const auto end = steady_clock::now() + wait;
    while (StopSignal() == 0) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now() + 999us);
        if (left <= 0ms)
            return false;
        // Without the pipe, the flag is looked at every 20 ms.
        const bool woken = g_wake[0] >= 0;
        pollfd p{g_wake[0], POLLIN, 0};
        ::poll(&p, woken ? 1 : 0,
               int(woken ? left.count() : std::min<long long>(left.count(), 20)));
    }
    return true;
}

} // namespace vx16t::cli
