// The bus search over a real port: the engine on the expected-length client, on a pseudo-terminal
// against simulated modules sharing one line. Every station of the range is asked; what it finds,
// at which rate, a shared station, a cancel, and a line that goes away.

#include "autodetect/BusSearchEngine.h"
#include "autodetect/RtuSearchLine.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "ptypeer.h"
#include "sim/SimulatedLine.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <memory>
#include <poll.h>
#include <thread>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

constexpr int kBaudCode19200 = 6;

std::vector<std::uint8_t> everyStation()
{
    std::vector<std::uint8_t> stations;
    for (int s = kFirstSearchStation; s <= kLastSearchStation; ++s)
        stations.push_back(static_cast<std::uint8_t>(s));
    return stations;
}

// Module i of the line: identifier 0x1000 + i, CH1 at 20.0 + i degrees, no drift.
void prepare(SimulatedLine& line)
{
    for (std::size_t i = 0; i < line.moduleCount(); ++i) {
        SimulatedLine::Module module = line.module(i);
        module.setDriftInterval(0ms);
        module.setRandomId(static_cast<std::uint16_t>(0x1000 + i));
        module.setOffset(1, 0);
        module.setRawTemperature(1, static_cast<std::int16_t>(200 + 10 * i));
    }
}

struct Finds {
    std::vector<BusSearchFind> finds;
    std::vector<std::int32_t> refused;
    int lastDone = 0;
    BusSearchEnd end = BusSearchEnd::Finished;
};

} // namespace

class TestRtuSearchLine : public QObject {
    Q_OBJECT
private slots:
    void findsEveryModuleAtItsRate();
    void sharedStationIsACollision();
    void twoWholeAnswersAreACollision();
    void silentStationsAreNoFlood();
    void cancelStopsPromptly();
    void lineGoneEndsTheSearch();
    void cannotOpenSaysWhy();

private:
    static Finds search(SimulatedLine& line, BusSearchPlan plan, std::atomic<bool>& cancel);
};

Finds TestRtuSearchLine::search(SimulatedLine& line, BusSearchPlan plan, std::atomic<bool>& cancel)
{
    Finds result;
    QString error;
    const auto searchLine =
        RtuSearchLine::open(line.portPath(), LineSettings{plan.bauds.front()}, &error);
    if (!searchLine) {
        qWarning("cannot open %s: %s", qPrintable(line.portPath()), qPrintable(error));
        result.end = BusSearchEnd::PortLost;
        return result;
    }
    BusSearch engine(*searchLine, std::move(plan));
    engine.onFind([&](const BusSearchFind& find) { result.finds.push_back(find); });
    engine.onProgress([&](const BusSearchProgress& p) { result.lastDone = p.done; });
    engine.onRateRefused([&](std::int32_t baud) { result.refused.push_back(baud); });
    result.end = engine.run(cancel);
    return result;
}

void TestRtuSearchLine::findsEveryModuleAtItsRate()
{
    SimulatedLine line({1, 5, 247});
    prepare(line);
    SimulatedLine::LineConfig fast = line.module(2).activeConfig();
    fast.baudCode = kBaudCode19200;
    QVERIFY(line.module(2).setConfig(fast));
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));

    std::atomic<bool> cancel{false};
    // The sim answers at once: a short margin keeps the whole range at two rates brief.
    const Finds run = search(line, {everyStation(), {9600, 19200}, 30ms}, cancel);
    QCOMPARE(run.end, BusSearchEnd::Finished);
    QCOMPARE(run.lastDone, 2 * 247);
    QCOMPARE(run.finds.size(), std::size_t{3});
    const std::array<std::pair<int, std::int32_t>, 3> expected{
        {{1, 9600}, {5, 9600}, {247, 19200}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const BusSearchFind& find = run.finds[i];
        QCOMPARE(int(find.station), expected[i].first);
        QCOMPARE(find.baud, expected[i].second);
        QCOMPARE(find.answer, SearchAnswer::Module);
        QCOMPARE(find.identifier, std::uint16_t(0x1000 + i));
        QCOMPARE(find.firstTemperature, std::optional<std::int16_t>(std::int16_t(200 + 10 * i)));
    }
    // Station 0 was never asked: every request names the station it was meant for.
    for (const QByteArray& frame : line.receivedFrames())
        QVERIFY(frame.front() != 0);
}

void TestRtuSearchLine::sharedStationIsACollision()
{
    SimulatedLine line({3, 3, 4});
    prepare(line);
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));

    std::atomic<bool> cancel{false};
    const Finds run = search(line, {{1, 2, 3, 4, 5, 6}, {9600}}, cancel);
    QCOMPARE(run.end, BusSearchEnd::Finished);
    QCOMPARE(run.finds.size(), std::size_t{2});
    QCOMPARE(int(run.finds[0].station), 3);
    QCOMPARE(run.finds[0].answer, SearchAnswer::Collision);
    QCOMPARE(run.finds[0].identifier, std::uint16_t{0}); // nothing decoded from the garble
    QCOMPARE(run.finds[0].firstTemperature, std::nullopt);
    QCOMPARE(int(run.finds[1].station), 4);
    QCOMPARE(run.finds[1].answer, SearchAnswer::Module);
    QCOMPARE(run.finds[1].identifier, std::uint16_t{0x1002});
}

void TestRtuSearchLine::twoWholeAnswersAreACollision()
{
    // Two modules at station 3 that do not overlap: each answer intact, one after the other.
    test::PtyPeer peer;
    QVERIFY(peer.isValid());
    std::thread far([&] {
        if (peer.read(8).size() != 8)
            return;
        std::this_thread::sleep_for(20ms); // request and reply take 15.6 ms at 9600
        // Both answers in one write, the second right behind the first: a write of its own
        // could come later than the line's quiet of 4 ms on a loaded machine.
        QByteArray answers;
        for (const std::uint16_t id : {0x1111, 0x2222}) {
            const Bytes reply = WithCrc(
                Bytes{3, kFunctionReadHolding, 2, std::uint8_t(id >> 8), std::uint8_t(id & 0xFF)});
            answers.append(reinterpret_cast<const char*>(reply.data()), qsizetype(reply.size()));
        }
        peer.write(answers);
    });
    QString error;
    const auto line = RtuSearchLine::open(peer.slavePath(), LineSettings{9600}, &error);
    QVERIFY2(line, qPrintable(error));
    BusSearch engine(*line, {{3}, {9600}});
    std::vector<BusSearchFind> finds;
    engine.onFind([&](const BusSearchFind& find) { finds.push_back(find); });
    const std::atomic<bool> cancel{false};
    QCOMPARE(engine.run(cancel), BusSearchEnd::Finished);
    far.join();
    QCOMPARE(finds.size(), std::size_t{1});
    QCOMPARE(finds[0].answer, SearchAnswer::Collision);
    QCOMPARE(finds[0].identifier, std::uint16_t{0});
}

// Stations where nobody answers are silent, also under a time-out shorter than the silence that
// is listened for after it (115200 baud: 1.5 ms against 1.75 ms), which ends the listening before
// the quiet is complete: no byte came, so the line is no flood.
void TestRtuSearchLine::silentStationsAreNoFlood()
{
    SimulatedLine line({7});
    prepare(line);
    SimulatedLine::LineConfig fast = line.module(0).activeConfig();
    fast.baudCode = 11; // 115200
    QVERIFY(line.module(0).setConfig(fast));
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));
    std::atomic<bool> cancel{false};
    BusSearchPlan plan{{1, 2, 3}, {115200}};
    plan.timeout = 1500us;
    const Finds run = search(line, plan, cancel);
    QCOMPARE(run.end, BusSearchEnd::Finished);
    for (const BusSearchFind& find : run.finds)
        QVERIFY2(find.answer != SearchAnswer::Flood, qPrintable(QString::number(find.station)));
    QCOMPARE(run.finds.size(), std::size_t{0});
}

void TestRtuSearchLine::cancelStopsPromptly()
{
    SimulatedLine line({247});
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));

    std::atomic<bool> cancel{false};
    std::atomic<qint64> cancelledAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        cancelledAt = clock.elapsed();
        cancel = true;
    });
    const Finds run = search(line, {everyStation(), {9600}}, cancel);
    const qint64 endedAt = clock.elapsed();
    stopper.join();
    QCOMPARE(run.end, BusSearchEnd::Cancelled);
    QVERIFY(run.lastDone > 0 && run.lastDone < 247);
    // The request under way ends (151 ms at 9600), no further one starts.
    QVERIFY2(endedAt - cancelledAt < 500, qPrintable(QString::number(endedAt - cancelledAt)));
    QVERIFY(run.finds.empty());
}

void TestRtuSearchLine::lineGoneEndsTheSearch()
{
    SimulatedLine line({7});
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));

    std::atomic<bool> cancel{false};
    std::thread unplug([&] {
        std::this_thread::sleep_for(300ms);
        line.stop();
    });
    const Finds run = search(line, {everyStation(), {9600}}, cancel);
    unplug.join();
    QCOMPARE(run.end, BusSearchEnd::PortLost);
    QVERIFY(run.lastDone < 247);
}

void TestRtuSearchLine::cannotOpenSaysWhy()
{
    QString error;
    QVERIFY(!RtuSearchLine::open(QStringLiteral("/nonexistent/tty"), LineSettings{}, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestRtuSearchLine)
#include "tst_RtuSearchLine.moc"
