#pragma once
// The window's side of a scan: starts it on the window's port object, writes each attempt to the
// monitor, passes on where it stands, keeps the port panel locked while it runs, selects the
// found port, rate and station, stops it on request and unlocks the panel at the end. The window
// owns one and tells it what it needs through ScanWindow.

#include "autodetect/cAutoComm.h"
#include "protocol/catalogue.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <set>

namespace vx16t {

// What a scan needs of the main window.
class ScanWindow {
public:
    virtual ~ScanWindow() = default;
    virtual void AppendMonitor(const QString& text) = 0;
    // CH1 " ", bt at index 0, just1 and fhGPRSaddr " ".
    virtual void clearScanFields() = 0;
    virtual void setPendingRequest(std::int32_t kind) = 0;
    // Locked: Command1 and the rest of the port panel disabled, so that nothing opens or closes
    // the port object that the scan has borrowed. Unlocked: the panel as it was before the lock.
    virtual void setPortPanelLocked(bool locked) = 0;
    virtual QStringList portEntries() const = 0; // ComboPort's texts
    virtual void selectPortEntry(int index) = 0;
    virtual QStringList rateEntries() const = 0; // Combt's texts
    virtual void selectRateEntry(int index) = 0;
    // The station the found module answered at, into Slaveaddr.
    virtual void selectStation(int station) = 0;
    // The ports of the scan's range that are network lines (tcp://), tried once each.
    virtual std::set<std::int32_t> networkPorts() const { return {}; }
};

class ScanReporter : public QObject {
    Q_OBJECT
public:
    explicit ScanReporter(ScanWindow& window, cAutoComm::Plan plan = {}, QObject* parent = nullptr);
    ~ScanReporter() override;

    // The click of the scan button: clears the four fields, locks the port panel, sets
    // PendingRequest to kKindScan (the window's reply path stands aside) and runs a fresh detector
    // on oComm, releasing the one held so far.
    void start(cComm* oComm);
    // Stops the scan under way and ends it as one that found nothing, with one monitor line
    // ("检测已停止") in place of the rest: the port closed, the panel unlocked, finished().
    // Nothing when no scan runs.
    void cancel();

    cAutoComm* oAC() const { return m_oAC; }
    bool isScanning() const { return m_oAC != nullptr; }

signals:
    // The scan is over (found, ports used up or cancelled) and the port panel unlocked.
    void finished();
    // Where the scan stands, at its start and after each attempt's start and end.
    void progressed(const vx16t::cAutoComm::Progress& progress);

private:
    void onStartDetect(std::int32_t port, std::int32_t rate);
    void onEndDetect(std::int32_t port, std::int32_t rate, bool isOK);
    void onRecvData(Bytes& outData, bool& isContinue);
    void onNoise(const Bytes& bytes);
    void onUnconfirmed(const Bytes& bytes);
    void onPortLost(std::int32_t port, std::int32_t rate);
    void onAllOK();
    void onCancelled();
    // Releases the detector and unlocks the panel after the last monitor line.
    void end(const QString& lastLine);
    void release();

    ScanWindow& m_window;
    cAutoComm::Plan m_plan;
    // The detector's own step timer; the window's reply timer keeps its own rhythm.
    QTimer m_scanTimer;
    cAutoComm* m_oAC = nullptr;
};

} // namespace vx16t
