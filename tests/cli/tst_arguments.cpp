// The command line: options, commands and their values, and the frames they lead to.

#include "cli/cli.h"
#include "protocol/frame.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::cli;

// QTest::addColumn and QFETCH pass values through QVariant, so the Bytes type is registered with
// Qt's meta-type system for the "frame" columns.
Q_DECLARE_METATYPE(vx16t::Bytes)

namespace {

// Builds an argument list from one line as a shell would for plain words, with the program name in
// first place as in argv. Runs of spaces collapse, which lets tests glue fragments together with a
// spare space, as scanTimeout() does when its time-out column is empty. The price is that an empty
// argument or one containing a space cannot be expressed here; emptyScanLists() therefore builds
// its own list.
QStringList words(const QString& line)
{
    return QStringList{QStringLiteral("vx16t-cli")} + line.split(' ', Qt::SkipEmptyParts);
}

// Turns the hex text of a request into the complete frame, checksum included: the text "00 03 00
// 00 00 05" has 6 bytes, the frame has 8. value() throws if the text gives no frame, so a mistyped
// row fails loudly instead of comparing against nothing.
Bytes framed(const char* text)
{
    return FrameFromCommandText(text).value();
}

// The tests read the outcome from the returned result: options is set for an accepted line,
// otherwise exitCode and either error or out tell why there is none.
ParseResult parse(const QString& line)
{
    return ParseArguments(words(line));
}

} // namespace

// Qt Test runs the private slots in declaration order. Before a test it calls the slot of the same
// name ending in _data, then runs the test once for each row, and QFETCH picks the row's columns
// by name and exact type. Most tests only parse and look at the result; the last one also writes a
// settings file, so it needs XDG_CONFIG_HOME in the environment.
class TestArguments : public QObject {
    Q_OBJECT
private slots:
    void usageErrors_data();
    void usageErrors();
    void lineOptions();
    void defaults();
    void watchStations_data();
    void watchStations();
    void writeFrames_data();
    void writeFrames();
    void readFrames_data();
    void readFrames();
    void readBack_data();
    void readBack();
    void helpAndVersion();
    void scanTargets();
    void searchTimeoutsThatCanBeMet_data();
    void searchTimeoutsThatCanBeMet();
    void scanBusPlan_data();
    void scanBusPlan();
    void emptyScanLists_data();
    void emptyScanLists();
    void lineRatesOfTheTable_data();
    void lineRatesOfTheTable();
    void scanTimeout_data();
    void scanTimeout();
    void offsetsOutsideTheModulesRange_data();
    void offsetsOutsideTheModulesRange();
    void settingsFileThatCannotBeParsed();
};

// Each row pairs a refused line with a fragment its error has to contain: the offending value, the
// option or command at fault, or the choices that would have been accepted. Rewording an error in
// the parser can therefore break a row here even though the refusal still works.
void TestArguments::usageErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no command") << "--port /dev/null"
                                << "缺少命令";
    QTest::newRow("unknown command") << "--port /dev/null blink"
                                     << "blink";
    QTest::newRow("no port") << "read temps"
                             << "--port";
    QTest::newRow("read nothing") << "--port /dev/null read"
                                  << "read";
    QTest::newRow("read unknown") << "--port /dev/null read humidity"
                                  << "humidity";
    QTest::newRow("unknown option") << "--port /dev/null --speed 9600 read temps"
                                    << "speed";
    // Channels run from 1 to 8; this row and the next take the first number beyond each end.
    QTest::newRow("channel 0") << "--port /dev/null set offset 0 1"
                               << "通道";
    QTest::newRow("channel 9") << "--port /dev/null set offset 9 1"
                               << "通道";
    QTest::newRow("offset not a number") << "--port /dev/null set offset 1 abc"
                                         << "abc";
    // Offsets travel as tenths in a signed 16-bit register. 3276.8 would be 32768 tenths, one more
    // than the largest value 32767, whereas 3276.7 still fits and is sent under --force in
    // writeFrames_data().
    QTest::newRow("offset out of range") << "--port /dev/null set offset 1 3276.8"
                                         << "3276.8";
    // 100 degrees is 1000 tenths and fits the register, but lies outside what the module takes
    // without --force. The error has to state the range.
    QTest::newRow("offset beyond the module's range") << "--port /dev/null set offset 1 100"
                                                      << "-12.8~12.7";
    // The range -12.8 to 12.7 is -128 to 127 tenths. This row is 128 tenths, the first step above
    // it, and the next is -129, the first step below; in both the error must point to the option
    // that lifts the limit.
    QTest::newRow("offset just above the module's range") << "--port /dev/null set offset 1 12.8"
                                                          << "--force";
    QTest::newRow("offset just below the module's range") << "--port /dev/null set offset 1 -12.9"
                                                          << "--force";
    // Only the eighth value is out of range, so the check has to reach the end of the list, not
    // just its first entry.
    QTest::newRow("one of eight offsets beyond the range")
        << "--port /dev/null set offsets 0 0 0 0 0 0 0 13"
        << "-12.8~12.7";
    // --force belongs to the offsets alone. With another command it is refused, not ignored, so
    // nobody believes it had an effect.
    QTest::newRow("--force for anything but offsets") << "--port /dev/null --force set type 1 K"
                                                      << "--force";
    QTest::newRow("--force for a read") << "--port /dev/null --force read temps"
                                        << "--force";
    QTest::newRow("seven offsets") << "--port /dev/null set offsets 1 2 3 4 5 6 7"
                                   << "set offsets";
    // The choices appear in the order of their codes, K = 0 to N = 7, as the "all types" row of
    // writeFrames_data() shows.
    QTest::newRow("type X") << "--port /dev/null set type 1 X"
                            << "K|J|R|S|T|E|B|N";
    QTest::newRow("types one short") << "--port /dev/null set types K K K K K K K"
                                     << "set types";
    // A module's own address must be 1 to 247. This differs from --station, which addresses a
    // request and has 0 as its default.
    QTest::newRow("station 0") << "--port /dev/null set station 0"
                               << "站地址";
    QTest::newRow("station 248") << "--port /dev/null set station 248"
                                 << "站地址";
    QTest::newRow("baud not in the module's list") << "--port /dev/null set baud 14400"
                                                   << "115200";
    QTest::newRow("baud 43000 is not kept by the module") << "--port /dev/null set baud 43000"
                                                          << "43000";
    QTest::newRow("stop 3") << "--port /dev/null set stop 3"
                            << "停止位";
    QTest::newRow("parity mark") << "--port /dev/null set parity mark"
                                 << "none";
    QTest::newRow("restart takes nothing") << "--port /dev/null restart now"
                                           << "restart";
    QTest::newRow("--station 248") << "--port /dev/null --station 248 read temps"
                                   << "--station";
    // 256 would become 0 if it were cut to the single address byte of a frame before the check,
    // and 0 is an accepted station. The range has to be tested on the full number.
    QTest::newRow("--station 256") << "--port /dev/null --station 256 read temps"
                                   << "--station";
    QTest::newRow("--station -1") << "--port /dev/null --station -1 read temps"
                                  << "--station";
    QTest::newRow("--baud 0") << "--port /dev/null --baud 0 read temps"
                              << "--baud";
    // The PC's side takes its rates from a fixed table, and the error lists them; 921600 is the
    // table's fastest, so finding it shows that the list is there.
    QTest::newRow("--baud 1 is no rate of the line table") << "--port /dev/null --baud 1 read temps"
                                                           << "921600";
    QTest::newRow("--baud 14400 is no rate of the line table")
        << "--port /dev/null --baud 14400 read temps"
        << "--baud";
    // One bad rate refuses the whole list, though 9600 alone would do.
    QTest::newRow("--bauds with a rate outside the table") << "--bauds 9600,1 scan"
                                                           << "--bauds";
    // The list has no entries once the commas are gone. It must be refused and not fall back to
    // the default rates, which are meant for a scan without the option.
    QTest::newRow("--bauds only commas") << "--bauds ,,, scan"
                                         << "--bauds";
    QTest::newRow("--ports only commas") << "--ports ,, scan"
                                         << "--ports";
    // 1.5 stop bits can be set in the module, as a row of writeFrames_data() shows, but cannot be
    // chosen for the PC's own port.
    QTest::newRow("--stop 1.5 on the PC side") << "--port /dev/null --stop 1.5 read temps"
                                               << "--stop";
    QTest::newRow("--parity space") << "--port /dev/null --parity space read temps"
                                    << "--parity";
    QTest::newRow("--format xml") << "--port /dev/null --format xml read temps"
                                  << "--format";
    QTest::newRow("--timeout 0") << "--port /dev/null --timeout 0 read temps"
                                 << "--timeout";
    QTest::newRow("--interval outside watch") << "--port /dev/null --interval 10 read temps"
                                              << "watch";
    QTest::newRow("--count outside watch") << "--port /dev/null --count 3 read temps"
                                           << "watch";
    QTest::newRow("--ports outside scan") << "--port /dev/null --ports 1-3 read temps"
                                          << "scan";
    // A count of 0 is the default and valid, so the limit lies between -1 and 0.
    QTest::newRow("--count -1") << "--port /dev/null --count -1 watch"
                                << "--count";
    QTest::newRow("--ports backwards") << "--ports 5-2 scan"
                                       << "--ports";
    QTest::newRow("--bauds not numbers") << "--bauds fast scan"
                                         << "--bauds";
    QTest::newRow("--bauds outside the scans") << "--port /dev/null --bauds 9600 read temps"
                                               << "scan-bus";
    QTest::newRow("--stations outside scan-bus") << "--port /dev/null --stations 1-3 read temps"
                                                 << "scan-bus";
    // A single station and a list contradict each other, so neither silently wins.
    QTest::newRow("--station with watch --stations")
        << "--port /dev/null --station 3 --stations 1,5 watch"
        << "--stations";
    QTest::newRow("watch never polls station 0") << "--port /dev/null --stations 0,5 watch"
                                                 << "--stations";
    QTest::newRow("scan-bus without a port") << "scan-bus"
                                             << "--port";
    QTest::newRow("scan-bus never asks station 0") << "--port /dev/null --stations 0-5 scan-bus"
                                                   << "--stations";
    QTest::newRow("--stations 248") << "--port /dev/null --stations 240-248 scan-bus"
                                    << "--stations";
    QTest::newRow("--stations backwards") << "--port /dev/null --stations 9-2 scan-bus"
                                          << "--stations";
    QTest::newRow("--station with scan-bus") << "--port /dev/null --station 3 scan-bus"
                                             << "--stations";
    // The request and the reply alone take 15.6 ms at 9600 and 125 ms at 1200: a time-out
    // shorter than that is never met, and the error says the shortest that is.
    QTest::newRow("scan-bus time-out below the wire time")
        << "--port /dev/null --reply-timeout 15 scan-bus"
        << "最短可用 16";
    // Without --reply-timeout the general --timeout is held to the same limit. The 15.6 ms are 150
    // bits at 9600, that is 15 bytes of 10 bits for request and reply together, and rounding up
    // gives 16.
    QTest::newRow("scan-bus --timeout below the wire time")
        << "--port /dev/null --timeout 15 scan-bus"
        << "最短可用 16";
    // The slowest rate in the list decides, wherever it stands: 20 ms would cover the 15.6 ms at
    // 9600, but 150 bits at 1200 take 125 ms.
    QTest::newRow("scan-bus time-out below the slowest rate's wire time")
        << "--port /dev/null --bauds 9600,1200 --reply-timeout 20 scan-bus"
        << "1200 波特率下请求和应答在线上就要 125 ms";
    // A rate typed by hand must be in the line table. The keyword for all of the module's rates
    // does include 56000, as scanBusPlan_data() shows.
    QTest::newRow("--bauds of scan-bus outside the table")
        << "--port /dev/null --bauds 9600,56000 scan-bus"
        << "--bauds";
}

// A refusal has three parts that must agree: no options, the usage exit code and an error with the
// row's fragment. The error text is printed when the fragment is missing, which shows at once what
// the parser said instead.
void TestArguments::usageErrors()
{
    QFETCH(QString, line);
    QFETCH(QString, mentions);
    const ParseResult result = parse(line);
    QVERIFY(!result.options);
    QCOMPARE(result.exitCode, int(kExitUsage));
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
}

void TestArguments::lineOptions()
{
    // The options follow the command here, and the parity is in upper case, so both position and
    // case must not matter. Each value differs from its default, for example 0 retries against 1,
    // so an option that is parsed but dropped shows up below.
    const ParseResult result =
        parse("read temps --port /dev/ttyUSB3 --baud 115200 --stop 2 --parity EVEN "
              "--station 7 --timeout 80 --retries 0 --format csv --verbose");
    // The options are looked at only after this check; on failure it leaves the test, so the
    // dereference below never meets an empty optional.
    QVERIFY2(result.options, qPrintable(result.error));
    const Options& o = *result.options;
    QCOMPARE(o.device, QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(o.line.baud, 115200);
    QCOMPARE(o.line.stopBits, QSerialPort::TwoStop);
    QCOMPARE(o.line.parity, QSerialPort::EvenParity);
    QCOMPARE(int(o.station), 7);
    QCOMPARE(o.timeoutMs, 80);
    QCOMPARE(o.retries, 0);
    QCOMPARE(o.format, Format::Csv);
    QVERIFY(o.verbose);
}

void TestArguments::defaults()
{
    // Only the port and a command are given, so the values below come from the parser. The watch
    // command is used because the interval and the count are refused elsewhere.
    const ParseResult result = parse("--port /dev/ttyUSB0 watch");
    QVERIFY2(result.options, qPrintable(result.error));
    const Options& o = *result.options;
    QCOMPARE(o.line.baud, 9600);
    QCOMPARE(o.line.stopBits, QSerialPort::OneStop);
    QCOMPARE(o.line.parity, QSerialPort::NoParity);
    QCOMPARE(int(o.station), 0);
    QCOMPARE(o.timeoutMs, 500);
    QCOMPARE(o.retries, 1);
    QCOMPARE(o.format, Format::Text);
    QCOMPARE(o.intervalMs, 1000);
    QCOMPARE(o.count, 0);
    QVERIFY(!o.verbose);
}

void TestArguments::watchStations_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::vector<std::uint8_t>>("stations");
    // A single station stays out of busStations, which remains empty; the station itself is held
    // in the option checked by lineOptions().
    QTest::newRow("one station, no turns")
        << "--port /dev/null --station 5 watch" << std::vector<std::uint8_t>{};
    QTest::newRow("a list") << "--port /dev/null --stations 1,5,17 watch"
                            << std::vector<std::uint8_t>{1, 5, 17};
    // A range includes both its ends, so 1-4,9 gives five stations.
    QTest::newRow("a range and a station")
        << "--port /dev/null --stations 1-4,9 watch" << std::vector<std::uint8_t>{1, 2, 3, 4, 9};
}

void TestArguments::watchStations()
{
    QFETCH(QString, line);
    QFETCH(std::vector<std::uint8_t>, stations);
    const ParseResult result = parse(line);
    QVERIFY2(result.options, qPrintable(result.error));
    QCOMPARE(result.options->busStations, stations);
}

// Columns: the line without its port, the name of the catalogue operation expected to do the
// write, and the request. Channel n has its offset in register 0x01F4 + n - 1 and its type in
// 0x0258 + n - 1. Offsets are sent in tenths as 16-bit two's complement: -1.5 is -15, or FF F1, in
// register 01 F6 for CH3.
void TestArguments::writeFrames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Bytes>("frame");
    // The window's frames for the same values (its catalogue, its rules O, L, T and A).
    QTest::newRow("offset CH3 -1.5") << "--station 1 set offset 3 -1.5"
                                     << "Command15" << framed("01 06 01 F6 FF F1");
    QTest::newRow("offset CH3 -.5") << "--station 1 set offset 3 -.5"
                                    << "Command15" << framed("01 06 01 F6 FF FB");
    QTest::newRow("offset CH3 -2.") << "--station 1 set offset 3 -2."
                                    << "Command15" << framed("01 06 01 F6 FF EC");
    // 0.25 is 2.5 tenths, exactly halfway, and goes to the even 2. Rounding halves away from zero
    // would send 3.
    QTest::newRow("offset CH1 ties to even") << "--station 1 set offset 1 0.25"
                                             << "Command3" << framed("01 06 01 F4 00 02");
    // The channel may be written as CH8 as well as 8. 3276.7 is 32767 tenths, 7F FF, the largest
    // positive value the register holds.
    QTest::newRow("offset CH8 at the top, forced") << "--force set offset CH8 3276.7"
                                                   << "Command33" << framed("00 06 01 FB 7F FF");
    QTest::newRow("offset at the module's top") << "set offset 2 12.7"
                                                << "Command13" << framed("00 06 01 F5 00 7F");
    // Eight values go out in one multiple-register write: function 10, first register 01 F4, 8
    // registers, 16 data bytes (hex 10), then -10 tenths as FF F6 for each channel.
    QTest::newRow("all offsets -1")
        << "--station 1 set offsets -1 -1 -1 -1 -1 -1 -1 -1"
        << "Command19"
        << framed("01 10 01 F4 00 08 10 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6 FF F6");
    QTest::newRow("all offsets 0.1..0.8")
        << "--station 1 set offsets 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8"
        << "Command19"
        << framed("01 10 01 F4 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08");
    // The letter becomes a code, N being 7, and lower case works as well: j in the next row is 1,
    // sent to CH6 at 0x0258 + 5 = 0x025D.
    QTest::newRow("type CH1 N") << "--station 2 set type 1 N"
                                << "Command26" << framed("02 06 02 58 00 07");
    QTest::newRow("type CH6 lower case") << "--station 2 set type 6 j"
                                         << "Command49" << framed("02 06 02 5D 00 01");
    QTest::newRow("all types")
        << "--station 1 set types K J R S T E B N"
        << "Command55"
        << framed("01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07");
    // The request goes to the module's present station 1, and the new address 200 (C8) is only the
    // value written.
    QTest::newRow("station 200") << "--station 1 set station 200"
                                 << "Command21" << framed("01 06 00 1E 00 C8");
    // The register holds a code and not the rate itself: 1200 is 2, 19200 is 6 and 115200 is 11.
    QTest::newRow("baud 115200 is code 11") << "--station 1 set baud 115200"
                                            << "Command6" << framed("01 06 00 1F 00 0B");
    QTest::newRow("baud 1200 is code 2") << "set baud 1200"
                                         << "Command6" << framed("00 06 00 1F 00 02");
    // Stop bits are coded too, 1.5 as 1 and 2 as 2. Writing the number itself would be right for 2
    // only by chance.
    QTest::newRow("stop 1.5") << "--station 1 set stop 1.5"
                              << "Command64" << framed("01 06 00 22 00 01");
    QTest::newRow("stop 2") << "--station 1 set stop 2"
                            << "Command64" << framed("01 06 00 22 00 02");
    QTest::newRow("parity odd") << "--station 1 set parity odd"
                                << "Command60" << framed("01 06 00 23 00 01");
    // A restart is a register write with a fixed value, so it is planned with the same verb and
    // goes through the same checks as a setting.
    QTest::newRow("restart") << "--station 1 restart"
                             << "Command59" << framed("01 06 00 25 A5 5A");
}

void TestArguments::writeFrames()
{
    QFETCH(QString, line);
    QFETCH(QString, button);
    QFETCH(Bytes, frame);
    const ParseResult result = parse("--port /dev/null " + line);
    QVERIFY2(result.options, qPrintable(result.error));
    const Options& o = *result.options;
    QCOMPARE(o.command.verb, Command::Verb::Set);
    const SetPlan& plan = o.command.set;
    QVERIFY(plan.write);
    // The name is converted with its explicit size, so the conversion does not depend on a
    // terminating zero.
    QCOMPARE(QString::fromUtf8(plan.write->button.data(), qsizetype(plan.write->button.size())),
             button);
    // The row's frame is wrapped in an optional because RequestFrame returns one. A request that
    // cannot be built then shows as a failed comparison instead of an exception.
    QCOMPARE(RequestFrame(*plan.write, plan.fields, o.station), std::optional<Bytes>(frame));
}

// The frames are listed in the order they are to be sent, because the lists are compared entry by
// entry.
void TestArguments::readFrames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<Bytes>>("frames");
    // The window sends "read all temperatures" to station 0 whatever the station; the tool does
    // not.
    QTest::newRow("temps at 5") << "--station 5 read temps"
                                << QList<Bytes>{framed("05 03 00 28 00 08")};
    QTest::newRow("temps at 0") << "read temps" << QList<Bytes>{framed("00 03 00 28 00 08")};
    QTest::newRow("offsets") << "--station 1 read offsets"
                             << QList<Bytes>{framed("01 03 01 F4 00 08")};
    QTest::newRow("types") << "--station 1 read types" << QList<Bytes>{framed("01 03 02 58 00 08")};
    QTest::newRow("module temperature")
        << "--station 1 read module-temp" << QList<Bytes>{framed("01 03 00 05 00 01")};
    // Nine requests: six single registers, then the three blocks of eight for temperatures,
    // offsets and types. Register 21 comes after 23, so this is the planned order and not the
    // numeric one.
    QTest::newRow("all") << "--station 3 read all"
                         << QList<Bytes>{framed("03 03 00 1E 00 01"), framed("03 03 00 1F 00 01"),
                                         framed("03 03 00 22 00 01"), framed("03 03 00 23 00 01"),
                                         framed("03 03 00 21 00 01"), framed("03 03 00 05 00 01"),
                                         framed("03 03 00 28 00 08"), framed("03 03 01 F4 00 08"),
                                         framed("03 03 02 58 00 08")};
}

void TestArguments::readFrames()
{
    QFETCH(QString, line);
    QFETCH(QList<Bytes>, frames);
    const ParseResult result = parse("--port /dev/null " + line);
    QVERIFY2(result.options, qPrintable(result.error));
    const Options& o = *result.options;
    QList<Bytes> built;
    // A planned read describes its registers twice, in the operation that builds the request and
    // in the block beside it. The two must agree, or the reply would be taken for other registers
    // than those asked.
    for (const PlannedRead& read : o.command.reads) {
        QVERIFY(read.op);
        QCOMPARE(int(read.op->function), 0x03);
        QCOMPARE(read.op->firstRegister, read.block.firstRegister);
        QCOMPARE(read.op->registerCount, read.block.count);
        // A read carries no values, hence the empty field list. The station comes from the options
        // and not from the operation.
        built << RequestFrame(*read.op, {}, o.station).value();
    }
    QCOMPARE(built, frames);
}

// Describes the check after a write: which registers are read again and what raw contents count as
// success. Negative offsets appear as unsigned 16-bit numbers: -12.8 is -128 tenths, 65536 - 128 =
// 0xFF80, and -8 is -80 tenths, 0xFFB0.
void TestArguments::readBack_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("firstRegister");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("offset CH4") << "--station 5 set offset 4 -12.8" << 0x01F7 << 1
                                << QList<int>{0xFF80};
    QTest::newRow("offsets") << "--station 5 set offsets 1 2 3 4 5 6 7 -8" << 0x01F4 << 8
                             << QList<int>{10, 20, 30, 40, 50, 60, 70, 0xFFB0};
    QTest::newRow("type CH2") << "--station 5 set type 2 E" << 0x0259 << 1 << QList<int>{5};
    // The new address is 9, yet the read goes to station 5, as readBack() checks on the frame: the
    // new address counts only from the restart.
    QTest::newRow("station") << "--station 5 set station 9" << 0x001E << 1 << QList<int>{9};
    QTest::newRow("baud") << "--station 5 set baud 19200" << 0x001F << 1 << QList<int>{6};
    QTest::newRow("parity") << "--station 5 set parity even" << 0x0023 << 1 << QList<int>{2};
}

void TestArguments::readBack()
{
    QFETCH(QString, line);
    QFETCH(int, firstRegister);
    QFETCH(int, count);
    QFETCH(QList<int>, expected);
    const ParseResult result = parse("--port /dev/null " + line);
    QVERIFY2(result.options, qPrintable(result.error));
    const SetPlan& plan = result.options->command.set;
    QVERIFY(plan.readBack);
    QCOMPARE(int(plan.readBack->block.firstRegister), firstRegister);
    QCOMPARE(int(plan.readBack->block.count), count);
    // Despite the names, this list holds the values from the plan and "expected" those from the
    // row. Widening to int lets the rows use plain numbers.
    QList<int> wanted;
    for (std::uint16_t v : plan.expected)
        wanted << v;
    QCOMPARE(wanted, expected);
    // In these rows the registers below 0x0028 hold the station, the rate and the parity, which
    // change only at a restart. Offsets and types lie far above and are not marked so. A new row
    // for a register in between needs a look at this limit.
    QVERIFY(plan.takesEffectAtRestart == (firstRegister < 0x0028));
    // Read back at the station asked, also where the window's own read goes to station 0 (CH4).
    const Operation* read = plan.readBack->op;
    QVERIFY(read);
    QCOMPARE(int(read->function), 0x03);
    QCOMPARE(int(read->firstRegister), firstRegister);
    QCOMPARE(int(read->registerCount), count);
    const Bytes frame = RequestFrame(*read, {}, result.options->station).value();
    // The first byte of a request is the station, and each row asks station 5.
    QCOMPARE(int(frame.front()), 5);
}

void TestArguments::helpAndVersion()
{
    // Help gives no options either but ends with the success code, and its text is in out and not
    // in error. A caller therefore cannot treat missing options alone as a failure.
    const ParseResult help = parse("--help");
    QVERIFY(!help.options);
    QCOMPARE(help.exitCode, int(kExitOk));
    // The words are narrow UTF-8 strings, some of them Chinese, so they are converted explicitly
    // before the search.
    for (const char* word :
         {"--port", "--station", "read temps", "set offset CH VALUE", "watch", "scan", "scan-bus",
          "--stations", "退出码", "report --format html|json|pdf --output FILE",
          "5 报告已写入但其中有读取失败"})
        QVERIFY2(help.out.contains(QString::fromUtf8(word)), word);
    const ParseResult version = parse("--version");
    QCOMPARE(version.exitCode, int(kExitOk));
    QVERIFY(version.out.startsWith(QStringLiteral("vx16t-cli ")));
}

void TestArguments::scanTargets()
{
    // The three forms a port can take in one list: a range of numbers, which becomes COM2 to COM4,
    // a device path and a COM name. The order typed is kept.
    const ParseResult result = parse("scan --ports 2-4,/tmp/x,COM7 --bauds 9600,115200");
    QVERIFY2(result.options, qPrintable(result.error));
    QStringList labels;
    for (const ScanTarget& t : result.options->scanTargets)
        labels << t.label;
    QCOMPARE(labels, (QStringList{"COM2", "COM3", "COM4", "/tmp/x", "COM7"}));
    QCOMPARE(result.options->scanTargets[3].device, QStringLiteral("/tmp/x"));
    QCOMPARE(result.options->scanBauds, (QList<qint32>{9600, 115200}));

    // The probe asks station 0 for five registers from register 0.
    QCOMPARE(ScanProbeFrame(), framed("00 03 00 00 00 05"));
    // The last checksum byte is written out as a number. The comparison above has the same framing
    // code behind its expected side, so an error in the checksum there could go unnoticed.
    QCOMPARE(ScanProbeFrame().back(), std::uint8_t(0x18));

    const ParseResult defaults = parse("scan");
    QVERIFY2(defaults.options, qPrintable(defaults.error));
    QCOMPARE(defaults.options->scanTargets.size(), 16);
    QCOMPARE(defaults.options->scanTargets.front().label, QStringLiteral("COM1"));
    QCOMPARE(defaults.options->scanTargets.back().label, QStringLiteral("COM16"));
    // The window's scan list, slowest first; 56000 stays in, for the port to refuse.
    QCOMPARE(defaults.options->scanBauds,
             (QList<qint32>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}));
}

// The columns give the number of stations and the two ends of the list, which is enough to tell
// the full 1 to 247 from a short list without spelling it out.
void TestArguments::scanBusPlan_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<qint32>>("bauds");
    QTest::newRow("every station at the port's rate")
        << "--port /dev/null scan-bus" << 247 << 1 << 247 << QList<qint32>{9600};
    QTest::newRow("--baud") << "--port /dev/null --baud 19200 scan-bus" << 247 << 1 << 247
                            << QList<qint32>{19200};
    // Stations are put in order: 17,5,1-2 gives four, starting with 1 and ending with 17. Rates
    // are not reordered, since 19200,4800 in the next row stays as typed.
    QTest::newRow("a list of stations")
        << "--port /dev/null --stations 17,5,1-2 scan-bus" << 4 << 1 << 17 << QList<qint32>{9600};
    QTest::newRow("--bauds") << "--port /dev/null --bauds 19200,4800 scan-bus" << 247 << 1 << 247
                             << QList<qint32>{19200, 4800};
    // Every rate of the module's list but 43000, which the window never keeps; 56000 is tried
    // for the port to refuse.
    QTest::newRow("--bauds all") << "--port /dev/null --bauds ALL --stations 9 scan-bus" << 1 << 9
                                 << 9 << QList<qint32>{1200,  2400,  4800,  9600,  19200,
                                                       38400, 56000, 57600, 115200};
}

// The counterpart of the time-out rows in usageErrors_data(): the shortest values that are still
// accepted.
void TestArguments::searchTimeoutsThatCanBeMet_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("ms");
    // 150 bits at 9600 take 15.6 ms, so 16 passes where 15 is refused.
    QTest::newRow("the wire time at 9600") << "--port /dev/null --reply-timeout 16 scan-bus" << 16;
    // At 115200 the same 150 bits take 1.3 ms, rounded up to 2, so the limit has to follow the
    // chosen rate.
    QTest::newRow("the wire time at 115200")
        << "--port /dev/null --baud 115200 --reply-timeout 2 scan-bus" << 2;
    // A gateway's wire is not ours to reckon.
    QTest::newRow("a network line") << "--port tcp://127.0.0.1:1 --reply-timeout 1 scan-bus" << 1;
}

void TestArguments::searchTimeoutsThatCanBeMet()
{
    QFETCH(QString, line);
    QFETCH(int, ms);
    const ParseResult result = parse(line);
    QVERIFY2(result.options, qPrintable(result.error));
    // An unset time-out reads as 0, which no row expects, so a dropped option fails here.
    QCOMPARE(result.options->busReplyTimeoutMs.value_or(0), ms);
}

void TestArguments::scanBusPlan()
{
    QFETCH(QString, line);
    QFETCH(int, stations);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<qint32>, bauds);
    const ParseResult result = parse(line);
    QVERIFY2(result.options, qPrintable(result.error));
    const Options& o = *result.options;
    QCOMPARE(o.command.verb, Command::Verb::ScanBus);
    QCOMPARE(o.device, QStringLiteral("/dev/null"));
    QCOMPARE(int(o.busStations.size()), stations);
    // front() and back() need a list that is not empty. The size check above leaves the test first
    // if it is.
    QCOMPARE(int(o.busStations.front()), first);
    QCOMPARE(int(o.busStations.back()), last);
    QCOMPARE(o.scanBauds, bauds);
}

// An option given with nothing in it is an error and not the same as an option left out, for which
// scanTargets() expects the 16 default ports. The arguments are ready-made lists because words()
// would drop the empty ones.
void TestArguments::emptyScanLists_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("--ports empty") << QStringList{"scan", "--ports", ""} << "--ports";
    QTest::newRow("--ports blank") << QStringList{"scan", "--ports", " , "} << "--ports";
    QTest::newRow("--bauds empty") << QStringList{"scan", "--bauds", ""} << "--bauds";
    QTest::newRow("--bauds commas") << QStringList{"scan", "--bauds", ",,,"} << "--bauds";
}

void TestArguments::emptyScanLists()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    const ParseResult result = ParseArguments(QStringList{"vx16t-cli"} + arguments);
    QVERIFY(!result.options);
    QCOMPARE(result.exitCode, int(kExitUsage));
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
}

// Both ends of the line table, one rate inside it and three outside. 56000 is refused when typed
// although the default scan list contains it.
void TestArguments::lineRatesOfTheTable_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("50, the table's slowest") << "50" << true;
    QTest::newRow("9600") << "9600" << true;
    QTest::newRow("921600, the table's fastest") << "921600" << true;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("56000 is not in the table") << "56000" << false;
    QTest::newRow("4000000") << "4000000" << false;
}

void TestArguments::lineRatesOfTheTable()
{
    QFETCH(QString, rate);
    QFETCH(bool, accepted);
    // The same rate goes through --baud and --bauds, which must accept the same table.
    const ParseResult read = parse("--port /dev/null --baud " + rate + " read temps");
    QCOMPARE(bool(read.options), accepted);
    // When the line is refused both sides become 0, so the missing options are never dereferenced.
    QCOMPARE(read.options ? read.options->line.baud : 0, accepted ? rate.toInt() : 0);
    // The error names the option exactly when the rate is refused, which also means it stays
    // silent about it for a good one.
    QCOMPARE(read.error.contains("--baud"), !accepted);
    const ParseResult scan = parse("scan --ports /dev/null --bauds " + rate);
    QCOMPARE(bool(scan.options), accepted);
    QCOMPARE(scan.options ? scan.options->scanBauds : QList<qint32>{},
             accepted ? QList<qint32>{rate.toInt()} : QList<qint32>{});
}

// The rate column is handed straight to ScanTimeout(), because a scan tries several rates and
// needs a time-out for each.
void TestArguments::scanTimeout_data()
{
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("ms");
    // The probe's 8 bytes at 10 bits: 4.5 times their time on the line, at least 100 ms.
    QTest::newRow("300: 8 * 10 / 300 s * 4.5") << "" << 300 << 1200;
    QTest::newRow("1200: 300 ms") << "" << 1200 << 300;
    QTest::newRow("2400: 150 ms") << "" << 2400 << 150;
    QTest::newRow("4800: 75 ms, raised to 100") << "" << 4800 << 100;
    QTest::newRow("115200: 100 ms") << "" << 115200 << 100;
    // A time-out given by the user is taken as it is: neither the 1200 ms reckoned for this rate
    // nor the floor of 100 ms applies.
    QTest::newRow("--timeout wins") << "--timeout 40" << 300 << 40;
}

void TestArguments::scanTimeout()
{
    QFETCH(QString, timeout);
    QFETCH(int, baud);
    QFETCH(int, ms);
    const ParseResult result = parse("scan --ports /dev/null " + timeout);
    QVERIFY2(result.options, qPrintable(result.error));
    QCOMPARE(ScanTimeout(*result.options, baud).count(), ms);
}

void TestArguments::offsetsOutsideTheModulesRange_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Bytes>("frame");
    // 100 degrees is 1000 tenths, 03 E8. In the next row -12.9 is -129 tenths, FF 7F, and --force
    // stands at the end of the line, so its place does not matter.
    QTest::newRow("100 forced") << "--force --station 1 set offset 1 100"
                                << framed("01 06 01 F4 03 E8");
    QTest::newRow("-12.9 forced") << "--station 1 set offset 1 -12.9 --force"
                                  << framed("01 06 01 F4 FF 7F");
    // -12.8 and 12.7 are -128 and 127 tenths, FF 80 and 00 7F. Both ends belong to the range and
    // pass without --force.
    QTest::newRow("the range's ends need no force")
        << "--station 1 set offsets -12.8 12.7 0 0 0 0 0 0"
        << framed("01 10 01 F4 00 08 10 FF 80 00 7F "
                  "00 00 00 00 00 00 00 00 00 00 00 00");
}

void TestArguments::offsetsOutsideTheModulesRange()
{
    QFETCH(QString, line);
    QFETCH(Bytes, frame);
    const ParseResult result = parse("--port /dev/null " + line);
    QVERIFY2(result.options, qPrintable(result.error));
    const SetPlan& plan = result.options->command.set;
    QVERIFY(plan.write);
    QCOMPARE(RequestFrame(*plan.write, plan.fields, result.options->station),
             std::optional<Bytes>(frame));
}

// Takes one settings file through broken, incomplete, broken but irrelevant, and good. The steps
// share the file, so their order and contents depend on each other.
void TestArguments::settingsFileThatCannotBeParsed()
{
    // The caller has to set this variable. Stopping when it is empty keeps the test from writing
    // to a path at the root of the file system.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    QDir().mkpath(config + "/vx16t");
    QFile file(config + "/vx16t/vx16t.ini");
    // Each write has a length of its own, so that Qt sees a changed file and reads it again.
    auto write = [&](const QByteArray& text) {
        // The four texts are 25, 13, 27 and 26 bytes long; the device ending in 333 is what sets
        // the third apart from the first. Truncating matters because a shorter text would
        // otherwise leave the tail of the longer one behind.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
    };
    write("[Ports\nCOM5=/dev/ttyUSB3\n"); // the section is never closed
    const ParseResult broken = parse("--port COM5 read temps");
    // A file that cannot be read as settings gives a warning that names it, because COM5 has to be
    // looked up there.
    QVERIFY2(broken.warning.contains("vx16t.ini"), qPrintable(broken.warning));

    write("[Ports]\nCOM5\n"); // a key without a value
    // The same file can be checked without a command line; an entry with no device counts as a
    // problem too.
    const std::optional<QString> problem = SettingsProblem();
    QVERIFY(problem);
    QVERIFY2(problem->contains("vx16t.ini"), qPrintable(*problem));

    // A port given as a path uses no port map: nothing to tell.
    write("[Ports\nCOM5=/dev/ttyUSB333\n");
    QVERIFY(parse("--port /dev/ttyUSB3 read temps").warning.isEmpty());

    write("[Ports]\nCOM5=/dev/ttyUSB3\n");
    QVERIFY(!SettingsProblem());
    const ParseResult good = parse("--port COM5 read temps");
    QVERIFY(good.warning.isEmpty());
    // The port map is in use again: COM5 leads to the device named under [Ports].
    QCOMPARE(good.options->device, QStringLiteral("/dev/ttyUSB3"));
    // The file is removed so that its port map does not reach whatever runs next with the same
    // configuration directory.
    QFile::remove(file.fileName());
}

// Supplies a main() with a QCoreApplication, so no display is needed. The generated .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestArguments)
#include "tst_arguments.moc"
