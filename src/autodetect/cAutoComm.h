#pragma once
// The detector: tries ports and line rates with a probe frame, one attempt at a time, as a state
// machine stepped by a timer, until a module answers with a frame whose CRC-16 is correct and
// answers a second probe at the same rate on a cleared line as well. A network port (a gateway with
// line settings of its own) is tried once, at the first rate. It borrows the port object
// and the timer for the length of one scan and reports by events.

#include "protocol/frame.h"
#include "protocol/probe.h"
#include "serial/cComm.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

namespace vx16t {

class cAutoComm : public QObject {
    Q_OBJECT
public:
    // What one scan tries: the line rates on each port, slowest first, and the port range.
    struct Plan {
        std::vector<std::int32_t> BaudList = BaudListFromText(kBaudListText);
        std::int32_t firstPort = 1;
        std::int32_t lastPort = 16;
        // Ports known to be network lines (tcp://): their gateway keeps a line rate of its own, so
        // one attempt, at the first rate, tries them. A port found to be one when it opens is
        // treated the same way.
        std::set<std::int32_t> networkPorts{};
    };

    // Where a scan stands: the attempt under way or just ended (port and rate, 0 before the
    // first), and how many attempts have ended of those it makes at most. `planned` counts every
    // rate of a serial port and one attempt of a network port, and drops as soon as the rest of a
    // port is skipped (it did not open, or was lost), so `done` reaches it when nothing is found.
    struct Progress {
        std::int32_t port = 0;
        std::int32_t rate = 0;
        std::int32_t done = 0;
        std::int32_t planned = 0;
    };

    enum class State : std::uint8_t {
        Idle,
        AttemptDue,
        WaitingForReply,
        ReplyArrived,
        // A valid reply came back; the same probe went out again on a cleared line.
        WaitingForConfirmation,
        ConfirmationArrived,
    };

    static constexpr const char* kBaudListText = kScanBaudListText;
    // Between two attempts; and from StartAutoDetect, or from the reply's quiet gap, to the tick.
    static constexpr std::chrono::milliseconds kNextAttemptDelay{10};
    static constexpr std::chrono::milliseconds kStepInterval{300};

    explicit cAutoComm(QObject* parent = nullptr);
    explicit cAutoComm(Plan plan, QObject* parent = nullptr);

    // The rates of a text like "300,600": split at every comma, each piece read as a whole number
    // (a piece that is no number gives 0, which no port object accepts).
    static std::vector<std::int32_t> BaudListFromText(const QString& text);
    // The scan's reply time-out (ScanReplyTimeoutMs): 8 bytes at 300 bit/s give 1200 ms.
    static std::int32_t ReplyTimeout(std::size_t probeBytes, std::int32_t rate);
    // How long an attempt waits after the probe: the reply time-out, then the port object's quiet
    // gap and one poll, so that the OnComm of a reply within the time-out falls inside its own
    // attempt. 300 bit/s: 1200 + 100 + 50 = 1350 ms.
    std::int32_t AttemptWait(std::int32_t rate) const;

    // Closes the port object, stops the timer at 300 ms, binds both and keeps a copy of the probe.
    // The timer must be one of the detector's own for the scan, not a timer someone else steps on.
    void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff);
    // Starts the prepared scan; the first attempt begins 300 ms later. Does nothing unprepared.
    void StartAutoDetect();
    // Ends the scan under way at once, also from a handler that runs while the detector lets
    // events run: the timer stops, the port object is closed and Cancelled follows. The attempt
    // under way gets no EndDetect, and there is no AllOK. Does nothing when no scan runs.
    void Cancel();
    Progress CurrentProgress() const;

    std::int32_t ComPort() const { return m_ComPort; }
    // The rate of the current attempt; 0 before the first attempt of a port.
    std::int32_t Baudrate() const;
    State ScanState() const { return m_ScanState; }
    const std::vector<std::int32_t>& BaudList() const { return m_plan.BaudList; }

signals:
    // An attempt begins, before the port is opened.
    void StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    // An attempt ends; isOK when a valid reply came back.
    void EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    // A valid reply came back, before its EndDetect. isContinue is false on entry; a handler that
    // sets it makes the scan go on. Reference parameters: connect directly on the same thread.
    void RecvData(vx16t::Bytes& outData, bool& isContinue);
    // Bytes came back that are no valid reply (bad CRC-16, too short); the attempt ends as failed
    // right after and the scan goes on.
    void Noise(const vx16t::Bytes& bytes);
    // A valid reply came back but the second probe at the same rate got none: a late answer to an
    // earlier attempt, not a module at this rate. The attempt ends as failed right after.
    void Unconfirmed(const vx16t::Bytes& bytes);
    // The port of the current attempt was lost (adapter unplugged, peer gone); the attempt ends as
    // failed right after and the scan goes on with the next port.
    void PortLost(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    // The scan is over: a valid reply came back, or the ports are used up.
    void AllOK();
    // Cancel ended the scan.
    void Cancelled();
    // An attempt began or ended (after its StartDetect or EndDetect), and once at the start.
    void ProgressChanged(const vx16t::cAutoComm::Progress& progress);

private:
    // Back to the first port and rate, with no attempt made.
    void startOver();
    void onTick();
    void onComm();
    void onPortLost();
    void nextAttempt();
    void replyTimedOut();
    void replyArrived();
    void confirmationArrived();
    void portLost();
    // Writes the probe on a cleared line and waits for its reply in `waiting`; false when the
    // detector or its port object went away while events ran.
    bool sendProbe(State waiting);
    // Ends the attempt as failed and goes on with the next one.
    void attemptFailed();
    void found();
    void restartTimer(std::chrono::milliseconds interval);
    void finish();
    // Counts the attempt as ended and reports it (EndDetect, then ProgressChanged); false when
    // the detector went away or the scan was cancelled meanwhile.
    bool endAttempt(std::int32_t port, std::int32_t rate, bool isOK);
    // Lets pending events run; false when the detector or its port object went away, or the
    // scan was cancelled, meanwhile.
    bool letEventsRun();
    bool isNetworkPort(std::int32_t port) const;
    std::int32_t attemptsOnPort(std::int32_t port) const;

    Plan m_plan;
    QPointer<cComm> m_oComm;
    QPointer<QTimer> m_oTimer;
    State m_ScanState = State::Idle;
    std::int32_t m_ComPort = 0;
    std::int32_t m_BaudIndex = -1;
    Bytes m_ProbeFrame;
    Bytes m_ReplyBytes;
    bool m_isContinue = false;
    // The port object reported the current attempt's port lost; the next tick ends the attempt.
    bool m_portLost = false;
    // The current port opened as a network line: its one attempt is all it gets.
    bool m_networkLine = false;
    // Between an attempt's StartDetect and its EndDetect.
    bool m_attemptUnderWay = false;
    // The port and rate of the attempt under way or just ended, for the progress.
    std::int32_t m_attemptPort = 0;
    std::int32_t m_attemptRate = 0;
    std::int32_t m_attemptsDone = 0;
};

} // namespace vx16t
