#pragma once
// A line's bytes over a TCP connection to a serial device server in transparent mode
// (tcp://HOST:PORT): the RTU frames go out and come back as they are. The server has line
// settings of its own: ours are taken and only the rate is kept, for the time-outs worked out
// from it. The line is lost when the connection drops. Also the connection beneath a Modbus TCP
// line (modbustcptransport.h).

#include "serial/linetransport.h"

#include <QTcpSocket>
#include <memory>

namespace vx16t {

class TcpTransport : public LineTransport {
public:
    // Connects to the server that `device` (tcp://HOST:PORT) names. NoDevice for a name that is
    // no such address, Unreachable when the server refused, is unknown or did not answer within
    // kConnectTimeoutMs.
    static Opened open(const QString& device);

    // Over a connected socket.
    explicit TcpTransport(std::unique_ptr<QTcpSocket> socket);
    ~TcpTransport() override;

    Kind kind() const override { return Kind::TransparentTcp; }
    QIODevice& io() override { return *m_socket; }
    bool hasWireTime() const override { return false; }

    Refusal setRate(qint32 bitsPerSecond) override;
    // The server has its own line settings: these are taken as they are.
    Refusal setDataBits(QSerialPort::DataBits) override { return std::nullopt; }
    Refusal setParity(QSerialPort::Parity) override { return std::nullopt; }
    Refusal setStopBits(QSerialPort::StopBits) override { return std::nullopt; }
    Refusal setFlowControl(QSerialPort::FlowControl) override { return std::nullopt; }
    Refusal setDataTerminalReady(bool) override { return std::nullopt; }
    Refusal setRequestToSend(bool) override { return std::nullopt; }
    qint32 rate() const override { return m_rate; }

    void clearInput() override;
    QString errorString() const override { return m_socket->errorString(); }
    qintptr descriptor() const override { return m_socket->socketDescriptor(); }

protected:
    // A socket connected to the HOST:PORT of `device`, a URL of `scheme`; null, with the failure
    // said in `failure`, when there is none.
    static std::unique_ptr<QTcpSocket> connectTo(const QString& device, const QString& scheme,
                                                 Opened& failure);
    QTcpSocket& socket() { return *m_socket; }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    qint32 m_rate = 9600; // for time-outs only
};

} // namespace vx16t
