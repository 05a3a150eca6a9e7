/*
 * Gives a port scan its access to the main window. The reporter works through the overrides here
 * to read lists, fill fields and lock the port panel, and each control is looked up by object name
 * at the moment of use. start() prepares the progress window before handing the port object to the
 * reporter. A control that is not found is skipped, or read as an empty list.
 */
#include "ui/frmMainScan.h"

#include "serial/cComm.h"
#include "serial/line.h"
#include "ui/ScanProgressWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace vx16t {

frmMainScan::frmMainScan(Window window) : m_window(std::move(window)), m_reporter(*this) {}

frmMainScan::~frmMainScan()
{
    // A QPointer is already null if the parent widget deleted the window first; this delete then
    // does nothing.
    delete m_progress;
}

ScanProgressWindow* frmMainScan::progressWindow() const
{
    return m_progress;
}

template <typename Control> Control* frmMainScan::control(const char* name) const
{
    return m_window.widget.findChild<Control*>(QString::fromLatin1(name));
}

void frmMainScan::start(cComm* oComm)
{
    // The progress shows in a window of its own: the described window keeps every control where
    // it is, and the scan button's place has no room for a rate, a count and "停止".
    if (!m_progress) {
        // Made and connected once, so that later scans do not deliver each signal twice. If the
        // window was deleted meanwhile, the QPointer is null and a new one is made.
        m_progress = new ScanProgressWindow(&m_window.widget);
        QObject::connect(&m_reporter, &ScanReporter::progressed, m_progress,
                         &ScanProgressWindow::showProgress);
        QObject::connect(&m_reporter, &ScanReporter::finished, m_progress, &QWidget::hide);
        QObject::connect(m_progress, &ScanProgressWindow::stopRequested, &m_reporter,
                         &ScanReporter::cancel);
    }
    m_progress->showProgress({});
    if (m_window.widget.isVisible())
        m_progress->showOver(m_window.widget);
    m_reporter.start(oComm);
    // Covers a start() that returns with no scan running, so that no idle progress window stays
    // up.
    if (!m_reporter.isScanning())
        m_progress->hide();
}

void frmMainScan::AppendMonitor(const QString& text)
{
    m_window.appendMonitor(text);
}

void frmMainScan::clearScanFields()
{
    for (const char* name : {"CH1", "just1", "fhGPRSaddr"}) {
        if (auto* box = control<QLineEdit>(name))
            box->setText(QStringLiteral(" "));
    }
    if (auto* bt = control<QComboBox>("bt"))
        bt->setCurrentIndex(0);
}

void frmMainScan::setPendingRequest(std::int32_t kind)
{
    m_window.setPendingRequest(kind);
}

void frmMainScan::setPortPanelLocked(bool locked)
{
    // A stored state exists exactly while the panel is locked. A second lock would otherwise
    // record the controls as disabled, and the unlock would leave them so; an unlock without a
    // lock would have no state to read.
    if (locked == m_panelBeforeLock.has_value())
        return;
    std::array<bool, kPanelControls.size()> before{};
    for (std::size_t i = 0; i < kPanelControls.size(); ++i) {
        QWidget* widget = control<QWidget>(kPanelControls[i]);
        if (!widget)
            continue;
        if (locked) {
            // A button disabled before the scan stores false here and so stays disabled after the
            // unlock.
            before[i] = widget->isEnabled();
            widget->setEnabled(false);
        } else {
            widget->setEnabled((*m_panelBeforeLock)[i]);
        }
    }
    if (locked)
        m_panelBeforeLock = before;
    else
        m_panelBeforeLock.reset();
}

QStringList frmMainScan::entriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; list && i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

QStringList frmMainScan::portEntries() const
{
    return entriesOf(control<QComboBox>("ComboPort"));
}

void frmMainScan::selectPortEntry(int index)
{
    if (auto* list = control<QComboBox>("ComboPort"))
        list->setCurrentIndex(index);
}

QStringList frmMainScan::rateEntries() const
{
    return entriesOf(control<QComboBox>("Combt"));
}

void frmMainScan::selectRateEntry(int index)
{
    if (auto* list = control<QComboBox>("Combt"))
        list->setCurrentIndex(index);
}

void frmMainScan::selectStation(int station)
{
    if (auto* box = control<QLineEdit>("Slaveaddr"))
        box->setText(QString::number(station));
}

std::set<std::int32_t> frmMainScan::networkPorts() const
{
    std::set<std::int32_t> ports;
    // Port numbers start at 1, and kMaxPorts itself is included.
    for (std::int32_t port = 1; port <= cComm::kMaxPorts; ++port) {
        if (Line::isNetworkName(m_window.portMap.device(port)))
            ports.insert(port);
    }
    return ports;
}

} // namespace vx16t
