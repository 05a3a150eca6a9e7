// Modbus TCP framing and its RTU counterpart. Expected bytes are written out by hand: the MBAP
// header from the Modbus TCP layout, the CRCs as the module's line carries them.

#include "protocol/frame.h"
#include "protocol/mbap.h"

#include <QTest>

using namespace vx16t;

// Checks the way between RTU frames and Modbus TCP in both directions. A request loses its CRC and
// gains a header in MbapOfRtuFrame; a reply is cut from the receive buffer by CutMbapAdu and gets
// a CRC again from RtuFrameOf. The remaining tables cover what happens when the stream is short,
// broken or out of step: which fault a header has, what stays in the buffer, and where the next
// usable header begins.
Q_DECLARE_METATYPE(vx16t::Bytes)
Q_DECLARE_METATYPE(vx16t::MbapCut)
Q_DECLARE_METATYPE(vx16t::MbapFault)

namespace {

// Empty text is answered before the parser is called, since the parser treats a text without bytes
// as a failure and value() would throw. A mistyped literal still throws, so it can't pass as empty
// data.
Bytes hex(const char* text)
{
    return QByteArray(text).isEmpty() ? Bytes{} : GetByteArrForHexString(text, " ").value();
}

} // namespace

class TestMbap : public QObject {
    Q_OBJECT
private slots:
    void requestOfAnRtuFrame_data()
    {
        QTest::addColumn<int>("transaction");
        QTest::addColumn<Bytes>("rtu");
        QTest::addColumn<Bytes>("mbap"); // empty: no request
        // The header is transaction 00 05, protocol 00 00 and length 00 06. The length counts the
        // station and the five bytes after it; the CRC E5 EE is dropped.
        QTest::newRow("read, station 3")
            << 5 << hex("03 03 00 1E 00 01 E5 EE") << hex("00 05 00 00 00 06 03 03 00 1E 00 01");
        // The transaction number goes out high byte first, 12 then 34, the opposite of the CRC's
        // byte order.
        QTest::newRow("station 0, transaction above 255")
            << 0x1234 << hex("00 03 00 00 00 05 84 18")
            << hex("12 34 00 00 00 06 00 03 00 00 00 05");
        QTest::newRow("write single, station 1") << 65535 << hex("01 06 01 F6 00 0F 28 00")
                                                 << hex("FF FF 00 00 00 06 01 06 01 F6 00 0F");
        QTest::newRow("wrong CRC") << 1 << hex("03 03 00 1E 00 01 E5 EF") << Bytes{};
        QTest::newRow("no function") << 1 << hex("03 40 C0") << Bytes{};
        QTest::newRow("nothing") << 1 << Bytes{} << Bytes{};
    }
    void requestOfAnRtuFrame()
    {
        QFETCH(int, transaction);
        QFETCH(Bytes, rtu);
        QFETCH(Bytes, mbap);
        const std::optional<Bytes> request = MbapOfRtuFrame(std::uint16_t(transaction), rtu);
        // A refused frame is turned into empty Bytes, so one column serves both outcomes.
        QCOMPARE(request.value_or(Bytes{}), mbap);
    }

    void tooLongForModbusTcp()
    {
        Bytes body{0x01, 0x10};
        body.resize(255, 0x00); // station and 254 bytes of PDU: one more than a PDU may hold
        // RtuFrameOf adds the CRC, so the frame has 1 + 254 + 2 = 257 bytes and is refused. After
        // pop_back it has 256 and must pass. The view is taken anew for each call because it has
        // to follow the shortened body.
        QVERIFY(!MbapOfRtuFrame(1, RtuFrameOf(body[0], ByteView(body).subspan(1))));
        body.pop_back();
        QVERIFY(MbapOfRtuFrame(1, RtuFrameOf(body[0], ByteView(body).subspan(1))));
    }

    void replyBecomesTheRtuFrame()
    {
        Bytes in = hex("00 05 00 00 00 05 03 03 02 00 03");
        MbapAdu adu;
        QCOMPARE(CutMbapAdu(in, adu), MbapCut::Frame);
        // A complete frame is taken out of the buffer, so the caller can cut again to get the next
        // one.
        QVERIFY(in.empty());
        QCOMPARE(adu.transaction, std::uint16_t{5});
        // The CRC 81 85 isn't in the TCP bytes; it is worked out anew over station and PDU.
        QCOMPARE(RtuFrameOf(adu.unit, adu.pdu), hex("03 03 02 00 03 81 85"));
    }

    void cut_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<MbapCut>("cut");
        QTest::addColumn<Bytes>("left"); // after the cut
        QTest::newRow("header cut short")
            << hex("00 05 00 00 00") << MbapCut::Incomplete << hex("00 05 00 00 00");
        // Length 5 promises 6 + 5 = 11 bytes and only nine are here. The buffer stays untouched so
        // that later bytes can be appended to it.
        QTest::newRow("PDU cut short") << hex("00 05 00 00 00 05 03 03 02") << MbapCut::Incomplete
                                       << hex("00 05 00 00 00 05 03 03 02");
        // Length 3 ends the first frame after 6 + 3 = 9 bytes. The second one must stay whole for
        // the next cut.
        QTest::newRow("two frames in one segment")
            << hex("00 01 00 00 00 03 01 83 02 00 02 00 00 00 03 01 86 02") << MbapCut::Frame
            << hex("00 02 00 00 00 03 01 86 02");
        QTest::newRow("protocol id not 0")
            << hex("00 05 00 01 00 05 03 03 02 00 03") << MbapCut::Broken
            << hex("00 05 00 01 00 05 03 03 02 00 03");
        // All seven bytes announced are present, but a length of 1 covers the station alone.
        // Waiting for more would not help, so the answer is Broken and not Incomplete.
        QTest::newRow("length without a function")
            << hex("00 05 00 00 00 01 03") << MbapCut::Broken << hex("00 05 00 00 00 01 03");
        // Length 255 is refused from the header, with eight bytes in hand, instead of waiting for
        // 261.
        QTest::newRow("length beyond 254")
            << hex("00 05 00 00 00 FF 03 03") << MbapCut::Broken << hex("00 05 00 00 00 FF 03 03");
    }
    void cut()
    {
        QFETCH(Bytes, bytes);
        QFETCH(MbapCut, cut);
        QFETCH(Bytes, left);
        MbapAdu adu;
        QCOMPARE(CutMbapAdu(bytes, adu), cut);
        QCOMPARE(bytes, left);
    }

    void headerFault_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<MbapFault>("fault");
        QTest::newRow("a header") << hex("00 05 00 00 00 05 03") << MbapFault::None;
        QTest::newRow("protocol id 1") << hex("00 05 00 01 00 05 03") << MbapFault::ProtocolId;
        QTest::newRow("length 0") << hex("00 05 00 00 00 00 03") << MbapFault::LengthTooShort;
        QTest::newRow("length 1") << hex("00 05 00 00 00 01 03") << MbapFault::LengthTooShort;
        // The length counts the station as well as the PDU, so 253 bytes of PDU make 254 the
        // largest value allowed.
        QTest::newRow("length 255") << hex("00 05 00 00 00 FF 03") << MbapFault::LengthTooLong;
        QTest::newRow("length 65535") << hex("00 05 00 00 FF FF 03") << MbapFault::LengthTooLong;
    }
    void headerFault()
    {
        QFETCH(Bytes, bytes);
        QFETCH(MbapFault, fault);
        QCOMPARE(MbapHeaderFault(bytes), fault);
    }

    void nextHeaderAfterGarbage_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("at");
        // Transaction 5 sought from the second byte on.
        QTest::newRow("garbage, then the header")
            << hex("47 45 54 20 00 05 00 00 00 05 03 03 02 00 FA") << 4;
        // The bytes 00 05 also occur at index 5, but the two after them are 03 00 and not a
        // protocol id of 0, so the search goes on to index 8.
        QTest::newRow("another transaction's header is passed over")
            << hex("47 00 04 00 00 00 05 03 00 05 00 00 00 05 03") << 8;
        // The match at index 1 has the right transaction and protocol id but a length of 0, so the
        // number alone is not enough.
        QTest::newRow("a header of transaction 5 out of step is passed over")
            << hex("47 00 05 00 00 00 00 03 00 05 00 00 00 05 03") << 8;
        // When nothing fits, the result is the size of the buffer, here 10.
        QTest::newRow("none") << hex("47 45 54 20 2F 20 48 54 54 50") << 10;
    }
    void nextHeaderAfterGarbage()
    {
        QFETCH(Bytes, bytes);
        QFETCH(int, at);
        QCOMPARE(int(FindMbapHeader(bytes, 1, 5)), at);
    }
};

QTEST_APPLESS_MAIN(TestMbap)
#include "tst_mbap.moc"
