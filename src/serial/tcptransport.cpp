/*
 * Opens a TCP connection from a URL and reports its loss to the base class. The static open goes
 * through connectTo, which checks the address, connects and fills in the failure; only a connected
 * socket reaches the constructor. From there two socket signals lead to lose(), and the destructor
 * cuts them before it drops the connection.
 */
#include "serial/tcptransport.h"

#include <QUrl>

namespace vx16t {

LineTransport::Opened TcpTransport::open(const QString& device)
{
    Opened result;
    if (auto socket = connectTo(device, QStringLiteral("tcp"), result))
        result.transport = std::make_unique<TcpTransport>(std::move(socket));
    return result;
}

std::unique_ptr<QTcpSocket> TcpTransport::connectTo(const QString& device, const QString& scheme,
                                                    Opened& failure)
{
    const QUrl url(device.trimmed(), QUrl::StrictMode);
    const int port = url.port();
    if (!url.isValid() || url.host().isEmpty() || port <= 0 || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment()) {
        failure.error = LineError::NoDevice;
        failure.reason =
            QStringLiteral("not a gateway address %1://HOST:PORT: %2").arg(scheme, device);
        return nullptr;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(url.host(), quint16(port));
    // Blocks the calling thread until the connection stands, fails or the time-out ends.
    if (!socket->waitForConnected(kConnectTimeoutMs)) {
        failure.error = LineError::Unreachable;
        failure.reason = socket->error() == QAbstractSocket::SocketTimeoutError
                             ? QStringLiteral("no answer within %1 s").arg(kConnectTimeoutMs / 1000)
                             : systemText(socket->errorString());
        return nullptr;
    }
    // A frame goes out as one segment, at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Lets the system notice a peer that vanished without closing an idle connection.
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    return socket;
}

TcpTransport::TcpTransport(std::unique_ptr<QTcpSocket> socket) : m_socket(std::move(socket))
{
    QTcpSocket* raw = m_socket.get();
    QObject::connect(raw, &QAbstractSocket::disconnected, raw, [this] { lose(); });
    QObject::connect(raw, &QAbstractSocket::errorOccurred, raw,
                     [this](QAbstractSocket::SocketError error) {
                         // A wait that ran out is no failure of the connection.
                         if (lost() || error == QAbstractSocket::SocketTimeoutError)
                             return;
                         if (m_socket->state() != QAbstractSocket::ConnectedState)
                             lose();
                     });
}

TcpTransport::~TcpTransport()
{
    // abort() can emit disconnected, which would call lose() on an object half destroyed.
    m_socket->disconnect();
    m_socket->abort();
}

LineTransport::Refusal TcpTransport::setRate(qint32 bitsPerSecond)
{
    m_rate = bitsPerSecond;
    return std::nullopt;
}

void TcpTransport::clearInput()
{
    // The zero time-out polls the socket without blocking.
    if (m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0); // what the system holds for the socket now
}

} // namespace vx16t
