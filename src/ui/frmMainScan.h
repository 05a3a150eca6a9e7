#pragma once
// The main window's side of the port scan: what a scan reads and sets in the window (monitor,
// PendingRequest, the scan button, the port panel's lists, the target station), found by the
// controls' names, and the small window that shows the scan's progress and stops it. The window
// owns it and hands it what it reaches, so that it knows nothing else of the window.

#include "autodetect/ScanReporter.h"
#include "serial/portmap.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vx16t {

class ScanProgressWindow;

class frmMainScan final : public ScanWindow {
public:
    // What the scan reaches of the main window: its controls by name (the progress window shows
    // over it), which device each port number is, its monitor and its PendingRequest.
    struct Window {
        QWidget& widget;
        const PortMap& portMap;
        std::function<void(const QString&)> appendMonitor;
        std::function<void(std::int32_t)> setPendingRequest;
    };

    explicit frmMainScan(Window window);
    ~frmMainScan() override;

    // The click of Command1: a fresh scan on the window's port object.
    void start(cComm* oComm);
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

    Window m_window;
    // Which of the panel's controls were enabled when the scan locked it; empty while unlocked.
    std::optional<std::array<bool, kPanelControls.size()>> m_panelBeforeLock;
    ScanReporter m_reporter;
    QPointer<ScanProgressWindow> m_progress;
};

} // namespace vx16t
