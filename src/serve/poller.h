#pragma once
// One line of the plant polled on a thread of its own: the line opened through the same
// expected-length client as the command-line tool, then each station's eight temperatures read
// in turn, one request on the line at a time, a round every interval. A line that cannot be
// opened or is lost is tried again with a growing pause (said once, and once when it is back);
// a module that stops answering is said once, and once when it answers again.

#include "serve/config.h"
#include "serve/poll.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vx16t::serve {

// A line of text for the service's log (stderr); called from any line's thread.
using Say = std::function<void(const QString& message)>;

class LinePoller {
public:
    static constexpr std::chrono::seconds kFirstRetry{1};
    static constexpr std::chrono::seconds kLongestRetry{30};

    LinePoller(LinePlan plan, PollSink& sink, Say say);
    // Stops the thread and waits for it.
    ~LinePoller();
    LinePoller(const LinePoller&) = delete;
    LinePoller& operator=(const LinePoller&) = delete;

    void start();
    // Asks the thread to end after the exchange in flight; returns at once.
    void requestStop();
    // Waits for the thread to end (after requestStop()).
    void wait();

    const LinePlan& plan() const { return m_plan; }

private:
    void run();
    // Polls the open line until it is lost or the poller stops. False when the line was lost.
    bool pollOpenLine(class RtuClient& client);
    // Waits up to `pause` or until stopped; true when stopped.
    bool pauseUnlessStopped(std::chrono::steady_clock::duration pause);
    void noteState(std::uint8_t station, ModuleState state, std::uint8_t exceptionCode);

    LinePlan m_plan;
    PollSink& m_sink;
    Say m_say;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_sequence = 0;
    std::vector<ModuleState> m_told; // the state last said of each station, in plan order
};

} // namespace vx16t::serve
