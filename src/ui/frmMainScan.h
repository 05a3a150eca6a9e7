#pragma once
// The main window's side of the port scan: what a scan reads and sets in the window (monitor,
// PendingRequest, the scan button, the port panel's lists, the target station), found by the
// controls' names, and the small window that shows the scan's progress and stops it.

#include "autodetect/ScanReporter.h"

#include <QPointer>
#include <array>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx16t {

class frmMain;
class ScanProgressWindow;

class frmMainScan final : public ScanWindow {
public:
    explicit frmMainScan(frmMain& window);
    ~frmMainScan() override;

    // The click of Command1: a fresh scan on the window's port object.
    void start();
    cAutoComm* oAC() const { return m_reporter.oAC(); }
    ScanReporter& reporter() { return m_reporter; }
    // The progress window; null before the first scan.
    ScanProgressWindow* progressWindow() const;

    void AppendMonitor(const QString& text) override;
    void clearScanFields() override;
    void setPendingRequest(std::int32_t kind) override;
    void setPortPanelLocked(bool locked) override;
    QStringList portEntries() const override;
    void selectPortEntry(int index) override;
    QStringList rateEntries() const override;
    void selectRateEntry(int index) override;
    void selectStation(int station) override;
    std::set<std::int32_t> networkPorts() const override;

private:
    template <typename Control> Control* control(const char* name) const;
    static QStringList entriesOf(const QComboBox* list);

    // The port panel's controls, in the order of m_panelBeforeLock.
    static constexpr std::array<const char*, 7> kPanelControls{
        "ComboPort", "cmdOpenPort", "cmdClosePort", "Combt", "StopBit", "Parity", "Command1"};

    frmMain& m_window;
    // Which of the panel's controls were enabled when the scan locked it; empty while unlocked.
    std::optional<std::array<bool, kPanelControls.size()>> m_panelBeforeLock;
    ScanReporter m_reporter;
    QPointer<ScanProgressWindow> m_progress;
};

} // namespace vx16t
