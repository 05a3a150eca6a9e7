#pragma once
// Helpers of the window tests: a serial library fake (the only fake the tests use, at the sio_*
// boundary), a recorder for the window's message boxes, and a private settings directory.

#include "frmMain.h"
#include "notice.h"
#include "sio.h"
#include "ticks.h"

#include <QByteArray>
#include <QComboBox>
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

// Ports that open, the bytes written to them and bytes that the line brings in.
class FakeSio final : public SioLibrary {
public:
    QSet<int> ports;        // port numbers that open
    QSet<int> refusedRates; // library rate codes that sio_ioctl refuses
    bool failWrites = false;
    int openPort = 0;       // 0: none
    int lastOpened = 0;
    int lastRateCode = -1;
    int lastMode = -1;
    QList<QByteArray> writes;
    QByteArray incoming;    // handed out by the next reads

    std::int32_t sio_open(std::int32_t port) override
    {
        if (!ports.contains(port))
            return -1;
        openPort = port;
        lastOpened = port;
        return 0;
    }
    std::int32_t sio_close(std::int32_t port) override
    {
        if (port == openPort)
            openPort = 0;
        return 0;
    }
    std::int32_t sio_ioctl(std::int32_t, std::int32_t baudCode, std::int32_t mode) override
    {
        lastRateCode = baudCode;
        lastMode = mode;
        return refusedRates.contains(baudCode) ? -1 : 0;
    }
    std::int32_t sio_flowctrl(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t sio_DTR(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t sio_RTS(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t sio_write(std::int32_t, const char* data, std::int32_t len) override
    {
        if (failWrites)
            return -1;
        writes << QByteArray(data, len);
        return len;
    }
    std::int32_t sio_read(std::int32_t port, char* buffer, std::int32_t len) override
    {
        if (port != openPort || incoming.isEmpty())
            return 0;
        const auto n = static_cast<std::int32_t>(std::min<qsizetype>(len, incoming.size()));
        std::memcpy(buffer, incoming.constData(), static_cast<std::size_t>(n));
        incoming.remove(0, n);
        return n;
    }
    std::int32_t sio_getbaud(std::int32_t) override { return 9600; }
    std::int32_t sio_GetWriteTimeouts(std::int32_t, std::int32_t& totalMs) override
    {
        totalMs = m_timeout;
        return 0;
    }
    std::int32_t sio_SetWriteTimeouts(std::int32_t, std::int32_t totalMs) override
    {
        m_timeout = totalMs;
        return 0;
    }

private:
    std::int32_t m_timeout = 100;
};

// The window's message boxes, recorded instead of shown.
struct NoticeLog {
    QList<Notice> notices;
    NoticeHook hook()
    {
        return [this](const Notice& n) { notices << n; };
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

inline QSettings toolSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "vx16t", "vx16t");
}

inline void clearSettings()
{
    QSettings settings = toolSettings();
    settings.clear();
    settings.sync();
}

// Bytes from hex text "01 03 00 28".
inline QByteArray bytes(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// CRC-16/MODBUS worked out here, independently of the protocol core: frame text plus CRC.
inline QByteArray withCrc(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    QByteArray frame = data;
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}
inline QByteArray frameOf(const char* hex) { return withCrc(bytes(hex)); }

// Hex text as the monitor shows it.
inline QString hexText(const QByteArray& frame) { return QString::fromLatin1(frame.toHex(' ').toUpper()); }

// The steady clock's ticks, or a tick held where a test puts it.
class HoldableTicks final : public TickCounter {
public:
    std::optional<std::uint32_t> held;
    std::uint32_t now() override { return held ? *held : m_steady.now(); }

private:
    SteadyTickCounter m_steady;
};

// A window over the fake library, with its controls at hand by control name.
class Window {
public:
    FakeSio sio;
    HoldableTicks ticks;
    NoticeLog log;
    PortMap portMap;
    std::unique_ptr<frmMain> window;

    explicit Window(QSet<int> ports = {1}) { sio.ports = std::move(ports); }

    frmMain& make()
    {
        window = std::make_unique<frmMain>(frmMainServices{sio, ticks, portMap, log.hook()});
        return *window;
    }
    template <typename T = QWidget>
    T* control(const char* name) const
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

} // namespace vx16t::test
