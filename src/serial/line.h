#pragma once
// One line to the modules, opened one way for the whole tool: the window's serial library and the
// command-line tool both open their lines here. A line is a serial device, or, for a device name
// tcp://HOST:PORT, a TCP connection to a serial device server in transparent mode that carries the
// RTU frames as they are, or, for mbtcp://HOST:PORT, a Modbus TCP connection to a gateway: each
// RTU frame written goes out as a Modbus TCP request with the station as unit id, and its reply is
// read back as the RTU frame. Which of the three is chosen once, at the open (linetransport.h);
// the line keeps what they share: the device lock, the lost state and the bytes left over.
// Opening a device takes it for this process (a device held by another program is busy),
// configures it and checks what the driver kept, and clears stale input. On a pseudo-terminal,
// parity and the modem lines may fail without failing the open; on a real serial device every
// setting must hold. A network line takes no line settings (the gateway has its own): they are
// accepted and only the rate is kept, for the time-outs worked out from it. How a reply is framed
// (the window's quiet gap, the command line's expected length) is left to the caller.

#include "serial/linetransport.h"
#include "serial/ttydevice.h"

#include <QByteArray>
#include <QMetaObject>
#include <QSerialPort>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace vx16t {

// 8 data bits, no flow control, DTR and RTS on unless said otherwise.
struct LineConfig {
    qint32 rate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    bool dataTerminalReady = true;
    bool requestToSend = true;
};

class Line {
public:
    struct Opened {
        std::unique_ptr<Line> line; // null unless the open succeeded
        LineError error = LineError::None;
        QString reason; // the system's words for the failure
    };
    // Opens, locks and clears the input of the device; no line settings are applied yet.
    static Opened open(const QString& device);
    // Whether a device name is a network line ("tcp://HOST:PORT" or "mbtcp://HOST:PORT").
    static bool isNetworkName(const QString& device);
    // Whether it is a Modbus TCP line ("mbtcp://HOST:PORT").
    static bool isModbusTcpName(const QString& device);
    static constexpr int kConnectTimeoutMs = LineTransport::kConnectTimeoutMs;

    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    const QString& device() const { return m_device; }
    bool isPseudoTerminal() const { return m_transport->isPseudoTerminal(); }
    bool isNetwork() const { return m_transport->kind() != LineTransport::Kind::SerialDevice; }
    bool isModbusTcp() const { return m_transport->kind() == LineTransport::Kind::ModbusTcp; }
    // Whether bytes take their time on a wire here: a serial device does, a pseudo-terminal or a
    // network line hands a whole frame over at once, whatever the rate.
    bool hasWireTime() const { return m_wireTime.value_or(m_transport->hasWireTime()); }
    // A pseudo-terminal that relays a real serial line has that line's time; whoever knows it
    // says so here.
    void setWireTime(bool on) { m_wireTime = on; }

    // Each is true when the line holds the setting afterwards; false with errorString() set.
    bool setRate(qint32 bitsPerSecond);
    bool setDataBits(QSerialPort::DataBits bits);
    bool setParity(QSerialPort::Parity parity);
    bool setStopBits(QSerialPort::StopBits bits);
    bool setFlowControl(QSerialPort::FlowControl flow);
    bool setDataTerminalReady(bool on);
    bool setRequestToSend(bool on);
    // All of the above in that order, stopping at the first that fails. The modem lines are the
    // exception: the module uses neither, so a driver that refuses them (a pseudo-terminal behind
    // Wine's COM port, some adapters) fails no open; modemLinesRefused() then tells why.
    bool configure(const LineConfig& config);
    // Why the last configure() could not set DTR or RTS; empty when it could.
    const QString& modemLinesRefused() const { return m_modemLinesRefused; }
    qint32 rate() const;

    // Drops received bytes at every level: what we hold, Qt's buffer and the driver's queue.
    void clearInput();
    // Drops bytes not yet sent.
    void clearOutput();

    enum class Written { All, Failed, TimedOut, Lost };
    // Writes all bytes within timeoutMs. What did not go out in time is dropped, so that it
    // cannot reach the line later in front of the next frame. A Modbus TCP line takes one whole
    // RTU frame a write (Failed for bytes that are none).
    Written write(const char* data, qint64 len, int timeoutMs);

    static constexpr qint64 kLost = -1;
    // Copies what has arrived, at most len bytes, without waiting: their number, 0 for none, or
    // kLost once the line is lost and the bytes that came before the loss are handed out.
    qint64 read(char* buffer, qint64 len);
    QByteArray read(qint64 maxLen);
    qint64 bytesAvailable() const;
    // Waits until bytes are there (true), the time is up or the line is lost (false). An empty
    // read caused by another reader of the device does not end the wait. The time is kept to the
    // microsecond, not rounded up to whole milliseconds: at 115200 baud a millisecond is eleven
    // characters.
    bool waitForInput(std::chrono::microseconds timeout);
    // `arrived` runs each time bytes reach the line (also from within a read that finds them);
    // empty: none. Replaces the one before.
    void watchInput(std::function<void()> arrived);

    // A Modbus TCP line: what was wrong with the reply to the request in flight, in the tool's
    // words (empty: nothing); taking it clears it. A fault ends waitForInput() as bytes do.
    QString takeReplyFault();
    bool hasReplyFault() const;
    // A Modbus TCP line: replies dropped so far for a transaction id other than the one in
    // flight; 0 on other lines.
    int droppedReplies() const;

    // The device failed: adapter unplugged, peer gone. Noticed once; stays so until destruction.
    bool isLost() const { return m_lost; }
    QString errorString() const { return m_errorString; }

private:
    explicit Line(const QString& device);
    void markLost();
    void closeLost();
    // Waits up to `wait`, to the microsecond, for the transport to become readable, then lets it
    // take what came.
    void waitOnDescriptor(std::chrono::microseconds wait);
    // True when the transport holds the setting; else false with errorString() set.
    bool held(const LineTransport::Refusal& refusal);
    bool failed(const QString& reason);

    QString m_device;
    DeviceLock m_lock;                          // a serial device's, held until after its close
    std::unique_ptr<LineTransport> m_transport; // never null once open() has given the line
    QIODevice* m_io = nullptr;                  // m_transport->io()
    std::optional<bool> m_wireTime;             // set by setWireTime, else the transport's
    bool m_lost = false;
    QByteArray m_leftover; // received before the loss, not yet read
    QString m_errorString;
    QString m_modemLinesRefused;
    QMetaObject::Connection m_inputWatch;
};

} // namespace vx16t
