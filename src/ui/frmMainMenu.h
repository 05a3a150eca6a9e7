#pragma once
// The menu bar of the main window: everything beyond the described window opens from here.
// "文件" saves the monitor's text and the module's report (frmMainReport.h), saves and applies
// profiles (ProfileWindow.h) and records the live trend; "工具" shows all functions, stamps monitor
// lines with their time, opens the live trend, the bus search and the calibration of the offsets;
// "帮助" tells the version. View choices are remembered in the settings file. The bar's right end
// says where the line stands (the described window has no status bar).

#include "ui/ProfileWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QAction;
class QLabel;
class QMenu;

namespace vx16t {

class BusSearchWindow;
class CalibrationWindow;
class CommissionWindow;
class ProfileWindow;
class frmMain;
class frmMainReport;
class frmMainTrend;

class frmMainMenu : public QObject {
    Q_OBJECT
public:
    // Builds the menus on the window's menu bar and applies the view choices remembered in the
    // window's settings file.
    explicit frmMainMenu(frmMain& window);

    QMenu* fileMenu() const { return m_file; }
    QMenu* toolsMenu() const { return m_tools; }
    QMenu* helpMenu() const { return m_help; }
    QAction* allFunctions() const { return m_allFunctions; }
    QAction* monitorTimestamps() const { return m_monitorTimestamps; }
    QAction* saveMonitor() const { return m_saveMonitor; }
    QAction* busSearch() const { return m_busSearch; }
    // The bus search window while it is open; null otherwise.
    BusSearchWindow* busSearchWindow() const;
    QAction* saveReport() const { return m_saveReport; }
    QAction* saveProfile() const { return m_saveProfile; }
    QAction* applyProfile() const { return m_applyProfile; }
    // Opens the profile window on `path` without asking for a file (the actions ask first);
    // null when there is no port to work on or the profile is refused (told).
    ProfileWindow* openProfileWindow(bool apply, const QString& path);
    QAction* calibrate() const { return m_calibrate; }
    QAction* commission() const { return m_commission; }
    // Opens "校准偏移" on the window's port and target station; null when there is none (told).
    CalibrationWindow* openCalibrationWindow();
    // The commissioning window for the profile at `path`; null when refused (said why).
    CommissionWindow* openCommissionWindow(const QString& path);
    frmMainReport* report() const { return m_report; }
    QAction* showTrend() const { return m_showTrend; }
    QAction* record() const { return m_record; }
    frmMainTrend& trend() const { return *m_trend; }

    // What the right end of the menu bar says: the open port with its rate and line settings,
    // "未打开" or "已断开", and whether the trend polls and a recording runs.
    struct LineStatus {
        enum class Port { Closed, Open, Lost };
        Port port = Port::Closed;
        QString portName;     // "COM1"
        QString lineSettings; // "9600 8N1"; empty on a network port, whose gateway sets them
        bool trend = false;
        bool recording = false;
    };
    static QString StatusText(const LineStatus& status);
    QLabel* statusLabel() const { return m_status; }

    // Writes the monitor's text to `path` as UTF-8; an empty text when done, else what failed.
    QString saveMonitorTo(const QString& path) const;

private:
    void onSaveMonitor();
    void onAbout();
    void onBusSearch();
    // Asks before the bus search closes the port `label` while a trend or a recording runs on
    // it; true when nothing runs or the technician agrees.
    bool allowTakingPort(const QString& label);
    void onRecord();
    void onProfile(bool apply);
    // The module at the window's port and target station, the port handed over; none when there
    // is no such module to reach (told under `title`).
    std::optional<ProfileWindow::Target> moduleTarget(const QString& title);
    void showStatus();

    frmMain& m_window;
    QMenu* m_file = nullptr;
    QMenu* m_tools = nullptr;
    QMenu* m_help = nullptr;
    QAction* m_saveMonitor = nullptr;
    QAction* m_saveReport = nullptr;
    QAction* m_saveProfile = nullptr;
    QAction* m_applyProfile = nullptr;
    QAction* m_calibrate = nullptr;
    QAction* m_commission = nullptr;
    frmMainReport* m_report = nullptr; // a child of the window
    QAction* m_allFunctions = nullptr;
    QAction* m_monitorTimestamps = nullptr;
    QAction* m_busSearch = nullptr;
    QPointer<BusSearchWindow> m_busSearchWindow;
    frmMainTrend* m_trend = nullptr;
    QAction* m_showTrend = nullptr;
    QAction* m_record = nullptr; // "开始记录", "停止记录" while recording
    QLabel* m_status = nullptr;  // the menu bar's corner widget
};

} // namespace vx16t
