#pragma once
// The main window: every control of the tool, the request buttons wired from the request
// catalogue, the exchange of one request and its reply with the monitor log, and the port panel
// with its two saved settings.

#include "cComm.h"
#include "catalogue.h"
#include "decoder.h"
#include "fields.h"
#include "frame.h"
#include "notice.h"
#include "portlist.h"
#include "portmap.h"
#include "sio.h"
#include "ticks.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vx16t {

class cAutoComm;
class frmMainScan;

// What the window is given from outside: the serial library and tick counter for its port
// object, the port map for the port list's tooltips, and how to show a message box.
struct frmMainServices {
    SioLibrary& sio;
    TickCounter& ticks;
    PortMap portMap;
    NoticeHook notify; // empty: a modal QMessageBox
    // Where the port list comes from (portlist.h); empty: the ports the serial library opens.
    std::optional<PortListSources> portSources{};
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

    // Turns the command text into a frame with CRC-16, drops bytes still waiting, writes it and
    // logs it; with the port closed shows "串口未打开!" instead. A text with a format error does
    // nothing.
    void SendCommand(const std::string& commandText);
    // Appends the text and CR LF to the monitor and puts the caret at the end.
    void AppendMonitor(const QString& text);
    // Takes the collected bytes, judges them, fills the fields of an accepted reply and logs it.
    void ParseReply();
    // Enables the port list and the open button while the port is closed, the close button while
    // it is open.
    void SetButtonState();

    std::int32_t PendingRequest() const { return m_PendingRequest; }
    // The scan sets kKindScan while it owns the port.
    void setPendingRequest(std::int32_t kind) { m_PendingRequest = kind; }
    // The detector of the scan under way; null when none runs.
    cAutoComm* oAC() const;
    const Bytes& RxFrame() const { return m_RxFrame; }
    bool AllowMonitor() const { return m_AllowMonitor; }
    void setAllowMonitor(bool allow) { m_AllowMonitor = allow; }
    cComm* oComm() const { return m_oComm.get(); }

    // The port number of a port list entry: "COM12" is 12; 0 for a text without a number.
    static int PortNumberOfEntry(const QString& entry);

signals:
    // The hidden scan button was clicked; the scan itself lives in its own layer.
    void scanRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnScreen();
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

    void onComm();
    void onTimer1();
    void onOpenPort();
    void onClosePort();
    void onPortLost();
    void setLineSettingsEnabled(bool enabled);

    void clearMonitor();
    void resetOffsets();
    void resetTypes();
    void notify(const Notice& notice);

    QLineEdit* textBox(Field field) const;
    QComboBox* list(Field field) const;

    NoticeHook m_notify;
    SioLibrary& m_sio;
    TickCounter& m_ticks;
    PortMap m_portMap;
    std::optional<PortListSources> m_portSources;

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
    std::unique_ptr<frmMainScan> m_scan; // borrows m_oComm: declared after it, so it goes first
    bool m_shownOnce = false;
    bool m_AllowMonitor = false;
    std::int32_t m_PendingRequest = kKindNone;
    Bytes m_RxFrame;
};

} // namespace vx16t
