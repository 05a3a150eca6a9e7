#pragma once
// Helpers of the window tests: a serial library fake (the only fake the tests use, at the sio_*
// boundary), a recorder for the window's message boxes, a private settings directory, and the
// window over the real serial library, on pseudo-terminals or a simulated module's line.

#include "../serial/fakesio.h"
#include "serial/QtSioLibrary.h"
#include "serial/settingsfile.h"
#include "serial/sio.h"
#include "serial/ticks.h"
#include "ui/MainWindow.h"
#include "ui/frmMain.h"
#include "ui/notice.h"

#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace vx16t::test {

// The window's message boxes, recorded instead of shown.
struct NoticeLog {
    QList<Notice> notices;
    NoticeHook hook()
    {
        return [this](const Notice& n) {
            notices << n;
        };
    }
    QStringList texts() const
    {
        QStringList list;
        for (const Notice& n : notices)
            list << n.text;
        return list;
    }
};

// Points XDG_CONFIG_HOME at a fresh directory, so that no test touches a user's settings. Call
// before the first QSettings of the process.
inline QTemporaryDir& privateConfigHome()
{
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    return dir;
}

// The window's settings file: the one of the running program's name, as in the tool.
inline QSettings toolSettings()
{
    return settings::Open(QCoreApplication::applicationName());
}

inline void clearSettings()
{
    QSettings settings = toolSettings();
    settings.clear();
    settings.sync();
}

// Bytes from hex text "01 03 00 28".
inline QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// CRC-16/MODBUS worked out here, independently of the protocol core: frame text plus CRC.
inline QByteArray withCrc(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001)
                            : static_cast<quint16>(crc >> 1);
    }
    QByteArray frame = data;
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}
inline QByteArray frameOf(const char* hex)
{
    return withCrc(bytes(hex));
}

// Hex text as the monitor shows it.
inline QString hexText(const QByteArray& frame)
{
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

// The steady clock's ticks, or a tick held where a test puts it.
class HoldableTicks final : public TickCounter {
public:
    std::optional<std::uint32_t> held;
    std::uint32_t now() override { return held ? *held : m_steady.now(); }

private:
    SteadyTickCounter m_steady;
};

// A window with its controls at hand by control name.
class WindowControls {
public:
    std::unique_ptr<frmMain> window;

    template <typename T = QWidget> T* control(const char* name) const
    {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s of that kind", name);
        return widget;
    }
    QLineEdit* text(const char* name) const { return control<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return control<QComboBox>(name); }
    void click(const char* name) const { control<QPushButton>(name)->click(); }
    QString monitor() const { return control<QPlainTextEdit>("txtMonitor")->toPlainText(); }
};

// The monitor's lines, without their line ends.
inline QStringList monitorLines(const WindowControls& w)
{
    QStringList lines = w.monitor().split('\n');
    for (QString& line : lines)
        line.remove('\r');
    return lines;
}

// A window over the fake library.
class Window : public WindowControls {
public:
    FakeSio sio;
    HoldableTicks ticks;
    NoticeLog log;
    PortMap portMap;
    // The screen the window fits itself to; none: the platform's.
    std::optional<ScreenArea> screen;

    explicit Window(QSet<int> ports = {1}) { sio.ports = std::move(ports); }
    ~Window() { window.reset(); } // before the fake it uses

    frmMain& make()
    {
        frmMainServices services{sio, ticks, portMap, log.hook()};
        if (screen)
            services.screenArea = [area = *screen] {
                return area;
            };
        window = MakeMainWindow(std::move(services));
        return *window;
    }

    // The module's answer to the request just written: it comes in once request and reply could
    // have crossed the line (8 + 21 bytes at 9600 baud take 30 ms), so that it is no stale reply.
    void answer(const QByteArray& reply)
    {
        QTest::qWait(40);
        sio.incoming += reply;
    }

    // Opens port n (an entry of the port list) at the rate entry given.
    void open(const char* rate = "9600", int portIndex = 0)
    {
        list("ComboPort")->setCurrentIndex(portIndex);
        list("Combt")->setCurrentText(QString::fromLatin1(rate));
        click("cmdOpenPort");
    }
};

// A window over the real serial library, its ports those of a map.
class LineWindow : public WindowControls {
public:
    QTemporaryDir dir; // where the pseudo-terminals' links are made
    std::unique_ptr<QtSioLibrary> library;
    SteadyTickCounter ticks;
    NoticeLog log;

    ~LineWindow() { reset(); }

    frmMain& make(const PortMap& map)
    {
        reset();
        log.notices.clear();
        library = std::make_unique<QtSioLibrary>(map);
        window = MakeMainWindow({*library, ticks, map, log.hook()});
        return *window;
    }

    // Starts the module (a SimulatedModule, set up as the test wants it), links its line as COM1
    // and makes the window over it. Gives what failed; empty when all went well. A template, so
    // that the tests without a simulated module need not know one.
    template <typename Module> QString makeOver(Module& module)
    {
        QString error;
        const QString link = dir.filePath(QStringLiteral("COM1"));
        if (!module.start(&error) || !module.link(link, &error))
            return error.isEmpty() ? QStringLiteral("the module did not start") : error;
        PortMap map;
        map.setDevice(1, link);
        make(map);
        return {};
    }

    // Opens COM1 at the rate and puts the station in the window. Gives what failed; empty when the
    // port is open.
    QString open(const char* rate, const char* station)
    {
        QComboBox* ports = list("ComboPort");
        ports->setCurrentIndex(ports->findText(QStringLiteral("COM1")));
        if (ports->currentIndex() < 0)
            return QStringLiteral("no COM1 in the port list");
        list("Combt")->setCurrentText(QString::fromLatin1(rate));
        click("cmdOpenPort");
        if (!window->oComm()->PortOpen())
            return QStringLiteral("COM1 did not open");
        text("Slaveaddr")->setText(QString::fromLatin1(station));
        return {};
    }

    // The window first, then the library it uses.
    void reset()
    {
        window.reset();
        library.reset();
    }
};

} // namespace vx16t::test
