// Register values in engineering units, and the three output formats.

#include "cli/readings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vx16t::cli;

// QtTest stores the columns of a data table as QVariant, which needs these types as metatypes. The
// macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(vx16t::cli::ValueKind)
Q_DECLARE_METATYPE(vx16t::cli::Format)

namespace {

// Takes the first spec of the word, so the word must be one that ReadSpecsFor() knows: front() on
// an empty list is undefined. For "all" it would give the first of nine specs only.
Reading reading(const QString& what, std::vector<std::uint16_t> registers)
{
    return {ReadSpecsFor(what).front(), std::move(registers)};
}

// Raw registers in tenths, read as signed 16-bit numbers: 0xFFFB is -5, so -0.5; 0x7FFF and 0x8000
// are the two ends, 3276.7 and -3276.8. 0xF800 on channel 2 is the mark of an open input.
const std::vector<std::uint16_t> kTemps{250, 0xF800, 0xFFFB, 0, 1000, 0x7FFF, 0x8000, 253};

// The json value that a json text (one value) stands for.
QJsonValue jsonValue(const QString& text)
{
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in an array.
    // Text that does not parse leaves the array empty, and first() then gives an undefined value,
    // which shown() checks for.
    return QJsonDocument::fromJson(('[' + text + ']').toUtf8()).array().first();
}

} // namespace

// Needs no module and no running tool: raw register words go straight into the conversion and
// formatting functions. shown() checks one value at a time in its three forms, formats() checks
// whole readings built by reading() or from ChannelSpec(), and unknownCodes() checks which values
// are reported as no code of the module.
class TestReadings : public QObject {
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void readWords();
    void formats_data();
    void formats();
    void unknownCodes();
};

void TestReadings::shown_data()
{
    QTest::addColumn<ValueKind>("kind");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    // False only for a code that is not in the module's list; such a value still has a text, but
    // its json is null.
    QTest::addColumn<bool>("known");
    using K = ValueKind;
    QTest::newRow("25.3") << K::Temperature << 253 << "25.3"
                          << "25.3"
                          << "{\"value\":25.3,\"open\":false}" << true;
    QTest::newRow("25.0") << K::Temperature << 250 << "25.0"
                          << "25.0"
                          << "{\"value\":25,\"open\":false}" << true;
    QTest::newRow("-0.5") << K::Temperature << 0xFFFB << "-0.5"
                          << "-0.5"
                          << "{\"value\":-0.5,\"open\":false}" << true;
    // As a plain number 0xF800 would be -204.8; for a temperature it means an open input, so json
    // carries null and no number.
    QTest::newRow("open") << K::Temperature << 0xF800 << "错误 (open)"
                          << "open"
                          << "{\"value\":null,\"open\":true}" << true;
    // The same register as in the row above, but an offset has no open mark: 63488 - 65536 = -2048
    // tenths.
    QTest::newRow("offset -204.8 is no mark") << K::Tenths << 0xF800 << "-204.8"
                                              << "-204.8"
                                              << "-204.8" << true;
    QTest::newRow("offset 0.5") << K::Tenths << 5 << "0.5"
                                << "0.5"
                                << "0.5" << true;
    // A plain count is not read as signed, or 0xFFFF would show as -1.
    QTest::newRow("station unsigned") << K::Unsigned << 0xFFFF << "65535"
                                      << "65535"
                                      << "65535" << true;
    QTest::newRow("baud code 5") << K::BaudCode << 5 << "9600"
                                 << "9600"
                                 << "9600" << true;
    QTest::newRow("baud code 11") << K::BaudCode << 11 << "115200"
                                  << "115200"
                                  << "115200" << true;
    // The window would show 9600 for code 8; the module holds 43000 and the tool says so.
    QTest::newRow("baud code 8") << K::BaudCode << 8 << "43000"
                                 << "43000"
                                 << "43000" << true;
    // Code 0 is in the list but stands for no usable rate, so there is no number to show and yet
    // it counts as known. Code 12 below is unknown.
    QTest::newRow("baud code 0") << K::BaudCode << 0 << "不支持 (代码 0)"
                                 << "code:0"
                                 << "null" << true;
    QTest::newRow("baud code 12") << K::BaudCode << 12 << "未知代码 12"
                                  << "code:12"
                                  << "null" << false;
    // The window reads the low byte only; 0x0103 is no code of the module.
    QTest::newRow("baud code 0x0103") << K::BaudCode << 0x0103 << "未知代码 259"
                                      << "code:259"
                                      << "null" << false;
    // The code is not the value: code 1 is 1.5 stop bits, code 2 is 2, and code 0 is 1.
    QTest::newRow("stop 1.5") << K::StopCode << 1 << "1.5"
                              << "1.5"
                              << "1.5" << true;
    QTest::newRow("stop 2") << K::StopCode << 2 << "2"
                            << "2"
                            << "2" << true;
    QTest::newRow("stop code 3") << K::StopCode << 3 << "未知代码 3"
                                 << "code:3"
                                 << "null" << false;
    QTest::newRow("parity even") << K::ParityCode << 2 << "even"
                                 << "even"
                                 << "\"even\"" << true;
    QTest::newRow("type N") << K::TypeCode << 7 << "N"
                            << "N"
                            << "\"N\"" << true;
    QTest::newRow("type 8") << K::TypeCode << 8 << "未知代码 8"
                            << "code:8"
                            << "null" << false;
}

void TestReadings::shown()
{
    QFETCH(ValueKind, kind);
    QFETCH(int, raw);
    QFETCH(QString, text);
    QFETCH(QString, csv);
    QFETCH(QString, json);
    QFETCH(bool, known);
    const ShownValue shown = ShowValue(kind, std::uint16_t(raw));
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.csv, csv);
    // Guards the table itself: a typing error in the json column stops here with its text instead
    // of looking like a wrong conversion.
    QVERIFY2(!jsonValue(json).isUndefined(), qPrintable(json));
    QCOMPARE(shown.json, jsonValue(json));
    QCOMPARE(shown.known, known);
}

void TestReadings::readWords()
{
    QCOMPARE(ReadWords(), (QStringList{"station", "baud", "stop", "parity", "id", "module-temp",
                                       "temps", "offsets", "types", "all"}));
    // One spec for each of the nine words before "all".
    QCOMPARE(ReadSpecsFor("all").size(), 9);
    // A channel name is no word to read; an unknown word gives an empty list, not an error.
    QVERIFY(ReadSpecsFor("CH1").isEmpty());
}

void TestReadings::formats_data()
{
    QTest::addColumn<QList<Reading>>("readings");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("expected");

    const QList<Reading> temps{reading("temps", kTemps)};
    // Names are padded to twelve characters, so the values line up, also after a longer name such
    // as offset_CH3.
    QTest::newRow("temps text")
        << temps << Format::Text
        << "CH1         25.0\nCH2         错误 (open)\nCH3         -0.5\nCH4         0.0\n"
           "CH5         100.0\nCH6         3276.7\nCH7         -3276.8\nCH8         25.3\n";
    QTest::newRow("temps csv")
        << temps << Format::Csv
        << "CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n25.0,open,-0.5,0.0,100.0,3276.7,-3276.8,25.3\n";
    QTest::newRow("temps json")
        << temps << Format::Json
        << "{\"temps\":[{\"value\":25,\"open\":false},{\"value\":null,\"open\":true},{\"value\":-0."
           "5,\"open\":false},"
           "{\"value\":0,\"open\":false},{\"value\":100,\"open\":false},{\"value\":3276.7,\"open\":"
           "false},"
           "{\"value\":-3276.8,\"open\":false},{\"value\":25.3,\"open\":false}]}\n";

    // Registers hold codes and tenths, not values: baud 5 is 9600, stop 0 is 1, parity 1 is odd
    // and 315 is 31.5 degrees, while station and id are plain numbers.
    const QList<Reading> settings{reading("station", {1}), reading("baud", {5}),
                                  reading("stop", {0}),    reading("parity", {1}),
                                  reading("id", {4660}),   reading("module-temp", {315})};
    // The json key is module_temp with an underscore, while the csv heading keeps the word
    // module-temp.
    QTest::newRow("settings json")
        << settings << Format::Json
        << "{\"station\":1,\"baud\":9600,\"stop\":1.0,\"parity\":\"odd\",\"id\":4660,"
           "\"module_temp\":{\"value\":31.5,\"open\":false}}\n";
    QTest::newRow("settings csv")
        << settings << Format::Csv
        << "station,baud,stop,parity,id,module-temp\n1,9600,1,odd,4660,31.5\n";

    // 0xFFF1 is -15, so -1.5, and 127 is 12.7. The types run through codes 0 to 7, so each letter
    // is checked once.
    const QList<Reading> channels{reading("offsets", {0xFFF1, 0, 5, 0, 0, 0, 0, 127}),
                                  reading("types", {0, 1, 2, 3, 4, 5, 6, 7})};
    QTest::newRow("offsets and types json")
        << channels << Format::Json
        << "{\"offsets\":[-1.5,0,0.5,0,0,0,0,12.7],\"types\":[\"K\",\"J\",\"R\",\"S\",\"T\",\"E\","
           "\"B\",\"N\"]}\n";
    // Several readings share one heading line and one row. The prefixes offset_ and type_ keep the
    // two sets of eight channels apart.
    QTest::newRow("offsets and types csv")
        << channels << Format::Csv
        << "offset_CH1,offset_CH2,offset_CH3,offset_CH4,offset_CH5,offset_CH6,offset_CH7,offset_"
           "CH8,"
           "type_CH1,type_CH2,type_CH3,type_CH4,type_CH5,type_CH6,type_CH7,type_CH8\n"
           "-1.5,0.0,0.5,0.0,0.0,0.0,0.0,12.7,K,J,R,S,T,E,B,N\n";

    // Channels count from 1. A single channel is written as a plain value under its own name, not
    // as an array of one.
    const QList<Reading> one{{ChannelSpec(ValueKind::Tenths, 3), {0xFFF1}}};
    QTest::newRow("one offset text") << one << Format::Text << "offset_CH3  -1.5\n";
    QTest::newRow("one offset json") << one << Format::Json << "{\"offset_CH3\":-1.5}\n";
    const QList<Reading> oneType{{ChannelSpec(ValueKind::TypeCode, 8), {6}}};
    QTest::newRow("one type csv") << oneType << Format::Csv << "type_CH8\nB\n";
}

void TestReadings::formats()
{
    QFETCH(QList<Reading>, readings);
    QFETCH(Format, format);
    QFETCH(QString, expected);
    const QString formatted = FormatReadings(readings, format);
    QVERIFY(formatted.endsWith('\n'));
    if (format == Format::Json) {
        // The same keys and values; json leaves the order of an object's keys open.
        QVERIFY(!formatted.chopped(1).contains('\n'));
        const QJsonDocument wanted = QJsonDocument::fromJson(expected.toUtf8());
        QVERIFY(wanted.isObject());
        QCOMPARE(QJsonDocument::fromJson(formatted.toUtf8()), wanted);
        // The object handed to other code must be the same as the printed one.
        QCOMPARE(ReadingsJson(readings), wanted.object());
    } else {
        QCOMPARE(formatted, expected);
    }
}

void TestReadings::unknownCodes()
{
    // Code 9 at index 1 is reported as type_CH2. Baud code 5 is known and not listed, and
    // temperatures are no codes, so even the open mark in kTemps reports nothing.
    const QList<Reading> readings{reading("types", {0, 9, 2, 3, 4, 5, 6, 7}), reading("baud", {5})};
    QCOMPARE(UnknownCodes(readings), QStringList{"type_CH2 = 9"});
    QVERIFY(UnknownCodes({reading("temps", kTemps)}).isEmpty());
}

QTEST_APPLESS_MAIN(TestReadings)
#include "tst_readings.moc"
