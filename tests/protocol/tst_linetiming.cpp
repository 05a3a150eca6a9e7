// The line's timing rules, with plain values and a clock the test moves.

#include "protocol/linetiming.h"

#include <QTest>

using namespace vx16t;
using namespace std::chrono;

class TestLineTiming : public QObject {
    Q_OBJECT
private slots:
    void silenceBeforeAWrite_data();
    void silenceBeforeAWrite();
    void queueReplyTimeout_data();
    void queueReplyTimeout();
    void replyDeadlineAddsTheWire();
    void networkLineFollowsNoRate_data();
    void networkLineFollowsNoRate();
    void scanReplyTimeout_data();
    void scanReplyTimeout();
    void quietOwedIsTheReplyTimeout();
    void staleReply_data();
    void staleReply();
    void timeoutCoveringLateness_data();
    void timeoutCoveringLateness();
    void lineStepKeepsTheOldestUnanswered();
    void confirmingQuietCoversTheOldestRequest();
    void latenessCountsFromTheOldestWrite();
};

void TestLineTiming::silenceBeforeAWrite_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("us");
    // 3.5 characters of 11 bits, each rounded up to the microsecond; fixed above 19200.
    QTest::newRow("1200") << 1200 << qint64(32084);  // 9167 * 7 / 2, in whole microseconds
    QTest::newRow("9600") << 9600 << qint64(4011);   // 1146 * 3.5
    QTest::newRow("19200") << 19200 << qint64(2005); // 573 * 3.5 = 2005.5
    QTest::newRow("38400") << 38400 << qint64(1750);
    QTest::newRow("115200") << 115200 << qint64(1750);
}

void TestLineTiming::silenceBeforeAWrite()
{
    QFETCH(int, baud);
    QFETCH(qint64, us);
    QCOMPARE(qint64(InterFrameSilence(baud).count()), us);
}

void TestLineTiming::queueReplyTimeout_data()
{
    QTest::addColumn<int>("requestBytes");
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("noticeMs");
    QTest::addColumn<int>("timeoutMs");
    // 12 bits a character: 9600 baud 1.25 ms, 300 baud 40 ms.
    QTest::newRow("9600, quiet gap") << 8 << 7 << 9600 << 150 << 669;
    QTest::newRow("9600, expected length") << 8 << 7 << 9600 << 50 << 569;
    QTest::newRow("300, eight registers") << 8 << 21 << 300 << 150 << 1810;
    QTest::newRow("115200") << 8 << 7 << 115200 << 50 << 552; // 15 * 105 us = 1.575 -> 2
}

void TestLineTiming::queueReplyTimeout()
{
    QFETCH(int, requestBytes);
    QFETCH(int, replyBytes);
    QFETCH(int, baud);
    QFETCH(int, noticeMs);
    QFETCH(int, timeoutMs);
    QCOMPARE(QueueReplyTimeout(std::size_t(requestBytes), std::size_t(replyBytes), baud,
                               milliseconds(noticeMs))
                 .count(),
             timeoutMs);
}

void TestLineTiming::replyDeadlineAddsTheWire()
{
    // 1200 baud, 8 + 21 bytes at 10 bits: 66666 + 175000 us on the line.
    QCOMPARE(ReplyDeadline(Carrier::SerialLine, 500ms, 8, 21, 1200).count(),
             500000 + 66666 + 175000);
    // A rate of 0 adds nothing.
    QCOMPARE(ReplyDeadline(Carrier::SerialLine, 500ms, 8, 21, 0), microseconds(500ms));
}

void TestLineTiming::networkLineFollowsNoRate_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("1200") << 1200;
    QTest::newRow("9600") << 9600;
    QTest::newRow("115200") << 115200;
}

void TestLineTiming::networkLineFollowsNoRate()
{
    // The gateway keeps the module's line: no silence before a write, the time-out as it is.
    QFETCH(int, baud);
    QCOMPARE(SilenceBeforeWrite(Carrier::Network, baud), microseconds(0));
    QCOMPARE(ReplyDeadline(Carrier::Network, 500ms, 8, 21, baud), microseconds(500ms));
    // A serial line keeps the inter-frame silence, whatever stands behind it.
    QCOMPARE(SilenceBeforeWrite(Carrier::SerialLine, baud), InterFrameSilence(baud));
}

void TestLineTiming::scanReplyTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("ms");
    QTest::newRow("300") << 300 << 1200;
    QTest::newRow("600") << 600 << 600;
    QTest::newRow("2400: 150") << 2400 << 150;
    QTest::newRow("9600: the floor") << 9600 << 100;
    QTest::newRow("no rate") << 0 << 100;
}

void TestLineTiming::scanReplyTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, ms);
    QCOMPARE(ScanReplyTimeoutMs(8, baud), ms);
}

void TestLineTiming::quietOwedIsTheReplyTimeout()
{
    QCOMPARE(QuietOwedAfterFailure(669ms), 669ms);
    QCOMPARE(QuietOwedAfterFailure(microseconds(530'000)), microseconds(530'000));
}

void TestLineTiming::staleReply_data()
{
    QTest::addColumn<bool>("earlierMayAnswer");
    QTest::addColumn<bool>("wire");
    QTest::addColumn<int>("tookUs");
    QTest::addColumn<bool>("stale");
    // 9600 baud, 8 + 21 bytes: 30208 us on the wire at the least.
    QTest::newRow("in step, at once, serial device") << false << true << 100 << false;
    QTest::newRow("in step, at once, no wire") << false << false << 100 << false;
    QTest::newRow("unanswered before, at once, no wire") << true << false << 100 << false;
    QTest::newRow("unanswered before, at once, serial device") << true << true << 100 << true;
    QTest::newRow("unanswered before, just too soon") << true << true << 30207 << true;
    QTest::newRow("unanswered before, as soon as the wire allows")
        << true << true << 30208 << false;
}

void TestLineTiming::staleReply()
{
    QFETCH(bool, earlierMayAnswer);
    QFETCH(bool, wire);
    QFETCH(int, tookUs);
    QFETCH(bool, stale);
    ReplyTiming reply;
    reply.earlierMayAnswer = earlierMayAnswer;
    reply.lineHasWireTime = wire;
    reply.took = microseconds(tookUs);
    reply.requestBytes = 8;
    reply.replyBytes = 21;
    reply.baud = 9600;
    QCOMPARE(IsStaleReply(reply), stale);
}

void TestLineTiming::timeoutCoveringLateness_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("currentMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("1.1 s late") << 1130 << 500 << 1600;      // 1130 + 282.5 + 100 -> 1600
    QTest::newRow("just over a step") << 720 << 500 << 1000; // 720 + 180 + 100 = 1000
    QTest::newRow("3 time-outs") << 1530 << 500 << 2100;     // 1530 + 382.5 + 100 -> 2100
    QTest::newRow("never below the time-out") << 100 << 2000 << 2000;
}

void TestLineTiming::timeoutCoveringLateness()
{
    QFETCH(int, delayMs);
    QFETCH(int, currentMs);
    QFETCH(int, timeoutMs);
    const auto covering = TimeoutCoveringLateness(milliseconds(delayMs), milliseconds(currentMs));
    QCOMPARE(covering.count(), timeoutMs);
    // A module as late as seen is then heard within the time-out.
    QVERIFY(covering > milliseconds(delayMs));
}

void TestLineTiming::lineStepKeepsTheOldestUnanswered()
{
    const LineStep::Clock::time_point t0{};
    LineStep step;
    QVERIFY(!step.earlierMayAnswer());
    step.unanswered(t0 + 500ms);
    step.unanswered(t0 + 1500ms);
    QVERIFY(step.earlierMayAnswer());
    QCOMPARE(*step.unansweredSince(), t0 + 500ms);
    step.unanswered(t0 + 100ms);
    QCOMPARE(*step.unansweredSince(), t0 + 100ms);
    step.inStep();
    QVERIFY(!step.earlierMayAnswer());
    // Stray bytes put the last write in doubt.
    step.strayBytes(t0 + 2000ms);
    QCOMPARE(*step.unansweredSince(), t0 + 2000ms);
}

void TestLineTiming::confirmingQuietCoversTheOldestRequest()
{
    // A module 3 time-outs late: request A at 0 times out, the quiet owed passes, B at 2 s takes
    // A's reply at 3 s. B's own would come at 5 s, within the 3 s of quiet asked after 3 s.
    const LineStep::Clock::time_point t0{};
    LineStep step;
    QCOMPARE(step.confirmingQuiet(t0 + 3s), microseconds(0));
    step.unanswered(t0);
    QCOMPARE(step.confirmingQuiet(t0 + 3s), microseconds(3s));
    QVERIFY(t0 + 3s + step.confirmingQuiet(t0 + 3s) > t0 + 2s + 3s);
    step.inStep();
    QCOMPARE(step.confirmingQuiet(t0 + 3s), microseconds(0));
}

void TestLineTiming::latenessCountsFromTheOldestWrite()
{
    const LineStep::Clock::time_point t0{};
    LineStep step;
    // In step: bytes after the last write tell its lateness.
    QCOMPARE(step.lateness(t0 + 1100ms, t0), microseconds(1100ms));
    step.unanswered(t0);
    QCOMPARE(step.lateness(t0 + 1600ms, t0 + 1000ms), microseconds(1600ms));
    QCOMPARE(step.lateness(t0, t0 + 1000ms), microseconds(0));
}

QTEST_APPLESS_MAIN(TestLineTiming)
#include "tst_linetiming.moc"
