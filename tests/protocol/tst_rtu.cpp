// Reply lengths and reply checks of the RTU framing.

#include "protocol/frame.h"
#include "protocol/rtu.h"

#include <QTest>

using namespace vx16t;

// Checks how a request is addressed, how long its reply should be and whether the reply received
// belongs to it. A request built from text gives ExpectedReplyLength, ReplyLengthSoFar corrects
// that once the function byte has arrived, and CheckReply then judges the bytes and hands out
// registers or an exception code. The expected faults also fix which one is reported when several
// apply.
Q_DECLARE_METATYPE(vx16t::Bytes)
Q_DECLARE_METATYPE(vx16t::ReplyFault)

namespace {

// Appends a correct CRC, so a reply built this way can only be refused for its content. A text
// that doesn't parse makes value() throw.
Bytes frame(const char* textWithoutCrc)
{
    return FrameFromCommandText(textWithoutCrc).value();
}

// Takes the bytes as written, with no CRC added, for rows that state the CRC themselves, spoil it,
// or hold only the start of a reply.
Bytes hex(const char* text)
{
    return GetByteArrForHexString(text, " ").value();
}

} // namespace

class TestRtu : public QObject {
    Q_OBJECT
private slots:
    void frameForStation_data();
    void frameForStation();
    void expectedLength_data();
    void expectedLength();
    void exceptionShortensTheReply();
    void check_data();
    void check();
    void registersOfARead();
    void wireTime();
};

void TestRtu::frameForStation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("station");
    QTest::addColumn<Bytes>("expected");
    // Frames with their CRC as the module's documentation and the window give them.
    QTest::newRow("read all temperatures kept at 0")
        << "00 03 00 28 00 08" << 0 << hex("00 03 00 28 00 08 C5 D5");
    QTest::newRow("read CH1 at 1") << "01 03 00 28 00 01" << 1 << hex("01 03 00 28 00 01 04 02");
    // The first byte of the text gives way to the station asked for, and the CRC is worked out
    // after that: 00 becomes 01 and the frame ends in 84 0A.
    QTest::newRow("station 0 text sent to 1")
        << "00 03 00 00 00 01" << 1 << hex("01 03 00 00 00 01 84 0A");
    QTest::newRow("probe") << "05 03 00 00 00 05" << 0 << hex("00 03 00 00 00 05 84 18");
    QTest::newRow("lower-case literal") << "01 03 01 Fa 00 01" << 1 << frame("01 03 01 FA 00 01");
}

void TestRtu::frameForStation()
{
    QFETCH(QString, text);
    QFETCH(int, station);
    QFETCH(Bytes, expected);
    QCOMPARE(FrameForStation(text.toStdString(), static_cast<std::uint8_t>(station)),
             std::optional<Bytes>(expected));
}

void TestRtu::expectedLength_data()
{
    QTest::addColumn<Bytes>("request");
    QTest::addColumn<int>("length");
    // A read reply has station, function, byte count, two bytes per register and two of CRC, which
    // is 5 + 2n: 7 for one register, 15 for five, 21 for eight.
    QTest::newRow("read one") << frame("01 03 00 28 00 01") << 7;
    QTest::newRow("read eight") << frame("00 03 00 28 00 08") << 21;
    QTest::newRow("probe, five registers") << frame("00 03 00 00 00 05") << 15;
    QTest::newRow("write one") << frame("01 06 01 F4 FF F6") << 8;
    // The reply to a write has eight bytes however many registers were written, because it doesn't
    // send the values of a block back.
    QTest::newRow("write eight")
        << frame("01 10 01 F4 00 08 10 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6") << 8;
    // A length of 0 means that no reply length can be given, either for the function or because
    // the request is too short.
    QTest::newRow("function 04 is not ours") << frame("01 04 00 28 00 01") << 0;
    QTest::newRow("too short to be a request") << frame("01 03 00 28") << 0;
}

void TestRtu::expectedLength()
{
    QFETCH(Bytes, request);
    QFETCH(int, length);
    QCOMPARE(ExpectedReplyLength(request), static_cast<std::size_t>(length));
    // With nothing received yet, the length so far has to agree with the one worked out from the
    // request.
    QCOMPARE(ReplyLengthSoFar(request, {}), static_cast<std::size_t>(length));
}

void TestRtu::exceptionShortensTheReply()
{
    const Bytes request = frame("00 03 00 28 00 08");
    // The station byte alone tells nothing about the kind of reply, so the full 21 bytes are still
    // expected.
    QCOMPARE(ReplyLengthSoFar(request, hex("01")), std::size_t{21});
    QCOMPARE(ReplyLengthSoFar(request, hex("01 03")), std::size_t{21});
    // 83 is function 03 with the top bit set, which marks an exception. Without the shorter length
    // a reader would go on waiting for 21 bytes that never come.
    QCOMPARE(ReplyLengthSoFar(request, hex("01 83")), kExceptionReplyLength);
}

void TestRtu::check_data()
{
    QTest::addColumn<Bytes>("request");
    QTest::addColumn<Bytes>("reply");
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<int>("exceptionCode");

    const Bytes readAll1 = frame("01 03 00 28 00 08");
    const Bytes readAll0 = frame("00 03 00 28 00 08");
    const Bytes good1 = hex("01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 6E D0");
    Bytes badCrc = good1;
    // One row spoils the CRC and the other the data, FA to BA at index 4. Both must end as BadCrc,
    // with no registers handed out.
    badCrc.back() ^= 0x01;
    Bytes flippedData = good1;
    flippedData[4] ^= 0x40;

    QTest::newRow("good block") << readAll1 << good1 << ReplyFault::None << 0;
    // A request to station 0 accepts an answer from any station, here 7.
    QTest::newRow("station 0 takes any station")
        << readAll0 << frame("07 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << ReplyFault::None << 0;
    // The lambda is called on the spot to build the reply with one byte too many, 22 instead of
    // 21. The CRC has to be looked for at the expected length and not at the end of the data.
    QTest::newRow("extra bytes after the reply are not part of it") << readAll1 << [&] {
        Bytes b = good1;
        b.push_back(0x55);
        return b;
    }() << ReplyFault::None << 0;
    QTest::newRow("CRC byte changed") << readAll1 << badCrc << ReplyFault::BadCrc << 0;
    QTest::newRow("data byte changed") << readAll1 << flippedData << ReplyFault::BadCrc << 0;
    QTest::newRow("one byte short")
        << readAll1 << Bytes(good1.begin(), good1.end() - 1) << ReplyFault::Incomplete << 0;
    QTest::newRow("nothing") << readAll1 << Bytes{} << ReplyFault::Incomplete << 0;
    QTest::newRow("wrong station")
        << readAll1 << frame("02 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << ReplyFault::WrongStation << 0;
    // The station is judged first: an exception from station 2 says nothing about a request to
    // station 1.
    QTest::newRow("wrong station beats exception")
        << readAll1 << frame("02 83 02") << ReplyFault::WrongStation << 0;
    QTest::newRow("illegal data address")
        << readAll1 << hex("01 83 02 C0 F1") << ReplyFault::Exception << 2;
    QTest::newRow("exception at station 0")
        << readAll0 << frame("01 83 04") << ReplyFault::Exception << 4;
    // The exception code stays 0 here, since a code from a damaged frame must not be reported.
    QTest::newRow("exception with a bad CRC")
        << readAll1 << hex("01 83 02 C0 F2") << ReplyFault::BadCrc << 0;
    // 86 belongs to function 06 while the request was a read, so it doesn't count as an exception
    // to this request.
    QTest::newRow("exception of another function")
        << readAll1 << frame("01 86 02") << ReplyFault::WrongFunction << 0;
    QTest::newRow("function 04 answer")
        << readAll1 << frame("01 04 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << ReplyFault::WrongFunction << 0;
    // The count says 14 but 16 data bytes follow. The total stays at 21 and the CRC is right,
    // which leaves the byte count as the only thing wrong.
    QTest::newRow("byte count of seven registers")
        << readAll1 << frame("01 03 0E 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << ReplyFault::WrongByteCount << 0;
    QTest::newRow("single read, good")
        << frame("01 03 00 28 00 01") << hex("01 03 02 00 FA 38 07") << ReplyFault::None << 0;
    QTest::newRow("single read, byte count 4")
        << frame("01 03 00 28 00 01") << frame("01 03 04 00 FA") << ReplyFault::WrongByteCount << 0;
    QTest::newRow("write echo") << frame("01 06 01 F4 FF F6") << frame("01 06 01 F4 FF F6")
                                << ReplyFault::None << 0;
    QTest::newRow("write echo with another value")
        << frame("01 06 01 F4 FF F6") << frame("01 06 01 F4 00 00") << ReplyFault::WrongEcho << 0;
    QTest::newRow("write echo of another register")
        << frame("01 06 01 F4 FF F6") << frame("01 06 01 F5 FF F6") << ReplyFault::WrongEcho << 0;
    // The answer to a block write repeats only the start register and the count, so those are the
    // fields compared with the request.
    QTest::newRow("block write answer")
        << frame("01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07")
        << frame("01 10 02 58 00 08") << ReplyFault::None << 0;
    QTest::newRow("block write answer with another count")
        << frame("01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07")
        << frame("01 10 02 58 00 07") << ReplyFault::WrongEcho << 0;
    QTest::newRow("illegal value for a write")
        << frame("01 06 00 1F 00 0C") << frame("01 86 03") << ReplyFault::Exception << 3;
}

void TestRtu::check()
{
    QFETCH(Bytes, request);
    QFETCH(Bytes, reply);
    QFETCH(ReplyFault, fault);
    QFETCH(int, exceptionCode);
    const ReplyCheck result = CheckReply(request, reply);
    QCOMPARE(result.fault, fault);
    QCOMPARE(int(result.exceptionCode), exceptionCode);
    // A refused reply must carry no registers, so values from a bad frame can't reach a caller
    // that overlooks the fault.
    if (fault != ReplyFault::None)
        QVERIFY(result.registers.empty());
}

void TestRtu::registersOfARead()
{
    const ReplyCheck result =
        CheckReply(frame("01 03 00 28 00 08"),
                   hex("01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 6E D0"));
    // Registers arrive high byte first: 00 FA is 250 and 01 00 is 256. The last two values go past
    // 255 and would show exchanged or lost high bytes.
    const std::vector<std::uint16_t> expected{250, 251, 252, 253, 254, 255, 256, 257};
    QCOMPARE(result.registers, expected);
}

void TestRtu::wireTime()
{
    // 29 bytes of 10 bits: 290 bits, 30.208 ms at 9600, 2.517 ms at 115200.
    QCOMPARE(WireTimeMicros(29, 9600), std::int64_t{30208});
    // The fraction is dropped: 290 bits at 115200 take 2517.36 microseconds.
    QCOMPARE(WireTimeMicros(29, 115200), std::int64_t{2517});
    // A rate of 0 gives no wire time and must not lead to a division by zero.
    QCOMPARE(WireTimeMicros(8, 0), std::int64_t{0});
}

QTEST_APPLESS_MAIN(TestRtu)
#include "tst_rtu.moc"
