#pragma once
// The menu bar of the main window: everything beyond the described window opens from here.
// "文件" saves the monitor's text and the module's report (frmMainReport.h) and records the
// live trend; "工具" shows all functions, stamps monitor lines with their time, opens the live
// trend and the bus search; "帮助" tells the version. View choices are remembered in the
// settings file. The bar's right end says where the line stands (the described window has no
// status bar).

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMenu;

namespace vx16t {

class BusSearchWindow;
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
    void remember(const char* key, bool value) const;
    void showStatus();

    frmMain& m_window;
    QMenu* m_file = nullptr;
    QMenu* m_tools = nullptr;
    QMenu* m_help = nullptr;
    QAction* m_saveMonitor = nullptr;
    QAction* m_saveReport = nullptr;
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
