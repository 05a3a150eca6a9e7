// Modules behind a Modbus TCP gateway (mbtcp://HOST:PORT): the window's serial library and the
// command-line tool's transport write RTU frames and read RTU replies, byte for byte the replies
// the module gives on its serial line; a value set through the gateway is the module's; replies
// to another transaction are dropped; a gateway that dies is one lost port.

#include "protocol/frame.h"
#include "protocol/mbap.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "serial/line.h"
#include "serial/rtuclient.h"
#include "simprogram.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace vx16t;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(vx16t::Bytes)

namespace {

constexpr std::int32_t kGatewayPort = 5;

Bytes request(const char* commandText)
{
    return FrameFromCommandText(commandText).value();
}

Bytes bytesOf(const QByteArray& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace

class tst_ModbusTcpLine : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimProgram> m_sim;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    QTimer m_timer;
    std::unique_ptr<cComm> m_comm;

    // One exchange through the window's port object on COM5, the gateway.
    Bytes throughThePortObject(const Bytes& frame)
    {
        if (m_comm->OpenComm(kGatewayPort, 9600, 0, 0) != cComm::kOpened)
            return {};
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        m_comm->DiscardPending();
        m_comm->SendData(frame);
        if (!comm.wait(5000))
            return {};
        Bytes reply = m_comm->GetData();
        m_comm->CloseComm();
        return reply;
    }

    // One exchange through the command-line tool's transport on `device`.
    static Bytes throughTheClient(const QString& device, const Bytes& frame)
    {
        RtuClient client;
        QString reason;
        if (!client.open(device, LineSettings{}, &reason)) {
            qWarning() << reason;
            return {};
        }
        return client.transact(frame, 2s).reply;
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<test::SimProgram>();
        QVERIFY(
            m_sim->start(QStringLiteral(VX16T_SIM_PROGRAM), {"--station", "1", "--id", "4660"}));
        PortMap map;
        map.setDevice(kGatewayPort, m_sim->modbusTcp()); // as [Ports] COM5=mbtcp://... gives it
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(&m_timer);
    }
    void cleanup()
    {
        m_comm.reset();
        m_sio.reset();
        m_sim.reset();
    }

    void sameRepliesAsOnTheSerialLine_data()
    {
        QTest::addColumn<Bytes>("frame");
        QTest::newRow("eight temperatures") << request("01 03 00 28 00 08");
        QTest::newRow("station") << request("01 03 00 1E 00 01");
        QTest::newRow("eight offsets") << request("01 03 01 F4 00 08");
        QTest::newRow("identifier") << request("01 03 00 21 00 01");
        QTest::newRow("set offset CH3 to 1.5") << request("01 06 01 F6 00 0F");
        QTest::newRow("register outside the map (exception)") << request("01 03 7F 00 00 01");
    }
    void sameRepliesAsOnTheSerialLine()
    {
        QFETCH(Bytes, frame);
        const Bytes onTheLine = throughTheClient(m_sim->device(), frame);
        QVERIFY(onTheLine.size() >= 5);
        QVERIFY(CheckCRC(onTheLine, FrameCount(onTheLine)));
        QCOMPARE(throughThePortObject(frame), onTheLine);
        QCOMPARE(throughTheClient(m_sim->modbusTcp(), frame), onTheLine);
    }

    void aValueSetThroughTheGatewayIsTheModules()
    {
        // Offset of CH3 -2.5 through the gateway, by the window's port object and by the tool.
        QCOMPARE(throughThePortObject(request("01 06 01 F6 FF E7")), request("01 06 01 F6 FF E7"));
        QCOMPARE(throughTheClient(m_sim->device(), request("01 03 01 F6 00 01")),
                 request("01 03 02 FF E7"));
        QCOMPARE(throughTheClient(m_sim->modbusTcp(), request("01 06 01 F6 00 07")),
                 request("01 06 01 F6 00 07"));
        QCOMPARE(throughTheClient(m_sim->device(), request("01 03 01 F6 00 01")),
                 request("01 03 02 00 07"));
    }

    void aGatewayThatDiesIsOneLostPort()
    {
        QCOMPARE(m_comm->OpenComm(kGatewayPort, 9600, 0, 0), cComm::kOpened);
        QVERIFY(m_comm->NetworkLine());
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        m_sim->kill();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QVERIFY(!m_comm->PortOpen());
        QVERIFY(!m_comm->SendData(request("01 03 00 28 00 08")));
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
    }

    // A gateway of the test's own, on this thread: the line is driven step by step.
    void repliesToAnotherTransactionAreDropped()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The handshake completes in the system before the server takes the connection.
        Line::Opened opened =
            Line::open(QStringLiteral("mbtcp://127.0.0.1:%1").arg(server.serverPort()));
        QVERIFY2(opened.line, qPrintable(opened.reason));
        Line& line = *opened.line;
        QVERIFY(line.isModbusTcp());
        QVERIFY(server.waitForNewConnection(3000));
        QTcpSocket* gateway = server.nextPendingConnection();

        const Bytes read = request("07 03 00 28 00 01");
        QCOMPARE(line.write(reinterpret_cast<const char*>(read.data()), qint64(read.size()), 1000),
                 Line::Written::All);
        QVERIFY(gateway->waitForReadyRead(3000));
        Bytes sent = bytesOf(gateway->readAll());
        MbapAdu adu;
        QCOMPARE(CutMbapAdu(sent, adu), MbapCut::Frame);
        QCOMPARE(adu.unit, std::uint8_t{7});
        QCOMPARE(adu.pdu, (Bytes{0x03, 0x00, 0x28, 0x00, 0x01}));

        // A late reply to an older request, a header out of step, then the reply, then the same
        // reply again: only the reply reaches the line's reader, once.
        const Bytes pdu{0x03, 0x02, 0x00, 0xFD};
        Bytes replies = MbapFrame(std::uint16_t(adu.transaction - 1), 7, Bytes{0x03, 0x02, 0, 1});
        const Bytes reply = MbapFrame(adu.transaction, 7, pdu);
        replies.insert(replies.end(), reply.begin(), reply.end());
        gateway->write(reinterpret_cast<const char*>(replies.data()), qint64(replies.size()));
        QVERIFY(gateway->waitForBytesWritten(3000));
        QVERIFY(line.waitForInput(3s));
        QTest::qWait(50);
        QCOMPARE(bytesOf(line.read(256)), request("07 03 02 00 FD"));
        gateway->write(reinterpret_cast<const char*>(reply.data()), qint64(reply.size()));
        QVERIFY(gateway->waitForBytesWritten(3000));
        QVERIFY(!line.waitForInput(300ms));
        QVERIFY(!line.isLost());
    }

    void bytesThatAreNoFrameAreNotSent_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("wrong CRC") << Bytes{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x00, 0x00};
        QTest::newRow("too short") << Bytes{0x01, 0x03, 0x00};
    }
    void bytesThatAreNoFrameAreNotSent()
    {
        QFETCH(Bytes, bytes);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Line::Opened opened =
            Line::open(QStringLiteral("mbtcp://127.0.0.1:%1").arg(server.serverPort()));
        QVERIFY(opened.line);
        QVERIFY(server.waitForNewConnection(3000));
        QTcpSocket* gateway = server.nextPendingConnection();
        QCOMPARE(opened.line->write(reinterpret_cast<const char*>(bytes.data()),
                                    qint64(bytes.size()), 1000),
                 Line::Written::Failed);
        QVERIFY(!opened.line->errorString().isEmpty());
        QVERIFY(!gateway->waitForReadyRead(300));
        QVERIFY(!opened.line->isLost());
    }
};

QTEST_GUILESS_MAIN(tst_ModbusTcpLine)
#include "tst_ModbusTcpLine.moc"
