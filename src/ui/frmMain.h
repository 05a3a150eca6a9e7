#pragma once
// The main window: every control of the tool, the request buttons wired from the request
// catalogue, the exchange of one request and its reply with the monitor log, and the port panel.
// Its fit to the screen is MainWindowFit's (ScreenFit.h), what it keeps in the settings file
// frmMainSettings's; the menu bar's menus (frmMainMenu) are put on it from above (MainWindow.h).

#include "protocol/catalogue.h"
#include "protocol/decoder.h"
#include "protocol/exchange.h"
#include "protocol/fields.h"
#include "protocol/frame.h"
#include "serial/LineQueue.h"
#include "serial/cComm.h"
#include "serial/portlist.h"
#include "serial/portmap.h"
#include "serial/rtuclient.h"
#include "serial/sio.h"
#include "serial/ticks.h"
#include "ui/ScreenFit.h"
#include "ui/controls.h"
#include "ui/frmMainSettings.h"
#include "ui/notice.h"

#include <QHash>
#include <QRect>
#include <QSerialPort>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vx16t {

class cAutoComm;
class frmMainScan;
class PortListBox;

// What the window is given from outside: the serial library and tick counter for its port
// object, the port map for the port list's tooltips, and how to show a message box.
struct frmMainServices {
    SioLibrary& sio;
    TickCounter& ticks;
    PortMap portMap;
    NoticeHook notify; // empty: a modal QMessageBox
    // Where the port list comes from (portlist.h), its map a copy of portMap (copies share the
    // numbers the list gives); empty: the ports the serial library opens.
    std::optional<PortListSources> portSources{};
    // Empty: the screen the window is on.
    std::function<ScreenArea()> screenArea{};
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    // The monitor always keeps the newest kMonitorLines lines; older ones are dropped, whole,
    // once kMonitorTrimLines of them have gathered.
    static constexpr int kMonitorLines = 10000;
    static constexpr int kMonitorTrimLines = 500;

    // Builds the controls and runs the load steps (port object, port list, saved settings);
    // "未发现串口!" is shown here when no port opens.
    explicit frmMain(frmMainServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // Hands the request to the line queue, which writes it once the requests before it are done
    // and the line is quiet; it is logged when written. With the port closed, stores its kind and
    // shows "串口未打开!" instead.
    void SendCommand(const PreparedRequest& request);
    // Appends the text and CR LF to the monitor and puts the caret at the end.
    void AppendMonitor(const QString& text);
    // The end of a request: judges its reply, fills the fields of an accepted one and logs it;
    // says in one line when the reply did not come, came too early or failed its check. True
    // when the reply passed its check (the line queue keeps the line quiet after a false).
    bool ParseReply(const PreparedRequest& request, const LineQueue::Reply& reply);
    // Enables the port list and the open button while the port is closed, the close button while
    // it is open.
    void SetButtonState();

    std::int32_t PendingRequest() const { return m_PendingRequest; }
    // The scan sets kKindScan while it owns the port; the window's requests then stand aside.
    void setPendingRequest(std::int32_t kind);
    // The detector of the scan under way; null when none runs.
    cAutoComm* oAC() const;
    const Bytes& RxFrame() const { return m_RxFrame; }
    bool AllowMonitor() const { return m_AllowMonitor; }
    void setAllowMonitor(bool allow) { m_AllowMonitor = allow; }
    cComm* oComm() const { return m_oComm.get(); }
    // Which device each port number is, as the port list shows it.
    const PortMap& portMap() const { return m_portMap; }
    // The one queue of requests on oComm's line; other clients (the trend) submit there too.
    LineQueue* lineQueue() const { return m_line.get(); }

    // The menu bar above the described window, and the area below it that holds every control
    // at its declared place. The menu bar adds height; nothing below it moves.
    QMenuBar* menuBar() const { return m_menuBar; }
    QWidget* clientArea() const { return m_client; }
    // Fits the window to its screen and centres it there: again once the menu bar has its menus,
    // which give it its height.
    void fitAndCentre();
    // What the window keeps in the settings file, and whether that file may be written.
    frmMainSettings& settings() { return m_settings; }
    // All functions: the window widens so that the hidden panels (thermocouple types, module
    // temperature) show at their declared places and the port frame grows to show the scan
    // button. Off, the window is the described one again.
    void setFullView(bool full);
    bool fullView() const { return m_fullView; }
    // The scale the window shows at: grown with the font resolution, fitted to the screen's free
    // area where it would not fit (ScreenFit.h).
    WindowScale scale() const { return m_fit->scale(); }
    // Each monitor line starts with the time it was added ("hh:mm:ss.zzz ") while this is on.
    void setMonitorTimestamps(bool on) { m_monitorTimestamps = on; }
    bool monitorTimestamps() const { return m_monitorTimestamps; }
    // The monitor's whole text, lines ended by CR LF, for saving it to a file.
    QString monitorText() const;

    // What the port panel holds: the port chosen, its device, the rate, stop-bit and parity
    // entries, and whether the port is open. A window of its own that opens the line itself
    // (the bus search) starts from this.
    struct PortChoice {
        int port = 0; // 0: none chosen
        QString device;
        QString entry;
        std::int32_t baud = 0;
        int stopIndex = 0;
        int parityIndex = 0;
        bool open = false;
        // The panel's rate, stop bits and parity.
        LineSettings lineSettings() const;
        // "COM1 (/dev/ttyUSB0), 9600 8N1", as the port panel holds it.
        QString text() const;
    };
    PortChoice portChoice() const;
    // The target station for a file's suggested name: none when its field cannot be read (not
    // told here; the reading that needs it tells).
    std::optional<int> stationForNames() const;
    // What a loss of the port would cut short ("模块报告未完成（已读取 3/9 项）"): the window's one
    // message on the loss says it too, and clears it. Empty: nothing.
    void setLossNote(const QString& note) { m_lossNote = note; }
    // Makes `station` the target station and `baud` the port panel's rate, and the stop bits and
    // parity when given (when the port is closed; an open port keeps the line it runs at). Stop
    // bits the panel has no entry for (1.5) leave its choice as it is.
    void useStation(int station, std::int32_t baud,
                    std::optional<QSerialPort::StopBits> stopBits = std::nullopt,
                    std::optional<QSerialPort::Parity> parity = std::nullopt);
    // Closes the port as the close button does, the panel as after a close: for a window of its
    // own that needs the line for itself (the bus search).
    void releasePort();

    // The station the target station field addresses, 0..247; std::nullopt once the technician
    // has been told that the field holds no such station (as a press would tell it).
    std::optional<std::uint8_t> targetStation();
    // Shows a message box through the window's notice hook.
    void notify(const Notice& notice);

    // The port number of a port list entry: "COM12" is 12; 0 for a text without a number.

    // What the bus search found on `device`: several modules (or several at one station) or
    // not. A request to station 0 on such a device is answered by every module at once; the
    // monitor says so at the first one after each search.
    void setSeveralModulesOn(const QString& device, bool several);

    // The panel's port was lost and has not been opened or closed since.
    bool portLost() const { return m_portLost; }

signals:
    // The hidden scan button was clicked; the scan itself lives in its own layer.
    void scanRequested();
    // The port panel changed: opened, closed or lost.
    void portStateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildTimers();
    void wireControls();
    void load();
    void unload();

    void runOperation(const Operation& op);
    FieldValues snapshot() const;
    void blank(Field field);
    void apply(const FieldUpdate& update);
    void applyBaudGuard();

    void logStray(const Bytes& bytes);
    // Says once why station 0 cannot be read on a line with several modules.
    void noteStationZero();
    void onOpenPort();
    void onClosePort();
    void onPortLost();
    void setLineSettingsEnabled(bool enabled);
    // A gateway (tcp://, mbtcp://) keeps its own line settings: the rate, stop-bit and parity
    // lists say so in their tooltips while such a port is chosen.
    bool chosenPortIsNetwork() const;
    void showWhetherLineSettingsApply();

    void clearMonitor();
    void resetOffsets();
    void resetTypes();
    void tellUnreadable(const UnreadableInput& unreadable);

    QLineEdit* textBox(Field field) const;
    QComboBox* list(Field field) const;

    NoticeHook m_notify;
    SioLibrary& m_sio;
    TickCounter& m_ticks;
    PortMap m_portMap;
    std::optional<PortListSources> m_portSources;
    PortListBox* m_portList = nullptr; // owned by the port list combo box
    frmMainSettings m_settings;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    std::unique_ptr<MainWindowFit> m_fit; // the window on its screen: scale, places, fonts
    bool m_fullView = false;
    bool m_monitorTimestamps = false;
    QHash<QString, QWidget*> m_controls;
    std::array<QWidget*, kFieldCount> m_fields{};
    QPlainTextEdit* m_txtMonitor = nullptr;
    QComboBox* m_ComboPort = nullptr;
    QComboBox* m_Combt = nullptr;
    QComboBox* m_StopBit = nullptr;
    QComboBox* m_Parity = nullptr;
    QPushButton* m_cmdOpenPort = nullptr;
    QPushButton* m_cmdClosePort = nullptr;
    QPushButton* m_Command1 = nullptr;
    QTimer* m_timerPCComm = nullptr;
    QTimer* m_Timer1 = nullptr;
    QTimer* m_Timer2 = nullptr;

    std::unique_ptr<cComm> m_oComm;
    std::unique_ptr<LineQueue> m_line;   // borrows m_oComm and the poll timer
    std::unique_ptr<frmMainScan> m_scan; // borrows m_oComm: declared after it, so it goes first
    bool m_shownOnce = false;
    bool m_portLost = false;
    QString m_lossNote;
    // Devices on which the bus search found several modules, and whether the monitor has said
    // since what that means for station 0.
    QHash<QString, bool> m_severalModulesTold;
    bool m_AllowMonitor = false;
    std::int32_t m_PendingRequest = kKindNone;
    Bytes m_RxFrame;
};

} // namespace vx16t
