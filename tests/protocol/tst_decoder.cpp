// The reply decoder and the exchange's verdict on a reception.

#include "protocol/decoder.h"
#include "protocol/exchange.h"
#include "protocol/frame.h"

#include <QStringList>
#include <QTest>

using namespace vx16t;

namespace {

// A reply frame from its bytes before the CRC; the decoder never reads the CRC.
Bytes reply(const char* text)
{
    // The CRC is appended so that the frame has its real length. value() throws when the text
    // gives no frame, which keeps a mistyped row from passing as an empty reply.
    return FrameFromCommandText(text).value();
}

// "CH1=25;bt=#8": the updates in their order; "!outside" for a code outside its list.
QString describe(const DecodedReply& decoded)
{
    // Turns a decoded reply into one line of text, so a row can check fields, values and order in
    // a single comparison.
    QStringList items;
    for (const FieldUpdate& u : decoded.updates) {
        const QString name = QString::fromUtf8(FieldName(u.field).data(),
                                               static_cast<qsizetype>(FieldName(u.field).size()));
        // A list field carries its result in selection and any other field in text, so the kind of
        // field decides which member is read.
        items << (IsList(u.field) ? name + "=#" + QString::number(u.selection)
                                  : name + "=" + QString::fromStdString(u.text));
    }
    // The mark goes last whichever channel caused it; it tells that some code was unknown, not
    // which one.
    if (decoded.codeOutsideList)
        items << QStringLiteral("!outside");
    return items.join(';');
}

} // namespace

Q_DECLARE_METATYPE(vx16t::Bytes)

class TestDecoder : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void exceptionReplyFillsNothing_data();
    void exceptionReplyFillsNothing();
    void tenthsText_data();
    void tenthsText();
    void valueText_data();
    void valueText();
    void byteToInteger();
    void reception_data();
    void reception();
};

void TestDecoder::decode_data()
{
    // The kind of the request being answered. The reply does not say which registers it holds, so
    // the kind alone decides which fields are filled.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QString>("updates");

    // 00 FA is 250 tenths, shown as 25 without a decimal.
    QTest::newRow("CH1 25") << 2 << Bytes{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07} << "CH1=25";
    // The byte count 10 is hexadecimal for 16, two bytes for each channel.
    QTest::newRow("all eight temperatures")
        << 6 << reply("01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << "CH1=25;CH2=25.1;CH3=25.2;CH4=25.3;CH5=25.4;CH6=25.5;CH7=25.6;CH8=25.7";
    // F8 00 in a temperature register marks an open channel, so the error text is shown and not
    // -204.8.
    QTest::newRow("open channel") << 2 << reply("01 03 02 F8 00") << "CH1=错误";
    // An open channel takes just its own field; the channels after it are still decoded from their
    // own bytes.
    QTest::newRow("open channel in a block")
        << 6 << reply("01 03 10 00 FA F8 00 00 FC 00 FD 00 FE 00 FF 01 00 01 01")
        << "CH1=25;CH2=错误;CH3=25.2;CH4=25.3;CH5=25.4;CH6=25.5;CH7=25.6;CH8=25.7";
    // The same bytes in an offset register are an ordinary value: -2048 tenths.
    QTest::newRow("offset has no error mark") << 31 << reply("01 03 02 F8 00") << "just1=-204.8";
    QTest::newRow("CH2 -0.5") << 3 << reply("01 03 02 FF FB") << "CH2=-0.5";
    QTest::newRow("CH4 0") << 5 << reply("01 03 02 00 00") << "CH4=0";
    QTest::newRow("CH5 from kind 11") << 11 << reply("01 03 02 01 00") << "CH5=25.6";
    // The lowest signed value is still a temperature; the open channel mark is F8 00 alone among
    // these rows.
    QTest::newRow("CH8 from kind 14") << 14 << reply("01 03 02 80 00") << "CH8=-3276.8";
    QTest::newRow("module temperature") << 8 << reply("01 03 02 00 EB") << "NtcTemp=23.5";
    QTest::newRow("module temperature open") << 8 << reply("01 03 02 F8 00") << "NtcTemp=错误";
    QTest::newRow("offset CH8 at the top") << 38 << reply("01 03 02 7F FF") << "just8=3276.7";
    QTest::newRow("all offsets")
        << 39 << reply("01 03 10 FF F6 00 0F 00 7F FF 80 00 02 00 0C FF FE 00 00")
        << "just1=-1;just2=1.5;just3=12.7;just4=-12.8;just5=0.2;just6=1.2;just7=-0.2;just8=0";
    // Addresses and identifiers are read as unsigned, so FF FF is 65535 and not -1.
    QTest::newRow("module address unsigned") << 9 << reply("01 03 02 FF FF") << "fhGPRSaddr=65535";
    QTest::newRow("random id") << 15 << reply("01 03 02 00 0A") << "random_ID=10";
    QTest::newRow("baud code 8 is selected, the window turns it into 9600")
        << 10 << reply("01 03 02 00 08") << "bt=#8";
    // An unknown code produces no update for the field, so the list is not given an index it
    // lacks.
    QTest::newRow("baud code 12 is not in the list") << 10 << reply("01 03 02 00 0C") << "!outside";
    // 01 03 is taken as 3 because the high byte is ignored. A single type read is stricter: it
    // takes the whole register, so 01 02 is 258 and lies outside its list.
    QTest::newRow("baud code uses the low byte only") << 10 << reply("01 03 02 01 03") << "bt=#3";
    QTest::newRow("stop code 3 is not in the list") << 50 << reply("01 03 02 00 03") << "!outside";
    QTest::newRow("stop code 2") << 50 << reply("01 03 02 00 02") << "usart_stop=#2";
    QTest::newRow("parity code 1") << 51 << reply("01 03 02 00 01") << "usart_PS=#1";
    QTest::newRow("type N") << 20 << reply("01 03 02 00 07") << "Array_type_CH1=#7";
    QTest::newRow("type 0x0102 is not in the list") << 20 << reply("01 03 02 01 02") << "!outside";
    QTest::newRow("type CH8 from kind 27") << 27 << reply("01 03 02 00 03") << "Array_type_CH8=#3";
    // In a block, types use the low byte only, so CH1's 01 02 selects entry 2. CH5's code 8 is
    // past the list: its update is missing, the later channels are still filled, and the mark
    // follows at the end.
    QTest::newRow("all types, high bytes unused")
        << 28 << reply("01 03 10 01 02 00 01 00 00 00 07 00 08 00 03 00 04 00 05")
        << "Array_type_CH1=#2;Array_type_CH2=#1;Array_type_CH3=#0;Array_type_CH4=#7;"
           "Array_type_CH6=#3;Array_type_CH7=#4;Array_type_CH8=#5;!outside";
    // A block that ends early fills the channels whose bytes it carries; the CRC is no data.
    QTest::newRow("block ends early") << 6 << reply("01 03 04 00 FA 00 FB") << "CH1=25;CH2=25.1";
    QTest::newRow("block of one register") << 6 << reply("01 03 02 00 FA") << "CH1=25";
    // The count of 2 covers one register, so 00 0A fills just1 and 00 0B is left alone.
    QTest::newRow("byte count shorter than the bytes")
        << 39 << reply("01 03 02 00 0A 00 0B") << "just1=1";
    // Nothing lies between the count and the CRC, and the CRC bytes must not be taken for a
    // register.
    QTest::newRow("byte count zero") << 2 << reply("01 03 00") << "";
    QTest::newRow("three bytes") << 2 << Bytes{0x01, 0x7E, 0x80} << "";
    // With its CRC this frame is four bytes long, so the place of the byte count is held by the
    // first CRC byte, which must not be read as a count.
    QTest::newRow("four bytes") << 6 << reply("01 03") << "";
    // Kind 0 and codes no request uses fill nothing.
    QTest::newRow("echo of a write under kind 0") << 0 << reply("01 06 01 F4 FF F6") << "";
    QTest::newRow("kind 1") << 1 << reply("01 03 02 00 FA") << "";
    QTest::newRow("kind 7") << 7 << reply("01 03 02 00 FA") << "";
    QTest::newRow("kind 40") << 40 << reply("01 03 02 00 FA") << "";
    QTest::newRow("scan kind") << -1 << reply("01 03 02 00 FA") << "";
    // A read answered with another function code carries no registers.
    QTest::newRow("write echo under a read kind") << 31 << reply("01 06 01 F4 FF F6") << "";
    // Function 04 lays out its reply exactly as 03 does; it is the function code that rules it
    // out.
    QTest::newRow("function 04 under a read kind") << 2 << reply("01 04 02 00 FA") << "";
}

void TestDecoder::decode()
{
    QFETCH(int, kind);
    QFETCH(Bytes, frame);
    QFETCH(QString, updates);
    const DecodedReply decoded = DecodeReply(frame, kind);
    QCOMPARE(describe(decoded), updates);
    // None of these rows is an exception reply, not even those that fill nothing, so the code must
    // stay empty.
    QVERIFY(!decoded.exceptionCode.has_value());
}

void TestDecoder::exceptionReplyFillsNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<int>("code");
    QTest::newRow("illegal data address under kind 2")
        << 2 << Bytes{0x01, 0x83, 0x02, 0xC0, 0xF1} << 2;
    // A block read meets the same short reply, and none of its eight fields may be filled.
    QTest::newRow("illegal data address under kind 6")
        << 6 << Bytes{0x01, 0x83, 0x02, 0xC0, 0xF1} << 2;
    // 86 is function 06 with its top bit set. Kind 0 fills no field, but the exception code is
    // still reported, so a refused write can be told from an accepted one.
    QTest::newRow("illegal value for a write") << 0 << reply("01 86 03") << 3;
    QTest::newRow("illegal function") << 39 << reply("01 83 01") << 1;
}

void TestDecoder::exceptionReplyFillsNothing()
{
    QFETCH(int, kind);
    QFETCH(Bytes, frame);
    QFETCH(int, code);
    const DecodedReply decoded = DecodeReply(frame, kind);
    QVERIFY(decoded.updates.empty());
    // Comparing with a filled optional also fails when no code was found.
    QCOMPARE(decoded.exceptionCode, std::optional<std::uint8_t>(static_cast<std::uint8_t>(code)));
}

void TestDecoder::tenthsText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("253") << 253 << "25.3";
    // A zero tenth is dropped together with its point, whereas ValueText writes the same value as
    // 25.0.
    QTest::newRow("250") << 250 << "25";
    QTest::newRow("5") << 5 << "0.5";
    // The sign needs care here: -5 / 10 is 0 in whole numbers, which has lost the minus.
    QTest::newRow("-5") << -5 << "-0.5";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("1000") << 1000 << "100";
    QTest::newRow("-10") << -10 << "-1";
    QTest::newRow("32767") << 32767 << "3276.7";
    QTest::newRow("-32768") << -32768 << "-3276.8";
}

void TestDecoder::tenthsText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(TenthsText(value)), text);
}

void TestDecoder::valueText_data()
{
    // "-" stands for no text: the caller says an unknown code or an open channel its own way.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    // Stores the kind as int, so ValueKind needs no metatype; valueText() casts it back.
    const auto row = [](const char* name, ValueKind kind, int raw, const char* text) {
        QTest::newRow(name) << int(kind) << raw << QString::fromUtf8(text);
    };
    row("temperature", ValueKind::Temperature, 253, "25.3");
    row("whole temperature", ValueKind::Temperature, 250, "25.0");
    // The register arrives unsigned, as 65531, and is read as signed: -5 tenths.
    row("below zero", ValueKind::Temperature, 0xFFFB, "-0.5");
    // The open channel mark applies to temperatures; the next row gives the same register as
    // Tenths and gets a number.
    row("open channel", ValueKind::Temperature, 0xF800, "-");
    row("offset -204.8 is a value", ValueKind::Tenths, 0xF800, "-204.8");
    row("station", ValueKind::Unsigned, 247, "247");
    row("identifier above 32767", ValueKind::Unsigned, 0xFFFF, "65535");
    row("9600", ValueKind::BaudCode, 5, "9600");
    // Code 0 can be selected in the list but stands for no rate, so it yields no text, like a code
    // past the end.
    row("rate code without a rate", ValueKind::BaudCode, 0, "-");
    row("rate code past the list", ValueKind::BaudCode, 12, "-");
    row("1.5 stop bits", ValueKind::StopCode, 1, "1.5");
    row("2 stop bits", ValueKind::StopCode, 2, "2");
    row("stop code past the list", ValueKind::StopCode, 3, "-");
    row("even", ValueKind::ParityCode, 2, "EVEN");
    row("parity code past the list", ValueKind::ParityCode, 3, "-");
    // Codes follow the order of the type list, K, J, R, S, T, E, B, N, counted from 0.
    row("type N", ValueKind::TypeCode, 7, "N");
    row("type code past the list", ValueKind::TypeCode, 8, "-");
}

void TestDecoder::valueText()
{
    QFETCH(int, kind);
    QFETCH(int, raw);
    QFETCH(QString, text);
    const std::optional<std::string> shown =
        ValueText(static_cast<ValueKind>(kind), static_cast<std::uint16_t>(raw));
    // An empty result is turned into the table's dash, so rows with and without text share one
    // comparison.
    QCOMPARE(shown ? QString::fromStdString(*shown) : QStringLiteral("-"), text);
}

void TestDecoder::byteToInteger()
{
    // The function writes its result into this variable by reference; it is reused, so each call
    // must replace the earlier value.
    float nums = 0;
    // The high byte comes first. The result is the plain signed number, not yet divided by ten.
    byte_to_Integer(nums, 0x7F, 0xFF);
    QCOMPARE(nums, 32767.0F);
    byte_to_Integer(nums, 0x80, 0x00);
    QCOMPARE(nums, -32768.0F);
    byte_to_Integer(nums, 0xFF, 0xFF);
    QCOMPARE(nums, -1.0F);
    // The open channel mark has no special meaning at this level and is converted like any other
    // value.
    byte_to_Integer(nums, 0xF8, 0x00);
    QCOMPARE(nums, -2048.0F);
}

void TestDecoder::reception_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("updates");

    // Fewer than two bytes cannot even hold a CRC, so this verdict comes before any CRC check.
    QTest::newRow("nothing") << Bytes{} << int(Verdict::TooShort) << "";
    QTest::newRow("one stray byte") << Bytes{0x00} << int(Verdict::TooShort) << "";
    // FFFF is also the start value of CRC-16/MODBUS and so the CRC of no bytes at all. Two such
    // bytes must still not be accepted as an empty frame.
    QTest::newRow("two bytes") << Bytes{0xFF, 0xFF} << int(Verdict::BadCrc) << "";
    QTest::newRow("good reply") << Bytes{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07}
                                << int(Verdict::Accepted) << "CH1=25";
    // The data changed from FA to FB while the CRC stayed, and a refused reception must not fill
    // CH1 with 25.1.
    QTest::newRow("one byte changed")
        << Bytes{0x01, 0x03, 0x02, 0x00, 0xFB, 0x38, 0x07} << int(Verdict::BadCrc) << "";
    Bytes twoReplies{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07};
    twoReplies.insert(twoReplies.end(), twoReplies.begin(), twoReplies.end());
    // Both halves are good replies, but the reception is judged as one frame, so neither of them
    // is decoded.
    QTest::newRow("two replies in one reception") << twoReplies << int(Verdict::BadCrc) << "";
}

void TestDecoder::reception()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, verdict);
    QFETCH(QString, updates);
    // The rows all use kind 2, the read of CH1, so an accepted reception can fill no other field.
    const Reception r = JudgeReception(bytes, 2);
    QCOMPARE(int(r.verdict), verdict);
    // Checked for refused receptions too: their updates must be empty, so bytes with a bad CRC
    // never reach a field.
    QCOMPARE(describe(r.decoded), updates);
}

// The decoder and the verdict work on bytes in memory, so no application object is created.
QTEST_APPLESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
