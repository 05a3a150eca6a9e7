// The trend store: the ring keeps the newest polls, the statistics cover the whole run, the
// down-sampled view agrees with a brute-force min/max over the same polls, and a break in the
// polling or a module gone behind a gateway is a gap.

#include "trend/TrendStore.h"

#include <QTest>
#include <random>

using namespace vx16t;

namespace {

// Base time in milliseconds; tests place their polls at offsets from it, so + 1000 is one second
// later.
constexpr std::int64_t kT0 = 1'700'000'000'000;

// A shorter list fills the remaining channels with 0, which is a reading of 0.0 and not an open
// channel: {250} gives CH1 25.0 and CH2 to CH8 0.0.
PollResult Ok(std::int64_t t, std::array<std::int16_t, 8> tenths)
{
    return PollResult{t, PollKind::Ok, tenths, 0};
}
// The readings stay zero and must not be taken for values, as `kind` is not Ok. An exception
// carries code 2, one that is no gap; the other kinds carry code 0.
PollResult Without(std::int64_t t, PollKind kind)
{
    return PollResult{t, kind, {}, kind == PollKind::Exception ? std::uint8_t{2} : std::uint8_t{0}};
}

// The polls of the store in [from, to], binned by the view's column starts one poll at a time.
DownSampled BruteForce(const TrendStore& store, std::int64_t from, std::int64_t to, int width)
{
    DownSampled d;
    d.fromMs = from;
    d.toMs = to;
    d.width = width;
    // One block of `width` columns per channel, so channel c, column x is at c * width + x.
    d.columns.assign(static_cast<std::size_t>(8 * width), ColumnSample{});
    for (std::size_t i = 0; i < store.size(); ++i) {
        const PollResult& p = store.at(i);
        // Both ends of the window belong to it.
        if (p.timeMs < from || p.timeMs > to)
            continue;
        // Walks back to the last column that starts at or before the poll. A poll exactly on a
        // start belongs to that column, and one at `to` stays in the last.
        int x = width - 1;
        while (x > 0 && p.timeMs < d.columnStartMs(x))
            --x;
        for (int c = 0; c < 8; ++c) {
            ColumnSample& s = d.columns[static_cast<std::size_t>(c * width + x)];
            const std::int16_t v = p.tenths[static_cast<std::size_t>(c)];
            // A missing reply is a gap in all channels, an open channel only in its own.
            // Exceptions and bad CRCs leave the column untouched. Breaks and gateway codes are not
            // modelled here, so the runs compared with this must contain neither.
            if (p.kind == PollKind::NoReply || (p.kind == PollKind::Ok && v == kNoReading)) {
                s.hasGap = true;
            } else if (p.kind == PollKind::Ok) {
                // The first value sets both limits; the zero a fresh column holds must not take
                // part in the minimum or maximum.
                s.minTenths = s.hasValue ? std::min(s.minTenths, v) : v;
                s.maxTenths = s.hasValue ? std::max(s.maxTenths, v) : v;
                s.hasValue = true;
            }
        }
    }
    return d;
}

} // namespace

class tst_TrendStore : public QObject {
    Q_OBJECT
private slots:
    void ringWrapKeepsNewest();
    void statsWithOpenChannelsAndNoReplies();
    void statsCoverPollsTheRingDropped();
    void clockSetBackKeepsOrder();
    void downSampleMatchesBruteForce_data();
    void downSampleMatchesBruteForce();
    void breakIsAGapAfterItsLastPoll_data();
    void breakIsAGapAfterItsLastPoll();
    void breakLeavesWithItsPolls();
    void gatewayWithoutModuleIsAGap_data();
    void gatewayWithoutModuleIsAGap();
};

void tst_TrendStore::ringWrapKeepsNewest()
{
    TrendStore store(10);
    // Poll i reads i tenths, so the value tells which poll a slot holds. Of 0 to 24 the ring of
    // ten keeps 15 to 24 and drops 15.
    for (int i = 0; i < 25; ++i)
        store.append(Ok(kT0 + i * 1000, {static_cast<std::int16_t>(i)}));
    QCOMPARE(store.size(), std::size_t{10});
    QCOMPARE(store.dropped(), 15);
    QCOMPARE(store.counts().polls, 25);
    for (std::size_t i = 0; i < store.size(); ++i)
        QCOMPARE(store.at(i).tenths[0], static_cast<std::int16_t>(15 + i));
    // The run still starts at its first poll, although that poll has left the ring.
    QCOMPARE(*store.runStartMs(), kT0);
    // The view holds only what the ring holds.
    const DownSampled d = store.downSample(kT0, kT0 + 24'000, 25);
    // The 25 poll times fall one to a column, so the columns of the 15 dropped polls are empty.
    for (int x = 0; x < 25; ++x)
        QCOMPARE(d.at(0, x).hasValue, x >= 15);
}

void tst_TrendStore::statsWithOpenChannelsAndNoReplies()
{
    TrendStore store;
    // CH1 reads 20.0, 30.0, then 25.0; CH2 is open throughout; CH3 reads -5.5 once, then opens.
    store.append(Ok(kT0, {200, kNoReading, -55}));
    store.append(Without(kT0 + 1000, PollKind::NoReply));
    store.append(Ok(kT0 + 2000, {300, kNoReading, kNoReading}));
    store.append(Without(kT0 + 3000, PollKind::Exception));
    store.append(Without(kT0 + 4000, PollKind::BadCrc));
    store.append(Ok(kT0 + 5000, {250, kNoReading, kNoReading}));

    const TrendCounts& n = store.counts();
    // Every result counts as a poll, whatever its kind: three Ok and three faults.
    QCOMPARE(n.polls, 6);
    QCOMPARE(n.noReplies, 1);
    QCOMPARE(n.exceptions, 1);
    QCOMPARE(n.badCrc, 1);
    QCOMPARE(n.lastExceptionCode, std::optional<std::uint8_t>(2));

    const ChannelStats& ch1 = store.stats(0);
    QCOMPARE(ch1.current, ChannelState::Value);
    QCOMPARE(ch1.currentTenths, 250);
    QCOMPARE(ch1.readings, 3);
    QCOMPARE(ch1.minTenths, 200);
    QCOMPARE(ch1.maxTenths, 300);
    // (200 + 300 + 250) / 3 = 250; the three faults between the readings do not enter the mean.
    QCOMPARE(*ch1.meanTenths(), 250.0);

    const ChannelStats& ch2 = store.stats(1);
    QCOMPARE(ch2.current, ChannelState::Open);
    QCOMPARE(ch2.readings, 0);
    // Only the Ok polls can tell that a channel is open, so three of the six count.
    QCOMPARE(ch2.openPolls, 3);
    // With no readings there is no mean, rather than a mean of 0.
    QVERIFY(!ch2.meanTenths());

    const ChannelStats& ch3 = store.stats(2);
    // The state follows the newest poll while minimum and maximum keep the only reading, -5.5.
    QCOMPARE(ch3.current, ChannelState::Open);
    QCOMPARE(ch3.readings, 1);
    QCOMPARE(ch3.minTenths, -55);
    QCOMPARE(ch3.maxTenths, -55);

    store.append(Without(kT0 + 6000, PollKind::NoReply));
    // A missing reply changes the current state of the channel but leaves its statistics alone.
    QCOMPARE(store.stats(0).current, ChannelState::NoReply);
    QCOMPARE(store.stats(0).readings, 3);
}

void tst_TrendStore::statsCoverPollsTheRingDropped()
{
    // Twelve polls pass through a ring of four, so the extremes -300 and 900 are long gone from it
    // when the statistics are read.
    TrendStore store(4);
    store.append(Ok(kT0, {-300}));
    store.append(Ok(kT0 + 1, {900}));
    for (int i = 0; i < 10; ++i)
        store.append(Ok(kT0 + 2 + i, {100}));
    QCOMPARE(store.stats(0).minTenths, -300);
    QCOMPARE(store.stats(0).maxTenths, 900);
    QCOMPARE(store.stats(0).readings, 12);
    // The ten later readings add 10 * 100 = 1000.
    QCOMPARE(store.stats(0).sumTenths, -300 + 900 + 1000);
}

void tst_TrendStore::clockSetBackKeepsOrder()
{
    TrendStore store;
    store.append(Ok(kT0 + 5000, {1}));
    store.append(Ok(kT0, {2})); // the clock went back 5 s
    store.append(Ok(kT0 + 6000, {3}));
    // The poll stamped five seconds earlier is stored with the time of the one before it, so times
    // in the ring never decrease.
    QCOMPARE(store.at(1).timeMs, kT0 + 5000);
    const DownSampled d = store.downSample(kT0 + 5000, kT0 + 6000, 2);
    QCOMPARE(d.at(0, 0).minTenths, std::int16_t{1});
    // Polls 1 and 2 now share a time and so a column, which spans 1 to 2; poll 3 is alone in the
    // second.
    QCOMPARE(d.at(0, 0).maxTenths, std::int16_t{2});
    QCOMPARE(d.at(0, 1).minTenths, std::int16_t{3});
}

void tst_TrendStore::downSampleMatchesBruteForce_data()
{
    QTest::addColumn<int>("polls");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("width");
    // The view's window as fractions of the run's time span; may reach outside it.
    QTest::addColumn<double>("fromFraction");
    QTest::addColumn<double>("toFraction");
    QTest::addColumn<unsigned>("seed");

    QTest::newRow("one poll") << 1 << 100 << 50 << 0.0 << 1.0 << 1u;
    QTest::newRow("fewer polls than columns") << 37 << 100 << 400 << 0.0 << 1.0 << 2u;
    QTest::newRow("1000 polls, 1000 columns") << 1000 << 2000 << 1000 << 0.0 << 1.0 << 3u;
    QTest::newRow("100000 polls, 1000 columns") << 100000 << 100000 << 1000 << 0.0 << 1.0 << 4u;
    QTest::newRow("100000 polls, 1 column") << 100000 << 100000 << 1 << 0.0 << 1.0 << 5u;
    QTest::newRow("100000 polls, 777 columns, a middle stretch")
        << 100000 << 100000 << 777 << 0.3137 << 0.4471 << 6u;
    // The ring keeps the last 4999 of 20000 polls, so the oldest poll is no longer at the start of
    // its storage.
    QTest::newRow("wrapped ring, 333 columns") << 20000 << 4999 << 333 << 0.0 << 1.0 << 7u;
    QTest::newRow("wrapped ring, window reaching before it")
        << 30000 << 7001 << 250 << 0.5 << 0.9 << 8u;
    QTest::newRow("window after the run") << 1000 << 1000 << 100 << 1.2 << 1.5 << 9u;
    // Both ends are equal, so the window has no length to divide into columns.
    QTest::newRow("window on one instant") << 1000 << 1000 << 10 << 0.5 << 0.5 << 10u;
}

void tst_TrendStore::downSampleMatchesBruteForce()
{
    QFETCH(int, polls);
    QFETCH(int, capacity);
    QFETCH(int, width);
    QFETCH(double, fromFraction);
    QFETCH(double, toFraction);
    QFETCH(unsigned, seed);

    // A fixed seed per row repeats the same run, so a failing column can be looked at again.
    std::mt19937 random(seed);
    TrendStore store(static_cast<std::size_t>(capacity));
    std::int64_t t = kT0;
    std::uniform_int_distribution<int> step(0, 3000); // equal times too
    std::uniform_int_distribution<int> value(-2000, 13720);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < polls; ++i) {
        const int roll = percent(random);
        // Out of 100 rolls, 0 to 2 are missing replies, 3 an exception, 4 a bad CRC and the other
        // 95 Ok polls.
        if (roll < 3) {
            store.append(Without(t, PollKind::NoReply));
        } else if (roll < 5) {
            store.append(Without(t, roll == 3 ? PollKind::Exception : PollKind::BadCrc));
        } else {
            PollResult p{t, PollKind::Ok, {}, 0};
            // Each channel is open on its own in about 4 of 100 polls, so gaps differ between
            // channels.
            for (auto& v : p.tenths)
                v = percent(random) < 4 ? kNoReading : static_cast<std::int16_t>(value(random));
            store.append(p);
        }
        t += step(random);
    }
    // Fractions count from the oldest poll still in the ring. `t` is already one step beyond the
    // last poll, so a fraction of 1.0 takes in the newest poll.
    const std::int64_t first = store.at(0).timeMs;
    const double span = static_cast<double>(t - first);
    const auto from = first + static_cast<std::int64_t>(span * fromFraction);
    const auto to = first + static_cast<std::int64_t>(span * toFraction);

    const DownSampled got = store.downSample(from, to, width);
    const DownSampled want = BruteForce(store, from, to, width);
    QCOMPARE(got.width, width);
    // Counts the columns that held values, so that two empty results cannot pass as agreement. The
    // rows with an empty or one-instant window are exempt from the check at the end.
    int withValues = 0;
    for (int c = 0; c < 8; ++c) {
        for (int x = 0; x < width; ++x) {
            const ColumnSample& g = got.at(c, x);
            const ColumnSample& w = want.at(c, x);
            const QByteArray where =
                QByteArray("channel ") + QByteArray::number(c) + " column " + QByteArray::number(x);
            QVERIFY2(g.hasValue == w.hasValue && g.hasGap == w.hasGap, where);
            // Minimum and maximum mean something only in a column with a value.
            if (w.hasValue) {
                ++withValues;
                QVERIFY2(g.minTenths == w.minTenths && g.maxTenths == w.maxTenths, where);
            }
        }
    }
    // Rows whose window holds polls must have compared some.
    if (toFraction <= 1.0 && toFraction > fromFraction)
        QVERIFY(withValues > 0);
}

void tst_TrendStore::breakIsAGapAfterItsLastPoll_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("gap"); // a column lies between the polls on either side of the break
    // Polls each second for 60 s, a 35 s pause, 60 s more: 155 s of view.
    QTest::newRow("155 columns") << 155 << true;
    // Columns of 15.5 s: the last poll before the pause, at 59 s, falls in column 3 and the first
    // after it, at 95 s, in column 6, leaving 4 and 5 empty.
    QTest::newRow("10 columns") << 10 << true;
    // 155 s in one column: the pause is narrower than it.
    QTest::newRow("1 column") << 1 << false;
}

void tst_TrendStore::breakIsAGapAfterItsLastPoll()
{
    QFETCH(int, width);
    QFETCH(bool, gap);
    TrendStore store;
    for (int i = 0; i < 60; ++i)
        store.append(Ok(kT0 + i * 1000, {250, 250}));
    // The break is marked between the two runs of polls and so belongs to the poll at 59 s.
    store.markBreak();
    for (int i = 0; i < 60; ++i)
        store.append(Ok(kT0 + 95'000 + i * 1000, {250, 250}));
    const std::int64_t to = kT0 + 155'000;
    const DownSampled d = store.downSample(kT0, to, width);
    // Only the column of the last poll before the pause ends its line; every channel's.
    auto columnOf = [&](std::int64_t t) {
        int x = width - 1;
        while (x > 0 && t < d.columnStartMs(x))
            --x;
        return x;
    };
    const int last = columnOf(kT0 + 59'000);
    for (int c = 0; c < 8; ++c) {
        for (int x = 0; x < width; ++x) {
            const QByteArray where =
                QByteArray("channel ") + QByteArray::number(c) + " column " + QByteArray::number(x);
            // Equality checks both directions: the gap must be in that column, and the empty
            // columns of the pause must not be marked as well.
            QVERIFY2(d.at(c, x).hasGap == (gap && x == last), where);
        }
    }
    // Polls 1 s apart without a break join, however wide the view.
    TrendStore joined;
    for (int i = 0; i < 120; ++i)
        joined.append(Ok(kT0 + i * 1000, {250}));
    // Columns of 119 ms against polls 1 s apart leave most columns empty, and an empty column
    // alone is no gap.
    const DownSampled j = joined.downSample(kT0, kT0 + 119'000, 1000);
    for (int x = 0; x < j.width; ++x)
        QVERIFY(!j.at(0, x).hasGap);
}

void tst_TrendStore::breakLeavesWithItsPolls()
{
    // A break before any poll, or whose poll before has left the ring, marks nothing.
    TrendStore store(10);
    // There is no poll before this break, so it has no line to end.
    store.markBreak();
    store.append(Ok(kT0, {1}));
    store.append(Ok(kT0 + 1000, {1}));
    store.markBreak();
    store.markBreak(); // twice is once
    // These nine bring the total to eleven: the ring drops the poll at kT0 and keeps the one at 1
    // s, which carries the break.
    for (int i = 0; i < 9; ++i)
        store.append(Ok(kT0 + 60'000 + i * 1000, {1}));
    auto gaps = [&store] {
        const DownSampled d = store.downSample(kT0, kT0 + 70'000, 70);
        int n = 0;
        for (int x = 0; x < d.width; ++x)
            n += d.at(0, x).hasGap ? 1 : 0;
        return n;
    };
    QCOMPARE(gaps(), 1); // polls 1..10 in the ring: the one before the break is still there
    // The twelfth poll pushes out the one at 1 s, and the break goes with it.
    store.append(Ok(kT0 + 69'000, {1}));
    QCOMPARE(gaps(), 0);
    // After clearing, two polls 60 s apart still join: time between polls makes no gap, only a
    // marked break does.
    store.clear();
    store.append(Ok(kT0, {1}));
    store.append(Ok(kT0 + 60'000, {1}));
    QCOMPARE(gaps(), 0);
}

void tst_TrendStore::gatewayWithoutModuleIsAGap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("gap");
    // Codes 0A and 0B come from a gateway that could not reach the module, so they count like a
    // missing reply. With 02 and 04 a device did answer, and the line goes on.
    QTest::newRow("0A gateway path unavailable") << 0x0A << true;
    QTest::newRow("0B gateway target failed to respond") << 0x0B << true;
    QTest::newRow("02 illegal data address") << 0x02 << false;
    QTest::newRow("04 server device failure") << 0x04 << false;
}

void tst_TrendStore::gatewayWithoutModuleIsAGap()
{
    QFETCH(int, code);
    QFETCH(bool, gap);
    TrendStore store;
    store.append(Ok(kT0, {250}));
    store.append(PollResult{kT0 + 1000, PollKind::Exception, {}, static_cast<std::uint8_t>(code)});
    store.append(Ok(kT0 + 2000, {250}));
    // Three polls over three columns put the exception alone in the middle one.
    const DownSampled d = store.downSample(kT0, kT0 + 2000, 3);
    QCOMPARE(d.at(0, 1).hasGap, gap);
    // An exception never yields a value, whether or not it makes a gap.
    QVERIFY(!d.at(0, 1).hasValue);
    // A gateway code is still counted as an exception and not as a missing reply.
    QCOMPARE(store.counts().exceptions, 1);
    QCOMPARE(store.stats(0).current, ChannelState::Value);
}

// The store is tested without an application object, so nothing here may depend on an event loop.
QTEST_APPLESS_MAIN(tst_TrendStore)
#include "tst_TrendStore.moc"
