// The line's request queue over the port object and QSerialPort, against the simulated module on
// a pseudo-terminal: reply time-outs at a few rates, a reply framed by its expected length, two
// clients whose requests share the line in order without seeing each other's replies, and a
// request whose client is gone.

#include "protocol/frame.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedModule.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace vx16t;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(vx16t::LineQueue::Outcome)

namespace {

constexpr std::int32_t kPort = 1;
constexpr int kPatience = 8000; // ms: generous, for a busy machine under the sanitizers

Bytes frameOf(const char* commandText)
{
    return FrameFromCommandText(commandText).value();
}

// What one client saw of its requests: each done call's outcome and bytes.
struct Seen {
    QList<LineQueue::Outcome> outcomes;
    QList<Bytes> replies;
    int quietGapsAtDone = -1;
};

} // namespace

class tst_LineQueue : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedModule> m_sim;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;
    std::unique_ptr<LineQueue> m_queue;

    LineQueue::Request request(const char* commandText, LineQueue::Framing framing, Seen& seen,
                               QObject* client, QSignalSpy* quietGaps = nullptr)
    {
        LineQueue::Request r;
        r.frame = frameOf(commandText);
        r.framing = framing;
        r.settle = 300ms;
        r.client = client;
        r.done = [&seen, quietGaps](const LineQueue::Reply& reply) {
            seen.outcomes << reply.outcome;
            seen.replies << reply.bytes;
            if (quietGaps)
                seen.quietGapsAtDone = int(quietGaps->count());
            return CheckCRC(reply.bytes, FrameCount(reply.bytes));
        };
        return r;
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<SimulatedModule>(7);
        m_sim->setDriftInterval(0ms);
        for (int channel = 1; channel <= 8; ++channel)
            m_sim->setRawTemperature(channel, static_cast<std::int16_t>(100 * channel));
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        PortMap map;
        map.setDevice(kPort, m_sim->portPath());
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
        m_queue = std::make_unique<LineQueue>(*m_comm, m_ticks, m_timer.get());
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
    }
    void cleanup()
    {
        m_queue.reset();
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_sim.reset();
    }

    void replyTimeout_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("quietGap");
        QTest::addColumn<int>("timeoutMs");
        // 12 bits a character: 9600 baud 1.25 ms, 300 baud 40 ms, 115200 baud 104.2 us.
        QTest::newRow("CH1 at 9600, quiet gap")
            << "01 03 00 28 00 01" << 9600 << true << 19 + 500 + 100 + 50;
        QTest::newRow("CH1 at 9600, length")
            << "01 03 00 28 00 01" << 9600 << false << 19 + 500 + 50;
        QTest::newRow("eight at 300, quiet gap")
            << "00 03 00 28 00 08" << 300 << true << 1160 + 500 + 100 + 50;
        QTest::newRow("eight at 115200, quiet gap")
            << "00 03 00 28 00 08" << 115200 << true << 4 + 500 + 100 + 50;
        QTest::newRow("write at 9600")
            << "01 06 00 1E 00 07" << 9600 << true << 20 + 500 + 100 + 50;
    }
    void replyTimeout()
    {
        QFETCH(QString, request);
        QFETCH(int, baud);
        QFETCH(bool, quietGap);
        QFETCH(int, timeoutMs);
        const auto framing =
            quietGap ? LineQueue::Framing::QuietGap : LineQueue::Framing::ExpectedLength;
        QCOMPARE(LineQueue::ReplyTimeout(frameOf(qPrintable(request)), framing, baud).count(),
                 timeoutMs);
    }

    // A reply framed by its length is done as soon as its last byte is in, before any quiet gap;
    // an exception reply at its five bytes.
    void expectedLengthEndsAtItsLength_data()
    {
        QTest::addColumn<int>("exception");
        QTest::addColumn<int>("length");
        QTest::newRow("eight temperatures") << 0 << 21;
        QTest::newRow("exception") << 2 << 5;
    }
    void expectedLengthEndsAtItsLength()
    {
        QFETCH(int, exception);
        QFETCH(int, length);
        SimulatedModule::Misbehaviour misbehave;
        misbehave.exceptionCode = static_cast<std::uint8_t>(exception);
        m_sim->setMisbehaviour(misbehave);
        QSignalSpy quietGaps(m_comm.get(), &cComm::OnComm);
        QObject client;
        Seen seen;
        m_queue->submit(request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, seen,
                                &client, &quietGaps));
        QTRY_COMPARE_WITH_TIMEOUT(seen.outcomes.size(), qsizetype{1}, kPatience);
        QCOMPARE(seen.outcomes[0], LineQueue::Outcome::Reply);
        QCOMPARE(seen.replies[0].size(), std::size_t(length));
        QVERIFY(CheckCRC(seen.replies[0], FrameCount(seen.replies[0])));
        QCOMPARE(seen.quietGapsAtDone, 0);
        QVERIFY(!m_queue->busy());
    }

    // While a reply of known length is out, bytes are taken as they come, not on the poll
    // timer's ticks: with the timer stopped it is still answered, and a quiet-gap request is not.
    void lengthReplyTakenWithoutTicks_data()
    {
        QTest::addColumn<bool>("quietGap");
        QTest::addColumn<LineQueue::Outcome>("outcome");
        QTest::newRow("length") << false << LineQueue::Outcome::Reply;
        QTest::newRow("quiet gap") << true << LineQueue::Outcome::NoReply;
    }
    void lengthReplyTakenWithoutTicks()
    {
        QFETCH(bool, quietGap);
        QFETCH(LineQueue::Outcome, outcome);
        m_timer->stop();
        QObject client;
        Seen seen;
        m_queue->submit(
            request("01 03 00 28 00 08",
                    quietGap ? LineQueue::Framing::QuietGap : LineQueue::Framing::ExpectedLength,
                    seen, &client));
        QTRY_COMPARE_WITH_TIMEOUT(seen.outcomes.size(), qsizetype{1}, kPatience);
        QCOMPARE(seen.outcomes[0], outcome);
        if (outcome == LineQueue::Outcome::Reply)
            QCOMPARE(seen.replies[0].size(), std::size_t{21});
        QVERIFY(!m_comm->PromptInput());
    }

    // Closing the port ends the request on the line at once, not at its time-out.
    void closingThePortEndsTheRequest()
    {
        SimulatedModule::Misbehaviour late;
        late.lateBy = 2s;
        m_sim->setMisbehaviour(late);
        QObject client;
        Seen seen;
        m_queue->submit(
            request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, seen, &client));
        QVERIFY(m_queue->busy());
        m_comm->CloseComm();
        QCOMPARE(seen.outcomes, QList<LineQueue::Outcome>{LineQueue::Outcome::PortClosed});
        QVERIFY(!m_queue->busy());
    }

    // The queue tells its clients what became of the port: closed on purpose, or lost, each said
    // once after the request it cut short is done, and open again after an open.
    void portConditionIsTold()
    {
        qRegisterMetaType<vx16t::LineQueue::PortCondition>();
        QSignalSpy ended(m_queue.get(), &LineQueue::portEnded);
        QCOMPARE(m_queue->portCondition(), LineQueue::PortCondition::Open);
        SimulatedModule::Misbehaviour late;
        late.lateBy = 2s;
        m_sim->setMisbehaviour(late);
        QObject client;
        Seen seen;
        m_queue->submit(
            request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, seen, &client));
        connect(m_queue.get(), &LineQueue::portEnded, &client, [&seen](LineQueue::PortCondition) {
            QCOMPARE(seen.outcomes.size(), qsizetype{1});
        });
        m_comm->CloseComm();
        QCOMPARE(m_queue->portCondition(), LineQueue::PortCondition::Closed);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).value<LineQueue::PortCondition>(),
                 LineQueue::PortCondition::Closed);

        m_sim->setMisbehaviour({});
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QCOMPARE(m_queue->portCondition(), LineQueue::PortCondition::Open);
        m_sim.reset(); // the module's end of the line goes away
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, kPatience);
        QCOMPARE(ended.at(1).at(0).value<LineQueue::PortCondition>(),
                 LineQueue::PortCondition::Lost);
        QCOMPARE(m_queue->portCondition(), LineQueue::PortCondition::Lost);
    }

    // A trend's polls and the window's reads on one line: written in the order submitted, one at a
    // time, each reply to its own client only.
    void twoClientsShareTheLine()
    {
        QObject window;
        QObject trend;
        Seen windowSaw;
        Seen trendSaw;
        QSignalSpy stray(m_queue.get(), &LineQueue::strayBytes);
        m_queue->submit(
            request("01 03 00 28 00 01", LineQueue::Framing::QuietGap, windowSaw, &window));
        m_queue->submit(
            request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, trendSaw, &trend));
        m_queue->submit(
            request("01 03 00 29 00 01", LineQueue::Framing::QuietGap, windowSaw, &window));
        m_queue->submit(
            request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, trendSaw, &trend));
        QCOMPARE(m_queue->waiting(), std::size_t{3});
        QTRY_COMPARE_WITH_TIMEOUT(windowSaw.outcomes.size() + trendSaw.outcomes.size(),
                                  qsizetype{4}, kPatience);

        const QList<QByteArray> frames = m_sim->receivedFrames();
        QCOMPARE(frames.size(), qsizetype{4});
        const char* order[] = {"01 03 00 28 00 01", "01 03 00 28 00 08", "01 03 00 29 00 01",
                               "01 03 00 28 00 08"};
        for (int i = 0; i < 4; ++i) {
            const Bytes expected = frameOf(order[i]);
            QCOMPARE(frames[i], QByteArray(reinterpret_cast<const char*>(expected.data()),
                                           qsizetype(expected.size())));
        }
        // CH1 is 10.0 and CH2 20.0 degrees: 0x0064 and 0x00C8.
        QCOMPARE(windowSaw.replies.size(), qsizetype{2});
        QCOMPARE(windowSaw.replies[0], frameOf("01 03 02 00 64"));
        QCOMPARE(windowSaw.replies[1], frameOf("01 03 02 00 C8"));
        for (const Bytes& reply : trendSaw.replies)
            QCOMPARE(reply.size(), std::size_t{21});
        QCOMPARE(stray.count(), 0);
    }

    // A client that is gone before its request's turn: the request is never written, nothing is
    // called.
    void goneClientIsDropped()
    {
        QObject window;
        auto trend = std::make_unique<QObject>();
        Seen windowSaw;
        Seen trendSaw;
        m_queue->submit(
            request("01 03 00 28 00 01", LineQueue::Framing::QuietGap, windowSaw, &window));
        m_queue->submit(request("01 03 00 28 00 08", LineQueue::Framing::ExpectedLength, trendSaw,
                                trend.get()));
        m_queue->submit(
            request("01 03 00 29 00 01", LineQueue::Framing::QuietGap, windowSaw, &window));
        trend.reset();
        QTRY_COMPARE_WITH_TIMEOUT(windowSaw.outcomes.size(), qsizetype{2}, kPatience);
        QCOMPARE(m_sim->receivedFrames().size(), qsizetype{2});
        QVERIFY(trendSaw.outcomes.isEmpty());
    }

    // Standing aside for someone else ends every request, written or waiting, as cancelled.
    void standAsideCancels()
    {
        QObject window;
        Seen seen;
        QList<bool> written;
        auto first = request("01 03 00 28 00 01", LineQueue::Framing::QuietGap, seen, &window);
        first.done = [&](const LineQueue::Reply& reply) {
            seen.outcomes << reply.outcome;
            written << reply.written;
            return true;
        };
        auto second = first;
        second.frame = frameOf("01 03 00 29 00 01");
        m_queue->submit(first);
        m_queue->submit(second);
        m_queue->standAside();
        QCOMPARE(seen.outcomes, (QList<LineQueue::Outcome>{LineQueue::Outcome::Cancelled,
                                                           LineQueue::Outcome::Cancelled}));
        QCOMPARE(written, (QList<bool>{true, false}));
        QVERIFY(!m_queue->busy());
        QCOMPARE(m_queue->waiting(), std::size_t{0});
    }
};

QTEST_MAIN(tst_LineQueue)
#include "tst_LineQueue.moc"
