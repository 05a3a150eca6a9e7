// Cutting the line into frames: by the length of each function, and by silence.
#include "sim/FrameSplitter.h"

#include <QtTest>

using namespace vx16t;
using namespace vx16t::sim;
using namespace std::chrono_literals;

// Feeds bytes with made-up arrival times into a splitter and checks which frames come out, and
// when. split() replays a row of timed arrivals through feed(), then calls flushIfSilent() one
// second after the last arrival to collect what only silence can end. The other test pins the
// moment at which silence starts to count. Times are plain offsets from a fixed start, so nothing
// sleeps.
class TestFrameSplitter : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        // Arrivals are "ms:hex bytes" separated by "|"; the line is then quiet for a second.
        QTest::addColumn<QString>("arrivals");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("one request at once")
            << "0:01 03 00 28 00 01 04 02" << QStringList{"01 03 00 28 00 01 04 02"};
        QTest::newRow("byte by byte within the silence")
            << "0:01|2:03|4:00 28|6:00|8:01 04|9:02" << QStringList{"01 03 00 28 00 01 04 02"};
        QTest::newRow("two requests back to back")
            << "0:01 06 01 F4 FF F6 08 72 01 03 00 28 00 01 04 02"
            << QStringList{"01 06 01 F4 FF F6 08 72", "01 03 00 28 00 01 04 02"};
        // The seventh byte is the byte count 04, so the frame is 7 + 4 + 2 CRC bytes = 13 long.
        // The 01 03 after it starts another request that never completes and is dropped at the
        // silence.
        QTest::newRow("function 16 by its byte count")
            << "0:01 10 01 F4 00 02 04|3:00 01 00 02 20 89 01 03"
            << QStringList{"01 10 01 F4 00 02 04 00 01 00 02 20 89"};
        // No flush runs between arrivals, so feed() itself must notice the 50 ms gap and drop the
        // old bytes before it takes the new ones.
        QTest::newRow("garbage dropped at the silence, then in step")
            << "0:FF 03 00|50:01 03 00 28 00 01 04 02" << QStringList{"01 03 00 28 00 01 04 02"};
        // The rest then reads as a frame of function 01, which its CRC will refuse.
        QTest::newRow("a gap inside a request drops its start")
            << "0:01 03 00 28|50:00 01 04 02" << QStringList{"00 01 04 02"};
        QTest::newRow("unknown function ends at the silence")
            << "0:01 04 00 00 00 01 31 CA|40:01 03 00 28 00 01 04 02"
            << QStringList{"01 04 00 00 00 01 31 CA", "01 03 00 28 00 01 04 02"};
        QTest::newRow("too short for any frame") << "0:01 04 00" << QStringList{};
    }

    void split()
    {
        QFETCH(QString, arrivals);
        QFETCH(QStringList, frames);
        FrameSplitter splitter;
        splitter.setSilence(10ms);
        const Clock::time_point start{};
        QStringList got;
        auto collect = [&got](const std::vector<Bytes>& cut) {
            for (const auto& frame : cut)
                got << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                                      static_cast<qsizetype>(frame.size()))
                                               .toHex(' ')
                                               .toUpper());
        };
        Clock::time_point last = start;
        for (const QString& arrival : arrivals.split('|')) {
            const auto parts = arrival.split(':');
            last = start + std::chrono::milliseconds{parts[0].toInt()};
            const QByteArray bytes = QByteArray::fromHex(parts[1].toLatin1());
            collect(splitter.feed(Bytes(bytes.begin(), bytes.end()), last));
        }
        // Bytes still waiting need a deadline, or a caller would not know when to flush them.
        QVERIFY(splitter.empty() || splitter.silenceDeadline().has_value());
        collect(splitter.flushIfSilent(last + 1s));
        QCOMPARE(got, frames);
        QVERIFY(splitter.empty());
    }

    void nothingFlushedBeforeTheSilence()
    {
        FrameSplitter splitter;
        splitter.setSilence(10ms);
        const Clock::time_point start{};
        const Bytes partial{0x01, 0x04, 0x00, 0x00};
        QVERIFY(splitter.feed(partial, start).empty());
        // The silence must be exceeded, not just reached: 10 ms still holds the bytes, 11 ms gives
        // them up as one frame. The splitter has no length for function 04, so only silence can
        // end these four bytes.
        QVERIFY(splitter.flushIfSilent(start + 10ms).empty());
        QVERIFY(!splitter.empty());
        QVERIFY(*splitter.silenceDeadline() > start + 10ms);
        QCOMPARE(splitter.flushIfSilent(start + 11ms).size(), std::size_t{1});
    }
};

QTEST_GUILESS_MAIN(TestFrameSplitter)
#include "tst_FrameSplitter.moc"
