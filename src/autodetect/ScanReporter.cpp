/*
 * Runs a scan by tying a fresh detector's events to the window. Control passes from start into the
 * detector, whose timer steps come back as events that turn into monitor lines; a confirmed reply
 * also moves the window's port, rate and station selections. A completed and a cancelled scan both
 * close through end. Successive detectors share one step timer, so the old one is unbound before
 * the next is bound.
 */
#include "autodetect/ScanReporter.h"

#include "autodetect/scanlog.h"
#include "protocol/probe.h"

namespace vx16t {

ScanReporter::ScanReporter(ScanWindow& window, cAutoComm::Plan plan, QObject* parent)
    : QObject(parent), m_window(window), m_plan(std::move(plan))
{
    m_scanTimer.setTimerType(Qt::PreciseTimer);
}

ScanReporter::~ScanReporter()
{
    m_scanTimer.stop();
    delete m_oAC; // the detector guards itself if this happens while it lets events run
}

void ScanReporter::start(cComm* oComm)
{
    m_window.clearScanFields();
    const std::optional<Bytes> probe = FrameFromCommandText(ProbeCommandText());
    m_window.setPortPanelLocked(true);
    m_window.setPendingRequest(kKindScan);

    release();
    // Merged into a copy, so the window's network ports count for this scan only and the stored
    // plan stays as constructed.
    cAutoComm::Plan plan = m_plan;
    plan.networkPorts.merge(m_window.networkPorts());
    m_oAC = new cAutoComm(std::move(plan), this);
    // Connected before StartAutoDetect, which emits the first ProgressChanged before it returns.
    connect(m_oAC, &cAutoComm::StartDetect, this, &ScanReporter::onStartDetect);
    connect(m_oAC, &cAutoComm::EndDetect, this, &ScanReporter::onEndDetect);
    // Direct because both arguments are references: the detector reads isContinue as soon as the
    // emit returns.
    connect(m_oAC, &cAutoComm::RecvData, this, &ScanReporter::onRecvData, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::Noise, this, &ScanReporter::onNoise);
    connect(m_oAC, &cAutoComm::Unconfirmed, this, &ScanReporter::onUnconfirmed);
    connect(m_oAC, &cAutoComm::PortLost, this, &ScanReporter::onPortLost);
    connect(m_oAC, &cAutoComm::AllOK, this, &ScanReporter::onAllOK);
    connect(m_oAC, &cAutoComm::Cancelled, this, &ScanReporter::onCancelled);
    connect(m_oAC, &cAutoComm::ProgressChanged, this, &ScanReporter::progressed);

    m_oAC->InitComm(oComm, &m_scanTimer, probe.value_or(Bytes{}));
    m_oAC->StartAutoDetect();
    if (!oComm) // nothing to scan on: end at once rather than leave the panel locked
        onAllOK();
}

void ScanReporter::onStartDetect(std::int32_t port, std::int32_t rate)
{
    m_window.AppendMonitor(ScanLog::StartDetectLine(port, rate));
}

void ScanReporter::onEndDetect(std::int32_t port, std::int32_t rate, bool isOK)
{
    m_window.AppendMonitor(ScanLog::EndDetectLine(port, rate, isOK));
}

void ScanReporter::onRecvData(Bytes& outData, bool& isContinue)
{
    m_window.AppendMonitor(ScanLog::RecvDataLine(outData));
    isContinue = false;
    // The detector still stands on the successful attempt here, so its port and rate are the found
    // ones; a negative index leaves the selection alone.
    const int portIndex = ScanLog::PortEntryIndex(m_window.portEntries(), m_oAC->ComPort());
    if (portIndex >= 0)
        m_window.selectPortEntry(portIndex);
    const int rateIndex = ScanLog::RateEntryIndex(m_window.rateEntries(), m_oAC->Baudrate());
    if (rateIndex >= 0)
        m_window.selectRateEntry(rateIndex);
    if (const std::optional<int> station = ScanLog::FoundStation(outData))
        m_window.selectStation(*station);
}

void ScanReporter::onNoise(const Bytes& bytes)
{
    m_window.AppendMonitor(ScanLog::NoiseLine(bytes));
}

void ScanReporter::onUnconfirmed(const Bytes& bytes)
{
    m_window.AppendMonitor(ScanLog::UnconfirmedLine(bytes));
}

void ScanReporter::onPortLost(std::int32_t port, std::int32_t rate)
{
    m_window.AppendMonitor(ScanLog::PortLostLine(port, rate));
}

void ScanReporter::cancel()
{
    // Cancelled arrives during this call, so m_oAC is already null when Cancel returns.
    if (m_oAC)
        m_oAC->Cancel();
}

void ScanReporter::onAllOK()
{
    end(ScanLog::AllOKLine());
}

void ScanReporter::onCancelled()
{
    end(ScanLog::CancelledLine());
}

void ScanReporter::end(const QString& lastLine)
{
    m_window.AppendMonitor(lastLine);
    // Released before the unlock and the signal, so a finished() handler sees no scan running and
    // may start another.
    release();
    m_window.setPortPanelLocked(false);
    emit finished();
}

void ScanReporter::release()
{
    if (!m_oAC)
        return;
    // Called from inside the detector's own events, so it goes once they have returned; from now
    // on it hears nothing more.
    disconnect(m_oAC, nullptr, this, nullptr);
    // Unbinds the port object and timer and sets the state to Idle, which makes a detector step
    // still on the stack return early.
    m_oAC->InitComm(nullptr, nullptr, {});
    m_oAC->deleteLater();
    m_oAC = nullptr;
}

} // namespace vx16t
