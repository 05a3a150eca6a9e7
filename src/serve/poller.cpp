/*
 * Runs one line's polling thread and turns each exchange into a module state for the sink and the
 * log. run() opens the line and hands it to pollOpenLine(), which goes round the stations until a
 * stop or a loss; a loss comes back to run(), which pauses and opens again. Each reply passes
 * through stateOf() to the sink first and then to noteState(), which logs only changes. The stop
 * flag is shared with the threads that call requestStop(); the sequence and the states last told
 * are touched by the polling thread alone once it runs.
 */
#include "serve/poller.h"

#include "protocol/temperatures.h"
#include "serial/rtuclient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>

namespace vx16t::serve {

using namespace std::chrono;

namespace {

// The outcome is looked at first: `judged` counts only for a complete exchange. A reply judged
// incomplete is classed with silence, and a fault not named here falls to BadReply.
ModuleState stateOf(const Exchange& exchange, const TemperaturesReply& judged)
{
    if (exchange.outcome != Exchange::Outcome::Complete)
        return ModuleState::NoReply;
    switch (judged.fault) {
    case ReplyFault::None:
        return ModuleState::Online;
    case ReplyFault::Exception:
        return ModuleState::Exception;
    case ReplyFault::Incomplete:
        return ModuleState::NoReply;
    default:
        return ModuleState::BadReply;
    }
}

} // namespace

const char* StateWord(ModuleState state)
{
    switch (state) {
    case ModuleState::Online:
        return "online";
    case ModuleState::NoReply:
        return "no_reply";
    case ModuleState::BadReply:
        return "bad_reply";
    case ModuleState::Exception:
        return "exception";
    case ModuleState::LineDown:
        return "line_down";
    }
    return "no_reply";
}

// Each station starts as told Online, so a module that answers from the first poll is not logged,
// while one that fails its first poll is. The vector is sized from m_plan, as `plan` has been
// moved from by then.
LinePoller::LinePoller(LinePlan plan, PollSink& sink, Say say)
    : m_plan(std::move(plan)), m_sink(sink), m_say(std::move(say)),
      m_told(m_plan.stations.size(), ModuleState::Online)
{
}

// The thread uses the members of this object, so it must have ended before they are destroyed.
LinePoller::~LinePoller()
{
    requestStop();
    wait();
}

// m_stopping is never cleared, so a poller once stopped does not poll again if started anew.
void LinePoller::start()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("line ") + m_plan.name);
    m_thread->start();
}

void LinePoller::requestStop()
{
    {
        // The flag is atomic, yet set under the mutex: otherwise it could change between the
        // waiter's check and its sleep, and the notify would be missed until the pause ran out.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}

void LinePoller::wait()
{
    // Without a start() there is no thread, and the destructor still comes through here.
    if (m_thread)
        m_thread->wait();
}

bool LinePoller::pauseUnlessStopped(steady_clock::duration pause)
{
    std::unique_lock lock(m_mutex);
    // A pause of zero or less does not block; the result is then simply whether a stop was asked
    // for.
    return m_wake.wait_for(lock, pause, [this] { return m_stopping.load(); });
}

void LinePoller::run()
{
    // The client lives on this thread: its port's waits run here.
    seconds retry = kFirstRetry;
    bool down = false;
    while (!m_stopping) {
        RtuClient client;
        QString reason;
        if (client.open(m_plan.device, m_plan.settings, &reason)) {
            if (down)
                m_say(QCoreApplication::translate("serve", "线路 %1 (%2) 已恢复。")
                          .arg(m_plan.name, m_plan.port));
            down = false;
            retry = kFirstRetry;
            m_sink.lineChanged(m_plan.name, true, m_plan.stations);
            client.settleAfterOpen(m_plan.timeout);
            // True comes back only for a stop; a lost line falls through to the retry below.
            if (pollOpenLine(client)) {
                client.settle(); // a late reply reaches no later opener of the line
                break;
            }
            reason = QCoreApplication::translate("serve", "连接已断开");
        }
        // Said once: a line that stays away is retried without a word each time.
        if (!down)
            m_say(QCoreApplication::translate("serve",
                                              "线路 %1 (%2) 不可用: %3。每隔至多 %4 秒重试。")
                      .arg(m_plan.name, m_plan.port, reason)
                      .arg(kLongestRetry.count()));
        if (!down)
            m_sink.lineChanged(m_plan.name, false, m_plan.stations);
        down = true;
        // After an outage, stations that answer are not announced one by one, while one still
        // silent is said again.
        std::fill(m_told.begin(), m_told.end(), ModuleState::Online);
        if (pauseUnlessStopped(retry))
            break;
        // Pauses run 1, 2, 4, 8, 16, then 30 s; a successful open sets them back to 1 s.
        retry = std::min(retry * 2, kLongestRetry);
    }
}

bool LinePoller::pollOpenLine(RtuClient& client)
{
    auto slot = steady_clock::now();
    while (!m_stopping) {
        const auto roundStart = steady_clock::now();
        for (std::size_t i = 0; i < m_plan.stations.size() && !m_stopping; ++i) {
            const std::uint8_t station = m_plan.stations[i];
            const Bytes request = TemperaturesRequest(station);
            const Exchange exchange = client.transact(request, m_plan.timeout);
            // Leaves before a ModulePoll is made, so a lost line uses up no sequence number.
            if (exchange.outcome == Exchange::Outcome::PortLost ||
                exchange.outcome == Exchange::Outcome::WriteFailed)
                return false;
            const TemperaturesReply judged = JudgeTemperatures(request, exchange.reply);
            ModulePoll poll;
            poll.line = m_plan.name;
            poll.station = station;
            poll.state = stateOf(exchange, judged);
            if (poll.state == ModuleState::Online)
                poll.tenths = judged.tenths;
            poll.exceptionCode = judged.exceptionCode;
            poll.timeMs = QDateTime::currentMSecsSinceEpoch();
            // Counts on across reopenings of the line, since the member outlives each client.
            poll.sequence = ++m_sequence;
            poll.elapsed = exchange.elapsed;
            // A reply that failed its check may be followed by more of its kind: the line must
            // fall quiet before the next request.
            if (poll.state == ModuleState::BadReply)
                client.oweQuiet(m_plan.timeout);
            m_sink.modulePolled(poll);
            noteState(static_cast<std::uint8_t>(i), poll.state, poll.exceptionCode);
        }
        m_sink.roundDone(m_plan.name,
                         duration_cast<microseconds>(steady_clock::now() - roundStart));
        // The next round one interval after the last began; rounds missed while modules were
        // silent are not made up for in a burst.
        slot = std::max(slot + m_plan.interval, steady_clock::now());
        // With a 5 s interval, a round begun at 0 that takes 2 s is followed by a 3 s wait. One
        // that takes 12 s moves the slot to 12, the next starts at once, and later slots count
        // from there.
        if (pauseUnlessStopped(slot - steady_clock::now()))
            break;
    }
    return true;
}

// `index` is the place in the plan's station list, not the station address. A change between two
// failing states is said too, but a new exception code within the same state is not.
void LinePoller::noteState(std::uint8_t index, ModuleState state, std::uint8_t exceptionCode)
{
    ModuleState& told = m_told[index];
    if (state == told)
        return;
    const int station = m_plan.stations[index];
    switch (state) {
    case ModuleState::Online:
        m_say(QCoreApplication::translate("serve", "线路 %1 站 %2 又有应答。")
                  .arg(m_plan.name)
                  .arg(station));
        break;
    case ModuleState::NoReply:
        m_say(QCoreApplication::translate("serve",
                                          "线路 %1 站 %2 在 %3 ms 内没有应答; 其读数已过时。")
                  .arg(m_plan.name)
                  .arg(station)
                  .arg(m_plan.timeout.count()));
        break;
    case ModuleState::BadReply:
        m_say(QCoreApplication::translate("serve",
                                          "线路 %1 站 %2 的应答有误 (校验未通过); 其读数已过时。")
                  .arg(m_plan.name)
                  .arg(station));
        break;
    case ModuleState::Exception:
        m_say(QCoreApplication::translate("serve", "线路 %1 站 %2 以异常应答 (代码 %3) 拒绝读取。")
                  .arg(m_plan.name)
                  .arg(station)
                  .arg(exceptionCode));
        break;
    case ModuleState::LineDown:
        break;
    }
    told = state;
}

} // namespace vx16t::serve
