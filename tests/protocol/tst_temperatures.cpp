// The read of the eight temperatures for any station, and the judging of its reply; expected
// bytes and CRCs worked out apart from the protocol core.

#include "protocol/temperatures.h"

#include <QTest>

using namespace vx16t;

// The test tables keep their columns in QVariant, which takes a type of our own only once it is
// declared as a metatype.
Q_DECLARE_METATYPE(vx16t::Bytes)
Q_DECLARE_METATYPE(vx16t::ReplyFault)

namespace {

// Spaces serve the reader alone and are dropped first, so "01 03" becomes the two bytes 0x01 and
// 0x03.
Bytes hex(const char* text)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return Bytes(bytes.begin(), bytes.end());
}

using Tenths = std::array<std::int16_t, reg::kChannels>;

} // namespace

class TestTemperatures : public QObject {
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void judge_data();
    void judge();
};

void TestTemperatures::request_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<Bytes>("expected");
    // The three rows differ in the first byte, the station, and in the two CRC bytes that follow
    // from it.
    QTest::newRow("station 1") << 1 << hex("01 03 00 28 00 08 C4 04");
    QTest::newRow("station 0") << 0 << hex("00 03 00 28 00 08 C5 D5");
    QTest::newRow("station 247") << 247 << hex("F7 03 00 28 00 08 D0 92");
}

void TestTemperatures::request()
{
    QFETCH(int, station);
    QFETCH(Bytes, expected);
    QCOMPARE(TemperaturesRequest(static_cast<std::uint8_t>(station)), expected);
}

void TestTemperatures::judge_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<Bytes>("reply");
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<int>("exceptionCode");
    // 25.3, -0.5, open, 100.0, 0, 0, -200.0, 0.7
    const Bytes good = hex("01 03 10 00 FD FF FB F8 00 03 E8 00 00 00 00 F8 30 00 07 F0 E5");
    // Two bytes a channel, high byte first and signed: 00 FD is 253 tenths, FF FB is -5, F8 30 is
    // -2000.
    QTest::newRow("values") << 1 << good << ReplyFault::None << 0;
    // A request to station 0 takes a reply from another station; the same mismatch with station 2
    // below is a fault.
    QTest::newRow("station 0 answered by station 1") << 0 << good << ReplyFault::None << 0;
    // The function byte comes back with its top bit set, 03 as 83, and the byte after it is the
    // exception code.
    QTest::newRow("exception") << 1 << hex("01 83 04 40 F3") << ReplyFault::Exception << 4;
    Bytes spoilt = good;
    // One bit of the second channel's high byte flips, FF to FE, while the CRC stays as it was for
    // the good reply.
    spoilt[5] ^= 0x01;
    QTest::newRow("bad CRC") << 1 << spoilt << ReplyFault::BadCrc << 0;
    // This reply carries a CRC of its own, so the station is the one thing wrong with it.
    QTest::newRow("another station")
        << 1 << hex("02 03 10 00 FD FF FB F8 00 03 E8 00 00 00 00 F8 30 00 07 B4 A1")
        << ReplyFault::WrongStation << 0;
    // Nine of the 21 bytes: the header and three channels.
    QTest::newRow("cut short") << 1 << Bytes(good.begin(), good.begin() + 9)
                               << ReplyFault::Incomplete << 0;
    // A one-register read's reply is shorter than this read's: incomplete, whatever its CRC.
    QTest::newRow("one register") << 1 << hex("01 03 02 00 FD 79 C5") << ReplyFault::Incomplete
                                  << 0;
}

void TestTemperatures::judge()
{
    QFETCH(int, station);
    QFETCH(Bytes, reply);
    QFETCH(ReplyFault, fault);
    QFETCH(int, exceptionCode);
    const TemperaturesReply judged =
        JudgeTemperatures(TemperaturesRequest(static_cast<std::uint8_t>(station)), reply);
    QCOMPARE(judged.fault, fault);
    QCOMPARE(int(judged.exceptionCode), exceptionCode);
    // Both rows without a fault use the same good reply, so one set of expected values serves
    // them.
    if (fault == ReplyFault::None)
        QCOMPARE(judged.tenths, (Tenths{253, -5, kNoReading, 1000, 0, 0, -2000, 7}));
}

QTEST_APPLESS_MAIN(TestTemperatures)
#include "tst_temperatures.moc"
