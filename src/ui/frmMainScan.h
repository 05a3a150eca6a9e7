#pragma once
// The main window's side of the port scan: what a scan reads and sets in the window (monitor,
// PendingRequest, the scan button, the port panel's lists), found by the controls' names.

#include "ScanReporter.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx16t {

class frmMain;

class frmMainScan final : public ScanWindow {
public:
    explicit frmMainScan(frmMain& window);

    // The click of Command1: a fresh scan on the window's port object.
    void start();
    cAutoComm* oAC() const { return m_reporter.oAC(); }
    ScanReporter& reporter() { return m_reporter; }

    void AppendMonitor(const QString& text) override;
    void clearScanFields() override;
    void setPendingRequest(std::int32_t kind) override;
    void setScanButtonEnabled(bool enabled) override;
    QStringList portEntries() const override;
    void selectPortEntry(int index) override;
    QStringList rateEntries() const override;
    void selectRateEntry(int index) override;

private:
    template <typename Control> Control* control(const char* name) const;
    static QStringList entriesOf(const QComboBox* list);

    frmMain& m_window;
    ScanReporter m_reporter;
};

} // namespace vx16t
