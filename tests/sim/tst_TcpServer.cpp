// The TCP server's hold on its places: an idle connection is closed after its time, a newcomer
// to a full house displaces the connection idle longest, and idle or trickling clients cannot
// keep a working client out.

#include "TcpClient.h"
#include "protocol/frame.h"
#include "sim/TcpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using vx16t::Bytes;
using vx16t::sim::TcpServer;

namespace {

// 01 03 00 00 00 01 with its CRC.
const QByteArray kRequest = QByteArray::fromHex("010300000001840A");

// Echoes every request that carries its CRC, so that an answer proves the request was served.
std::unique_ptr<TcpServer> echoServer(vx16t::sim::TcpLimits limits)
{
    std::string error;
    auto server = TcpServer::listen(
        TcpServer::Framing::Rtu, 0,
        [](const Bytes& frame, vx16t::sim::Clock::time_point now,
           vx16t::sim::Clock::time_point notBefore) {
            vx16t::sim::LineAnswer answer;
            answer.settled = std::max(now, notBefore);
            if (vx16t::CheckCRC(frame, vx16t::FrameCount(frame)))
                answer.parts.push_back({answer.settled, frame});
            return answer;
        },
        error, limits);
    if (!server)
        qWarning("%s", error.c_str());
    return server;
}

} // namespace

class TestTcpServer : public QObject {
    Q_OBJECT
private slots:
    void anIdleConnectionIsClosedAfterItsTime();
    void aClientThatAsksStaysServed();
    void aNewcomerDisplacesTheConnectionIdleLongest();
    void aFloodOfIdleConnectionsDoesNotPushOutAWorkingClient();
    void idleAndTricklingClientsDoNotKeepAGoodClientOut();
};

void TestTcpServer::anIdleConnectionIsClosedAfterItsTime()
{
    const auto server = echoServer({16, 300ms});
    QVERIFY(server);
    TcpClient client;
    QVERIFY(client.connect(server->port()));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.readReply(10s), QByteArray());
    QVERIFY(client.closed());
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
}

void TestTcpServer::aClientThatAsksStaysServed()
{
    const auto server = echoServer({16, 400ms});
    QVERIFY(server);
    TcpClient client;
    QVERIFY(client.connect(server->port()));
    // Each request well inside the time-out, for three times the time-out in all.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(client.transact(kRequest), kRequest);
        QTest::qWait(150);
    }
    QVERIFY(!client.closed());
}

void TestTcpServer::aNewcomerDisplacesTheConnectionIdleLongest()
{
    const auto server = echoServer({2, 30s});
    QVERIFY(server);
    TcpClient idle;
    TcpClient working;
    QVERIFY(idle.connect(server->port()));
    QVERIFY(working.connect(server->port()));
    QCOMPARE(working.transact(kRequest), kRequest);
    TcpClient newcomer;
    QVERIFY(newcomer.connect(server->port()));
    QCOMPARE(newcomer.transact(kRequest), kRequest);
    QCOMPARE(idle.readReply(3s), QByteArray());
    QVERIFY(idle.closed());
    QCOMPARE(working.transact(kRequest), kRequest);
}

void TestTcpServer::aFloodOfIdleConnectionsDoesNotPushOutAWorkingClient()
{
    const auto server = echoServer({4, 30s});
    QVERIFY(server);
    TcpClient working;
    QVERIFY(working.connect(server->port()));
    QCOMPARE(working.transact(kRequest), kRequest);
    // Every one of these is idle for less time than the working client, but never asked.
    std::vector<std::unique_ptr<TcpClient>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<TcpClient>());
        QVERIFY(idle.back()->connect(server->port()));
    }
    QTest::qWait(100);
    QCOMPARE(working.transact(kRequest), kRequest);
    QVERIFY(!working.closed());
}

void TestTcpServer::idleAndTricklingClientsDoNotKeepAGoodClientOut()
{
    const auto server = echoServer({});
    QVERIFY(server);
    std::vector<std::unique_ptr<TcpClient>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<TcpClient>());
        QVERIFY(idle.back()->connect(server->port()));
    }
    // A slow sender: a byte at a time, never a whole request.
    TcpClient slow;
    QVERIFY(slow.connect(server->port()));
    QVERIFY(slow.write(kRequest.left(1)));
    QTest::qWait(60);
    QVERIFY(slow.write(kRequest.mid(1, 1)));

    TcpClient good;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(good.connect(server->port()));
    QCOMPARE(good.transact(kRequest, 1s), kRequest);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(slow.write(kRequest.mid(2, 1)));
    QCOMPARE(good.transact(kRequest, 1s), kRequest);
}

QTEST_GUILESS_MAIN(TestTcpServer)
#include "tst_TcpServer.moc"
