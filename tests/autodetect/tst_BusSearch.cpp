// The bus search engine over a line of simulated modules: what it finds, in which order, how it
// reports collisions, refused rates, a lost port and a cancel. The line here hands each request
// to the simulated modules' own logic; the search on a real pseudo-terminal is tested with the
// window and the command-line tool.

#include "autodetect/BusSearchEngine.h"
#include "protocol/modbus.h"
#include "sim/Collision.h"
#include "sim/ModuleState.h"

#include <QTest>
#include <map>
#include <memory>
#include <set>

using namespace vx16t;

namespace {

// Modules sharing one line, on a clock of its own: each request takes its whole time-out. Every
// module addressed answers after its lateness (none by default); a reply later than the time-out
// comes within the next request's. Answers due at once reach the receiver as the sim's collided
// bytes.
class ModulesOnALine final : public SearchLine {
public:
    std::vector<std::unique_ptr<sim::ModuleState>> modules;
    std::map<std::uint8_t, std::chrono::microseconds> lateBy; // by station
    std::map<std::uint8_t, std::uint8_t> replyAs;             // a wrong station byte, by station
    std::int32_t baud = 0;
    std::set<std::int32_t> refusedBauds;
    int lostAfter = -1; // requests until the port fails; -1 never
    SearchExchange::Outcome failure = SearchExchange::Outcome::PortLost;
    int requests = 0;
    std::vector<std::chrono::microseconds> timeouts;
    std::vector<std::chrono::microseconds> quiets; // listened after each reply

    sim::ModuleState& add(std::uint8_t station, int baudCode, std::uint16_t id, std::int16_t ch1)
    {
        auto module = std::make_unique<sim::ModuleState>(modules.size() + 1, sim::Clock::now());
        sim::LineConfig config;
        config.station = station;
        config.baudCode = baudCode;
        module->setConfig(config);
        module->setRandomId(id);
        module->setDriftInterval(std::chrono::milliseconds{0}, sim::Clock::now());
        module->setRawTemperature(0, ch1);
        modules.push_back(std::move(module));
        return *modules.back();
    }

    bool setBaud(std::int32_t rate) override
    {
        if (refusedBauds.count(rate))
            return false;
        baud = rate;
        pending.clear(); // late bytes at the old rate do not reach the new one
        return true;
    }

    SearchExchange exchange(const Bytes& request, std::chrono::microseconds timeout,
                            std::chrono::microseconds quiet) override
    {
        timeouts.push_back(timeout);
        quiets.push_back(quiet);
        if (lostAfter >= 0 && requests++ >= lostAfter)
            return {failure, {}};
        SearchExchange result;
        result.sent = std::chrono::steady_clock::time_point{} + now;
        for (auto& module : modules) {
            if (module->activeRate() != baud)
                continue;
            Bytes reply = module->handleFrame(request, sim::Clock::now()).reply;
            if (reply.empty())
                continue;
            const std::uint8_t station = module->activeConfig().station;
            if (replyAs.count(station)) {
                reply[0] = replyAs[station];
                reply = WithCrc(Bytes(reply.begin(), reply.end() - 2));
            }
            const auto late =
                lateBy.count(station) ? lateBy[station] : std::chrono::microseconds{0};
            pending.push_back({now + late, std::move(reply)});
        }
        // What is due by the time-out arrives, answers due at once collided.
        std::map<std::chrono::microseconds, std::vector<Bytes>> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->first > now + timeout) {
                ++it;
                continue;
            }
            due[it->first].push_back(std::move(it->second));
            it = pending.erase(it);
        }
        result.elapsed = timeout;
        for (const auto& [at, replies] : due) {
            if (result.received.empty())
                result.elapsed = std::max(at - now, std::chrono::microseconds{0});
            const Bytes bytes = sim::CollidedBytes(replies, 0, 0);
            result.received.insert(result.received.end(), bytes.begin(), bytes.end());
            result.outcome = SearchExchange::Outcome::Answered;
        }
        now += timeout;
        return result;
    }

private:
    std::chrono::microseconds now{0};
    std::vector<std::pair<std::chrono::microseconds, Bytes>> pending; // replies still on the way
};

std::vector<std::uint8_t> allStations()
{
    std::vector<std::uint8_t> stations;
    for (int s = kFirstSearchStation; s <= kLastSearchStation; ++s)
        stations.push_back(static_cast<std::uint8_t>(s));
    return stations;
}

struct Run {
    std::vector<BusSearchFind> finds;
    std::vector<BusSearchProgress> progress;
    std::vector<std::int32_t> refused;
    BusSearchEnd end = BusSearchEnd::Finished;
};

Run search(ModulesOnALine& line, BusSearchPlan plan, int cancelAfter = -1)
{
    Run run;
    std::atomic<bool> cancel{false};
    BusSearch engine(line, std::move(plan));
    engine.onFind([&](const BusSearchFind& find) { run.finds.push_back(find); });
    engine.onProgress([&](const BusSearchProgress& p) {
        run.progress.push_back(p);
        if (cancelAfter >= 0 && p.done >= cancelAfter)
            cancel = true;
    });
    engine.onRateRefused([&](std::int32_t baud) { run.refused.push_back(baud); });
    run.end = engine.run(cancel);
    return run;
}

} // namespace

Q_DECLARE_METATYPE(vx16t::SearchExchange::Outcome)
Q_DECLARE_METATYPE(vx16t::Carrier)

class TestBusSearchEngine : public QObject {
    Q_OBJECT
private slots:
    void findsEveryStationThatAnswers();
    void sharedStationIsACollision();
    void lateModulesAreFoundAtTheirOwnStations();
    void wrongStationByteIsNamed_data();
    void wrongStationByteIsNamed();
    void everyRateOfThePlan();
    void refusedRateIsSkipped();
    void cancelStopsBeforeTheNextRequest();
    void lostPortEndsTheSearch_data();
    void lostPortEndsTheSearch();
    void timeoutFollowsTheRate();
    void silenceFollowsTheCarrier_data();
    void silenceFollowsTheCarrier();
};

void TestBusSearchEngine::findsEveryStationThatAnswers()
{
    ModulesOnALine line;
    line.add(1, kBaudCode9600, 0x1111, 250);
    line.add(5, kBaudCode9600, 0x5555, -15);
    sim::ModuleState& open = line.add(247, kBaudCode9600, 0xF7F7, 0);
    open.setChannelOpen(0, true);

    const Run run = search(line, {allStations(), {9600}});
    QCOMPARE(run.end, BusSearchEnd::Finished);
    QCOMPARE(run.finds.size(), std::size_t{3});
    QCOMPARE(int(run.finds[0].station), 1);
    QCOMPARE(run.finds[0].identifier, std::uint16_t{0x1111});
    QCOMPARE(run.finds[0].firstTemperature, std::optional<std::int16_t>(250));
    QCOMPARE(int(run.finds[1].station), 5);
    QCOMPARE(run.finds[1].firstTemperature, std::optional<std::int16_t>(-15));
    QCOMPARE(int(run.finds[2].station), 247);
    QCOMPARE(run.finds[2].firstTemperature, std::optional<std::int16_t>(kNoReading));
    for (const BusSearchFind& find : run.finds) {
        QCOMPARE(find.answer, SearchAnswer::Module);
        QCOMPARE(find.baud, 9600);
    }
    // Station 0 is never asked; every other station once, then the two reads of each find.
    QCOMPARE(line.timeouts.size(), std::size_t{247 + 3});
    QCOMPARE(run.progress.back().done, 247);
    QCOMPARE(run.progress.back().planned, 247);
}

void TestBusSearchEngine::sharedStationIsACollision()
{
    ModulesOnALine line;
    line.add(3, kBaudCode9600, 0x0F0F, 100);
    line.add(3, kBaudCode9600, 0xF0F1, 200);
    line.add(4, kBaudCode9600, 0x4444, 100);
    const Run run = search(line, {{1, 2, 3, 4}, {9600}});
    QCOMPARE(run.finds.size(), std::size_t{2});
    QCOMPARE(int(run.finds[0].station), 3);
    QCOMPARE(run.finds[0].answer, SearchAnswer::Collision);
    QCOMPARE(run.finds[0].firstTemperature, std::nullopt);
    QCOMPARE(int(run.finds[1].station), 4);
    QCOMPARE(run.finds[1].answer, SearchAnswer::Module);
}

void TestBusSearchEngine::lateModulesAreFoundAtTheirOwnStations()
{
    using namespace std::chrono_literals;
    ModulesOnALine line;
    for (const std::uint8_t station : {1, 3, 5}) {
        line.add(station, kBaudCode9600, std::uint16_t(0x1000 + station), std::int16_t(station));
        line.lateBy[station] = 90ms;
    }
    BusSearchPlan plan{{1, 2, 3, 4, 5, 6, 7, 8}, {9600}};
    plan.timeout = 50ms;
    const Run run = search(line, plan);
    QCOMPARE(run.finds.size(), std::size_t{3});
    for (std::size_t i = 0; i < run.finds.size(); ++i) {
        const BusSearchFind& find = run.finds[i];
        QCOMPARE(int(find.station), int(1 + 2 * i));
        QCOMPARE(find.answer, SearchAnswer::Module);
        QCOMPARE(find.identifier, std::uint16_t(0x1000 + find.station));
        QCOMPARE(find.firstTemperature, std::optional<std::int16_t>(find.station));
        QCOMPARE(find.timeout, 90ms + kSearchSlack);
    }
    // Station 1's reply came in station 2's time: credited to 1 with its lateness; from then on
    // the time-out covers it and the others are heard at their own stations.
    QCOMPARE(run.finds[0].lateReply, std::optional(std::chrono::microseconds{90ms}));
    QCOMPARE(run.finds[1].lateReply, std::nullopt);
    QCOMPARE(run.finds[2].lateReply, std::nullopt);
}

void TestBusSearchEngine::wrongStationByteIsNamed_data()
{
    QTest::addColumn<int>("named");
    QTest::newRow("a station not asked yet") << 9;
    // Asked before and silent, and silent again when asked under a longer time-out.
    QTest::newRow("a station asked before") << 2;
}

void TestBusSearchEngine::wrongStationByteIsNamed()
{
    QFETCH(int, named);
    ModulesOnALine line;
    line.add(4, kBaudCode9600, 0x4444, 100);
    line.replyAs[4] = std::uint8_t(named);
    const Run run = search(line, {{1, 2, 3, 4, 5}, {9600}});
    QCOMPARE(run.finds.size(), std::size_t{1});
    QCOMPARE(int(run.finds[0].station), 4);
    QCOMPARE(run.finds[0].answer, SearchAnswer::WrongStation);
    QCOMPARE(int(run.finds[0].namedStation), named);
    QCOMPARE(run.finds[0].identifier, std::uint16_t{0});
}

void TestBusSearchEngine::everyRateOfThePlan()
{
    ModulesOnALine line;
    line.add(2, kBaudCode9600, 0x2222, 1);
    line.add(7, 6 /* 19200 */, 0x7777, 2);
    const Run run = search(line, {{2, 7}, {9600, 19200, 38400}});
    QCOMPARE(run.finds.size(), std::size_t{2});
    QCOMPARE(run.finds[0].baud, 9600);
    QCOMPARE(int(run.finds[0].station), 2);
    QCOMPARE(run.finds[1].baud, 19200);
    QCOMPARE(int(run.finds[1].station), 7);
    QCOMPARE(run.progress.back().done, 6);
}

void TestBusSearchEngine::refusedRateIsSkipped()
{
    ModulesOnALine line;
    line.refusedBauds = {56000};
    line.add(9, 10 /* 57600 */, 0x9999, 3);
    const Run run = search(line, {{9}, {56000, 57600}});
    QCOMPARE(run.refused, std::vector<std::int32_t>{56000});
    QCOMPARE(run.finds.size(), std::size_t{1});
    QCOMPARE(run.finds[0].baud, 57600);
}

void TestBusSearchEngine::cancelStopsBeforeTheNextRequest()
{
    ModulesOnALine line;
    const Run run = search(line, {allStations(), {9600}}, 10);
    QCOMPARE(run.end, BusSearchEnd::Cancelled);
    QCOMPARE(line.timeouts.size(), std::size_t{10});
}

void TestBusSearchEngine::lostPortEndsTheSearch_data()
{
    QTest::addColumn<SearchExchange::Outcome>("failure");
    QTest::newRow("port lost") << SearchExchange::Outcome::PortLost;
    // A port that takes no more writes is not a line of silent stations.
    QTest::newRow("write failed") << SearchExchange::Outcome::WriteFailed;
}

void TestBusSearchEngine::lostPortEndsTheSearch()
{
    QFETCH(SearchExchange::Outcome, failure);
    ModulesOnALine line;
    line.lostAfter = 4;
    line.failure = failure;
    const Run run = search(line, {allStations(), {9600, 19200}});
    QCOMPARE(run.end, BusSearchEnd::PortLost);
    QCOMPARE(line.timeouts.size(), std::size_t{5});
}

void TestBusSearchEngine::timeoutFollowsTheRate()
{
    ModulesOnALine line;
    search(line, {{1}, {1200, 115200}, std::chrono::microseconds{5000}});
    QCOMPARE(line.timeouts.size(), std::size_t{2});
    QCOMPARE(line.timeouts[0], SearchReplyTimeout(1200, std::chrono::microseconds{5000}));
    QCOMPARE(line.timeouts[1], SearchReplyTimeout(115200, std::chrono::microseconds{5000}));
    QVERIFY(line.timeouts[0] > line.timeouts[1]);
}

void TestBusSearchEngine::silenceFollowsTheCarrier_data()
{
    QTest::addColumn<Carrier>("carrier");
    QTest::addColumn<int>("quietUs");
    QTest::newRow("serial line, 9600") << Carrier::SerialLine << 4011;
    // A gateway keeps its own line's silence: none between stations here.
    QTest::newRow("network line") << Carrier::Network << 0;
}

void TestBusSearchEngine::silenceFollowsTheCarrier()
{
    QFETCH(Carrier, carrier);
    QFETCH(int, quietUs);
    ModulesOnALine line;
    BusSearchPlan plan{{1, 2, 3}, {9600}};
    plan.carrier = carrier;
    search(line, plan);
    QCOMPARE(line.quiets.size(), std::size_t{3});
    for (const auto quiet : line.quiets)
        QCOMPARE(quiet.count(), quietUs);
}

QTEST_APPLESS_MAIN(TestBusSearchEngine)
#include "tst_BusSearch.moc"
