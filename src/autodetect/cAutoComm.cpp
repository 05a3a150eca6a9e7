#include "cAutoComm.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>
#include <utility>

namespace vx16t {

namespace {

constexpr std::int32_t kOneStopBit = 0;
constexpr std::int32_t kNoParity = 0;
// OpenComm's result for a rate that the port object cannot set (56000): the port itself may
// well be there, so the next rate of the same port is tried.
constexpr std::int32_t kOpenRateRefused = 3;
constexpr std::int32_t kMinReplyTimeoutMs = 100;
constexpr std::int32_t kBitsPerByte = 10;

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
    if (rate <= 0)
        return kMinReplyTimeoutMs;
    // bytes * 10 bits / rate seconds, times 4.5, in ms; nearbyint rounds a half to even.
    const double ms = static_cast<double>(probeBytes) * kBitsPerByte * 4500.0 / rate;
    const auto rounded = static_cast<std::int32_t>(std::nearbyint(ms));
    return rounded < kMinReplyTimeoutMs ? kMinReplyTimeoutMs : rounded;
}

std::int32_t cAutoComm::AttemptWait(std::int32_t rate) const
{
    const std::int32_t quietGap = m_oComm ? m_oComm->QuietGap() : cComm::kQuietGapMs;
    return ReplyTimeout(m_ProbeFrame.size(), rate) + quietGap +
           static_cast<std::int32_t>(cComm::kPollInterval.count()) +
           static_cast<std::int32_t>(kReplyMargin.count());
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
    if (m_oComm)
        connect(m_oComm, &cComm::OnComm, this, &cAutoComm::onComm);
    if (m_oTimer)
        connect(m_oTimer, &QTimer::timeout, this, &cAutoComm::onTick);

    m_ProbeFrame = arrSendBuff;
    m_ScanState = kIdle;
    m_ComPort = 0;
    m_BaudIndex = -1;
}

void cAutoComm::StartAutoDetect()
{
    if (!m_oComm || !m_oTimer)
        return;
    m_ScanState = kAttemptDue;
    m_ComPort = 0;
    m_BaudIndex = -1;
    m_oTimer->start();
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
    return self && m_oComm && m_oTimer;
}

void cAutoComm::onComm()
{
    // A reception ended. Once the scan is over, or if the bytes were already dropped before
    // this attempt's probe, there is nothing to take.
    if (m_ScanState == kIdle || !m_oComm || m_oComm->DataLen() == 0)
        return;
    restartTimer(kStepInterval);
    m_ScanState = kReplyArrived;
}

void cAutoComm::onTick()
{
    if (m_oTimer)
        m_oTimer->stop();
    if (!m_oComm)
        return;
    switch (m_ScanState) {
    case kAttemptDue:
        nextAttempt();
        break;
    case kWaitingForReply:
        replyTimedOut();
        break;
    case kReplyArrived:
        replyArrived();
        break;
    default:
        break;
    }
}

void cAutoComm::nextAttempt()
{
    const auto lastIndex = static_cast<std::int32_t>(m_plan.BaudList.size()) - 1;
    if (m_BaudIndex >= lastIndex || m_ComPort == 0) {
        m_BaudIndex = -1;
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
    emit StartDetect(port, rate);
    if (!self || !m_oComm)
        return;

    m_oComm->CloseComm();
    if (!letEventsRun())
        return;
    const std::int32_t opened = m_oComm->OpenComm(port, rate, kOneStopBit, kNoParity);

    if (m_oComm->PortOpen()) {
        // Bytes left from an earlier attempt must not be credited to this one.
        m_oComm->DiscardPending();
        m_oComm->SendData(m_ProbeFrame);
        if (!letEventsRun())
            return;
        m_ScanState = kWaitingForReply;
        restartTimer(std::chrono::milliseconds(AttemptWait(rate)));
        return;
    }

    emit EndDetect(port, rate, false);
    if (!self)
        return;
    if (opened != kOpenRateRefused)
        m_BaudIndex = lastIndex; // the port is not there: skip its remaining rates
    restartTimer(kNextAttemptDelay);
    m_ScanState = kAttemptDue;
}

void cAutoComm::replyTimedOut()
{
    m_oComm->CloseComm();
    restartTimer(kNextAttemptDelay);
    m_ScanState = kAttemptDue;
    emit EndDetect(m_ComPort, Baudrate(), false);
}

void cAutoComm::replyArrived()
{
    m_ReplyBytes = m_oComm->GetData();
    m_isContinue = false;
    m_oComm->CloseComm();

    const std::int32_t port = m_ComPort;
    const std::int32_t rate = Baudrate();
    const QPointer<cAutoComm> self(this);
    if (!CheckCRC(m_ReplyBytes, FrameCount(m_ReplyBytes))) {
        // Noise, or a reply spoilt on the way: logged, and the scan goes on.
        restartTimer(kNextAttemptDelay);
        m_ScanState = kAttemptDue;
        emit Noise(m_ReplyBytes);
        if (!self)
            return;
        emit EndDetect(port, rate, false);
        return;
    }

    emit RecvData(m_ReplyBytes, m_isContinue);
    if (!self)
        return;
    emit EndDetect(port, rate, true);
    if (!self)
        return;
    if (m_isContinue) {
        restartTimer(kNextAttemptDelay);
        m_ScanState = kAttemptDue;
        return;
    }
    finish();
}

void cAutoComm::finish()
{
    m_ScanState = kIdle;
    emit AllOK();
}

} // namespace vx16t
