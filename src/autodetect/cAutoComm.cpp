#include "autodetect/cAutoComm.h"

#include "protocol/modbus.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace vx16t {

namespace {

constexpr std::int32_t kOneStopBit = 0;
constexpr std::int32_t kNoParity = 0;

// The rates of the scan's list text at compile time, to check what the steps rely on: the list
// runs from the slowest rate up, and a rate the port object refuses (56000) is not the last one,
// so the rates after it are still tried.
constexpr std::size_t kMaxScanRates = 16;
struct RateList {
    std::array<std::int32_t, kMaxScanRates> rates{};
    std::size_t count = 0;
};
constexpr RateList ratesOf(std::string_view text)
{
    RateList list;
    std::int32_t value = 0;
    for (char c : text) {
        if (c == ',') {
            list.rates[list.count++] = value;
            value = 0;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    list.rates[list.count++] = value;
    return list;
}
constexpr RateList kScanRates = ratesOf(kScanBaudListText);
constexpr bool ascending(const RateList& list)
{
    for (std::size_t i = 1; i < list.count; ++i) {
        if (list.rates[i] <= list.rates[i - 1])
            return false;
    }
    return true;
}
static_assert(kScanRates.count == 11, "the scan tries eleven rates on every port");
static_assert(ascending(kScanRates), "the scan tries the rates from the slowest up");
static_assert(kScanRates.rates[0] == 300 && kScanRates.rates[10] == 115200);

} // namespace

cAutoComm::cAutoComm(QObject* parent) : cAutoComm(Plan{}, parent) {}

cAutoComm::cAutoComm(Plan plan, QObject* parent) : QObject(parent), m_plan(std::move(plan)) {}

std::vector<std::int32_t> cAutoComm::BaudListFromText(const QString& text)
{
    std::vector<std::int32_t> list;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString& piece : pieces)
        list.push_back(piece.trimmed().toInt());
    return list;
}

std::int32_t cAutoComm::ReplyTimeout(std::size_t probeBytes, std::int32_t rate)
{
    return ScanReplyTimeoutMs(probeBytes, rate);
}

std::int32_t cAutoComm::AttemptWait(std::int32_t rate) const
{
    const std::int32_t quietGap = m_oComm ? m_oComm->QuietGap() : cComm::kQuietGapMs;
    return ReplyTimeout(m_ProbeFrame.size(), rate) + quietGap +
           static_cast<std::int32_t>(cComm::kPollInterval.count());
}

std::int32_t cAutoComm::Baudrate() const
{
    if (m_BaudIndex < 0 || static_cast<std::size_t>(m_BaudIndex) >= m_plan.BaudList.size())
        return 0;
    return m_plan.BaudList[static_cast<std::size_t>(m_BaudIndex)];
}

void cAutoComm::InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff)
{
    if (oFrmComm)
        oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setTimerType(Qt::PreciseTimer);
        oFrmTimer->setInterval(kStepInterval);
    }

    if (m_oComm)
        disconnect(m_oComm, nullptr, this, nullptr);
    if (m_oTimer)
        disconnect(m_oTimer, nullptr, this, nullptr);
    m_oComm = oFrmComm;
    m_oTimer = oFrmTimer;
    if (m_oComm) {
        connect(m_oComm, &cComm::OnComm, this, &cAutoComm::onComm);
        connect(m_oComm, &cComm::PortLost, this, &cAutoComm::onPortLost);
    }
    if (m_oTimer)
        connect(m_oTimer, &QTimer::timeout, this, &cAutoComm::onTick);

    m_ProbeFrame = arrSendBuff;
    m_ScanState = State::Idle;
    startOver();
}

void cAutoComm::startOver()
{
    m_ComPort = 0;
    m_BaudIndex = -1;
    m_portLost = false;
    m_networkLine = false;
    m_attemptUnderWay = false;
    m_attemptsDone = 0;
    m_attemptPort = 0;
    m_attemptRate = 0;
}

void cAutoComm::StartAutoDetect()
{
    if (!m_oComm || !m_oTimer)
        return;
    m_ScanState = State::AttemptDue;
    startOver();
    m_oTimer->start();
    emit ProgressChanged(CurrentProgress());
}

void cAutoComm::Cancel()
{
    if (m_ScanState == State::Idle)
        return;
    m_ScanState = State::Idle;
    m_attemptUnderWay = false;
    m_portLost = false;
    if (m_oTimer)
        m_oTimer->stop();
    if (m_oComm)
        m_oComm->CloseComm();
    emit Cancelled();
}

bool cAutoComm::isNetworkPort(std::int32_t port) const
{
    return m_plan.networkPorts.count(port) > 0 || (port == m_ComPort && m_networkLine);
}

std::int32_t cAutoComm::attemptsOnPort(std::int32_t port) const
{
    return isNetworkPort(port) ? 1 : static_cast<std::int32_t>(m_plan.BaudList.size());
}

cAutoComm::Progress cAutoComm::CurrentProgress() const
{
    // Still to come on the current port: the attempt under way, then the rates after it; none
    // once its rest is skipped (BaudIndex at the last rate), and only the one on a network line.
    const std::int32_t underWay = m_attemptUnderWay ? 1 : 0;
    std::int32_t toCome = 0;
    if (m_ComPort >= m_plan.firstPort && m_ComPort <= m_plan.lastPort) {
        const auto lastIndex = static_cast<std::int32_t>(m_plan.BaudList.size()) - 1;
        if (!isNetworkPort(m_ComPort))
            toCome = lastIndex - m_BaudIndex + underWay;
        else
            toCome = m_BaudIndex < 0 ? 1 : underWay;
    }
    for (std::int32_t port = std::max(m_ComPort + 1, m_plan.firstPort); port <= m_plan.lastPort;
         ++port)
        toCome += attemptsOnPort(port);
    return {m_attemptPort, m_attemptRate, m_attemptsDone, m_attemptsDone + toCome};
}

bool cAutoComm::endAttempt(std::int32_t port, std::int32_t rate, bool isOK)
{
    const QPointer<cAutoComm> self(this);
    m_attemptUnderWay = false;
    ++m_attemptsDone;
    emit EndDetect(port, rate, isOK);
    if (!self)
        return false;
    emit ProgressChanged(CurrentProgress());
    return self && m_ScanState != State::Idle;
}

void cAutoComm::restartTimer(std::chrono::milliseconds interval)
{
    if (!m_oTimer)
        return;
    m_oTimer->stop();
    m_oTimer->setInterval(interval);
    m_oTimer->start();
}

bool cAutoComm::letEventsRun()
{
    const QPointer<cAutoComm> self(this);
    QCoreApplication::processEvents();
    return self && m_oComm && m_oTimer && m_ScanState != State::Idle;
}

void cAutoComm::onComm()
{
    // A reception ended. Once the scan is over, or if the bytes were already dropped before
    // this attempt's probe, there is nothing to take.
    if (m_ScanState == State::Idle || !m_oComm || m_oComm->DataLen() == 0)
        return;
    if (m_ScanState == State::WaitingForConfirmation || m_ScanState == State::ConfirmationArrived) {
        // The quiet gap has passed already: nothing is gained by waiting longer.
        restartTimer(kNextAttemptDelay);
        m_ScanState = State::ConfirmationArrived;
        return;
    }
    restartTimer(kStepInterval);
    m_ScanState = State::ReplyArrived;
}

void cAutoComm::onPortLost()
{
    // The port object has closed itself; the next tick ends the attempt and moves on.
    if (m_ScanState == State::Idle)
        return;
    m_portLost = true;
    restartTimer(kNextAttemptDelay);
}

void cAutoComm::onTick()
{
    if (m_oTimer)
        m_oTimer->stop();
    if (!m_oComm)
        return;
    if (m_portLost && m_ScanState != State::Idle) {
        portLost();
        return;
    }
    switch (m_ScanState) {
    case State::AttemptDue:
        nextAttempt();
        break;
    case State::WaitingForReply:
        replyTimedOut();
        break;
    case State::ReplyArrived:
        replyArrived();
        break;
    case State::WaitingForConfirmation: {
        // A late answer to an earlier probe, or a module that answered once by chance.
        const QPointer<cAutoComm> self(this);
        emit Unconfirmed(m_ReplyBytes);
        if (self && m_ScanState != State::Idle)
            replyTimedOut();
        break;
    }
    case State::ConfirmationArrived:
        confirmationArrived();
        break;
    case State::Idle:
        break;
    }
}

bool cAutoComm::sendProbe(State waiting)
{
    // The line is cleared first, so that bytes left from an earlier attempt (even across a close
    // and reopen, as a pseudo-terminal keeps them) are not credited to this one. The state and
    // the timer are set before events run, so that an OnComm or a loss among them stands.
    m_oComm->DiscardPending();
    m_oComm->SendData(m_ProbeFrame);
    m_ScanState = waiting;
    restartTimer(std::chrono::milliseconds(AttemptWait(Baudrate())));
    return letEventsRun();
}

void cAutoComm::nextAttempt()
{
    const auto lastIndex = static_cast<std::int32_t>(m_plan.BaudList.size()) - 1;
    if (m_BaudIndex >= lastIndex || m_ComPort == 0 || isNetworkPort(m_ComPort)) {
        m_BaudIndex = -1;
        m_networkLine = false;
        m_ComPort = m_ComPort == 0 ? m_plan.firstPort : m_ComPort + 1;
        if (m_ComPort > m_plan.lastPort || lastIndex < 0) {
            finish();
            return;
        }
    }
    ++m_BaudIndex;
    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();

    const QPointer<cAutoComm> self(this);
    m_attemptUnderWay = true;
    m_attemptPort = port;
    m_attemptRate = rate;
    emit StartDetect(port, rate);
    if (!self || !m_oComm || m_ScanState == State::Idle)
        return;
    emit ProgressChanged(CurrentProgress());
    if (!self || !m_oComm || m_ScanState == State::Idle)
        return;

    m_oComm->CloseComm();
    if (!letEventsRun())
        return;
    m_portLost = false; // a loss of the port closed above belongs to no attempt any more
    const std::int32_t opened = m_oComm->OpenComm(port, rate, kOneStopBit, kNoParity);

    if (m_oComm->PortOpen()) {
        m_networkLine = m_oComm->NetworkLine();
        sendProbe(State::WaitingForReply);
        return;
    }

    // A rate that the port object cannot set (56000) says nothing about the port: the next rate
    // of the same port is tried. Otherwise the port is not there: skip its remaining rates.
    if (opened != cComm::kRateNotInTable)
        m_BaudIndex = lastIndex;
    restartTimer(kNextAttemptDelay);
    m_ScanState = State::AttemptDue;
    endAttempt(port, rate, false);
}

void cAutoComm::attemptFailed()
{
    m_oComm->CloseComm();
    restartTimer(kNextAttemptDelay);
    m_ScanState = State::AttemptDue;
}

void cAutoComm::replyTimedOut()
{
    attemptFailed();
    endAttempt(m_ComPort, Baudrate(), false);
}

void cAutoComm::replyArrived()
{
    m_ReplyBytes = m_oComm->GetData();
    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    if (!CheckCRC(m_ReplyBytes, FrameCount(m_ReplyBytes))) {
        // Noise, or a reply spoilt on the way: logged, and the scan goes on.
        attemptFailed();
        emit Noise(m_ReplyBytes);
        if (!self || m_ScanState == State::Idle)
            return;
        endAttempt(port, rate, false);
        return;
    }
    // A valid reply may still answer an earlier attempt's probe that came late (a module at 1200
    // answering after 1200's wait, during the attempt at 2400): the find stands only when the
    // same probe at this rate, on a cleared line, is answered too.
    if (!m_oComm->PortOpen()) {
        replyTimedOut();
        return;
    }
    sendProbe(State::WaitingForConfirmation);
}

void cAutoComm::confirmationArrived()
{
    const Bytes confirmation = m_oComm->GetData();
    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    if (!CheckCRC(confirmation, FrameCount(confirmation))) {
        attemptFailed();
        emit Unconfirmed(m_ReplyBytes);
        if (!self || m_ScanState == State::Idle)
            return;
        emit Noise(confirmation);
        if (!self || m_ScanState == State::Idle)
            return;
        endAttempt(port, rate, false);
        return;
    }
    m_ReplyBytes = confirmation;
    m_oComm->CloseComm();
    found();
}

void cAutoComm::found()
{
    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    m_isContinue = false;
    emit RecvData(m_ReplyBytes, m_isContinue);
    if (!self || m_ScanState == State::Idle)
        return;
    if (!endAttempt(port, rate, true))
        return;
    if (m_isContinue) {
        restartTimer(kNextAttemptDelay);
        m_ScanState = State::AttemptDue;
        return;
    }
    finish();
}

void cAutoComm::portLost()
{
    m_portLost = false;
    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();
    // The port is gone: its remaining rates are skipped, as for a port that does not open.
    m_BaudIndex = static_cast<std::int32_t>(m_plan.BaudList.size()) - 1;
    attemptFailed();
    const QPointer<cAutoComm> self(this);
    emit PortLost(port, rate);
    if (!self || m_ScanState == State::Idle)
        return;
    endAttempt(port, rate, false);
}

void cAutoComm::finish()
{
    m_ScanState = State::Idle;
    emit AllOK();
}

} // namespace vx16t
