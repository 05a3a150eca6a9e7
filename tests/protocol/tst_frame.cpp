// Frame text and CRC-16/MODBUS.

#include "protocol/frame.h"

#include <QTest>

using namespace vx16t;

namespace {

// Feeds hand-written bytes and texts through the CRC, hex text and command text functions and
// compares the results with fixed values. Qt Test runs a slot once per row of the slot with the
// same name plus _data, and QFETCH reads the row's columns by name and type. Inputs given as bytes
// are built without the parser under test. Frames are mostly compared as text, so those checks
// also rest on GetHEXString, which has rows of its own.
Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

QString hex(const Bytes& b)
{
    return QString::fromStdString(GetHEXString(b));
}

} // namespace

// QTest keeps row values in QVariant, so addColumn and QFETCH need Bytes registered as a metatype.
// The macro has to stand at global scope, ahead of the first use in a table.
Q_DECLARE_METATYPE(vx16t::Bytes)

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void crc_data();
    void crc();
    void crcWrittenIntoTheFrameItself();
    void checkCrc_data();
    void checkCrc();
    void hexString_data();
    void hexString();
    void parseHex_data();
    void parseHex();
    void parseHexFails_data();
    void parseHexFails();
    void roundTrip_data();
    void roundTrip();
    void frameFromCommandText_data();
    void frameFromCommandText();
};

void TestFrame::crc_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<int>("nums");
    QTest::addColumn<int>("crcL");
    QTest::addColumn<int>("crcH");

    // The CRC here is 0x4B37. The columns hold the low byte first, 37 then 4B, which is also the
    // order in which the two bytes follow a frame.
    QTest::newRow("check value 123456789")
        << Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'} << 9 << 0x37 << 0x4B;
    QTest::newRow("read one register")
        << bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}) << 6 << 0x84 << 0x0A;
    QTest::newRow("probe") << bytesOf({0x00, 0x03, 0x00, 0x00, 0x00, 0x05}) << 6 << 0x84 << 0x18;
    QTest::newRow("read all temperatures")
        << bytesOf({0x00, 0x03, 0x00, 0x28, 0x00, 0x08}) << 6 << 0xC5 << 0xD5;
    // With no bytes to cover, the CRC keeps its start value 0xFFFF. A negative count gives the
    // same result as 0 and must not turn into a huge unsigned length.
    QTest::newRow("nums 0") << bytesOf({0x01, 0x02}) << 0 << 0xFF << 0xFF;
    QTest::newRow("nums negative") << bytesOf({0x01, 0x02}) << -5 << 0xFF << 0xFF;
    QTest::newRow("empty") << Bytes{} << 0 << 0xFF << 0xFF;
    // Only the first six bytes count, so the trailing 99 98 leave the result at 84 0A, the same as
    // in the row without them.
    QTest::newRow("leading bytes only")
        << bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x99, 0x98}) << 6 << 0x84 << 0x0A;
    // A count of 100 over six bytes stops at the end of the data and gives the CRC of those six.
    QTest::newRow("nums beyond the data covers the data")
        << bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}) << 100 << 0x84 << 0x0A;
}

void TestFrame::crc()
{
    QFETCH(Bytes, data);
    QFETCH(int, nums);
    QFETCH(int, crcL);
    QFETCH(int, crcH);
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    GetCRC(data, static_cast<std::int16_t>(nums), low, high);
    QCOMPARE(int(low), crcL);
    QCOMPARE(int(high), crcH);
}

void TestFrame::crcWrittenIntoTheFrameItself()
{
    // The two outputs are elements of the vector being summed. The count of 6 keeps them out of
    // the sum, so storing the low byte at index 6 and the high byte at index 7 completes the frame
    // in place.
    Bytes frame = bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
    GetCRC(frame, 6, frame[6], frame[7]);
    QCOMPARE(hex(frame), QStringLiteral("01 03 00 00 00 01 84 0A"));
}

void TestFrame::checkCrc_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<int>("nums");
    QTest::addColumn<bool>("ok");

    const Bytes good = bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A});
    QTest::newRow("good") << good << 8 << true;
    QTest::newRow("crc bytes exchanged")
        << bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x84}) << 8 << false;
    // Flips one bit in each of the eight bytes in turn, so damage to the six body bytes and damage
    // to the two CRC bytes both have to be noticed.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes changed = good;
        changed[i] ^= 0x10;
        QTest::addRow("byte %zu changed", i) << changed << 8 << false;
    }
    QTest::newRow("nums 0") << good << 0 << false;
    QTest::newRow("nums 1") << good << 1 << false;
    // FF FF is the CRC of no bytes at all, so a plain comparison would accept this pair. The check
    // must refuse it, because a frame needs at least one byte ahead of its CRC.
    QTest::newRow("nums 2 over FF FF") << bytesOf({0xFF, 0xFF}) << 2 << false;
    // The shortest input that passes: one byte, 01, followed by its CRC 0x807E, low byte first.
    QTest::newRow("three bytes") << bytesOf({0x01, 0x7E, 0x80}) << 3 << true;
    // Unlike GetCRC, which cuts a too large count down to the data, CheckCRC answers false when
    // asked for nine bytes of eight.
    QTest::newRow("nums beyond the data") << good << 9 << false;
    QTest::newRow("reply CH1 25.0")
        << bytesOf({0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07}) << 7 << true;
}

void TestFrame::checkCrc()
{
    QFETCH(Bytes, data);
    QFETCH(int, nums);
    QFETCH(bool, ok);
    // The copy is compared after the call, to show that checking a frame leaves its bytes as they
    // were.
    const Bytes before = data;
    QCOMPARE(CheckCRC(data, static_cast<std::int16_t>(nums)), ok);
    QCOMPARE(data, before);
}

void TestFrame::hexString_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<QString>("text");
    // Two upper-case digits for each byte, with single spaces between them and none at the end.
    QTest::newRow("three bytes") << bytesOf({0x0A, 0xFF, 0x00}) << "0A FF 00";
    QTest::newRow("one byte") << bytesOf({0x05}) << "05";
    QTest::newRow("empty") << Bytes{} << "";
    QTest::newRow("frame") << bytesOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A})
                           << "01 03 00 00 00 01 84 0A";
}

void TestFrame::hexString()
{
    QFETCH(Bytes, data);
    QFETCH(QString, text);
    QCOMPARE(hex(data), text);
}

void TestFrame::parseHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<Bytes>("bytes");

    // Spaces at either end are dropped before the text is split, and digits are taken in both
    // cases.
    QTest::newRow("leading space, lower case") << " 03 01 Fa 00 01"
                                               << " " << bytesOf({0x03, 0x01, 0xFA, 0x00, 0x01});
    QTest::newRow("trailing space") << "03 01 Fa 00 01 "
                                    << " " << bytesOf({0x03, 0x01, 0xFA, 0x00, 0x01});
    QTest::newRow("spaces both ends") << "   0A   "
                                      << " " << bytesOf({0x0A});
    // A piece is judged by its value and not by its width: A, 0A and 00A are all 10.
    QTest::newRow("leading zeros and single digits") << "0A A 00A"
                                                     << " " << bytesOf({0x0A, 0x0A, 0x0A});
    QTest::newRow("FF") << "FF ff"
                        << " " << bytesOf({0xFF, 0xFF});
    QTest::newRow("other delimiter") << "01,02,FF"
                                     << "," << bytesOf({0x01, 0x02, 0xFF});
    QTest::newRow("delimiter of two characters") << "01::02"
                                                 << "::" << bytesOf({0x01, 0x02});
}

void TestFrame::parseHex()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(Bytes, bytes);
    const auto parsed = GetByteArrForHexString(text.toStdString(), delimiter.toStdString());
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, bytes);
}

void TestFrame::parseHexFails_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "   ";
    // Inside the text spaces are not merged. The second one leaves an empty piece between 01 and
    // 02, and that fails the whole text.
    QTest::newRow("two spaces between pieces") << "01  02";
    // 100 is 256, one more than a byte can hold. The text is refused, not cut down to 00.
    QTest::newRow("three digits above FF") << "01 100";
    QTest::newRow("letter beyond F") << "01 0G";
    QTest::newRow("tab inside") << "01\t02";
    // Signs and the 0x prefix are forms that the usual library number parsers accept, so these two
    // rows fail if the function hands its pieces to one unchecked.
    QTest::newRow("sign") << "-1";
    QTest::newRow("0x prefix") << "0x10";
    QTest::newRow("tab at the end is not trimmed") << "01 02\t";
    // The first digit of the second piece is a full-width zero. toStdString turns it into three
    // UTF-8 bytes, none of which is a hex digit.
    QTest::newRow("non-ASCII") << "01 ０2";
}

void TestFrame::parseHexFails()
{
    QFETCH(QString, text);
    QVERIFY(!GetByteArrForHexString(text.toStdString(), " ").has_value());
}

void TestFrame::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("literal with lower case") << "01 03 01 Fa 00 01";
    QTest::newRow("every digit") << "01 23 45 67 89 ab cd ef AB CD EF";
    QTest::newRow("one byte") << "7f";
}

void TestFrame::roundTrip()
{
    QFETCH(QString, text);
    const auto parsed = GetByteArrForHexString(text.toStdString(), " ");
    QVERIFY(parsed.has_value());
    // Upper-casing is the only difference allowed, so a new row must use two digits per byte and
    // single spaces, or the texts differ although the bytes agree.
    QCOMPARE(hex(*parsed), text.toUpper());
}

void TestFrame::frameFromCommandText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame");
    QTest::newRow("probe") << "00 03 00 00 00 05"
                           << "00 03 00 00 00 05 84 18";
    QTest::newRow("read all temperatures") << "00 03 00 28 00 08"
                                           << "00 03 00 28 00 08 C5 D5";
    QTest::newRow("read CH1 at station 1") << "01 03 00 28 00 01"
                                           << "01 03 00 28 00 01 04 02";
    QTest::newRow("format error") << "01 0G"
                                  << "";
}

void TestFrame::frameFromCommandText()
{
    QFETCH(QString, text);
    QFETCH(QString, frame);
    const auto built = FrameFromCommandText(text.toStdString());
    // A text that gives no frame becomes a null QString here, so the optional is never
    // dereferenced when it holds nothing.
    QCOMPARE(built ? hex(*built) : QString(), frame);
}

// Runs the tests without an application object, so none may depend on an event loop. The moc file
// included after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
