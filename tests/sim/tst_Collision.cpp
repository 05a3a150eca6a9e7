// What a receiver reads when modules answer at once: small cases worked out bit by bit by hand,
// and whole replies whose CRC must not survive.
#include "hexbytes.h"
#include "protocol/modbus.h"
#include "sim/Collision.h"

#include <QtTest>

using namespace vx16t;
using namespace vx16t::sim;

namespace {

using Replies = std::vector<Bytes>;

} // namespace

Q_DECLARE_METATYPE(Replies)

class TestCollision : public QObject {
    Q_OBJECT

private slots:
    void readBytes_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("nobody") << Replies{} << 0 << QByteArray();
        QTest::newRow("one reply is itself")
            << Replies{hex("01 03 02 00 FA 38 07")} << 0 << QByteArray("01 03 02 00 FA 38 07");
        QTest::newRow("one reply with parity is itself")
            << Replies{hex("01 83 02 C0 F1")} << 2 << QByteArray("01 83 02 C0 F1");
        // 00 then FF 3 bits later: the 0s of the first cover the second's start and data bits
        // 1..5; the first's stop bit meets data bits 6, 7 (1): one clean 00, the FF is lost.
        QTest::newRow("00 over FF") << Replies{hex("00"), hex("FF")} << 0 << QByteArray("00");
        // FF then 00: data reads 1 1 0 0 0 0 0 0 (03), and the stop bit meets the second's 0s: a
        // framing error, the 03 passed on; the line is back at 1 only at the second's stop bit.
        QTest::newRow("FF over 00") << Replies{hex("FF"), hex("00")} << 0 << QByteArray("03");
        // 55 twice, 8N1: first character 0 1000000 (01) with its stop bit on the second's data 0:
        // framing error; the second's last data bit 0 then starts a character of idle 1s (FF).
        QTest::newRow("55 twice") << Replies{hex("55"), hex("55")} << 0 << QByteArray("01 FF");
        // 55 twice, 8E1 (parity 0): the first character 0x01 now ends in a stop bit that meets a
        // 1 and reads clean; the second's b7 starts 0 1111111, stop on idle: FE.
        QTest::newRow("55 twice, even parity")
            << Replies{hex("55"), hex("55")} << 2 << QByteArray("01 FE");
    }

    void readBytes()
    {
        QFETCH(Replies, replies);
        QFETCH(int, parityCode);
        QFETCH(QByteArray, read);
        QCOMPARE(asHex(CollidedBytes(replies, parityCode, 0)), read);
    }

    // Replies as modules give them: to station 0 (each under its own station), and two modules
    // at one station with identical replies. The receiver must never see a right CRC.
    void crcFails_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<int>("stopCode");
        const Bytes atOne = WithCrc(hex("01 03 02 00 FA"));
        const Bytes atFive = WithCrc(hex("05 03 02 00 FB"));
        const Bytes atSeventeen = WithCrc(hex("11 03 02 01 0C"));
        const Bytes stationFive = WithCrc(hex("05 03 02 00 05"));
        const Bytes echo = WithCrc(hex("05 06 01 F4 FF F6"));
        QTest::newRow("station 0, two modules") << Replies{atOne, atFive} << 0 << 0;
        QTest::newRow("station 0, three modules") << Replies{atOne, atFive, atSeventeen} << 0 << 0;
        QTest::newRow("one station twice, same read")
            << Replies{stationFive, stationFive} << 0 << 0;
        QTest::newRow("one station twice, same echo") << Replies{echo, echo} << 0 << 0;
        QTest::newRow("one station twice, 8E1") << Replies{stationFive, stationFive} << 2 << 0;
        QTest::newRow("one station twice, 8N2") << Replies{stationFive, stationFive} << 0 << 2;
    }

    void crcFails()
    {
        QFETCH(Replies, replies);
        QFETCH(int, parityCode);
        QFETCH(int, stopCode);
        const Bytes read = CollidedBytes(replies, parityCode, stopCode);
        QVERIFY(!read.empty());
        QVERIFY2(!CheckCRC(read, FrameCount(read)), asHex(read).constData());
        for (const auto& reply : replies)
            QVERIFY(read != reply);
    }
};

QTEST_GUILESS_MAIN(TestCollision)
#include "tst_Collision.moc"
