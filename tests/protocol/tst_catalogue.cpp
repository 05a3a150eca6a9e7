// The request catalogue: every button's kind, blanked fields and exact frame, against frames whose
// CRC was worked out with an independent table-driven CRC-16/MODBUS.

#include "protocol/catalogue.h"
#include "protocol/frame.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <set>
#include <variant>

using namespace vx16t;

namespace {

// The field values every row starts from; a row's overrides follow "Field=text;List=#index".
FieldValues standardFields()
{
    FieldValues f;
    f.setText(Field::Slaveaddr, "1");
    // Too large for a station, so a row for Command21, which writes this field, must override it.
    // The other buttons run with it as it stands.
    f.setText(Field::fhGPRSaddr, "300");
    // Lists are set by index, not by text, and the index is what goes on the line: entry 11 shows
    // up as 00 0B in the frame of Command6.
    f.select(Field::bt, 11);
    f.select(Field::usart_stop, 2);
    f.select(Field::usart_PS, 1);
    // Chosen to cover both signs, ties and the upper limit once multiplied by ten: 0.25 gives 2.5
    // and goes to 2, 1.25 gives 12.5 and goes to 12, -0.25 goes to -2, and 3276.7 gives 32767, the
    // largest signed 16-bit value.
    const char* offsets[] = {"-1", "1.5", "12.7", "-12.8", "0.25", "1.25", "-0.25", "3276.7"};
    for (int i = 0; i < 8; ++i) {
        f.setText(OffsetField(i), offsets[i]);
        // A different type for each channel, so a block frame with two channels swapped cannot
        // match.
        f.select(TypeField(i), i); // K, J, R, S, T, E, B, N
    }
    return f;
}

FieldValues withOverrides(const QString& overrides)
{
    // Starting from the standard values lets a row name just the fields that matter to it.
    FieldValues f = standardFields();
    // An empty override string would otherwise split into one empty item, which would go on to the
    // field lookup as a name.
    for (const QString& item : overrides.split(';', Qt::SkipEmptyParts)) {
        // Splits at the first equals sign. The value is not trimmed, so "Slaveaddr= 10 " hands the
        // spaces to the code under test.
        const auto eq = item.indexOf('=');
        const auto field = FieldFromName(item.left(eq).toStdString());
        // A misspelt field name aborts the run. Skipping it would leave the standard value in
        // place and the row would test something else.
        if (!field)
            qFatal("unknown field in test row: %s", qPrintable(item));
        const QString value = item.mid(eq + 1);
        // A leading # marks a list index, and #-1 clears the selection. A text value therefore
        // cannot start with #, and digits must follow it, since toInt() turns anything unreadable
        // into 0.
        if (value.startsWith('#'))
            f.select(*field, value.mid(1).toInt());
        else
            f.setText(*field, value.toStdString());
    }
    return f;
}

// The command text carries no CRC; FrameFromCommandText appends it, so the expected frames below
// cover the text and the CRC together. A text that gives no frame becomes a marker that no
// expected frame equals, and the mismatch then shows it.
QString frameOf(const std::string& commandText)
{
    const auto frame = FrameFromCommandText(commandText);
    return frame ? QString::fromStdString(GetHEXString(*frame)) : QStringLiteral("<format error>");
}

QStringList names(const std::vector<Field>& fields)
{
    QStringList list;
    // The string is built from pointer and length, so it does not depend on a terminating null.
    // The order of the fields is kept, because the expected lists are compared as joined text.
    for (Field f : fields)
        list << QString::fromUtf8(FieldName(f).data(), static_cast<qsizetype>(FieldName(f).size()));
    return list;
}

} // namespace

// RunHandler returns a variant, and the tests divide its outcomes: request() demands a Request,
// refusedWithoutSelection() a Refused, and unreadableInput() an UnreadableInput that names the
// field at fault.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void everyOperationIsListedOnce();
    void request_data();
    void request();
    void refusedWithoutSelection_data();
    void refusedWithoutSelection();
    void unreadableInput_data();
    void unreadableInput();
    void wholeNumbers_data();
    void wholeNumbers();
};

void TestCatalogue::everyOperationIsListedOnce()
{
    // The set drops repeated names, so comparing its size and the catalogue's with the same number
    // shows that no button is listed twice. Both numbers have to change when an operation is added
    // or removed.
    std::set<std::string_view> buttons;
    for (const Operation& op : Operations())
        buttons.insert(op.button);
    QCOMPARE(buttons.size(), std::size_t{56});
    QCOMPARE(Operations().size(), std::size_t{56});
}

void TestCatalogue::request_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("overrides");
    // The kind travels with the request so that the decoder later knows which fields the reply
    // fills. Writes have kind 0, whose replies fill nothing.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("frame");
    // Names of the fields the request lists for blanking, separated by spaces and in the order the
    // handler gives them.
    QTest::addColumn<QString>("blanked");

    // Every button with the standard fields: station 1, module address 300, bt 115200, stop
    // bits 2.0, parity ODD, offsets -1 1.5 12.7 -12.8 0.25 1.25 -0.25 3276.7, types K..N.
    QTest::newRow("Command20") << "Command20" << QString() << 9 << "01 03 00 1E 00 01 E4 0C" << "fhGPRSaddr";
    // The standard module address 300 is no station (see unreadableInput).
    QTest::newRow("Command21") << "Command21" << "fhGPRSaddr=200" << 0 << "01 06 00 1E 00 C8 E8 5A" << "";
    // The baud rate read blanks nothing, unlike the reads of stop bits and parity below.
    QTest::newRow("Command7") << "Command7" << QString() << 10 << "01 03 00 1F 00 01 B5 CC" << "";
    QTest::newRow("Command6") << "Command6" << QString() << 0 << "01 06 00 1F 00 0B F9 CB" << "";
    QTest::newRow("Command65") << "Command65" << QString() << 50 << "01 03 00 22 00 01 24 00" << "usart_stop";
    QTest::newRow("Command64") << "Command64" << QString() << 0 << "01 06 00 22 00 02 A8 01" << "";
    QTest::newRow("Command57") << "Command57" << QString() << 51 << "01 03 00 23 00 01 75 C0" << "usart_PS";
    QTest::newRow("Command60") << "Command60" << QString() << 0 << "01 06 00 23 00 01 B9 C0" << "";
    QTest::newRow("Command58") << "Command58" << QString() << 15 << "01 03 00 21 00 01 D4 00" << "random_ID";
    // The write goes to register 0025, whereas Command58 reads 0021; this pair does not share a
    // register as the other settings do.
    QTest::newRow("Command59") << "Command59" << QString() << 0 << "01 06 00 25 A5 5A 63 6A" << "";
    QTest::newRow("Command8") << "Command8" << QString() << 2 << "01 03 00 28 00 01 04 02" << "CH1";
    QTest::newRow("Command9") << "Command9" << QString() << 3 << "01 03 00 29 00 01 55 C2" << "CH2";
    QTest::newRow("Command10") << "Command10" << QString() << 4 << "01 03 00 2A 00 01 A5 C2" << "CH3";
    QTest::newRow("Command11") << "Command11" << QString() << 5 << "01 03 00 2B 00 01 F4 02" << "CH4";
    // The registers run on from 002B to 002C, but the kinds jump from 5 for CH4 to 11 for CH5, so
    // a channel's kind cannot be had by adding its number to one base.
    QTest::newRow("Command31") << "Command31" << QString() << 11 << "01 03 00 2C 00 01 45 C3" << "CH5";
    QTest::newRow("Command30") << "Command30" << QString() << 12 << "01 03 00 2D 00 01 14 03" << "CH6";
    QTest::newRow("Command29") << "Command29" << QString() << 13 << "01 03 00 2E 00 01 E4 03" << "CH7";
    QTest::newRow("Command28") << "Command28" << QString() << 14 << "01 03 00 2F 00 01 B5 C3" << "CH8";
    // One frame asks for eight registers from 0028, and all eight temperature fields are blanked
    // before the reply.
    QTest::newRow("Command12") << "Command12" << QString() << 6 << "00 03 00 28 00 08 C5 D5" << "CH1 CH2 CH3 CH4 CH5 CH6 CH7 CH8";
    // Offsets lie in eight registers from 01F4 to 01FB, and here the kinds run without a gap from
    // 31 to 38.
    QTest::newRow("Command2") << "Command2" << QString() << 31 << "01 03 01 F4 00 01 C4 04" << "just1";
    QTest::newRow("Command14") << "Command14" << QString() << 32 << "01 03 01 F5 00 01 95 C4" << "just2";
    QTest::newRow("Command16") << "Command16" << QString() << 33 << "01 03 01 F6 00 01 65 C4" << "just3";
    QTest::newRow("Command18") << "Command18" << QString() << 34 << "00 03 01 F7 00 01 35 D5" << "just4";
    QTest::newRow("Command39") << "Command39" << QString() << 35 << "01 03 01 F8 00 01 04 07" << "just5";
    QTest::newRow("Command36") << "Command36" << QString() << 36 << "01 03 01 F9 00 01 55 C7" << "just6";
    QTest::newRow("Command34") << "Command34" << QString() << 37 << "01 03 01 FA 00 01 A5 C7" << "just7";
    QTest::newRow("Command32") << "Command32" << QString() << 38 << "01 03 01 FB 00 01 F4 07" << "just8";
    QTest::newRow("Command22") << "Command22" << QString() << 39 << "01 03 01 F4 00 08 04 02" << "just1 just2 just3 just4 just5 just6 just7 just8";
    // -1 is sent in tenths as a signed 16-bit value: -10 is FF F6 in two's complement.
    QTest::newRow("Command3") << "Command3" << QString() << 0 << "01 06 01 F4 FF F6 08 72" << "";
    QTest::newRow("Command13") << "Command13" << QString() << 0 << "01 06 01 F5 00 0F D8 00" << "";
    QTest::newRow("Command15") << "Command15" << QString() << 0 << "01 06 01 F6 00 7F 29 E4" << "";
    QTest::newRow("Command17") << "Command17" << QString() << 0 << "01 06 01 F7 FF 80 79 94" << "";
    // 0.25 * 10 = 2.5 lies halfway and goes to the even 2. Rounding half up would send 00 03.
    QTest::newRow("Command38") << "Command38" << QString() << 0 << "01 06 01 F8 00 02 88 06" << "";
    // 12.5 goes down to the even 12, which is 00 0C.
    QTest::newRow("Command37") << "Command37" << QString() << 0 << "01 06 01 F9 00 0C 58 02" << "";
    QTest::newRow("Command35") << "Command35" << QString() << 0 << "01 06 01 FA FF FE 68 77" << "";
    QTest::newRow("Command33") << "Command33" << QString() << 0 << "01 06 01 FB 7F FF 99 B7" << "";
    // Function 10 with start 01F4, count 0008 and byte count 10, hexadecimal for 16, then the
    // eight values of the single writes above in channel order.
    QTest::newRow("Command19") << "Command19" << QString() << 0 << "01 10 01 F4 00 08 10 FF F6 00 0F 00 7F FF 80 00 02 00 0C FF FE 7F FF 03 31" << "";
    // Type reads, single or as a block, blank nothing.
    QTest::newRow("Command27") << "Command27" << QString() << 20 << "01 03 02 58 00 01 04 61" << "";
    QTest::newRow("Command40") << "Command40" << QString() << 21 << "01 03 02 59 00 01 55 A1" << "";
    QTest::newRow("Command42") << "Command42" << QString() << 22 << "01 03 02 5A 00 01 A5 A1" << "";
    QTest::newRow("Command44") << "Command44" << QString() << 23 << "01 03 02 5B 00 01 F4 61" << "";
    QTest::newRow("Command46") << "Command46" << QString() << 24 << "01 03 02 5C 00 01 45 A0" << "";
    QTest::newRow("Command48") << "Command48" << QString() << 25 << "01 03 02 5D 00 01 14 60" << "";
    QTest::newRow("Command50") << "Command50" << QString() << 26 << "01 03 02 5E 00 01 E4 60" << "";
    QTest::newRow("Command52") << "Command52" << QString() << 27 << "01 03 02 5F 00 01 B5 A0" << "";
    QTest::newRow("Command54") << "Command54" << QString() << 28 << "01 03 02 58 00 08 C4 67" << "";
    QTest::newRow("Command26") << "Command26" << QString() << 0 << "01 06 02 58 00 00 09 A1" << "";
    QTest::newRow("Command41") << "Command41" << QString() << 0 << "01 06 02 59 00 01 99 A1" << "";
    QTest::newRow("Command43") << "Command43" << QString() << 0 << "01 06 02 5A 00 02 29 A0" << "";
    QTest::newRow("Command45") << "Command45" << QString() << 0 << "01 06 02 5B 00 03 B9 A0" << "";
    QTest::newRow("Command47") << "Command47" << QString() << 0 << "01 06 02 5C 00 04 49 A3" << "";
    QTest::newRow("Command49") << "Command49" << QString() << 0 << "01 06 02 5D 00 05 D9 A3" << "";
    QTest::newRow("Command51") << "Command51" << QString() << 0 << "01 06 02 5E 00 06 69 A2" << "";
    QTest::newRow("Command53") << "Command53" << QString() << 0 << "01 06 02 5F 00 07 F9 A2" << "";
    // Laid out like the offset block, but from register 0258. Each type takes a whole register
    // although its code fits in the low byte.
    QTest::newRow("Command55") << "Command55" << QString() << 0 << "01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07 22 F0" << "";
    // The module temperature read blanks nothing, unlike the channel temperature reads.
    QTest::newRow("Command25") << "Command25" << QString() << 8 << "01 03 00 05 00 01 94 0B" << "";

    // Station byte: decimal, ties to even, 0 to 247.
    QTest::newRow("station 10") << "Command7" << "Slaveaddr=10" << 10 << "0A 03 00 1F 00 01 B4 B7" << "";
    QTest::newRow("station 0, every module") << "Command7" << "Slaveaddr=0" << 10 << "00 03 00 1F 00 01 B4 1D" << "";
    QTest::newRow("station 247, the last") << "Command7" << "Slaveaddr=247" << 10 << "F7 03 00 1F 00 01 A1 5A" << "";
    // Ties to even give station 2 here; rounding half up would address station 3.
    QTest::newRow("station 2.5 to even") << "Command7" << "Slaveaddr=2.5" << 10 << "02 03 00 1F 00 01 B5 FF" << "";
    QTest::newRow("station with spaces") << "Command7" << "Slaveaddr= 10 " << 10 << "0A 03 00 1F 00 01 B4 B7" << "";
    // Two reads always go to station 0.
    QTest::newRow("read all temps at station 0") << "Command12" << "Slaveaddr=5" << 6 << "00 03 00 28 00 08 C5 D5" << "CH1 CH2 CH3 CH4 CH5 CH6 CH7 CH8";
    QTest::newRow("read offset CH4 at station 0") << "Command18" << "Slaveaddr=5" << 34 << "00 03 01 F7 00 01 35 D5" << "just4";
    // The contrast to the two rows above: a single temperature read follows the station field.
    QTest::newRow("read CH1 at station 5") << "Command8" << "Slaveaddr=5" << 2 << "05 03 00 28 00 01 05 86" << "CH1";
    // List codes.
    QTest::newRow("bt entry 0") << "Command6" << "bt=#0" << 0 << "01 06 00 1F 00 00 B8 0C" << "";
    // A type list without a selection is sent and not refused, unlike baud rate, stop bits and
    // parity. The -1 is cut to its low byte, so the register holds 00 FF and not FF FF.
    QTest::newRow("type without selection sends FF") << "Command26" << "Array_type_CH1=#-1" << 0 << "01 06 02 58 00 FF 49 E1" << "";
    QTest::newRow("all types without selection") << "Command55"
        << "Array_type_CH1=#-1;Array_type_CH2=#-1;Array_type_CH3=#-1;Array_type_CH4=#-1;Array_type_CH5=#-1;Array_type_CH6=#-1;Array_type_CH7=#-1;Array_type_CH8=#-1"
        << 0 << "01 10 02 58 00 08 10 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF E1 0C" << "";
    // Offsets: tenfold in double precision, ties to even.
    QTest::newRow("all offsets -1") << "Command19"
        << "just1=-1;just2=-1;just3=-1;just4=-1;just5=-1;just6=-1;just7=-1;just8=-1"
        << 0 << "01 10 01 F4 00 08 10 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 29 0B" << "";
    // Apart from 0.5, these fractions have no exact binary form, yet each must arrive as its whole
    // number of tenths, 1 to 8.
    QTest::newRow("offsets 0.1 to 0.8, CH1 first") << "Command19"
        << "just1=0.1;just2=0.2;just3=0.3;just4=0.4;just5=0.5;just6=0.6;just7=0.7;just8=0.8"
        << 0 << "01 10 01 F4 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 3A BC" << "";
    // The lowest offset that fits: -32768 is 80 00. One tenth less is refused in unreadableInput.
    QTest::newRow("offset -3276.8") << "Command3" << "just1=-3276.8" << 0 << "01 06 01 F4 80 00 A8 04" << "";
    // Module station address, 0 to 247, as a 16-bit value high byte first.
    QTest::newRow("address 1") << "Command21" << "fhGPRSaddr=1" << 0 << "01 06 00 1E 00 01 28 0C" << "";
    QTest::newRow("address 0") << "Command21" << "fhGPRSaddr=0" << 0 << "01 06 00 1E 00 00 E9 CC" << "";
    QTest::newRow("address 247") << "Command21" << "fhGPRSaddr=247" << 0 << "01 06 00 1E 00 F7 A8 4A" << "";
}

void TestCatalogue::request()
{
    QFETCH(QString, button);
    QFETCH(QString, overrides);
    QFETCH(int, kind);
    QFETCH(QString, frame);
    QFETCH(QString, blanked);

    // A null pointer means the catalogue has no such button; the check must come before the
    // dereference below.
    const Operation* op = FindOperation(button.toStdString());
    QVERIFY(op != nullptr);
    const HandlerResult result = RunHandler(*op, withOverrides(overrides));
    // get_if gives a pointer into result, so result has to stay a named variable for as long as
    // request is used. A null pointer means the handler refused or could not read a field.
    const auto* request = std::get_if<Request>(&result);
    QVERIFY(request != nullptr);
    QCOMPARE(request->kind, kind);
    // Frames are compared as hex text, which makes a mismatch readable byte by byte.
    QCOMPARE(frameOf(request->commandText), frame);
    QCOMPARE(names(request->blanked).join(' '), blanked);
    // The command text is the module tool's own: the station byte, then the literal as it stands.
    QVERIFY(request->commandText.find("  ") == std::string::npos);
}

void TestCatalogue::refusedWithoutSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    // In these three lists an empty selection stops the write. The type lists are absent because
    // they send FF instead.
    QTest::newRow("baud rate") << "Command6" << "bt";
    QTest::newRow("stop bits") << "Command64" << "usart_stop";
    QTest::newRow("parity") << "Command60" << "usart_PS";
}

// The button named in a row must exist, as the pointer from FindOperation is dereferenced at once.
void TestCatalogue::refusedWithoutSelection()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    // Refused even when the station text is unreadable: the choice is asked for first.
    const auto result = RunHandler(*FindOperation(button.toStdString()),
                                   withOverrides(list + "=#-1;Slaveaddr=x"));
    QVERIFY(std::holds_alternative<Refused>(result));
}

void TestCatalogue::unreadableInput_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("overrides");
    // The field the error must name. Where a row spoils two fields, this fixes which one is
    // checked first.
    QTest::addColumn<QString>("field");

    QTest::newRow("empty station") << "Command8" << "Slaveaddr=" << "Slaveaddr";
    // Surrounding spaces are accepted around digits, as in " 10 ", but spaces alone are no number
    // and must not be read as station 0.
    QTest::newRow("station a single space") << "Command8" << "Slaveaddr= " << "Slaveaddr";
    QTest::newRow("station not a number") << "Command8" << "Slaveaddr=1a" << "Slaveaddr";
    QTest::newRow("station hex is not decimal") << "Command8" << "Slaveaddr=0x10" << "Slaveaddr";
    // One above the largest signed 32-bit value; the next row is one below the smallest. Neither
    // may wrap round into a valid station.
    QTest::newRow("station beyond 32 bits") << "Command8" << "Slaveaddr=2147483648" << "Slaveaddr";
    QTest::newRow("station below 32 bits") << "Command8" << "Slaveaddr=-2147483649" << "Slaveaddr";
    QTest::newRow("station exponent") << "Command8" << "Slaveaddr=1e2" << "Slaveaddr";
    QTest::newRow("station two points") << "Command8" << "Slaveaddr=1.2.3" << "Slaveaddr";
    QTest::newRow("station sign only") << "Command8" << "Slaveaddr=-" << "Slaveaddr";
    // A station outside 0..247 is refused: wrapped into a byte, 256 would reach every module.
    QTest::newRow("station 248") << "Command8" << "Slaveaddr=248" << "Slaveaddr";
    QTest::newRow("station 256") << "Command7" << "Slaveaddr=256" << "Slaveaddr";
    QTest::newRow("station 257") << "Command8" << "Slaveaddr=257" << "Slaveaddr";
    QTest::newRow("station -1") << "Command7" << "Slaveaddr=-1" << "Slaveaddr";
    // The range is checked after rounding: 247.5 goes to the even 248, which is too high. A check
    // before rounding that merely cut off the fraction would let it through.
    QTest::newRow("station 247.5 to even 248") << "Command8" << "Slaveaddr=247.5" << "Slaveaddr";
    // The module address is valid here, so the station is the one field that can fail, and it is
    // checked for writes as for reads.
    QTest::newRow("station checked on a write") << "Command21" << "Slaveaddr=256;fhGPRSaddr=1" << "Slaveaddr";
    QTest::newRow("module address 248") << "Command21" << "fhGPRSaddr=248" << "fhGPRSaddr";
    QTest::newRow("module address 256") << "Command21" << "fhGPRSaddr=256" << "fhGPRSaddr";
    QTest::newRow("module address 300") << "Command21" << "fhGPRSaddr=300" << "fhGPRSaddr";
    QTest::newRow("module address 70000") << "Command21" << "fhGPRSaddr=70000" << "fhGPRSaddr";
    QTest::newRow("module address -1") << "Command21" << "fhGPRSaddr=-1" << "fhGPRSaddr";
    // A read of the address blanks the field. Writing before the reply has filled it must fail,
    // not send address 0.
    QTest::newRow("module address blank after a read") << "Command21" << "fhGPRSaddr= " << "fhGPRSaddr";
    QTest::newRow("module address beyond 32 bits") << "Command21" << "fhGPRSaddr=99999999999" << "fhGPRSaddr";
    QTest::newRow("offset blank after a read") << "Command3" << "just1= " << "just1";
    // 3276.8 * 10 = 32768 is one more than a signed 16-bit register holds; wrapped, it would be
    // sent as 80 00, which means -3276.8.
    QTest::newRow("offset tenfold above 32767") << "Command3" << "just1=3276.8" << "just1";
    QTest::newRow("offset tenfold below -32768") << "Command3" << "just1=-3276.9" << "just1";
    // Only a point separates decimals; a comma makes the text unreadable and does not cut it to 1.
    QTest::newRow("offset comma") << "Command3" << "just1=1,5" << "just1";
    // Channel 6 is empty as well, but channels are read in order and the first failure is the one
    // reported.
    QTest::newRow("block names the first bad channel") << "Command19" << "just3=abc;just6=" << "just3";
    QTest::newRow("station checked before values") << "Command19" << "Slaveaddr=;just3=abc" << "Slaveaddr";
}

void TestCatalogue::unreadableInput()
{
    QFETCH(QString, button);
    QFETCH(QString, overrides);
    QFETCH(QString, field);
    const auto result = RunHandler(*FindOperation(button.toStdString()), withOverrides(overrides));
    // Null when the handler gave a Request or a Refused, so input accepted by mistake fails at the
    // check below.
    const auto* error = std::get_if<UnreadableInput>(&result);
    QVERIFY(error != nullptr);
    QCOMPARE(QString::fromUtf8(FieldName(error->field).data()), field);
    // The error must carry a text saying what the field accepts, whichever field it is.
    QVERIFY(!error->accepts.empty());
    // A station names its range, and what 0 does.
    if (field == "Slaveaddr" || field == "fhGPRSaddr")
        QCOMPARE(QString::fromUtf8(error->accepts.data(), qsizetype(error->accepts.size())),
                 QStringLiteral("0~247（0 为所有模块）"));
}

void TestCatalogue::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("whole");
    // Tenths come from the text itself and not from the rounded whole number: 1.25 gives 1 whole
    // but 12 tenths.
    QTest::addColumn<int>("tenths");

    QTest::newRow("0.25") << "0.25" << 0 << 2;
    QTest::newRow("1.25") << "1.25" << 1 << 12;
    // The whole number rounds to 0, while the tenths keep their sign: -2.5 goes to the even -2.
    QTest::newRow("-0.25") << "-0.25" << 0 << -2;
    QTest::newRow("2.5") << "2.5" << 2 << 25;
    // With 2.5 above, this tells ties to even from other rules: 2.5 goes down to 2, 3.5 goes up to
    // 4.
    QTest::newRow("3.5") << "3.5" << 4 << 35;
    QTest::newRow("-2.5") << "-2.5" << -2 << -25;
    QTest::newRow("+7") << "+7" << 7 << 70;
    // A digit on one side of the point is enough. The whole number is a tie between 0 and 1 and
    // goes to the even 0.
    QTest::newRow(".5") << ".5" << 0 << 5;
    QTest::newRow("5.") << "5." << 5 << 50;
    QTest::newRow("leading zeros") << "007" << 7 << 70;
    // Away from a tie the nearest whole number is taken: 12.7 becomes 13 and is not cut to 12.
    QTest::newRow("12.7") << "12.7" << 13 << 127;
    QTest::newRow("-12.8") << "-12.8" << -13 << -128;
}

void TestCatalogue::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, whole);
    QFETCH(int, tenths);
    // The expected value is wrapped in an optional, so text that could not be read fails the
    // comparison instead of being dereferenced.
    QCOMPARE(ReadWholeNumber(text.toStdString()), std::optional<std::int32_t>(whole));
    QCOMPARE(ReadTenths(text.toStdString()), std::optional<std::int16_t>(static_cast<std::int16_t>(tenths)));
}

// No application object is created; the catalogue is called directly and needs no event loop.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
