#pragma once
// The detector: tries ports and line rates with a probe frame, one attempt at a time, as a state
// machine stepped by a timer, until a module answers with a frame whose CRC-16 is correct.
// It borrows the port object and the timer for the length of one scan and reports by events.

#include "cComm.h"
#include "frame.h"
#include "probe.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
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
    };

    enum State : std::int32_t {
        kIdle = 0,
        kAttemptDue = 1,
        kWaitingForReply = 2,
        kReplyArrived = 3,
    };

    static constexpr const char* kBaudListText = kScanBaudListText;
    // Between two attempts; and from StartAutoDetect, or from the reply's quiet gap, to the tick.
    static constexpr std::chrono::milliseconds kNextAttemptDelay{10};
    static constexpr std::chrono::milliseconds kStepInterval{300};
    // Slack for a busy machine on top of the reply time-out, the quiet gap and one poll.
    static constexpr std::chrono::milliseconds kReplyMargin{100};

    explicit cAutoComm(QObject* parent = nullptr);
    explicit cAutoComm(Plan plan, QObject* parent = nullptr);

    // The rates of a text like "300,600": split at every comma, each piece read as a whole number
    // (a piece that is no number gives 0, which no port object accepts).
    static std::vector<std::int32_t> BaudListFromText(const QString& text);
    // 4.5 times the probe's time on the line at 10 bits a byte, to the nearest ms (a half to
    // the even neighbour), at least 100 ms. 8 bytes at 300 bit/s: 80 / 300 * 4.5 s = 1200 ms.
    static std::int32_t ReplyTimeout(std::size_t probeBytes, std::int32_t rate);
    // How long an attempt waits after the probe: the reply time-out, then the port object's quiet
    // gap, one poll and a margin, so that the reply's OnComm falls inside its own attempt.
    std::int32_t AttemptWait(std::int32_t rate) const;

    // Closes the port object, stops the timer at 300 ms, binds both and keeps a copy of the probe.
    // The timer must be one of the detector's own for the scan, not a timer someone else steps on.
    void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff);
    // Starts the prepared scan; the first attempt begins 300 ms later. Does nothing unprepared.
    void StartAutoDetect();

    std::int32_t ComPort() const { return m_ComPort; }
    // The rate of the current attempt; 0 before the first attempt of a port.
    std::int32_t Baudrate() const;
    std::int32_t ScanState() const { return m_ScanState; }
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
    // The scan is over: a valid reply came back, or the ports are used up.
    void AllOK();

private:
    void onTick();
    void onComm();
    void nextAttempt();
    void replyTimedOut();
    void replyArrived();
    void restartTimer(std::chrono::milliseconds interval);
    void finish();
    // Lets pending events run; false when the detector or its port object went away meanwhile.
    bool letEventsRun();

    Plan m_plan;
    QPointer<cComm> m_oComm;
    QPointer<QTimer> m_oTimer;
    std::int32_t m_ScanState = kIdle;
    std::int32_t m_ComPort = 0;
    std::int32_t m_BaudIndex = -1;
    Bytes m_ProbeFrame;
    Bytes m_ReplyBytes;
    bool m_isContinue = false;
};

} // namespace vx16t
