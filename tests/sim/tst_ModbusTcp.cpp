// The simulated line over TCP: Modbus TCP read and written by mbpoll (a client we did not
// write), the gateway's answers for each kind of unit id byte for byte, and RTU frames over TCP.
#include "TcpClient.h"
#include "protocol/modbus.h"
#include "sim/SimulatedModule.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

// Drives one simulated module through two TCP servers, one speaking Modbus TCP and one carrying
// raw RTU frames, and compares the replies as hex text. initTestCase() fixes the temperatures and
// opens both servers on free ports, which the later tests connect to. The module is shared, so
// what one test writes to it is still there for the next; init() resets only the misbehaviour and
// the recorded frames. The test with several stations builds its own line instead.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Gives the same spaced, upper-case form as the expected strings, so a failed comparison prints
// readable bytes.
QByteArray asHex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// Takes the frame without its CRC and appends it: "01 03 00 28 00 01" becomes eight bytes ending
// in 04 02.
QByteArray withCrc(const char* text)
{
    const QByteArray body = hex(text);
    const Bytes frame = WithCrc(Bytes(body.begin(), body.end()));
    return QByteArray(reinterpret_cast<const char*>(frame.data()),
                      static_cast<qsizetype>(frame.size()));
}

// Passed to transact() in the tests where some rows expect no reply at all.
constexpr auto kQuietWindow = 400ms;

} // namespace

class TestModbusTcp : public QObject {
    Q_OBJECT

    SimulatedModule m_module{9};
    // Both ports stay 0 until initTestCase() stores the numbers the system picked.
    std::uint16_t m_modbusPort = 0;
    std::uint16_t m_rtuPort = 0;

    // Runs mbpoll once over Modbus TCP at unit 1, holding registers; gives the values it printed
    // by register number (mbpoll numbers registers from 1).
    QMap<int, int> mbpoll(const QStringList& arguments, const QStringList& values = {})
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
        if (program.isEmpty())
            return {};
        QProcess process;
        // -1: one poll; -o 2: a 2 s time-out, so a failed answer ends the run quickly.
        process.start(program, QStringList{"-m", "tcp", "-a", "1", "-t", "4", "-1", "-o", "2", "-p",
                                           QString::number(m_modbusPort)} +
                                   arguments + QStringList{"127.0.0.1"} + values);
        // After a hang the process is killed and waited for again, so that it has ended before its
        // output and exit code are read.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        // A failed run is only logged here. The caller notices it by the values missing from the
        // map.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning().noquote() << output << process.readAllStandardError();
        QMap<int, int> registers;
        // A line such as "[41]: 210" gives register 41 and value 210. The multiline option lets ^
        // match at the start of every output line, not just the first.
        static const QRegularExpression line(QStringLiteral(R"(^\[(\d+)\]:\s+(-?\d+))"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(output); it.hasNext();) {
            const auto match = it.next();
            registers.insert(match.captured(1).toInt(), match.captured(2).toInt());
        }
        return registers;
    }

    // Changes one setting and keeps the others by reading, editing and writing back the whole
    // struct. The plain function pointer accepts only lambdas without captures. The change lasts
    // until the next init().
    void setMisbehaviour(void (*change)(SimulatedLine::Misbehaviour&))
    {
        auto misbehaviour = m_module.misbehaviour();
        change(misbehaviour);
        m_module.setMisbehaviour(misbehaviour);
    }

private slots:
    void initTestCase()
    {
        // With drift off the temperatures hold still, so replies can be compared exactly: CH1 is
        // 210 (00 D2), CH2 is 220 (00 DC), up to CH8 at 280.
        m_module.setDriftInterval(0ms);
        for (int ch = 1; ch <= 8; ++ch)
            m_module.setRawTemperature(ch, static_cast<std::int16_t>(200 + 10 * ch));
        QString error;
        // Port 0 asks the system for a free port, so parallel runs do not collide. The port
        // actually used comes back as the result.
        const auto modbus = m_module.listenModbusTcp(0, &error);
        QVERIFY2(modbus, qPrintable(error));
        m_modbusPort = *modbus;
        const auto rtu = m_module.listenRtuOverTcp(0, &error);
        QVERIFY2(rtu, qPrintable(error));
        m_rtuPort = *rtu;
        QVERIFY(m_modbusPort != 0 && m_rtuPort != 0 && m_modbusPort != m_rtuPort);
        QVERIFY(!m_module.listenModbusTcp(0, &error)); // one server of each kind
    }

    // Qt Test runs this before every test function and every data row, so misbehaviour set by one
    // row cannot reach the next.
    void init()
    {
        m_module.setMisbehaviour({});
        m_module.clearReceivedFrames();
    }

    void mbpollReadsTheEightTemperatures()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
            QSKIP("mbpoll is not installed (scripts/deps.sh installs it)");
        QMap<int, int> expected;
        for (int ch = 1; ch <= 8; ++ch)
            expected.insert(40 + ch, 200 + 10 * ch);
        // Register 0x0028 is mbpoll's 41.
        QCOMPARE(mbpoll({"-r", "41", "-c", "8"}), expected);
    }

    void mbpollWritesAnOffsetAndReadsItBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
            QSKIP("mbpoll is not installed (scripts/deps.sh installs it)");
        // Offset of CH3 (0x01F6, mbpoll's 503) +1.5 °C.
        QVERIFY(mbpoll({"-r", "503"}, {"15"}).isEmpty());
        // A failed mbpoll run also gives an empty map, so the stored offset is what proves that
        // the write arrived.
        QCOMPARE(m_module.offset(3), std::int16_t{15});
        QCOMPARE(mbpoll({"-r", "503"}), (QMap<int, int>{{503, 15}}));
        // The module adds the offset to the raw temperature: 230 + 15 = 245.
        QCOMPARE(mbpoll({"-r", "43"}), (QMap<int, int>{{43, 230 + 15}}));
        // init() does not clear offsets, so CH3 is put back here for the tests that follow.
        m_module.setOffset(3, 0);
    }

    // Transaction 0x1234; CH1 reads 21.0 (0x00D2).
    void gatewayAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        // The header's length field counts the bytes after it: 6 for unit, function, register and
        // quantity, and 5 for unit, function, byte count and two data bytes.
        QTest::newRow("unit 1") << QByteArray("12 34 00 00 00 06 01 03 00 28 00 01")
                                << QByteArray("12 34 00 00 00 05 01 03 02 00 D2");
        QTest::newRow("unit 0 goes out as station 0")
            << QByteArray("12 34 00 00 00 06 00 03 00 28 00 01")
            << QByteArray("12 34 00 00 00 05 00 03 02 00 D2");
        // The reply repeats the unit id of the request, FF here, although the module itself
        // answers under its own station.
        QTest::newRow("unit 255 goes out as station 0")
            << QByteArray("12 34 00 00 00 06 FF 03 00 28 00 01")
            << QByteArray("12 34 00 00 00 05 FF 03 02 00 D2");
        // An exception reply sets the top bit of the function, 03 to 83, and carries one code
        // byte. 0B says that the target did not respond.
        QTest::newRow("nobody at station 2: 0B")
            << QByteArray("12 34 00 00 00 06 02 03 00 28 00 01")
            << QByteArray("12 34 00 00 00 03 02 83 0B");
        // Stations end at 247, so the gateway refuses 250 itself with 0A instead of waiting for an
        // answer.
        QTest::newRow("unit 250 is no station: 0A")
            << QByteArray("12 34 00 00 00 06 FA 03 00 28 00 01")
            << QByteArray("12 34 00 00 00 03 FA 83 0A");
        QTest::newRow("the module's exception 01")
            << QByteArray("12 34 00 00 00 06 01 04 00 00 00 01")
            << QByteArray("12 34 00 00 00 03 01 84 01");
        // This writes 0 to CH1's offset, which it already holds, so the tests that expect 00 D2
        // from CH1 still pass afterwards.
        QTest::newRow("write echoed") << QByteArray("00 07 00 00 00 06 01 06 01 F4 00 00")
                                      << QByteArray("00 07 00 00 00 06 01 06 01 F4 00 00");
    }

    void gatewayAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        TcpClient client;
        QVERIFY(client.connect(m_modbusPort));
        QCOMPARE(asHex(client.transact(hex(request.constData()))), reply);
    }

    void requestsAreRecordedAsRtuFrames()
    {
        TcpClient client;
        QVERIFY(client.connect(m_modbusPort));
        client.transact(hex("00 01 00 00 00 06 01 03 00 28 00 01"));
        // On the line the six bytes before the unit id are gone, the unit id serves as the
        // station, and a CRC is added. The exact comparison relies on init() having cleared
        // earlier frames.
        QCOMPARE(m_module.receivedFrames(), QList<QByteArray>{withCrc("01 03 00 28 00 01")});
        QCOMPARE(m_module.sentReplies(), QList<QByteArray>{withCrc("01 03 02 00 D2")});
    }

    void requestsInOneSegmentAnsweredInOrder()
    {
        TcpClient client;
        QVERIFY(client.connect(m_modbusPort));
        QVERIFY(client.write(hex("00 01 00 00 00 06 01 03 00 28 00 01"
                                 "00 02 00 00 00 06 01 03 00 29 00 01")));
        QByteArray replies;
        QElapsedTimer clock;
        clock.start();
        // Two replies of 11 bytes make 22. They may arrive together or apart, so reading goes on
        // until both are in or five seconds have passed.
        while (replies.size() < 22 && clock.elapsed() < 5000)
            replies += client.readReply(1s);
        QCOMPARE(asHex(replies), QByteArray("00 01 00 00 00 05 01 03 02 00 D2 "
                                            "00 02 00 00 00 05 01 03 02 00 DC"));
    }

    void brokenHeaderClosesTheConnection()
    {
        TcpClient client;
        QVERIFY(client.connect(m_modbusPort));
        // Protocol id 1 is not Modbus: the stream is out of step.
        QCOMPARE(client.transact(hex("00 01 00 01 00 06 01 03 00 28 00 01")), QByteArray());
        QVERIFY(client.closed());
    }

    void misbehaviourOverModbusTcp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("silent: no answer") << 0 << QByteArray();
        QTest::newRow("exception 04") << 1 << QByteArray("00 01 00 00 00 03 01 83 04");
        // Modbus TCP carries no CRC, so a damaged RTU reply cannot be passed on as it is; the
        // client gets exception 0B instead.
        QTest::newRow("bad CRC on the line: 0B") << 2 << QByteArray("00 01 00 00 00 03 01 83 0B");
    }

    void misbehaviourOverModbusTcp()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, reply);
        if (kind == 0)
            setMisbehaviour([](auto& m) { m.silent = true; });
        else if (kind == 1)
            setMisbehaviour([](auto& m) { m.exceptionCode = 4; });
        else
            setMisbehaviour([](auto& m) { m.badCrc = true; });
        TcpClient client;
        QVERIFY(client.connect(m_modbusPort));
        QCOMPARE(asHex(client.transact(hex("00 01 00 00 00 06 01 03 00 28 00 01"), kQuietWindow)),
                 reply);
    }

    void severalModulesBehindTheGateway()
    {
        SimulatedLine line({1, 5}, 4);
        // Modules are counted from 0, so module(1) is the one at station 5, which the first
        // request below reads.
        line.module(1).setRandomId(0xBEEF);
        QString error;
        const auto port = line.listenModbusTcp(0, &error);
        QVERIFY2(port, qPrintable(error));
        TcpClient client;
        QVERIFY(client.connect(*port));
        QCOMPARE(asHex(client.transact(hex("00 01 00 00 00 06 05 03 00 21 00 01"))),
                 QByteArray("00 01 00 00 00 05 05 03 02 BE EF"));
        // Both answer station 0: the gateway hears a collision.
        QCOMPARE(asHex(client.transact(hex("00 02 00 00 00 06 00 03 00 21 00 01"))),
                 QByteArray("00 02 00 00 00 03 00 83 0B"));
        // Stopping the line must also close its server, so a new connection to the same port has
        // to fail.
        line.stop();
        TcpClient refused;
        QVERIFY(!refused.connect(*port));
    }

    void rtuOverTcp_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("read CH1") << withCrc("01 03 00 28 00 01") << withCrc("01 03 02 00 D2");
        // Unlike over Modbus TCP, the reply names the module's own station 01, since the frame is
        // passed through unchanged.
        QTest::newRow("station 0") << withCrc("00 03 00 28 00 01") << withCrc("01 03 02 00 D2");
        QTest::newRow("exception 02") << withCrc("01 06 00 28 00 00") << withCrc("01 86 02");
        QTest::newRow("another station") << withCrc("02 03 00 28 00 01") << QByteArray();
    }

    void rtuOverTcp()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        TcpClient client;
        QVERIFY(client.connect(m_rtuPort));
        QCOMPARE(asHex(client.transact(request, kQuietWindow)), asHex(reply));
    }

    void rtuFrameInTwoSegments()
    {
        TcpClient client;
        QVERIFY(client.connect(m_rtuPort));
        const QByteArray request = withCrc("01 03 00 28 00 01");
        // Three bytes go first and the other five follow. The server has to keep the start until
        // the rest arrives, because TCP does not preserve frame boundaries.
        QVERIFY(client.write(request.left(3)));
        QVERIFY(client.write(request.mid(3)));
        QCOMPARE(asHex(client.readReply()), asHex(withCrc("01 03 02 00 D2")));
    }

    void rtuOverTcpCarriesTheLinesMisbehaviour()
    {
        setMisbehaviour([](auto& m) { m.replyStation = 7; });
        TcpClient client;
        QVERIFY(client.connect(m_rtuPort));
        // The CRC is computed over the changed station, so the client sees a well-formed frame
        // that comes from the wrong station.
        QCOMPARE(asHex(client.transact(withCrc("01 03 00 28 00 01"))),
                 asHex(withCrc("07 03 02 00 D2")));
    }
};

QTEST_GUILESS_MAIN(TestModbusTcp)
#include "tst_ModbusTcp.moc"
