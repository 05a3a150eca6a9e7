// Modules behind a network gateway (tcp://HOST:PORT): the window's port object and the
// expected-length client read the simulated module through a transparent TCP gateway on
// loopback; a gateway that goes away is one lost port; one that is not there is a clear error.
// And the command-line tool tells a busy port in plain words.

#include "protocol/frame.h"
#include "ptypeer.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "serial/rtuclient.h"
#include "sim/SimulatedModule.h"
#include "tcpgateway.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace vx16t;
using vx16t::test::TcpGateway;

namespace {

constexpr std::int32_t kPort = 5;
constexpr std::int16_t kTenths = 253;

Bytes readChannel1()
{
    return *FrameFromCommandText("01 03 00 28 00 01");
}

// The value of a read of one register, or nothing when the reply is not a good one.
std::optional<std::int16_t> valueOf(const Bytes& reply)
{
    if (reply.size() != 7 || !CheckCRC(reply, FrameCount(reply)) || reply[1] != 0x03)
        return std::nullopt;
    return std::int16_t((reply[3] << 8) | reply[4]);
}

// A loopback port where nobody listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class tst_NetworkLine : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedModule> m_sim;
    std::unique_ptr<TcpGateway> m_gateway;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;

    void useDevice(const QString& device)
    {
        m_comm.reset();
        PortMap map;
        map.setDevice(kPort, device); // as [Ports] COM5=tcp://... gives it
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<SimulatedModule>(3);
        m_sim->setDriftInterval(std::chrono::milliseconds(0));
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_sim->setRawTemperature(1, kTenths);
        m_gateway = std::make_unique<TcpGateway>();
        QVERIFY(m_gateway->start(m_sim->portPath(), 9600));
        m_timer = std::make_unique<QTimer>();
        useDevice(m_gateway->address());
    }
    void cleanup()
    {
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_gateway.reset();
        m_sim.reset();
    }

    void thePortObjectReadsThroughTheGateway_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("stopBit");
        QTest::addColumn<int>("parity");
        QTest::newRow("the gateway's own settings") << 9600 << 0 << 0;
        // The gateway keeps its own line settings: ours do not reach the module's line.
        QTest::newRow("other settings") << 19200 << 1 << 2;
    }
    void thePortObjectReadsThroughTheGateway()
    {
        QFETCH(int, rate);
        QFETCH(int, stopBit);
        QFETCH(int, parity);
        QCOMPARE(m_comm->OpenComm(kPort, rate, stopBit, parity), cComm::kOpened);
        QVERIFY(m_comm->NetworkLine());
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        m_comm->DiscardPending();
        QVERIFY(m_comm->SendData(readChannel1()));
        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
        QCOMPARE(valueOf(m_comm->GetData()), std::optional<std::int16_t>(m_sim->temperature(1)));
        m_comm->CloseComm();
        QVERIFY(!m_comm->NetworkLine());
    }

    // The gateway keeps its own line's silence: the window's queue writes the next request as
    // soon as the last reply is in, not after 3.5 characters at the rate it was opened with
    // (300 baud: 128 ms).
    void theQueueKeepsNoSerialSilenceOnANetworkLine()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 300, 0, 0), cComm::kOpened);
        QVERIFY(m_comm->NetworkLine());
        LineQueue queue(*m_comm, m_ticks, m_timer.get());
        QElapsedTimer clock;
        clock.start();
        QList<qint64> doneAt;
        QList<qint64> sentAt;
        for (int i = 0; i < 3; ++i) {
            LineQueue::Request request;
            request.frame = readChannel1();
            request.framing = LineQueue::Framing::ExpectedLength;
            request.sent = [&](bool) {
                sentAt << clock.nsecsElapsed();
            };
            request.done = [&](const LineQueue::Reply& reply) {
                doneAt << clock.nsecsElapsed();
                return valueOf(reply.bytes).has_value();
            };
            queue.submit(std::move(request));
        }
        QTRY_COMPARE_WITH_TIMEOUT(doneAt.size(), 3, 10000);
        QCOMPARE(sentAt.size(), 3);
        const auto silence = std::chrono::nanoseconds(InterFrameSilence(300)).count();
        for (int i = 1; i < 3; ++i) {
            // Generous for a loaded machine, yet well below the serial silence.
            const qint64 gap = sentAt[i] - doneAt[i - 1];
            QVERIFY2(gap < silence / 2, qPrintable(QString::number(gap / 1000) + " us"));
        }
    }

    void theCommandLineReadsThroughTheGateway()
    {
        RtuClient client;
        QString reason;
        QVERIFY2(client.open(m_gateway->address(), LineSettings{}, &reason), qPrintable(reason));
        QVERIFY(client.isNetwork());
        QVERIFY(client.setBaudRate(19200)); // nothing to set on the gateway
        for (int i = 0; i < 3; ++i) {
            const Exchange exchange = client.transact(readChannel1(), std::chrono::seconds(2));
            QCOMPARE(exchange.outcome, Exchange::Outcome::Complete);
            QCOMPARE(valueOf(exchange.reply), std::optional<std::int16_t>(m_sim->temperature(1)));
        }
    }

    void aGatewayThatGoesAwayIsOneLostPort()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), cComm::kOpened);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        m_gateway->stop();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QCOMPARE(m_comm->PortOpen(), false);
        QVERIFY(!m_comm->SendData(readChannel1())); // the line is gone, not timed out
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
    }

    void theCommandLineSeesTheGatewayGo()
    {
        RtuClient client;
        QString reason;
        QVERIFY2(client.open(m_gateway->address(), LineSettings{}, &reason), qPrintable(reason));
        m_gateway->stop();
        const Exchange exchange = client.transact(readChannel1(), std::chrono::seconds(2));
        QCOMPARE(exchange.outcome, Exchange::Outcome::PortLost);
    }

    void aGatewayThatIsNotThere_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<cComm::OpenError>("why");
        QTest::addColumn<QString>("words"); // in the command-line tool's reason
        QTest::newRow("nobody listens")
            << QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort())
            << cComm::OpenError::Unreachable << QStringLiteral("无法连接网关");
        QTest::newRow("unknown host")
            << QStringLiteral("tcp://no-such-gateway.invalid:4001") << cComm::OpenError::Unreachable
            << QStringLiteral("无法连接网关");
        QTest::newRow("no port") << QStringLiteral("tcp://127.0.0.1") << cComm::OpenError::NoDevice
                                 << QStringLiteral("tcp://HOST:PORT");
        QTest::newRow("no host") << QStringLiteral("tcp://:4001") << cComm::OpenError::NoDevice
                                 << QStringLiteral("tcp://HOST:PORT");
        QTest::newRow("Modbus TCP, nobody listens")
            << QStringLiteral("mbtcp://127.0.0.1:%1").arg(closedPort())
            << cComm::OpenError::Unreachable << QStringLiteral("无法连接网关");
        QTest::newRow("Modbus TCP, unknown host")
            << QStringLiteral("mbtcp://no-such-gateway.invalid:502")
            << cComm::OpenError::Unreachable << QStringLiteral("无法连接网关");
        QTest::newRow("Modbus TCP, no port")
            << QStringLiteral("mbtcp://127.0.0.1") << cComm::OpenError::NoDevice
            << QStringLiteral("mbtcp://HOST:PORT");
    }
    void aGatewayThatIsNotThere()
    {
        QFETCH(QString, address);
        QFETCH(cComm::OpenError, why);
        QFETCH(QString, words);
        useDevice(address);
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), cComm::kLibraryRefused);
        QCOMPARE(m_comm->LastOpenError(), why);
        QCOMPARE(m_comm->PortOpen(), false);

        RtuClient client;
        QString reason;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!client.open(address, LineSettings{}, &reason));
        QVERIFY2(reason.contains(words), qPrintable(reason));
        // Within the connect time-out, with slack for a loaded machine.
        QVERIFY2(clock.elapsed() < Line::kConnectTimeoutMs + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!client.isOpen());
    }

    void theCommandLineSaysABusyPortIsBusy()
    {
        test::PtyPeer peer;
        QVERIFY(peer.isValid());
        PortMap map;
        map.setDevice(1, peer.slavePath());
        QtSioLibrary holder(map); // the window holds the port
        QCOMPARE(holder.sio_open(1), kSioOk);
        RtuClient client;
        QString reason;
        QVERIFY(!client.open(peer.slavePath(), LineSettings{}, &reason));
        QCOMPARE(reason, QStringLiteral("串口被其他程序占用"));
        holder.sio_close(1);
        QVERIFY2(client.open(peer.slavePath(), LineSettings{}, &reason), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(tst_NetworkLine)
#include "tst_NetworkLine.moc"
