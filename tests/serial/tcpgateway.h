#pragma once
// A serial device server in transparent mode, for tests: listens on 127.0.0.1 and relays the
// bytes of one TCP connection to a serial device and back, at line settings of its own. Runs on
// a thread of its own, so that a caller that blocks (the expected-length client) does not
// stall it.

#include <QHostAddress>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace vx16t::test {

class TcpGateway {
public:
    TcpGateway() = default;
    ~TcpGateway() { stop(); }
    TcpGateway(const TcpGateway&) = delete;
    TcpGateway& operator=(const TcpGateway&) = delete;

    // Opens the device at the rate, 8N1, and starts listening. False when either fails.
    bool start(const QString& device, qint32 rate = 9600)
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            m_context, [&] { ok = setUp(device, rate); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

    // The gateway goes away: its connection is dropped and it listens no more.
    void stop()
    {
        if (m_context) {
            QMetaObject::invokeMethod(
                m_context, [this] { qDeleteAll(m_context->children()); },
                Qt::BlockingQueuedConnection);
            m_context->deleteLater(); // when the thread finishes
            m_context = nullptr;
        }
        m_thread.quit();
        m_thread.wait();
    }

private:
    bool setUp(const QString& device, qint32 rate)
    {
        auto* serial = new QSerialPort(device, m_context);
        if (!serial->open(QIODevice::ReadWrite) || !serial->setBaudRate(rate))
            return false;
        auto* server = new QTcpServer(m_context);
        if (!server->listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [server, serial] {
            QTcpSocket* client = server->nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client,
                             [client, serial] { serial->write(client->readAll()); });
            QObject::connect(serial, &QSerialPort::readyRead, client,
                             [client, serial] { client->write(serial->readAll()); });
        });
        return true;
    }

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread; owns the port, the server and its clients
    quint16 m_port = 0;
};

} // namespace vx16t::test
