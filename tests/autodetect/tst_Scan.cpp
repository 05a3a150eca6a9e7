// The scan on real pseudo-terminals: simulated modules linked as COMn, every other port out of
// use, the real port object and serial layer, and the window's side recording what it is told.

#include "autodetect/ScanReporter.h"
#include "autodetect/cAutoComm.h"
#include "autodetect/scanlog.h"
#include "protocol/probe.h"
#include "protocol/registers.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "serial/portmap.h"
#include "serial/ticks.h"
#include "sim/SimulatedModule.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

const QStringList kCombtEntries{"300",   "600",   "1200",  "2400",  "4800",  "9600",
                                "19200", "38400", "43000", "56000", "57600", "115200"};
const QList<int> kScanRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
constexpr int kScanTimeoutMs = 60000;

// The window's side: records the monitor lines and the port panel's selections.
class FakeWindow : public ScanWindow {
public:
    QStringList lines;
    bool fieldsCleared = false;
    std::int32_t pendingRequest = 3;
    bool panelLocked = false;
    QList<bool> lockChanges;
    QStringList ports{"COM1", "COM5"};
    int portIndex = 0;
    int rateIndex = 5;
    std::function<void(const QString&)> onLine;

    void AppendMonitor(const QString& text) override
    {
        lines << text;
        if (onLine)
            onLine(text);
    }
    void clearScanFields() override { fieldsCleared = true; }
    void setPendingRequest(std::int32_t kind) override { pendingRequest = kind; }
    void setPortPanelLocked(bool locked) override
    {
        panelLocked = locked;
        lockChanges << locked;
    }
    QStringList portEntries() const override { return ports; }
    void selectPortEntry(int index) override { portIndex = index; }
    QStringList rateEntries() const override { return kCombtEntries; }
    void selectRateEntry(int index) override { rateIndex = index; }
    void selectStation(int chosen) override { station = chosen; }
    std::set<std::int32_t> networkPorts() const override { return network; }

    int station = -1; // -1: never chosen
    std::set<std::int32_t> network;
};

int moduleBaudCode(int rate)
{
    for (std::size_t code = 0; code < kBaudCodeEntries.size(); ++code) {
        if (kBaudCodeEntries[code].rate == rate)
            return static_cast<int>(code);
    }
    return -1;
}

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// What a scan logs for attempts that get nothing: one per port that does not open, and one per
// rate up to (not including) the given one on a port that does.
void expectTimeouts(QStringList& log, int port, int rate)
{
    log << ScanLog::StartDetectLine(port, rate) << ScanLog::EndDetectLine(port, rate, false);
}

} // namespace

class TestScan : public QObject {
    Q_OBJECT

    QTemporaryDir m_links;
    PortMap m_map;
    std::vector<std::unique_ptr<SimulatedModule>> m_modules;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QtSioLibrary> m_sio;
    std::unique_ptr<QTimer> m_poll;
    std::unique_ptr<cComm> m_comm;

    // A module at the rate, 8N1, at the station, linked as COMn.
    SimulatedModule* addModule(int port, int rate, int station = 1)
    {
        auto module = std::make_unique<SimulatedModule>(static_cast<std::uint64_t>(port));
        module->setDriftInterval(0ms);
        SimulatedModule::LineConfig config;
        config.baudCode = moduleBaudCode(rate);
        config.station = static_cast<std::uint8_t>(station);
        if (!module->setConfig(config))
            return nullptr;
        QString error;
        const QString link = m_links.filePath(QStringLiteral("COM%1").arg(port));
        if (!module->start(&error) || !module->link(link, &error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        m_map.setDevice(port, link);
        m_modules.push_back(std::move(module));
        return m_modules.back().get();
    }

    // The port object over the ports mapped so far.
    cComm* openPorts()
    {
        m_sio = std::make_unique<QtSioLibrary>(m_map);
        m_poll = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_poll.get());
        return m_comm.get();
    }

    static bool runScan(ScanReporter& reporter, cComm* comm)
    {
        QSignalSpy finished(&reporter, &ScanReporter::finished);
        reporter.start(comm);
        return finished.count() == 1 || finished.wait(kScanTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_links.isValid());
        qputenv("XDG_CONFIG_HOME", m_links.filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        m_map = PortMap();
        for (int port = 1; port <= 16; ++port)
            m_map.setDevice(port, QString()); // out of use unless a test links a module there
    }

    void cleanup()
    {
        m_comm.reset();
        m_poll.reset();
        m_sio.reset();
        m_modules.clear();
    }

    void noPortOpens()
    {
        cComm* comm = openPorts();
        FakeWindow window;
        ScanReporter reporter(window);
        QVERIFY(runScan(reporter, comm));

        QStringList expected;
        for (int port = 1; port <= 16; ++port)
            expectTimeouts(expected, port, 300);
        expected << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);
        QCOMPARE(window.portIndex, 0);
        QCOMPARE(window.rateIndex, 5);
        QCOMPARE(window.station, -1);
        QVERIFY(window.fieldsCleared);
        QVERIFY(!window.panelLocked);
        QCOMPARE(window.pendingRequest, kKindScan);
        QCOMPARE(window.lockChanges, (QList<bool>{true, false}));
        QVERIFY(!reporter.isScanning());
    }

    void found_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QStringList>("listedPorts");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("rateIndex");

        const QStringList com1com5{"COM1", "COM5"};
        QTest::newRow("19200 on COM5") << 5 << 19200 << com1com5 << 1 << 6;
        QTest::newRow("57600, past 56000") << 2 << 57600 << QStringList{"COM1", "COM2"} << 1 << 10;
        // With a reply time-out of 100 ms and no room for the quiet gap, these replies would be
        // taken in by the next attempt and reported at the next rate.
        QTest::newRow("4800 on COM1") << 1 << 4800 << com1com5 << 0 << 4;
        QTest::newRow("115200, the last rate") << 1 << 115200 << com1com5 << 0 << 11;
        QTest::newRow("port not listed: rate still chosen") << 3 << 9600 << com1com5 << 0 << 5;
    }

    void found()
    {
        QFETCH(int, port);
        QFETCH(int, rate);
        QFETCH(QStringList, listedPorts);
        QFETCH(int, portIndex);
        QFETCH(int, rateIndex);

        const int station = 10 + port;
        SimulatedModule* module = addModule(port, rate, station);
        QVERIFY(module);
        cComm* comm = openPorts();
        FakeWindow window;
        window.ports = listedPorts;
        window.rateIndex = 0;
        ScanReporter reporter(window);
        QVERIFY(runScan(reporter, comm));

        // The reply, then the answer to the second probe that confirms it.
        const QList<QByteArray> replies = module->sentReplies();
        QCOMPARE(replies.size(), 2);
        QStringList expected;
        for (int before = 1; before < port; ++before)
            expectTimeouts(expected, before, 300);
        for (int slower : kScanRates) {
            if (slower == rate)
                break;
            expectTimeouts(expected, port, slower);
        }
        expected << ScanLog::StartDetectLine(port, rate)
                 << QStringLiteral("收到: \r\n    ") + hexOf(replies[1])
                 << ScanLog::EndDetectLine(port, rate, true) << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);

        // The module heard the probe twice, at its own rate; the scan left the port closed.
        const QByteArray probe = QByteArray::fromHex("0003000000058418");
        QCOMPARE(module->receivedFrames(), (QList<QByteArray>{probe, probe}));
        QVERIFY(!comm->PortOpen());
        QCOMPARE(window.portIndex, portIndex);
        QCOMPARE(window.rateIndex, rateIndex);
        QCOMPARE(window.station, station); // the station its reply came from
        QVERIFY(!window.panelLocked);
        QCOMPARE(window.pendingRequest, kKindScan);
        QVERIFY(!reporter.isScanning());
    }

    // A module that answers a probe at a wrong rate with random bytes: they are logged and the
    // scan goes on to the module's own rate.
    void noiseAtWrongRate()
    {
        SimulatedModule* module = addModule(1, 9600);
        QVERIFY(module);
        auto misbehaviour = module->misbehaviour();
        misbehaviour.noiseAtWrongLine = true;
        module->setMisbehaviour(misbehaviour);
        cComm* comm = openPorts();
        FakeWindow window;
        ScanReporter reporter(window);
        QVERIFY(runScan(reporter, comm));

        const QList<QByteArray> sent = module->sentReplies();
        QCOMPARE(sent.size(),
                 7); // noise after 300 .. 4800, then the reply at 9600 and its confirmation
        QStringList expected;
        int attempt = 0;
        for (int slower : {300, 600, 1200, 2400, 4800}) {
            expected << ScanLog::StartDetectLine(1, slower)
                     << QStringLiteral("收到无效数据: \r\n    ") + hexOf(sent[attempt++])
                     << ScanLog::EndDetectLine(1, slower, false);
        }
        expected << ScanLog::StartDetectLine(1, 9600)
                 << QStringLiteral("收到: \r\n    ") + hexOf(sent[attempt + 1])
                 << ScanLog::EndDetectLine(1, 9600, true) << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);
        QCOMPARE(window.rateIndex, 5);
    }

    // A reply with a wrong CRC-16 at the module's own rate is no find: logged, and the scan goes
    // on to its end without selecting anything.
    void replyWithBadCrcIsNoFind()
    {
        SimulatedModule* module = addModule(1, 9600);
        QVERIFY(module);
        auto misbehaviour = module->misbehaviour();
        misbehaviour.badCrc = true;
        module->setMisbehaviour(misbehaviour);
        cComm* comm = openPorts();
        FakeWindow window;
        ScanReporter reporter(window, cAutoComm::Plan{{4800, 9600, 19200}, 1, 2});
        QVERIFY(runScan(reporter, comm));

        const QList<QByteArray> sent = module->sentReplies();
        QCOMPARE(sent.size(), 1);
        QStringList expected;
        expectTimeouts(expected, 1, 4800);
        expected << ScanLog::StartDetectLine(1, 9600)
                 << QStringLiteral("收到无效数据: \r\n    ") + hexOf(sent[0])
                 << ScanLog::EndDetectLine(1, 9600, false);
        expectTimeouts(expected, 1, 19200);
        expectTimeouts(expected, 2, 4800);
        expected << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);
        QCOMPARE(window.portIndex, 0);
        QCOMPARE(window.rateIndex, 5);
        QVERIFY(!window.panelLocked);
    }

    // A handler that asks to go on gets the next attempt; the scan then ends after the next reply.
    void continueAfterReply()
    {
        QVERIFY(addModule(1, 9600));
        QVERIFY(addModule(2, 9600));
        cComm* comm = openPorts();
        cAutoComm detector(cAutoComm::Plan{{9600}, 1, 3});
        QStringList events;
        connect(&detector, &cAutoComm::StartDetect, this, [&](int port, int rate) {
            events << QStringLiteral("start %1 %2").arg(port).arg(rate);
        });
        connect(&detector, &cAutoComm::EndDetect, this, [&](int port, int rate, bool ok) {
            events << QStringLiteral("end %1 %2 %3").arg(port).arg(rate).arg(ok);
        });
        connect(&detector, &cAutoComm::RecvData, this, [&](Bytes& data, bool& isContinue) {
            QVERIFY(!isContinue);
            events << QStringLiteral("recv %1").arg(data.size());
            isContinue = detector.ComPort() == 1;
        });
        QSignalSpy allOK(&detector, &cAutoComm::AllOK);
        QTimer timer;
        detector.InitComm(comm, &timer, *FrameFromCommandText(ProbeCommandText()));
        detector.StartAutoDetect();
        QVERIFY(allOK.wait(kScanTimeoutMs));
        QCOMPARE(events, (QStringList{"start 1 9600", "recv 15", "end 1 9600 1", "start 2 9600",
                                      "recv 15", "end 2 9600 1"}));
        QVERIFY(detector.ScanState() == cAutoComm::State::Idle);
        QVERIFY(!timer.isActive());
    }

    // Where nothing answers, each attempt waits its reply time-out plus the quiet gap and a poll;
    // the first attempt begins 300 ms after the start.
    void attemptsWaitTheirTimeOut()
    {
        SimulatedModule* module = addModule(1, 9600);
        QVERIFY(module);
        auto misbehaviour = module->misbehaviour();
        misbehaviour.silent = true;
        module->setMisbehaviour(misbehaviour);
        cComm* comm = openPorts();
        cAutoComm detector(cAutoComm::Plan{{300, 2400, 9600}, 1, 1});
        QElapsedTimer clock;
        QList<qint64> starts;
        QList<qint64> ends;
        connect(&detector, &cAutoComm::StartDetect, this, [&] { starts << clock.elapsed(); });
        connect(&detector, &cAutoComm::EndDetect, this, [&](int, int, bool ok) {
            QVERIFY(!ok);
            ends << clock.elapsed();
        });
        QSignalSpy allOK(&detector, &cAutoComm::AllOK);
        QTimer timer;
        detector.InitComm(comm, &timer, *FrameFromCommandText(ProbeCommandText()));
        clock.start();
        detector.StartAutoDetect();
        QVERIFY(allOK.wait(kScanTimeoutMs));
        QCOMPARE(starts.size(), 3);
        QCOMPARE(ends.size(), 3);
        QVERIFY2(starts[0] >= 290, qPrintable(QString::number(starts[0])));
        const int rates[] = {300, 2400, 9600};
        for (int i = 0; i < 3; ++i) {
            const qint64 waited = ends[i] - starts[i];
            const int wait = detector.AttemptWait(rates[i]);
            QVERIFY2(
                waited >= wait - 10 && waited < wait + 2000,
                qPrintable(
                    QStringLiteral("%1: waited %2 ms for %3").arg(rates[i]).arg(waited).arg(wait)));
        }
        QCOMPARE(detector.AttemptWait(300), 1200 + 100 + 50);
    }

    // A module that answers late. Within what its attempt waits (the reply time-out, the quiet gap
    // and a poll) it is found at its own rate. Later than that, its reply comes in during a later
    // attempt at another rate; the second probe at that rate goes unanswered, so the reply is
    // logged as unconfirmed and never taken for a module at the wrong rate.
    void lateReply_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("foundAt"); // 0: found nowhere
        QTest::addColumn<bool>("unconfirmed");

        // 1200: 8 + 15 bytes on the line take 192 ms, the reply ends at about 215 ms and is read
        // by the poll at 250; its quiet gap ends at 400, inside the wait of 300 + 100 + 50 ms
        // (and outside a bare 300 ms).
        QTest::newRow("1200, 20 ms late") << 1200 << 20 << 1200 << false;
        QTest::newRow("1200, 380 ms late: comes in at 2400") << 1200 << 380 << 0 << true;
        QTest::newRow("2400 on time") << 2400 << 0 << 2400 << false;
        QTest::newRow("2400, 800 ms late: comes in at 19200") << 2400 << 800 << 0 << true;
        // The last rate: the probe's second sending runs past the end of the rate list.
        QTest::newRow("115200, 10 ms late") << 115200 << 10 << 115200 << false;
        QTest::newRow("115200, 380 ms late: after the port") << 115200 << 380 << 0 << false;
    }

    void lateReply()
    {
        QFETCH(int, rate);
        QFETCH(int, lateMs);
        QFETCH(int, foundAt);
        QFETCH(bool, unconfirmed);

        SimulatedModule* module = addModule(1, rate);
        QVERIFY(module);
        module->setWireTiming(true); // the times above count the bytes on the wire
        auto misbehaviour = module->misbehaviour();
        misbehaviour.lateBy = std::chrono::milliseconds(lateMs);
        module->setMisbehaviour(misbehaviour);
        cComm* comm = openPorts();
        FakeWindow window;
        window.rateIndex = 0;
        ScanReporter reporter(window, cAutoComm::Plan{cAutoComm::Plan{}.BaudList, 1, 1});
        QVERIFY(runScan(reporter, comm));

        QStringList found;
        for (int scanRate : kScanRates) {
            if (window.lines.contains(ScanLog::EndDetectLine(1, scanRate, true)))
                found << QString::number(scanRate);
        }
        QCOMPARE(found, foundAt ? QStringList{QString::number(foundAt)} : QStringList{});
        QCOMPARE(window.rateIndex,
                 foundAt ? int(kCombtEntries.indexOf(QString::number(foundAt))) : 0);
        const bool loggedUnconfirmed =
            std::any_of(window.lines.cbegin(), window.lines.cend(), [](const QString& line) {
                return line.startsWith(QStringLiteral("收到未确认数据: "));
            });
        QVERIFY2(loggedUnconfirmed == unconfirmed, qPrintable(window.lines.join('\n')));
        // The module only ever heard probes at its own rate: once, or twice when it was found.
        QCOMPARE(module->receivedFrames().size(), foundAt ? 2 : 1);
        QVERIFY(!comm->PortOpen());
        QVERIFY(!window.panelLocked);
    }

    // The port of an attempt is lost: the loss is logged with that port, the attempt ends and the
    // scan goes on with the next port, which it finds.
    void portLostDuringScan()
    {
        SimulatedModule* vanishing = addModule(1, 9600);
        QVERIFY(vanishing);
        QVERIFY(addModule(2, 9600));
        cComm* comm = openPorts();
        FakeWindow window;
        // The module goes 300 ms into the attempt's wait of 1350 ms: counted from the moment the
        // port is open (the probe goes out before events run again), not from the attempt's
        // start, so that a slow open on a loaded machine cannot put the loss before it.
        QTimer portOpened;
        portOpened.setInterval(5);
        connect(&portOpened, &QTimer::timeout, this, [&] {
            if (!comm->PortOpen())
                return;
            portOpened.stop();
            QTimer::singleShot(300, &portOpened, [vanishing] { vanishing->stop(); });
        });
        window.onLine = [&](const QString& line) {
            if (line == ScanLog::StartDetectLine(1, 300))
                portOpened.start();
        };
        QSignalSpy lost(comm, &cComm::PortLost);
        ScanReporter reporter(window, cAutoComm::Plan{{300, 9600}, 1, 2});
        QVERIFY(runScan(reporter, comm));

        QCOMPARE(lost.count(), 1);
        const QList<QByteArray> replies = m_modules[1]->sentReplies();
        QCOMPARE(replies.size(), 2);
        QStringList expected;
        expected << ScanLog::StartDetectLine(1, 300) << ScanLog::PortLostLine(1, 300)
                 << ScanLog::EndDetectLine(1, 300, false); // 9600 on the lost port is skipped
        expectTimeouts(expected, 2, 300);
        expected << ScanLog::StartDetectLine(2, 9600)
                 << QStringLiteral("收到: \r\n    ") + hexOf(replies[1])
                 << ScanLog::EndDetectLine(2, 9600, true) << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);
        QCOMPARE(window.lockChanges, (QList<bool>{true, false}));
        QCOMPARE(window.rateIndex, 5);
    }

    // Where the scan stands after every step: each attempt's port and rate, the attempts done,
    // and those planned, which drop as soon as the rest of a port is skipped and reach the done
    // ones when nothing is found. A network port is planned for one attempt.
    void progress_data()
    {
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<int>("lastPort");
        QTest::addColumn<QList<int>>("networkPorts");
        QTest::addColumn<QList<int>>("silentModules"); // ports with a module that never answers
        QTest::addColumn<QStringList>("steps");        // "port rate done/planned"

        QTest::newRow("no port opens")
            << QList<int>{300, 600, 1200} << 3 << QList<int>{} << QList<int>{}
            << QStringList{"0 0 0/9",   "1 300 0/9", "1 300 1/7", "2 300 1/7",
                           "2 300 2/5", "3 300 2/5", "3 300 3/3"};
        QTest::newRow("a network port once")
            << QList<int>{300, 600, 1200} << 3 << QList<int>{2} << QList<int>{}
            << QStringList{"0 0 0/7",   "1 300 0/7", "1 300 1/5", "2 300 1/5",
                           "2 300 2/5", "3 300 2/5", "3 300 3/3"};
        QTest::newRow("every rate of a port that opens")
            << QList<int>{9600, 19200} << 2 << QList<int>{} << QList<int>{1}
            << QStringList{"0 0 0/4",     "1 9600 0/4", "1 9600 1/4", "1 19200 1/4",
                           "1 19200 2/4", "2 9600 2/4", "2 9600 3/3"};
        QTest::newRow("a refused rate is still tried")
            << QList<int>{9600, 56000, 19200} << 1 << QList<int>{} << QList<int>{1}
            << QStringList{"0 0 0/3",     "1 9600 0/3",  "1 9600 1/3", "1 56000 1/3",
                           "1 56000 2/3", "1 19200 2/3", "1 19200 3/3"};
    }

    void progress()
    {
        QFETCH(QList<int>, rates);
        QFETCH(int, lastPort);
        QFETCH(QList<int>, networkPorts);
        QFETCH(QList<int>, silentModules);
        QFETCH(QStringList, steps);

        for (int port : silentModules) {
            SimulatedModule* module = addModule(port, 4800);
            QVERIFY(module);
            auto misbehaviour = module->misbehaviour();
            misbehaviour.silent = true;
            module->setMisbehaviour(misbehaviour);
        }
        cComm* comm = openPorts();
        FakeWindow window;
        window.network = std::set<std::int32_t>(networkPorts.cbegin(), networkPorts.cend());
        ScanReporter reporter(
            window,
            cAutoComm::Plan{std::vector<std::int32_t>(rates.cbegin(), rates.cend()), 1, lastPort});
        QStringList seen;
        connect(&reporter, &ScanReporter::progressed, this, [&](const cAutoComm::Progress& p) {
            seen
                << QStringLiteral("%1 %2 %3/%4").arg(p.port).arg(p.rate).arg(p.done).arg(p.planned);
        });
        QVERIFY(runScan(reporter, comm));
        QCOMPARE(seen, steps);
    }

    // A network line (tcp://) is tried once, at the first rate, also when the scan learns what
    // it is only when it opens: its gateway keeps a rate of its own.
    void networkLineTriedOnce_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("module answers") << true;
        QTest::newRow("module silent") << false;
    }

    void networkLineTriedOnce()
    {
        QFETCH(bool, answers);
        auto module = std::make_unique<SimulatedModule>(2);
        module->setDriftInterval(0ms);
        auto misbehaviour = module->misbehaviour();
        misbehaviour.silent = !answers;
        module->setMisbehaviour(misbehaviour);
        QString error;
        const std::optional<std::uint16_t> tcpPort = module->listenRtuOverTcp(0, &error);
        QVERIFY2(tcpPort, qPrintable(error));
        m_map.setDevice(2, QStringLiteral("tcp://127.0.0.1:%1").arg(*tcpPort));
        m_modules.push_back(std::move(module));
        cComm* comm = openPorts();
        FakeWindow window;
        window.ports = {"COM1", "COM2"};
        ScanReporter reporter(window, cAutoComm::Plan{{9600, 19200}, 1, 3});
        QList<int> planned;
        connect(&reporter, &ScanReporter::progressed, this,
                [&](const cAutoComm::Progress& p) { planned << p.planned; });
        QVERIFY(runScan(reporter, comm));

        QStringList expected;
        expectTimeouts(expected, 1, 9600);
        if (answers) {
            const QList<QByteArray> replies = m_modules[0]->sentReplies();
            QCOMPARE(replies.size(), 2);
            expected << ScanLog::StartDetectLine(2, 9600)
                     << QStringLiteral("收到: \r\n    ") + hexOf(replies[1])
                     << ScanLog::EndDetectLine(2, 9600, true);
        } else {
            expectTimeouts(expected, 2, 9600); // and not at 19200
            expectTimeouts(expected, 3, 9600);
        }
        expected << ScanLog::AllOKLine();
        QCOMPARE(window.lines, expected);
        QCOMPARE(window.portIndex, answers ? 1 : 0);
        QCOMPARE(window.station, answers ? 1 : -1);
        QCOMPARE(planned.front(), 6);
        if (!answers)
            QCOMPARE(planned.back(), 3);
    }

    // Cancel ends the scan wherever it stands: the port closed, one line in place of the rest,
    // the panel unlocked, and nothing of the scan afterwards, also when it comes while an attempt
    // lets events run.
    void cancel_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("probesHeard"); // by the module on COM1
        QTest::newRow("before the first attempt") << "start" << 0;
        QTest::newRow("as an attempt begins") << "StartDetect" << 0;
        QTest::newRow("while the attempt lets events run") << "events" << 0;
        QTest::newRow("waiting for the reply") << "waiting" << 1;
    }

    void cancel()
    {
        QFETCH(QString, when);
        QFETCH(int, probesHeard);
        SimulatedModule* module = addModule(1, 1200);
        QVERIFY(module);
        auto misbehaviour = module->misbehaviour();
        misbehaviour.silent = true; // an attempt at 1200 waits 450 ms
        module->setMisbehaviour(misbehaviour);
        cComm* comm = openPorts();
        FakeWindow window;
        ScanReporter reporter(window, cAutoComm::Plan{{1200}, 1, 2});
        QTimer heardProbe;
        heardProbe.setInterval(2);
        connect(&heardProbe, &QTimer::timeout, &reporter, [&] {
            if (module->receivedFrames().isEmpty())
                return;
            heardProbe.stop();
            reporter.cancel();
        });
        window.onLine = [&](const QString& line) {
            if (line != ScanLog::StartDetectLine(1, 1200))
                return;
            if (when == "StartDetect")
                reporter.cancel();
            else if (when == "events") // runs while the step closes the port and lets events run
                QTimer::singleShot(0, &reporter, [&] { reporter.cancel(); });
            else if (when == "waiting") // as soon as the module has heard the probe
                heardProbe.start();
        };
        QSignalSpy finished(&reporter, &ScanReporter::finished);
        reporter.start(comm);
        QPointer<cAutoComm> detector = reporter.oAC();
        QVERIFY(detector);
        QSignalSpy allOK(detector.data(), &cAutoComm::AllOK);
        QSignalSpy ended(detector.data(), &cAutoComm::EndDetect);
        if (when == "start")
            reporter.cancel();
        QVERIFY(finished.count() == 1 || finished.wait(5000));

        // The whole log on failure: an attempt that ended before the cancel says how it ended.
        QVERIFY2(window.lines.last() == ScanLog::CancelledLine(),
                 qPrintable(window.lines.join(QStringLiteral(" | "))));
        QCOMPARE(window.lines.filter(ScanLog::CancelledLine()).size(), 1);
        QCOMPARE(window.lockChanges, (QList<bool>{true, false}));
        QVERIFY(!reporter.isScanning());
        QVERIFY(!comm->PortOpen());
        const QStringList lines = window.lines;
        QTest::qWait(800); // past the attempt's wait: nothing more of the scan
        QCOMPARE(window.lines, lines);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(allOK.count(), 0);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(module->receivedFrames().size(), probesHeard);
        QCOMPARE(window.portIndex, 0);
        QCOMPARE(window.rateIndex, 5);
        QCOMPARE(window.station, -1);
        QVERIFY(!comm->PortOpen());
    }

    // The detector on its own, cancelled while an attempt lets events run (after it closed the
    // port, before it opens it again): the attempt goes no further, and nothing follows.
    void detectorCancelledMidAttempt()
    {
        SimulatedModule* module = addModule(1, 9600);
        QVERIFY(module);
        cComm* comm = openPorts();
        cAutoComm detector(cAutoComm::Plan{{9600}, 1, 2});
        int starts = 0;
        connect(&detector, &cAutoComm::StartDetect, this, [&] {
            ++starts;
            QTimer::singleShot(0, &detector, &cAutoComm::Cancel);
        });
        QSignalSpy cancelled(&detector, &cAutoComm::Cancelled);
        QSignalSpy ended(&detector, &cAutoComm::EndDetect);
        QSignalSpy allOK(&detector, &cAutoComm::AllOK);
        QTimer timer;
        detector.InitComm(comm, &timer, *FrameFromCommandText(ProbeCommandText()));
        detector.StartAutoDetect();
        QVERIFY(cancelled.wait(5000));
        QVERIFY(!comm->PortOpen());
        QVERIFY(!timer.isActive());
        QVERIFY(detector.ScanState() == cAutoComm::State::Idle);
        QTest::qWait(500);
        QCOMPARE(starts, 1);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(allOK.count(), 0);
        QVERIFY(module->receivedFrames().isEmpty()); // the probe was never written
        detector.Cancel();                           // no scan runs: nothing happens
        QCOMPARE(cancelled.count(), 1);
    }

    // The window may go away while the scan lets events run in the middle of an attempt.
    void windowGoesAwayMidAttempt()
    {
        QVERIFY(addModule(1, 9600));
        cComm* comm = openPorts();
        FakeWindow window;
        auto* reporter = new ScanReporter(window);
        QPointer<ScanReporter> alive(reporter);
        window.onLine = [&](const QString& line) {
            if (line.startsWith(QStringLiteral("开始检测")))
                QTimer::singleShot(0, reporter, [reporter] { delete reporter; });
        };
        reporter->start(comm);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
        QTest::qWait(300); // nothing of the scan may run any more
        QCOMPARE(window.lines, QStringList{ScanLog::StartDetectLine(1, 300)});
        QVERIFY(!comm->PortOpen());
    }
};

QTEST_GUILESS_MAIN(TestScan)
#include "tst_Scan.moc"
