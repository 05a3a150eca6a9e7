#pragma once
// What a line's bytes go through beneath Line (line.h): a serial device (serialtransport.h), a
// TCP connection to a serial device server in transparent mode (tcptransport.h), or a Modbus TCP
// connection to a gateway (modbustcptransport.h). One is chosen when the line opens and kept
// until it closes. The line above keeps what the three share: the device lock, the lost state
// and the bytes left over from before a loss; it writes and reads through io(). A transport
// applies the line settings it has (a serial device) or takes them and keeps only the rate, for
// the time-outs worked out from it (a gateway has line settings of its own).

#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace vx16t {

enum class LineError {
    None,
    NoDevice,       // no such device
    Busy,           // another program (or another opener in this one) holds it
    Refused,        // the system would not open it (permissions, not a terminal, ...)
    SettingRefused, // a line setting was refused or not kept by the driver
    Unreachable,    // a network line: the gateway refused, is unknown or did not answer in time
    MissingPart,    // a network line: the program's network module cannot be loaded
};

// The system's own words for a failure, to be placed inside a sentence of ours: without the full
// stop Windows ends them with, which our sentence then doubled ("Access is denied..").
QString systemText(QString text);

class LineTransport {
public:
    enum class Kind { SerialDevice, TransparentTcp, ModbusTcp };

    struct Opened {
        std::unique_ptr<LineTransport> transport; // null unless the open succeeded
        LineError error = LineError::None;
        QString reason; // the system's words for the failure
    };

    // Why a line setting was not taken, in words for errorString(); nothing when it is held.
    using Refusal = std::optional<QString>;

    // How long a network transport waits for its connection at the open.
    static constexpr int kConnectTimeoutMs = 3000;

    LineTransport() = default;
    virtual ~LineTransport() = default;
    LineTransport(const LineTransport&) = delete;
    LineTransport& operator=(const LineTransport&) = delete;

    virtual Kind kind() const = 0;
    // The open device that the line writes to and reads from; it stays the same object while the
    // transport lives (the line closes it after a loss).
    virtual QIODevice& io() = 0;

    // Whether it is a pseudo-terminal (no modem lines, no parity kept).
    virtual bool isPseudoTerminal() const { return false; }
    // Whether bytes take their time on a wire: a serial device's do; a pseudo-terminal or a
    // network connection hands a whole frame over at once, whatever the rate.
    virtual bool hasWireTime() const = 0;

    virtual Refusal setRate(qint32 bitsPerSecond) = 0;
    virtual Refusal setDataBits(QSerialPort::DataBits bits) = 0;
    virtual Refusal setParity(QSerialPort::Parity parity) = 0;
    virtual Refusal setStopBits(QSerialPort::StopBits bits) = 0;
    virtual Refusal setFlowControl(QSerialPort::FlowControl flow) = 0;
    virtual Refusal setDataTerminalReady(bool on) = 0;
    virtual Refusal setRequestToSend(bool on) = 0;
    virtual qint32 rate() const = 0;
    // Forgets the last failure, which a serial device otherwise keeps reporting.
    virtual void clearError() {}

    // Drops received bytes held beneath io(): the serial driver's queue, or what the system holds
    // for the socket now. The line reads io() empty itself afterwards.
    virtual void clearInput() = 0;
    // Drops bytes not yet sent, where that is possible (a socket cannot take back what it got).
    virtual void clearOutput() {}
    // The system's words for the last failure of the device or the connection.
    virtual QString errorString() const = 0;
    // The descriptor to wait on for readable bytes, for waits shorter than Qt's millisecond; below
    // 0 when there is none.
    virtual qintptr descriptor() const = 0;

    // Modbus TCP: what was wrong with the reply in flight (empty: nothing), taking it clears it;
    // and replies dropped so far for another transaction. Nothing on the other transports.
    virtual QString takeReplyFault() { return {}; }
    virtual bool hasReplyFault() const { return false; }
    virtual int droppedReplies() const { return 0; }

    // `lost` runs once, when the device or the connection has failed for good (adapter
    // unplugged, peer gone); it may run from within any call on io().
    void whenLost(std::function<void()> lost) { m_whenLost = std::move(lost); }

protected:
    // Tells of the loss, the first time only.
    void lose();
    bool lost() const { return m_lost; }

private:
    std::function<void()> m_whenLost;
    bool m_lost = false;
};

} // namespace vx16t
