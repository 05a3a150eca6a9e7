#pragma once
// A Modbus TCP gateway of the test's own, for replies no real gateway should send: listens on
// 127.0.0.1 (a free port) and answers each request frame with the bytes that `answer` makes of
// it. Blocking socket calls on a thread of its own, so that a caller that blocks (the
// expected-length client, a program the test waits for) is answered all the same.

#include "protocol/frame.h"
#include "protocol/mbap.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace vx16t::test {

class FakeGateway {
public:
    using Answer = std::function<Bytes(const MbapAdu& request)>;

    explicit FakeGateway(Answer answer) : m_answer(std::move(answer))
    {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, &listening] { serve(listening); });
        m_port = port.get();
    }
    ~FakeGateway()
    {
        m_stop = true;
        m_thread.join();
    }
    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    QString address() const { return QStringLiteral("mbtcp://127.0.0.1:%1").arg(m_port); }

private:
    void serve(std::promise<quint16>& listening)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(server.serverPort());
        QTcpSocket* socket = nullptr;
        Bytes in;
        while (!m_stop) {
            if (!socket) {
                if (server.waitForNewConnection(50))
                    socket = server.nextPendingConnection();
                continue;
            }
            if (!socket->waitForReadyRead(50)) {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    socket = nullptr; // the client went; the next one may come
                continue;
            }
            const QByteArray bytes = socket->readAll();
            in.insert(in.end(), bytes.begin(), bytes.end());
            MbapAdu request;
            while (CutMbapAdu(in, request) == MbapCut::Frame) {
                const Bytes reply = m_answer(request);
                socket->write(reinterpret_cast<const char*>(reply.data()), qint64(reply.size()));
                socket->waitForBytesWritten(1000);
            }
        }
    }

    Answer m_answer;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace vx16t::test
