// A module behind socat, the generic relay a technician puts between a TCP port and a serial
// device (socatrelay.h): the window's port object and vx16t-cli read and set through it what they
// read and set on the serial line, byte for byte; a relay that dies is one lost port for the
// window and a clear error (exit 1) for the command-line tool, also while a reply is due.

#include "cliprocess.h"
#include "protocol/frame.h"
#include "protocol/registers.h"
#include "protocol/rtu.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedModule.h"
#include "socatrelay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

using namespace vx16t;
using namespace std::chrono_literals;
using vx16t::test::SocatRelay;

namespace {

constexpr std::int32_t kLinePort = 5;  // the module's pseudo-terminal
constexpr std::int32_t kRelayPort = 6; // the same module through socat
constexpr qint32 kRate = 9600;         // the module's rate, and the relay's on its device
constexpr int kReplyWaitMs = 10000;    // generous: a loaded machine runs many tests at once
constexpr int kCliWaitMs = 60000;

Bytes frameOf(const char* commandText)
{
    return *FrameFromCommandText(commandText);
}

CliResult runCli(const QString& device, const QStringList& arguments)
{
    QProcess process;
    return RunCli(process, QStringList{"--port", device} + arguments, kCliWaitMs);
}

} // namespace

Q_DECLARE_METATYPE(vx16t::ReplyFault)

class tst_SocatRelay : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedModule> m_sim;
    std::unique_ptr<SocatRelay> m_relay;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;

    // The reply to a request on the open port, or nothing when none came in time.
    std::optional<Bytes> ask(const Bytes& request)
    {
        QSignalSpy received(m_comm.get(), &cComm::OnComm);
        m_comm->DiscardPending();
        if (!m_comm->SendData(request) ||
            !QTest::qWaitFor([&] { return received.count() > 0; }, kReplyWaitMs))
            return std::nullopt;
        return m_comm->GetData();
    }
    // Opens the port at the module's settings, asks once and closes it again. The relay takes one
    // connection: through it, this is the one exchange.
    std::optional<Bytes> askOnce(std::int32_t port, const Bytes& request)
    {
        if (m_comm->OpenComm(port, kRate, 0, 0) != cComm::kOpened)
            return std::nullopt;
        const std::optional<Bytes> reply = ask(request);
        m_comm->CloseComm();
        return reply;
    }

private slots:
    void initTestCase()
    {
        if (SocatRelay::program().isEmpty())
            QSKIP("socat is not installed (scripts/deps.sh installs it)");
    }
    void init()
    {
        m_sim = std::make_unique<SimulatedModule>(11);
        m_sim->setDriftInterval(0ms);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const std::int16_t temps[] = {253, -5, 0, 1000, 32767, -32768, 1, 412};
        for (int ch = 1; ch <= reg::kChannels; ++ch)
            m_sim->setRawTemperature(ch, temps[ch - 1]);
        m_sim->setChannelOpen(3, true);
        m_sim->setOffset(2, -12);
        m_relay = std::make_unique<SocatRelay>();
        QVERIFY2(m_relay->start(m_sim->portPath(), kRate, &error), qPrintable(error));

        PortMap map;
        map.setDevice(kLinePort, m_sim->portPath());
        map.setDevice(kRelayPort, m_relay->address());
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_relay)
            qWarning("socat's log:\n%s", qPrintable(m_relay->log()));
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_relay.reset();
        m_sim.reset();
    }

    void thePortObjectReadsWhatTheLineReads_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("splitGapMs"); // above 0: the module sends its replies in two halves
        QTest::addColumn<ReplyFault>("fault");
        QTest::newRow("CH1") << "01 03 00 28 00 01" << 0 << ReplyFault::None;
        QTest::newRow("CH1..CH8") << "01 03 00 28 00 08" << 0 << ReplyFault::None;
        QTest::newRow("offsets") << "01 03 01 F4 00 08" << 0 << ReplyFault::None;
        QTest::newRow("types") << "01 03 02 58 00 08" << 0 << ReplyFault::None;
        QTest::newRow("station, baud") << "01 03 00 1E 00 02" << 0 << ReplyFault::None;
        QTest::newRow("id, stop, parity") << "01 03 00 21 00 03" << 0 << ReplyFault::None;
        QTest::newRow("module temperature") << "01 03 00 05 00 01" << 0 << ReplyFault::None;
        QTest::newRow("CH1..CH8 in two halves") << "01 03 00 28 00 08" << 40 << ReplyFault::None;
        // 0x0020 is no register: the module's exception reply comes through as it is.
        QTest::newRow("exception") << "01 03 00 1E 00 06" << 0 << ReplyFault::Exception;
    }
    void thePortObjectReadsWhatTheLineReads()
    {
        QFETCH(QString, request);
        QFETCH(int, splitGapMs);
        QFETCH(ReplyFault, fault);
        SimulatedModule::Misbehaviour split;
        split.splitGap = std::chrono::milliseconds(splitGapMs);
        m_sim->setMisbehaviour(split);
        const Bytes frame = frameOf(qPrintable(request));

        const std::optional<Bytes> onTheLine = askOnce(kLinePort, frame);
        QVERIFY(onTheLine);
        QCOMPARE(CheckReply(frame, *onTheLine).fault, fault);
        const std::optional<Bytes> throughRelay = askOnce(kRelayPort, frame);
        QVERIFY(throughRelay);
        QCOMPARE(GetHEXString(*throughRelay), GetHEXString(*onTheLine));
    }

    void thePortObjectSetsWhatTheLineSets_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("address"); // of the register that the request sets first
        QTest::addColumn<int>("value");   // that the module holds afterwards
        QTest::newRow("offset CH4 -1.5")
            << "01 06 01 F7 FF F1" << int(reg::kOffsetFirst + 3) << 0xFFF1;
        QTest::newRow("type CH2 E") << "01 06 02 59 00 05" << int(reg::kTypeFirst + 1) << 5;
        QTest::newRow("offsets CH1, CH2 (16)")
            << "01 10 01 F4 00 02 04 00 14 FF EC" << int(reg::kOffsetFirst) << 0x0014;
        QTest::newRow("stored station 9") << "01 06 00 1E 00 09" << int(reg::kStation) << 9;
    }
    void thePortObjectSetsWhatTheLineSets()
    {
        QFETCH(QString, request);
        QFETCH(int, address);
        QFETCH(int, value);
        const Bytes frame = frameOf(qPrintable(request));
        const auto at = std::uint16_t(address);
        const std::optional<std::uint16_t> before = m_sim->readRegister(at);
        QVERIFY(before);

        const std::optional<Bytes> onTheLine = askOnce(kLinePort, frame);
        QVERIFY(onTheLine);
        QCOMPARE(CheckReply(frame, *onTheLine).fault, ReplyFault::None);
        QCOMPARE(m_sim->readRegister(at), std::optional<std::uint16_t>(value));

        QVERIFY(m_sim->writeRegister(at, *before));
        const std::optional<Bytes> throughRelay = askOnce(kRelayPort, frame);
        QVERIFY(throughRelay);
        QCOMPARE(GetHEXString(*throughRelay), GetHEXString(*onTheLine));
        QCOMPARE(m_sim->readRegister(at), std::optional<std::uint16_t>(value));
    }

    void aRelayThatDiesIsOneLostPort_data()
    {
        QTest::addColumn<bool>("replyDue");
        QTest::newRow("idle") << false;
        QTest::newRow("while a reply is due") << true;
    }
    void aRelayThatDiesIsOneLostPort()
    {
        QFETCH(bool, replyDue);
        const Bytes frame = frameOf("01 03 00 28 00 01");
        QCOMPARE(m_comm->OpenComm(kRelayPort, kRate, 0, 0), cComm::kOpened);
        QVERIFY(m_comm->NetworkLine());
        const std::optional<Bytes> reply = ask(frame);
        QVERIFY(reply);
        QCOMPARE(CheckReply(frame, *reply).fault, ReplyFault::None);

        QSignalSpy received(m_comm.get(), &cComm::OnComm);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        if (replyDue) {
            SimulatedModule::Misbehaviour silent;
            silent.silent = true;
            m_sim->setMisbehaviour(silent);
            m_sim->clearReceivedFrames();
            QVERIFY(m_comm->SendData(frame));
            QVERIFY(m_sim->waitForFrames(1, std::chrono::milliseconds(kReplyWaitMs)));
        }
        m_relay->kill();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kReplyWaitMs);
        QCOMPARE(m_comm->PortOpen(), false);
        QVERIFY(!m_comm->SendData(frame)); // the line is gone, not timed out
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(received.count(), 0);
    }

    void theCommandLineReadsWhatTheLineReads_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* what :
             {"all", "temps", "offsets", "types", "station", "id", "module-temp"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void theCommandLineReadsWhatTheLineReads()
    {
        QFETCH(QString, what);
        const CliResult onTheLine = runCli(m_sim->portPath(), {"read", what});
        QCOMPARE(onTheLine.err, QString());
        QCOMPARE(onTheLine.exitCode, 0);
        const CliResult throughRelay = runCli(m_relay->address(), {"read", what});
        QCOMPARE(throughRelay.err, QString());
        QCOMPARE(throughRelay.exitCode, 0);
        QCOMPARE(throughRelay.out, onTheLine.out);
    }

    void theCommandLineSetsWhatTheLineSets_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out"); // the value read back
        QTest::addColumn<int>("address"); // of the register set
        QTest::addColumn<int>("value");   // that the module holds afterwards
        QTest::newRow("offset") << QStringList{"set", "offset", "4", "-1.5"} << "offset_CH4  -1.5\n"
                                << int(reg::kOffsetFirst + 3) << 0xFFF1;
        QTest::newRow("type") << QStringList{"set", "type", "2", "E"} << "type_CH2    E\n"
                              << int(reg::kTypeFirst + 1) << 5;
        QTest::newRow("station") << QStringList{"set", "station", "9"} << "station     9\n"
                                 << int(reg::kStation) << 9;
        QTest::newRow("parity") << QStringList{"--format", "csv", "set", "parity", "even"}
                                << "parity\neven\n"
                                << int(reg::kParityCode) << 2;
    }
    void theCommandLineSetsWhatTheLineSets()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(int, address);
        QFETCH(int, value);
        const auto at = std::uint16_t(address);
        const std::optional<std::uint16_t> before = m_sim->readRegister(at);
        QVERIFY(before);

        const CliResult onTheLine = runCli(m_sim->portPath(), arguments);
        QCOMPARE(onTheLine.exitCode, 0);
        QCOMPARE(onTheLine.out, out);
        QCOMPARE(m_sim->readRegister(at), std::optional<std::uint16_t>(value));

        QVERIFY(m_sim->writeRegister(at, *before));
        const CliResult throughRelay = runCli(m_relay->address(), arguments);
        QCOMPARE(throughRelay.err, onTheLine.err); // a setting kept for the restart says so
        QCOMPARE(throughRelay.exitCode, 0);
        QCOMPARE(throughRelay.out, out);
        QCOMPARE(m_sim->readRegister(at), std::optional<std::uint16_t>(value));
    }

    // watch polls through the relay until it dies: the tool ends with exit 1 and says the network
    // port's connection is gone, at once and not after the reply time-out.
    void theCommandLineSaysTheRelayDied_data()
    {
        QTest::addColumn<bool>("replyDue");
        QTest::newRow("between polls") << false;
        QTest::newRow("while a reply is due") << true;
    }
    void theCommandLineSaysTheRelayDied()
    {
        QFETCH(bool, replyDue);
        constexpr int kTimeoutMs = 20000; // the reply time-out that the tool must not wait out
        QProcess watch;
        watch.start(QStringLiteral(VX16T_CLI_PROGRAM),
                    {"--port", m_relay->address(), "--timeout", QString::number(kTimeoutMs),
                     "--retries", "0", "watch", "--interval", "200"});
        QByteArray out;
        // The header, then a row of readings.
        QVERIFY(QTest::qWaitFor(
            [&] {
                watch.waitForReadyRead(100);
                out += watch.readAllStandardOutput();
                return out.count('\n') >= 2;
            },
            kCliWaitMs));
        if (replyDue) {
            SimulatedModule::Misbehaviour silent;
            silent.silent = true;
            m_sim->setMisbehaviour(silent);
            m_sim->clearReceivedFrames();
            QVERIFY(m_sim->waitForFrames(1, std::chrono::milliseconds(kReplyWaitMs)));
        }
        QElapsedTimer clock;
        clock.start();
        m_relay->kill();
        QVERIFY(watch.waitForFinished(kCliWaitMs));
        QVERIFY2(clock.elapsed() < kTimeoutMs, qPrintable(QString::number(clock.elapsed())));
        const QString err = QString::fromUtf8(watch.readAllStandardError());
        QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("网络端口 %1 的连接已断开").arg(m_relay->address())),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("网关")), qPrintable(err));
        QCOMPARE(err.count('\n'), 1); // told once
    }
};

QTEST_GUILESS_MAIN(tst_SocatRelay)
#include "tst_SocatRelay.moc"
