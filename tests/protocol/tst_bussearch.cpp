// The bus search's frames, its reply time-out, how it judges what came back, and station lists.
// Expected frames carry CRCs worked out apart from the protocol core.

#include "protocol/bussearch.h"
#include "protocol/modbus.h"

#include <QTest>

using namespace vx16t;

// Checks the bus search's pure functions against tables: a slot ending in _data fills rows, and
// the slot of the same name runs once for each of them. Request frames, time-outs and durations
// are compared with values worked out in the rows. The judging test passes a request, the bytes
// received and a quiet flag to JudgeSearchReply, then compares the answer, the value and the
// stations of the other replies. The metatypes declared here let the project's own types travel
// through those tables. No port is opened, and no state passes from one row to the next.
Q_DECLARE_METATYPE(vx16t::Bytes)
Q_DECLARE_METATYPE(vx16t::SearchAnswer)
Q_DECLARE_METATYPE(vx16t::Carrier)

namespace {

// Reads the literal with the protocol core's own parser. Its value() throws when the parser gives
// no bytes, so a mistyped row stops the test instead of being compared as an empty frame.
Bytes hex(const char* text)
{
    return GetByteArrForHexString(text, " ").value();
}

} // namespace

class TestBusSearch : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void replyTimeout_data();
    void replyTimeout();
    void duration_data();
    void duration();
    void judge_data();
    void judge();
    void stationLists_data();
    void stationLists();
};

void TestBusSearch::requests_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<Bytes>("expected");
    // Station 01, function 03, register 0021, count 0001, then the CRC with its low byte first.
    QTest::newRow("ID of station 1") << IdentifierRequest(1) << hex("01 03 00 21 00 01 D4 00");
    QTest::newRow("ID of station 247") << IdentifierRequest(247) << hex("F7 03 00 21 00 01 C0 96");
    // The same layout as the ID request, but the register is 0028, that of CH1.
    QTest::newRow("CH1 of station 5")
        << FirstTemperatureRequest(5) << hex("05 03 00 28 00 01 05 86");
}

void TestBusSearch::requests()
{
    QFETCH(Bytes, frame);
    QFETCH(Bytes, expected);
    QCOMPARE(frame, expected);
}

void TestBusSearch::replyTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("marginUs");
    QTest::addColumn<int>("expectedUs");
    // 15 characters of 11 bits plus 3.5 characters, each rounded up to the microsecond:
    // 9600: 1146 * 15 + 4011 = 21201; 1200: 9167 * 15 + 32084 = 169589.
    QTest::newRow("9600") << 9600 << 0 << 21201;
    // The margin is added once to the whole time-out and not to each character: 21201 + 20000 =
    // 41201.
    QTest::newRow("9600 with 20 ms") << 9600 << 20000 << 41201;
    QTest::newRow("1200") << 1200 << 0 << 169589;
    // Above 19200 the silence is a fixed 1750 us: 96 * 15 + 1750.
    QTest::newRow("115200") << 115200 << 0 << 3190;
}

void TestBusSearch::replyTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, marginUs);
    QFETCH(int, expectedUs);
    QCOMPARE(SearchReplyTimeout(baud, std::chrono::microseconds(marginUs)).count(), expectedUs);
}

void TestBusSearch::duration_data()
{
    QTest::addColumn<Carrier>("carrier");
    QTest::addColumn<int>("baud");
    // Qt Test requires a cell to have exactly its column's type, so the products below are written
    // as qint64{...}; a plain int cell would abort the run.
    QTest::addColumn<qint64>("expectedUs");
    // 247 stations of 100 ms each, and the silence before each next request.
    QTest::newRow("serial, 9600") << Carrier::SerialLine << 9600 << qint64{247 * (100000 + 4011)};
    // Above 19200 baud the silence is the fixed 1750 us: 247 * 101750 = 25132250 us, about 25
    // seconds.
    QTest::newRow("serial, 115200")
        << Carrier::SerialLine << 115200 << qint64{247 * (100000 + 1750)};
    // Over a network no silence is counted, so the row's baud rate has no effect: 247 * 100000 =
    // 24700000 us.
    QTest::newRow("network") << Carrier::Network << 9600 << qint64{247 * 100000};
}

void TestBusSearch::duration()
{
    QFETCH(Carrier, carrier);
    QFETCH(int, baud);
    QFETCH(qint64, expectedUs);
    QCOMPARE(SearchDuration(247, baud, std::chrono::milliseconds(100), carrier).count(),
             expectedUs);
}

void TestBusSearch::judge_data()
{
    QTest::addColumn<Bytes>("request");
    QTest::addColumn<Bytes>("received");
    // Whether the line fell silent after the bytes. False outranks what the bytes say, as the last
    // row shows.
    QTest::addColumn<bool>("quietAfter");
    QTest::addColumn<SearchAnswer>("answer");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("others"); // stations named by the other well-formed replies
    const Bytes id1 = IdentifierRequest(1);
    const Bytes id3 = IdentifierRequest(3);
    const QList<int> none;
    QTest::newRow("nothing") << id1 << Bytes{} << true << SearchAnswer::Silent << 0 << none;
    // The value is the register's two data bytes, high byte first: 12 34 gives 0x1234.
    QTest::newRow("the module") << id1 << hex("01 03 02 12 34 B5 33") << true
                                << SearchAnswer::Module << 0x1234 << none;
    // Function 83 is the asked function 03 with its top bit set, and the byte after it, 02, is the
    // exception code.
    QTest::newRow("exception") << id1 << hex("01 83 02 C0 F1") << true << SearchAnswer::Exception
                               << 0 << none;
    // A gateway answers for a station that did not: there is no module behind it.
    QTest::newRow("gateway: target failed to respond")
        << id1 << hex("01 83 0B 00 F7") << true << SearchAnswer::Silent << 0 << none;
    QTest::newRow("gateway: path unavailable")
        << id1 << hex("01 83 0A C1 37") << true << SearchAnswer::Silent << 0 << none;
    // One module's reply, damaged on the way: not two senders.
    QTest::newRow("CRC spoilt") << id1 << hex("01 03 02 12 35 B5 33") << true
                                << SearchAnswer::BadCrc << 0 << none;
    QTest::newRow("exception with its CRC spoilt")
        << id1 << hex("01 83 02 C0 F2") << true << SearchAnswer::BadCrc << 0 << none;
    // The header announces two data bytes, so a whole reply takes seven bytes; only four came. A
    // fragment like this does not count as a module or as a bad CRC.
    QTest::newRow("cut short") << id1 << hex("01 03 02 12") << true << SearchAnswer::Noise << 0
                               << none;
    QTest::newRow("one stray byte") << id1 << hex("FF") << true << SearchAnswer::Noise << 0 << none;
    // The first byte is 5A and not the asked station 01. Compare the overlapping replies below,
    // where garble that starts with the asked station is a collision.
    QTest::newRow("garble that names no station asked")
        << id1 << hex("5A C3 11 08 9E 44 70") << true << SearchAnswer::Noise << 0 << none;
    // Seven bytes make the whole reply and one is left over. A single leftover byte neither spoils
    // the reply nor counts as a second sender.
    QTest::newRow("the module, then a stray byte")
        << id1 << hex("01 03 02 12 34 B5 33 00") << true << SearchAnswer::Module << 0x1234 << none;
    // A well-formed reply naming another station is that station's, for the caller to place.
    QTest::newRow("another station alone")
        << id1 << hex("02 03 02 12 34 F1 33") << true << SearchAnswer::Silent << 0 << QList{2};
    // The judge goes on past the first seven bytes: they are noted as station 2's reply, and the
    // next seven still give station 1's value.
    QTest::newRow("another station's late reply, then the module's")
        << id1 << hex("02 03 02 12 34 F1 33 01 03 02 12 34 B5 33") << true << SearchAnswer::Module
        << 0x1234 << QList{2};
    // Two senders in one reception.
    QTest::newRow("two replies one after the other")
        << id1 << hex("01 03 02 12 34 B5 33 01 03 02 12 34 B5 33") << true
        << SearchAnswer::Collision << 0 << none;
    // The second reply differs in one data byte, so its CRC fails, yet it still starts as the
    // asked station's reply and so proves a second sender.
    QTest::newRow("the module, then a second reply with a bad CRC")
        << id1 << hex("01 03 02 12 34 B5 33 01 03 02 12 35 B5 33") << true
        << SearchAnswer::Collision << 0 << none;
    // Two replies of station 3 overlapping on the line (ids 1234 and 1001 at 9600 8N1): the
    // framing errors swallow characters, the station byte stays.
    QTest::newRow("overlapping replies")
        << id3 << hex("03 00 00 00 42 F8") << true << SearchAnswer::Collision << 0 << none;
    // The bytes begin with a good reply, which a quiet line would have made a Module answer. As
    // the line never fell quiet, the value is dropped too and stays 0.
    QTest::newRow("a line that never fell quiet")
        << id1 << hex("01 03 02 12 34 B5 33 5A C3 11") << false << SearchAnswer::Flood << 0 << none;
}

void TestBusSearch::judge()
{
    QFETCH(Bytes, request);
    QFETCH(Bytes, received);
    QFETCH(bool, quietAfter);
    QFETCH(SearchAnswer, answer);
    QFETCH(int, value);
    QFETCH(QList<int>, others);
    const SearchReply reply = JudgeSearchReply(request, received, quietAfter);
    QCOMPARE(reply.answer, answer);
    QCOMPARE(int(reply.value), value);
    // The table has no column for the exception code, so a row that expects Exception must carry
    // code 2. The gateway rows with 0A and 0B expect Silent and do not come here.
    if (answer == SearchAnswer::Exception)
        QCOMPARE(int(reply.exceptionCode), 2);
    // Stations are gathered in the order the judge reports them, and the lists are compared whole,
    // so a missing, repeated or misplaced station fails the row.
    QList<int> named;
    for (const StationReply& other : reply.others)
        named << other.station;
    QCOMPARE(named, others);
}

void TestBusSearch::stationLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("stations");
    QTest::newRow("one") << "5" << true << QList<int>{5};
    QTest::newRow("list") << "1,5,17" << true << QList<int>{1, 5, 17};
    // Spaces around the pieces are ignored, 1-3 expands to 1, 2, 3, the second 2 is dropped, and
    // 20 moves to the end because the result is sorted.
    QTest::newRow("range and list, unordered, repeated")
        << "20, 1-3 ,2" << true << QList<int>{1, 2, 3, 20};
    QTest::newRow("edges") << "1,247" << true << QList<int>{1, 247};
    // A range that touches 0 makes the whole list invalid; it is not trimmed to 1-5. The same
    // holds at the upper end for 240-248.
    QTest::newRow("station 0 is never asked") << "0-5" << false << QList<int>{};
    QTest::newRow("beyond 247") << "240-248" << false << QList<int>{};
    QTest::newRow("backwards") << "10-2" << false << QList<int>{};
    QTest::newRow("empty") << "" << false << QList<int>{};
    QTest::newRow("empty piece") << "1,,2" << false << QList<int>{};
    QTest::newRow("words") << "all" << false << QList<int>{};
    QTest::newRow("negative") << "-1" << false << QList<int>{};
}

void TestBusSearch::stationLists()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, stations);
    const auto parsed = ParseStationList(text.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    // An invalid list has no stations to compare, and dereferencing the empty optional below would
    // be undefined.
    if (!valid)
        return;
    QList<int> got;
    // Stations come as std::uint8_t; widening them to int matches the expected column and prints
    // numbers instead of characters on a mismatch.
    for (std::uint8_t s : *parsed)
        got << s;
    QCOMPARE(got, stations);
}

// Runs the tests without creating an application object, which is enough because the functions
// under test are called directly and need no event loop.
QTEST_APPLESS_MAIN(TestBusSearch)
#include "tst_bussearch.moc"
