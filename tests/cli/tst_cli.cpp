// vx16t-cli as a program against the simulated module on a pseudo-terminal: every command, the
// three formats, every exit code and the read-back of set.

#include "cliprocess.h"
#include "protocol/frame.h"
#include "sim/SimulatedModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace std::chrono_literals;
using vx16t::SimulatedModule;

namespace {

using vx16t::RunCli;
using Result = vx16t::CliResult;

using Misbehaviour = SimulatedModule::Misbehaviour;

// A misbehaviour with the one change that `change` makes; all else stays off.
template <typename Change> Misbehaviour misbehaving(Change change)
{
    // The change is applied to a fresh default object, so nothing carries over from one data row
    // to the next, and the result can stand straight in a row's chain of << operators.
    Misbehaviour m;
    change(m);
    return m;
}

// Gives upper-case byte pairs with one space between them, so that bytes taken from the simulator
// can be compared as text with what framed() returns.
QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The texts passed in hold the station, the function and the data, for example "01 03 00 28 00
// 08", without the two CRC bytes that end a Modbus RTU frame. The result is compared with whole
// frames from the wire.
QString framed(const char* text)
{
    const auto frame = vx16t::FrameFromCommandText(text).value();
    return QString::fromStdString(vx16t::GetHEXString(frame));
}

// The csv rows of watch after the header, each split into its fields.
QList<QStringList> csvRows(const QByteArray& out)
{
    // Output that is still empty splits into one empty piece, which the loop below passes over as
    // the header, so the result is an empty list and callers can poll with isEmpty().
    QList<QStringList> rows;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Every row ends in a newline, so the last piece after the split is empty and is no row.
        // Output caught in mid-write gives a last row with fewer fields.
        if (!lines[i].isEmpty())
            rows << QString::fromUtf8(lines[i]).split(',');
    }
    return rows;
}

// The csv text of the temperatures that init() puts into the module: raw tenths, so 253 shows as
// 25.3 and -32768 as -3276.8. CH4 is "open" because init() marks that channel open, whatever its
// raw value.
const QStringList kTempsShown{"25.3", "25.0", "-0.5", "open", "100.0", "3276.7", "-3276.8", "0.1"};

// Runs vx16t-cli until `done` holds for what it wrote (or the time is up), then ends it.
struct Running {
    // QProcess kills a program that is still running when it is destroyed, so a test that returns
    // early at a failed check leaves no vx16t-cli behind on the port.
    QProcess process;
    QByteArray out;
    QByteArray err;
    // Reading empties the buffers of QProcess, so the pieces are appended and each check sees
    // everything written so far. The tests call it inside the condition of
    // QTRY_VERIFY_WITH_TIMEOUT, with a comma, so that it runs again at every try, and once more
    // after the program has ended for the remainder.
    void collect()
    {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
};

} // namespace

using Check = std::function<bool(const SimulatedModule&)>;
// A cell of a QTest data table is stored by its meta type, and this makes Check one. The macro has
// to stand at global scope, which is why Check is declared outside the unnamed namespace.
Q_DECLARE_METATYPE(Check)

class TestCli : public QObject {
    Q_OBJECT
private slots:
    // QTest calls initTestCase() once before the first test, and init() and cleanup() around every
    // data row of every test, so each row begins with a new simulated module.
    void initTestCase();
    void init();
    void cleanup();

    // QTest finds a table by its name: reads_data() fills the rows first, then reads() runs once
    // for each of them. Renaming one slot of such a pair without the other cuts the test off from
    // its rows.
    void reads_data();
    void reads();
    void readAll_data();
    void readAll();
    void stationIsUsedForEveryRequest();
    void verboseShowsEveryFrame();
    void portThroughThePortMap();

    void exitCodes_data();
    void exitCodes();
    void retriesATransientFault_data();
    void retriesATransientFault();

    void sets_data();
    void sets();
    void setThatTheModuleDoesNotHold();
    void restartBringsTheNewStationIntoEffect();

    void lateReplyIsNotTakenByTheNextRun_data();
    void lateReplyIsNotTakenByTheNextRun();
    void lateRepliesDoNotShiftReadAll();
    void timeOutTellsTheWholeWait();
    void offsetOutsideTheModulesRange();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void settingsFileThatCannotBeParsedIsToldOnce();

    void watchCsv();
    void watchJsonLines();
    void watchText();
    void watchGoesOnAfterASilence();
    void watchDropsRepliesToOlderRequests();
    void watchKeepsItsIntervalAfterAnOutage();
    void watchCountCountsRows();
    void watchEndsOnASignal_data();
    void watchEndsOnASignal();
    void aSignalStopsTheOtherCommands_data();
    void aSignalStopsTheOtherCommands();
    void aPortLeftByAKilledRunOpensAgain();

    void scanFindsTheModule();
    void scanPassesOverNoise();
    void scanFindsNothing();

    void reportListsWhatTheModuleHolds();
    void reportInEachFormat_data();
    void reportInEachFormat();
    void reportNamesTheFailedReads_data();
    void reportNamesTheFailedReads();
    void reportToAnUnwritablePath();
    void reportTargets_data();
    void reportTargets();
    void watchOnAFullFileSystemEndsOnAWholeRow();
    void reportStopsWhenThePortIsLost();
    void reportUsage_data();
    void reportUsage();

private:
    // Runs the program to its end and returns what it wrote and its exit code. With outputFile
    // set, standard output goes to that file instead of the pipe.
    Result cli(const QStringList& arguments, int timeoutMs = 30000,
               const QString& outputFile = QString());
    // Puts the port before the test's own arguments. A row that brings its own --port must go
    // through cli() instead, as exitCodes() does.
    Result cliAtSim(QStringList arguments)
    {
        return cli(QStringList{"--port", m_link} + arguments);
    }
    void writePortMap(const QString& entries);

    // One folder for the whole run: files written by one test are still there in the next, unlike
    // m_sim, which is made anew. It holds the settings file, the link to the module and most of
    // the report files.
    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<SimulatedModule> m_sim;
};

void TestCli::initTestCase()
{
    // Everything below is a path inside this folder, so nothing can run without it; a failure here
    // makes QTest skip the whole class.
    QVERIFY(m_dir.isValid());
    // The port map lives in the settings file; this test's file is its own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    // Only the path is fixed here. init() makes the link at this place for each new simulator, so
    // the tests can use one port name although the pseudo-terminal behind it changes.
    m_link = m_dir.filePath("module");
}

// Sets every value that the tests later compare, so that no expectation rests on a default of the
// simulator or on what an earlier row wrote.
void TestCli::init()
{
    m_sim = std::make_unique<SimulatedModule>(7);
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    QVERIFY2(m_sim->link(m_link, &error), qPrintable(error));
    // The expected outputs name temperatures to the tenth, so the values set below must not move
    // by themselves while a test runs.
    m_sim->setDriftInterval(0ms);
    // Raw values are tenths of a degree: 253 reads as 25.3 and -5 as -0.5. The list takes in zero,
    // a single tenth and both ends of the 16-bit range, where a mistake in sign or scale would
    // show.
    const std::int16_t temps[] = {253, 250, -5, 0, 1000, 32767, -32768, 1};
    for (int ch = 1; ch <= 8; ++ch) {
        m_sim->setRawTemperature(ch, temps[ch - 1]);
        m_sim->setOffset(ch, 0);
        // Gives each channel a different type, codes 0 to 7, which the tool prints as K, J, R, S,
        // T, E, B, N. A mixed-up channel order therefore shows in the output.
        m_sim->setThermocoupleType(ch, std::uint16_t(ch - 1));
    }
    // The open state wins over the raw 0 set above: CH4 must show as open, never as 0.0.
    m_sim->setChannelOpen(4, true);
    // Tenths again: 315 is printed as 31.5.
    m_sim->setModuleTemperature(315);
    // 4660 is 0x1234, so the two bytes of the register differ and a swapped byte order would be
    // seen; verboseShowsEveryFrame() looks for 12 34 in the reply.
    m_sim->setRandomId(4660);
    // The settings file outlives a test, so the entries of an earlier one are wiped here.
    writePortMap({});
}

// Ends the simulator before the next init() starts another one and links it at the same path.
void TestCli::cleanup()
{
    m_sim.reset();
}

Result TestCli::cli(const QStringList& arguments, int timeoutMs, const QString& outputFile)
{
    // The process is made here and not inside RunCli because a redirection of standard output only
    // takes effect when it is set before the program starts.
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    return RunCli(process, arguments, timeoutMs);
}

// Replaces the whole settings file with one [Ports] section. The entries are lines such as
// "COM5=/path", each with its own newline; an empty string leaves the section without ports. The
// file is flushed and closed when the function returns, so it is complete before any program reads
// it.
void TestCli::writePortMap(const QString& entries)
{
    QDir().mkpath(m_dir.filePath("config/vx16t"));
    QFile file(m_dir.filePath("config/vx16t/vx16t.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Ports]\n" + entries.toUtf8());
}

// ---------------------------------------------------------------------------------------------

void TestCli::reads_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    // In text form the name is padded to 12 characters and the value follows: "CH1" and nine
    // spaces, "station" and five. An open channel has the word of the window with "open" in
    // brackets, while csv has "open" alone.
    QTest::newRow("temps")
        << QStringList{"read", "temps"}
        << "CH1         25.3\nCH2         25.0\nCH3         -0.5\nCH4         错误 (open)\n"
           "CH5         100.0\nCH6         3276.7\nCH7         -3276.8\nCH8         0.1\n";
    QTest::newRow("temps csv")
        << QStringList{"read", "temps", "--format", "csv"}
        << "CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n25.3,25.0,-0.5,open,100.0,3276.7,-3276.8,0.1\n";
    // In json an open channel has a null value beside its flag, so a reader cannot take it for a
    // temperature. 25 stands for 25.0 here, which is equal once both texts are parsed.
    QTest::newRow("temps json")
        << QStringList{"read", "temps", "--format", "json"}
        << "{\"temps\":[{\"value\":25.3,\"open\":false},{\"value\":25,\"open\":false},{\"value\":-"
           "0.5,\"open\":false},"
           "{\"value\":null,\"open\":true},{\"value\":100,\"open\":false},{\"value\":3276.7,"
           "\"open\":false},"
           "{\"value\":-3276.8,\"open\":false},{\"value\":0.1,\"open\":false}]}\n";
    QTest::newRow("offsets") << QStringList{"read", "offsets", "--format", "csv"}
                             << "offset_CH1,offset_CH2,offset_CH3,offset_CH4,offset_CH5,offset_CH6,"
                                "offset_CH7,offset_CH8\n"
                                "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0\n";
    // The letters follow the codes 0 to 7 that init() gave to CH1 to CH8.
    QTest::newRow("types") << QStringList{"read", "types", "--format", "json"}
                           << "{\"types\":[\"K\",\"J\",\"R\",\"S\",\"T\",\"E\",\"B\",\"N\"]}\n";
    QTest::newRow("station") << QStringList{"read", "station"} << "station     1\n";
    QTest::newRow("baud") << QStringList{"read", "baud", "--format", "json"} << "{\"baud\":9600}\n";
    QTest::newRow("stop") << QStringList{"read", "stop"} << "stop        1\n";
    QTest::newRow("parity") << QStringList{"read", "parity", "--format", "csv"} << "parity\nnone\n";
    QTest::newRow("id") << QStringList{"read", "id"} << "id          4660\n";
    QTest::newRow("module-temp") << QStringList{"read", "module-temp", "--format", "json"}
                                 << "{\"module_temp\":{\"value\":31.5,\"open\":false}}\n";
}

void TestCli::reads()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    const Result r = cliAtSim(arguments);
    // Checked before the exit code, so that a failing run shows the tool's own message first.
    QCOMPARE(r.err, QString());
    // The order of keys and the spelling of numbers are free in json, so the parsed documents are
    // compared. Output that is no json parses to a null document and does not equal the expected
    // one. Text and csv must match to the character.
    if (arguments.contains("json"))
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()), QJsonDocument::fromJson(out.toUtf8()));
    else
        QCOMPARE(r.out, out);
    QCOMPARE(r.exitCode, 0);
}

void TestCli::readAll_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("out");
    // One header and one row of 30 columns: six single values, then eight temperatures, eight
    // offsets and eight types. The same eight names appear three times, told apart by the prefixes
    // offset_ and type_.
    QTest::newRow("csv")
        << "csv"
        << "station,baud,stop,parity,id,module-temp,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,"
           "offset_CH1,offset_CH2,offset_CH3,offset_CH4,offset_CH5,offset_CH6,offset_CH7,offset_"
           "CH8,"
           "type_CH1,type_CH2,type_CH3,type_CH4,type_CH5,type_CH6,type_CH7,type_CH8\n"
           "1,9600,1,none,4660,31.5,25.3,25.0,-0.5,open,100.0,3276.7,-3276.8,0.1,"
           "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,K,J,R,S,T,E,B,N\n";
    // The keys are not the column names of csv: the module temperature is module_temp here and
    // module-temp there.
    QTest::newRow("json")
        << "json"
        << "{\"station\":1,\"baud\":9600,\"stop\":1.0,\"parity\":\"none\",\"id\":4660,"
           "\"module_temp\":{\"value\":31.5,\"open\":false},"
           "\"temps\":[{\"value\":25.3,\"open\":false},{\"value\":25,\"open\":false},"
           "{\"value\":-0.5,\"open\":false},{\"value\":null,\"open\":true},{\"value\":100,\"open\":"
           "false},"
           "{\"value\":3276.7,\"open\":false},{\"value\":-3276.8,\"open\":false},{\"value\":0.1,"
           "\"open\":false}],"
           "\"offsets\":[0,0,0,0,0,0,0,0],\"types\":[\"K\",\"J\",\"R\",\"S\",\"T\",\"E\",\"B\","
           "\"N\"]}\n";
}

void TestCli::readAll()
{
    QFETCH(QString, format);
    QFETCH(QString, out);
    const Result r = cliAtSim({"read", "all", "--format", format});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    if (format == QLatin1String("json")) {
        // One line; json leaves the order of keys open.
        QCOMPARE(r.out.count('\n'), 1);
        // Tells output that is not a json object apart from an object with a wrong value, which
        // the comparison after it reports.
        QVERIFY(QJsonDocument::fromJson(r.out.toUtf8()).isObject());
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()), QJsonDocument::fromJson(out.toUtf8()));
    } else {
        QCOMPARE(r.out, out);
    }
}

void TestCli::stationIsUsedForEveryRequest()
{
    // The window sends "read all temperatures" and the CH4 offset read to station 0; asked for
    // station 1, the tool sends every request there.
    m_sim->clearReceivedFrames();
    // Reads eight registers from 0x0028 in a single request, which becomes frames[0] below.
    QCOMPARE(cliAtSim({"--station", "1", "read", "temps"}).exitCode, 0);
    QCOMPARE(cliAtSim({"--station", "1", "set", "offset", "4", "1.5"}).exitCode, 0);
    const QList<QByteArray> frames = m_sim->receivedFrames();
    // One frame for the temperatures and two for the set, which writes and then reads the register
    // back. A retry or an additional query would raise the number.
    QCOMPARE(frames.size(), 3);
    QCOMPARE(hexOf(frames[0]), framed("01 03 00 28 00 08"));
    // 1.5 is sent as 15 tenths, 00 0F, with function 06 to register 0x01F7. The next frame reads
    // the same register with function 03.
    QCOMPARE(hexOf(frames[1]), framed("01 06 01 F7 00 0F"));
    QCOMPARE(hexOf(frames[2]), framed("01 03 01 F7 00 01"));

    // Another station's requests get no answer from this module.
    const Result r = cliAtSim({"--station", "2", "--timeout", "100", "read", "station"});
    // A request that nobody answers ends as a time-out, exit code 2. The short --timeout keeps the
    // two tries, the first and the default retry, brief.
    QCOMPARE(r.exitCode, 2);
}

void TestCli::verboseShowsEveryFrame()
{
    // Without --station the request goes to station 0, so the sent frame begins with 00, while the
    // reply carries the module's own station 01 and is accepted.
    const Result r = cliAtSim({"--verbose", "read", "id"});
    QCOMPARE(r.exitCode, 0);
    // value(0) gives an empty array when the module sent nothing, so the comparison fails with a
    // message instead of reading past the end of the list.
    const QString reply = hexOf(m_sim->sentReplies().value(0));
    QCOMPARE(r.err, "发送: " + framed("00 03 00 21 00 01") + "\n接收: " + reply + "\n");
    // Two data bytes, 12 34 in hexadecimal, are the id 4660 that init() set.
    QCOMPARE(reply, framed("01 03 02 12 34"));
}

void TestCli::portThroughThePortMap()
{
    // COM5 leads to the simulator; COM6 is listed but has no device, which is the case the second
    // half of the test needs.
    writePortMap("COM5=" + m_link + "\nCOM6=\n");
    Result r = cli({"--port", "COM5", "read", "station"});
    QCOMPARE(r.out, QStringLiteral("station     1\n"));
    QCOMPARE(r.exitCode, 0);
    // The name is given in lower case, yet the message speaks of COM6. It also names the [Ports]
    // section, so the user learns where the entry belongs. Nothing can be opened, hence exit code
    // 1.
    r = cli({"--port", "com6", "read", "station"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("COM6"), qPrintable(r.err));
    QVERIFY2(r.err.contains("[Ports]"), qPrintable(r.err));
}

// ---------------------------------------------------------------------------------------------

void TestCli::exitCodes_data()
{
    // The rows cover the exit codes by cause: 0 for values shown, 1 for a wrong command or a port
    // that cannot be opened, 2 for no reply, 3 for a reply that cannot be used, 4 for an exception
    // reply of the module. "mentions" is a part of the message expected on standard error.
    QTest::addColumn<Misbehaviour>("misbehaviour");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentions");
    // The time-out is short because most failing rows wait it out, once for the first request and
    // once for the default retry.
    const QStringList read{"--timeout", "100", "read", "temps"};
    QTest::newRow("silent") << misbehaving([](Misbehaviour& m) { m.silent = true; }) << read << 2
                            << "通讯超时";
    // The reply leaves 400 ms after the request, four times the time-out of 100 ms. It still comes
    // to nothing when the retry has been sent: the outcome is silence, not a bad reply.
    QTest::newRow("late beyond the time-out")
        << misbehaving([](Misbehaviour& m) { m.lateBy = 400ms; }) << read << 2 << "通讯超时";
    QTest::newRow("corrupted CRC")
        << misbehaving([](Misbehaviour& m) { m.badCrc = true; }) << read << 3 << "CRC";
    QTest::newRow("noise instead of the reply")
        << misbehaving([](Misbehaviour& m) { m.noiseReply = true; }) << read << 3 << "应答";
    // The noise does not stop here, so the tool must give up by itself instead of reading until
    // the line falls quiet.
    QTest::newRow("a line flooded with noise")
        << misbehaving([](Misbehaviour& m) { m.flood = true; }) << read << 3 << "应答";
    // Exceptions 2, 3 and 4 of Modbus are an illegal address, an illegal value and a device
    // failure. Each has its own words in the message, and all three end in exit code 4.
    QTest::newRow("illegal data address")
        << misbehaving([](Misbehaviour& m) { m.exceptionCode = 2; }) << read << 4 << "非法数据地址";
    QTest::newRow("device failure")
        << misbehaving([](Misbehaviour& m) { m.exceptionCode = 4; }) << read << 4 << "从站设备故障";
    QTest::newRow("exception to a set")
        << misbehaving([](Misbehaviour& m) { m.exceptionCode = 3; })
        << QStringList{"set", "type", "1", "J"} << 4 << "非法数据值";
    // Station 1 was asked for by name, so a reply from station 7 does not belong to the request,
    // and the message names the station that answered.
    QTest::newRow("wrong station") << misbehaving([](Misbehaviour& m) { m.replyStation = 7; })
                                   << (QStringList{"--station", "1"} + read) << 3 << "站 7";
    // The same reply as in the row above, but without --station the request goes to station 0, and
    // then a reply from whichever station is accepted.
    QTest::newRow("any station answers station 0")
        << misbehaving([](Misbehaviour& m) { m.replyStation = 7; }) << read << 0 << "";
    QTest::newRow("no such port") << Misbehaviour{}
                                  << QStringList{"--port", "/nonexistent/tty", "read", "temps"} << 1
                                  << "无法打开串口";
    // The message must repeat the word that was not understood.
    QTest::newRow("usage") << Misbehaviour{} << QStringList{"read", "everything"} << 1
                           << "everything";
    // No --timeout here: the default has to be long enough for a reply that is 100 ms late.
    QTest::newRow("late but within the time-out")
        << misbehaving([](Misbehaviour& m) { m.lateBy = 100ms; }) << QStringList{"read", "temps"}
        << 0 << "";
    // A pause of 30 ms inside the reply must not be taken for its end, which would leave a short
    // frame with a wrong CRC.
    QTest::newRow("split reply") << misbehaving([](Misbehaviour& m) { m.splitGap = 30ms; })
                                 << QStringList{"read", "temps"} << 0 << "";
}

void TestCli::exitCodes()
{
    QFETCH(Misbehaviour, misbehaviour);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, mentions);
    m_sim->setMisbehaviour(misbehaviour);
    // The row with a port that does not exist brings its own --port; the others are sent to the
    // simulator.
    const Result r = arguments.contains("--port") ? cli(arguments) : cliAtSim(arguments);
    QVERIFY2(r.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
    if (exitCode == 0) {
        // The rows that succeed all read the temperatures, so the first line of that output stands
        // for the rest.
        QVERIFY(r.out.startsWith("CH1         25.3\n"));
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        // A run that fails writes nothing to standard output, so a script never takes half a
        // result for a whole one.
        QCOMPARE(r.out, QString());
    }
}

void TestCli::retriesATransientFault_data()
{
    QTest::addColumn<QStringList>("retries");
    // The number of frames that the module must have seen: the first request plus the retries, so
    // 1 + 3 = 4 for the last row.
    QTest::addColumn<int>("requests");
    QTest::newRow("default: one retry") << QStringList{} << 2;
    QTest::newRow("no retry") << QStringList{"--retries", "0"} << 1;
    QTest::newRow("three retries") << QStringList{"--retries", "3"} << 4;
}

void TestCli::retriesATransientFault()
{
    QFETCH(QStringList, retries);
    QFETCH(int, requests);
    // Every reply has a wrong CRC, not just the first, so each permitted try is used up and the
    // count can be checked.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.badCrc = true; }));
    m_sim->clearReceivedFrames();
    const Result r = cliAtSim(retries + QStringList{"read", "station"});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(m_sim->receivedFrames().size(), requests);
    // One message, for the last try.
    QCOMPARE(r.err.count("CRC"), 1);

    // An exception is an answer, not a fault a retry cures.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.exceptionCode = 2; }));
    m_sim->clearReceivedFrames();
    // The exit code changes from 3 to 4 and the number of requests stays at one, even for the row
    // with three retries.
    QCOMPARE(cliAtSim(retries + QStringList{"read", "station"}).exitCode, 4);
    QCOMPARE(m_sim->receivedFrames().size(), 1);
}

// ---------------------------------------------------------------------------------------------

void TestCli::sets_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    // "held" looks into the simulator after the run and so proves the write apart from what the
    // tool prints. "atRestart" says whether standard error must tell that the value takes effect
    // only at a restart.
    QTest::addColumn<Check>("held");
    QTest::addColumn<bool>("atRestart");
    QTest::newRow("offset") << QStringList{"set", "offset", "3", "-1.5"} << "offset_CH3  -1.5\n"
                            << Check([](const SimulatedModule& m) {
                                   // The module adds the offset to its temperature: CH3 holds -5
                                   // tenths, and with -15 it shows -20, that is -2.0.
                                   return m.offset(3) == -15 && m.temperature(3) == -20;
                               })
                            << false;
    // The channel may be written as CH8 as well as by its bare number, as in the row before. 12.7
    // is the highest offset accepted without --force.
    QTest::newRow("offset json") << QStringList{"--format", "json", "set", "offset", "CH8", "12.7"}
                                 << "{\"offset_CH8\":12.7}\n"
                                 << Check(
                                        [](const SimulatedModule& m) { return m.offset(8) == 127; })
                                 << false;
    // Values finer than a tenth are settled before they are sent: 0.25 is held as 2 tenths, 1.25
    // as 12 and -0.25 as -2. The printed line shows what was read back, 0.2, 1.2 and -0.2, not
    // what was typed.
    QTest::newRow("offsets") << QStringList{"--format", "csv",  "set",   "offsets", "-1",   "0.1",
                                            "0.25",     "1.25", "-0.25", "0",       "12.7", "-12.8"}
                             << "offset_CH1,offset_CH2,offset_CH3,offset_CH4,offset_CH5,offset_CH6,"
                                "offset_CH7,offset_CH8\n"
                                "-1.0,0.1,0.2,1.2,-0.2,0.0,12.7,-12.8\n"
                             << Check([](const SimulatedModule& m) {
                                    const std::int16_t want[] = {-10, 1, 2, 12, -2, 0, 127, -128};
                                    for (int ch = 1; ch <= 8; ++ch) {
                                        if (m.offset(ch) != want[ch - 1])
                                            return false;
                                    }
                                    return true;
                                })
                             << false;
    // The letter is taken in lower case too. E is code 5, its place in the order K, J, R, S, T, E,
    // B, N counted from 0.
    QTest::newRow("type") << QStringList{"set", "type", "2", "e"} << "type_CH2    E\n"
                          << Check([](const SimulatedModule& m) {
                                 return m.thermocoupleType(2) == 5;
                             })
                          << false;
    QTest::newRow("types") << QStringList{"--format", "json", "set", "types", "N", "B",
                                          "E",        "T",    "S",   "R",     "J", "K"}
                           << "{\"types\":[\"N\",\"B\",\"E\",\"T\",\"S\",\"R\",\"J\",\"K\"]}\n"
                           << Check([](const SimulatedModule& m) {
                                  for (int ch = 1; ch <= 8; ++ch) {
                                      // The eight letters are given in reverse order, so CH1 must
                                      // hold code 7 (N) and CH8 code 0 (K). A write that started
                                      // at the wrong channel would not pass.
                                      if (m.thermocoupleType(ch) != 8 - ch)
                                          return false;
                                  }
                                  return true;
                              })
                           << false;
    QTest::newRow("station") << QStringList{"set", "station", "9"} << "station     9\n"
                             << Check([](const SimulatedModule& m) {
                                    // The module stores the new station but goes on answering as
                                    // station 1 until it restarts, so both configurations are
                                    // checked. The read-back still has to use the old station.
                                    return m.storedConfig().station == 9 &&
                                           m.activeConfig().station == 1;
                                })
                             << true;
    QTest::newRow("baud") << QStringList{"set", "baud", "19200"} << "baud        19200\n"
                          << Check([](const SimulatedModule& m) {
                                 // Code 6 is 19200. The line itself stays at 9600 until the
                                 // restart, so the tool can read the new code back at the old
                                 // rate.
                                 return m.storedConfig().baudCode == 6 && m.lineRate() == 9600;
                             })
                          << true;
    QTest::newRow("stop") << QStringList{"set", "stop", "1.5"} << "stop        1.5\n"
                          << Check([](const SimulatedModule& m) {
                                 // Stop bits are held as a code: 1.5 is code 1, while the 1 that
                                 // init() leaves is read back in reads().
                                 return m.storedConfig().stopCode == 1;
                             })
                          << true;
    // The word is accepted in upper case and printed in lower case; even parity is code 2.
    QTest::newRow("parity") << QStringList{"--format", "csv", "set", "parity", "EVEN"}
                            << "parity\neven\n"
                            << Check([](const SimulatedModule& m) {
                                   return m.storedConfig().parityCode == 2;
                               })
                            << true;
    // There is no value to read back, so a fixed line says that the command was sent. The false at
    // the end concerns standard error only: the word for restart does stand in the output.
    QTest::newRow("restart") << QStringList{"restart"} << "restart     已发送重启命令\n"
                             << Check([](const SimulatedModule& m) {
                                    return m.activeConfig().station == 1;
                                })
                             << false;
}

void TestCli::sets()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(Check, held);
    QFETCH(bool, atRestart);
    const Result r = cliAtSim(arguments);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    if (arguments.contains("json"))
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()), QJsonDocument::fromJson(out.toUtf8()));
    else
        QCOMPARE(r.out, out);
    // The program has ended by now, so the predicate sees the final state of the module and not
    // one between the write and the read-back.
    QVERIFY(held(*m_sim));
    QCOMPARE(r.err.contains("重启"), atRestart);
}

void TestCli::setThatTheModuleDoesNotHold()
{
    // The module acknowledges the write, then loses the value before it is read back.
    connect(
        m_sim.get(), &SimulatedModule::replySent, m_sim.get(),
        [this](const QByteArray& reply) {
            // Byte 1 of a frame is the function, and 0x06 is the acknowledged write of a single
            // register. The read-back is answered with 0x03 and does not match. The direct
            // connection runs this inside the signal itself, so the offset is already 2 when the
            // simulator goes on to the next request.
            if (reply.size() > 1 && reply[1] == 0x06)
                m_sim->setOffset(3, 2);
        },
        Qt::DirectConnection);
    const Result r = cliAtSim({"set", "offset", "3", "-1.5"});
    // The write was acknowledged, yet the value is not the one wanted, so the run counts as a
    // wrong reply. Standard output shows what the module really holds, 0.2, and the message gives
    // both numbers.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QStringLiteral("offset_CH3  0.2\n"));
    QVERIFY2(r.err.contains("写入 -1.5, 读回 0.2"), qPrintable(r.err));
}

void TestCli::restartBringsTheNewStationIntoEffect()
{
    // The acknowledgement and the read-back still come from station 1, since a stored station is
    // not used before the restart.
    QCOMPARE(cliAtSim({"--station", "1", "set", "station", "9"}).exitCode, 0);
    QCOMPARE(cliAtSim({"--station", "1", "restart"}).exitCode, 0);
    // The tool has only sent the command when it exits, so the module may still be restarting. The
    // check is repeated until the new station is active.
    QTRY_COMPARE(m_sim->activeConfig().station, std::uint8_t(9));
    QCOMPARE(cliAtSim({"--station", "9", "read", "station"}).out,
             QStringLiteral("station     9\n"));
    // The move is complete: the old station has fallen silent and does not answer beside the new
    // one.
    QCOMPARE(cliAtSim({"--station", "1", "--timeout", "100", "read", "station"}).exitCode, 2);
}

// ---------------------------------------------------------------------------------------------

void TestCli::watchCsv()
{
    const Result r =
        cliAtSim({"--station", "1", "watch", "--interval", "0", "--count", "3", "--format", "csv"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // The header and one row for each of the three polls.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("time,seconds,station,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8"));
    QDateTime previous;
    // Lies below every possible value, so the first row passes the comparison and each later row
    // is held against the one before.
    double previousSeconds = -1;
    // Local time with milliseconds and the offset from UTC, such as 2001-02-03T04:05:06.789+01:00.
    // The offset keeps a log readable across a change to or from summer time.
    static const QRegularExpression localTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    static const QRegularExpression threeDecimals(QStringLiteral("^\\d+\\.\\d{3}$"));
    for (int i = 1; i < 4; ++i) {
        const QStringList fields = lines[i].split(',');
        // Time, seconds and station, then the eight channels.
        QCOMPARE(fields.size(), 11);
        QVERIFY2(localTime.match(fields[0]).hasMatch(), qPrintable(fields[0]));
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        QVERIFY2(time.isValid(), qPrintable(fields[0]));
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
        // No earlier row exists at first, and an invalid QDateTime marks that case. Equal times
        // are allowed because with an interval of 0 two rows may share a millisecond.
        QVERIFY(!previous.isValid() || time >= previous);
        previous = time;
        QVERIFY2(threeDecimals.match(fields[1]).hasMatch(), qPrintable(fields[1]));
        QVERIFY(fields[1].toDouble() >= previousSeconds);
        previousSeconds = fields[1].toDouble();
        // The station asked for with --station. Without that option the column holds 0, as
        // watchGoesOnAfterASilence() expects.
        QCOMPARE(fields[2], QStringLiteral("1"));
        QCOMPARE(fields.mid(3), kTempsShown);
    }
}

void TestCli::watchJsonLines()
{
    const Result r = cliAtSim({"watch", "--interval", "20", "--count", "2", "--format", "json"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Every line is a json document of its own, so a reader can take the stream line by line
    // without waiting for its end.
    for (const QString& line : lines) {
        const QJsonObject row = QJsonDocument::fromJson(line.toUtf8()).object();
        QVERIFY(QDateTime::fromString(row["time"].toString(), Qt::ISODateWithMs).isValid());
        const QJsonArray temps = row["temps"].toArray();
        QCOMPARE(temps.size(), 8);
        QCOMPARE(temps[0].toObject()["value"].toDouble(), 25.3);
        // A missing key would give an undefined value, which is not null, so this also proves that
        // the key is written.
        QVERIFY(temps[3].toObject()["value"].isNull());
        QCOMPARE(temps[3].toObject()["open"].toBool(), true);
    }
}

// The columns are aligned as a terminal shows them. The word for an open channel has two
// characters, each two cells wide, so four spaces before it fill its column of eight.
void TestCli::watchText()
{
    const Result r = cliAtSim({"watch", "--interval", "0", "--count", "1"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("time                         CH1     CH2     CH3     CH4    "
                                      " CH5     CH6     CH7     CH8"));
    // 24 characters of time, then eight columns of 8; the open channel in the window's word.
    QCOMPARE(lines[1].mid(24),
             QStringLiteral("    25.3    25.0    -0.5    错误   100.0  3276.7 -3276.8     0.1"));
}

void TestCli::watchGoesOnAfterASilence()
{
    // A poll that gets no reply is reported and the stream goes on; the exit code tells of it.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    QProcess process;
    // --count 0 sets no end, so the program runs until the test kills it. With a time-out of 50 ms
    // and no retry, the first silent poll is over quickly.
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", m_link, "watch", "--interval", "0", "--count", "0", "--timeout", "50",
                   "--retries", "0", "--format", "csv"});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QByteArray err;
    // Also called within the conditions below, so that each new try looks at fresh output.
    auto collect = [&] {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    };
    QTRY_VERIFY_WITH_TIMEOUT((collect(), err.contains("通讯超时")), 20000);
    // A poll without a reply is a row without values.
    QTRY_VERIFY_WITH_TIMEOUT((collect(), !csvRows(out).isEmpty()), 20000);
    // The row still carries its time, seconds and station; the station is 0 because none was asked
    // for. The eight values are empty, so the number of fields stays the same.
    QCOMPARE(csvRows(out).front().mid(2), (QStringList{"0", "", "", "", "", "", "", "", ""}));
    // The module starts to answer while the same program is still running: no restart is needed to
    // recover.
    m_sim->setMisbehaviour(Misbehaviour{});
    QTRY_VERIFY_WITH_TIMEOUT(
        (collect(), !csvRows(out).isEmpty() && csvRows(out).back()[3] == "25.3"), 20000);
    QCOMPARE(csvRows(out).back().mid(3), kTempsShown);
    // The earlier silence must not have ended the program.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

// ---------------------------------------------------------------------------------------------

void TestCli::watchDropsRepliesToOlderRequests()
{
    // A client asks for the offsets and leaves before the module, busy for 600 ms, answers; the
    // module answers everything after that in turn. On a pseudo-terminal no reply is too soon to
    // be its request's, so timing tells nothing; every row after the first still shows the
    // module's true temperatures, never the offsets.
    m_sim->setWireTiming(true);
    // Offsets of 0.1 to 0.8 differ from the temperatures in every channel that is compared, so a
    // reply given to the wrong request would be seen.
    for (int ch = 1; ch <= 8; ++ch)
        m_sim->setOffset(ch, std::int16_t(ch));
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.lateBy = 600ms; }));
    // With a time-out of 1 ms the client is gone long before the module answers, and its reply is
    // still on the way when the next program opens the port.
    QCOMPARE(cliAtSim({"--timeout", "1", "--retries", "0", "read", "offsets"}).exitCode, 2);
    m_sim->setMisbehaviour(Misbehaviour{});
    // The offsets are added to the temperatures, so they go back to 0 for the rows below to equal
    // kTempsShown.
    for (int ch = 1; ch <= 8; ++ch)
        m_sim->setOffset(ch, 0);
    // 2000 ms outlasts the 600 ms for which the module is busy, and without retries each row comes
    // from a single request. A poll that timed out would also spoil the exit code 0.
    const Result r = cliAtSim({"--timeout", "2000", "--retries", "0", "watch", "--interval", "0",
                               "--count", "6", "--format", "csv"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QList<QStringList> rows = csvRows(r.out.toUtf8());
    QCOMPARE(rows.size(), 6);
    // The first reply may be the offsets' (nothing tells them apart on a new port).
    for (qsizetype i = 1; i < rows.size(); ++i)
        QCOMPARE(rows[i].mid(3), kTempsShown);
}

void TestCli::watchKeepsItsIntervalAfterAnOutage()
{
    // Each poll without a reply takes longer than the interval; once the module answers again,
    // the polls keep their interval instead of making up for the missed ones.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    Running run;
    // The time-out of 300 ms is longer than the interval of 200 ms, so every silent poll ends
    // after the next one was already due.
    run.process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                      {"--port", m_link, "--timeout", "300", "--retries", "0", "watch",
                       "--interval", "200", "--format", "csv"});
    QVERIFY(run.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT((run.collect(), run.err.count("通讯超时") >= 3), 30000);
    m_sim->setMisbehaviour(Misbehaviour{});
    // Counts the rows that have a value for CH1. value(3) gives an empty string for a row that is
    // not yet complete, so output caught in mid-write is counted as unanswered.
    auto answered = [&] {
        int n = 0;
        for (const QStringList& row : csvRows(run.out))
            n += row.value(3).isEmpty() ? 0 : 1;
        return n;
    };
    // Six answered rows give enough gaps to show a burst, if the polls missed during the three or
    // more time-outs were sent afterwards.
    QTRY_VERIFY_WITH_TIMEOUT((run.collect(), answered() >= 6), 30000);
    run.process.kill();
    run.process.waitForFinished();
    // A poll that ends after the next one was due is followed by one poll at once (here the
    // first answered, which waited for the quiet line first); the polls missed while the module
    // was silent are not made up for.
    const QList<QStringList> rows = csvRows(run.out);
    int close = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // The seconds column of csv gives the spacing as the program measured it, free of delays
        // in this test's reading.
        const double gap = rows[i][1].toDouble() - rows[i - 1][1].toDouble();
        // The interval is 0.200 s, and a gap below 0.150 s leaves 50 ms for an uneven clock. One
        // such gap is allowed for the poll sent at once.
        close += gap < 0.150 ? 1 : 0;
    }
    QVERIFY2(close <= 1, qPrintable(QString::fromUtf8(run.out)));
}

void TestCli::watchCountCountsRows()
{
    // Silent first: the polls that get no reply are no rows of text, and --count waits for three.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    Running run;
    run.process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                      {"--port", m_link, "--timeout", "100", "--retries", "0", "watch",
                       "--interval", "0", "--count", "3"});
    QVERIFY(run.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT((run.collect(), run.err.count("通讯超时") >= 3), 30000);
    // Three polls have failed and --count is 3, yet the program still runs: a silent poll does not
    // use up the count in text form.
    QCOMPARE(run.process.state(), QProcess::Running);
    m_sim->setMisbehaviour(Misbehaviour{});
    QVERIFY(run.process.waitForFinished(30000));
    run.collect();
    QCOMPARE(run.process.exitCode(), 2); // the polls without a reply are told in the exit code
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4); // the header and three rows
    // Behind the 24 characters of time comes CH1, right-aligned in eight. No row without values
    // may have slipped in.
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i].mid(24).startsWith("    25.3"), qPrintable(lines[i]));
}

void TestCli::watchEndsOnASignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("silent");
    // A signal is the normal end of watch, so it gives 0 when every poll was answered. Silence is
    // still told with 2, as in a watch that ends by its count.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("interval");
    QTest::newRow("Ctrl-C, every poll answered") << int(SIGINT) << false << 0 << "50";
    QTest::newRow("SIGTERM, every poll answered") << int(SIGTERM) << false << 0 << "50";
    QTest::newRow("Ctrl-C, a silent module") << int(SIGINT) << true << 2 << "50";
    // The signal comes while watch waits for its next poll: it ends at once, not a minute on.
    QTest::newRow("Ctrl-C between two polls a minute apart")
        << int(SIGINT) << false << 0 << "60000";
}

void TestCli::watchEndsOnASignal()
{
    // Ctrl-C is how a watch without --count ends: the row of the poll in flight, a summary, and a
    // port let go of, so that the next program opens it at once.
    QFETCH(int, signal);
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    QFETCH(QString, interval);
    if (silent)
        m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    Running run;
    run.process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                      {"--port", m_link, "--timeout", "100", "--retries", "0", "watch",
                       "--interval", interval, "--format", "csv"});
    QVERIFY(run.process.waitForStarted());
    // With an interval of a minute only the first row comes soon. Waiting for it puts the signal
    // into the pause before the second poll.
    const int rowsBefore = interval == "50" ? 2 : 1;
    QTRY_VERIFY_WITH_TIMEOUT((run.collect(), csvRows(run.out).size() >= rowsBefore), 30000);
    QCOMPARE(::kill(pid_t(run.process.processId()), signal), 0);
    QVERIFY(run.process.waitForFinished(20000));
    run.collect();
    // The program caught the signal and left by itself. One killed by it would be reported as
    // CrashExit and could not have written its summary.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), exitCode);
    // Every row whole, the last one too.
    QVERIFY(run.out.endsWith('\n'));
    const QList<QStringList> rows = csvRows(run.out);
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), 11);
    // Anchored at the end, so the summary must be the last thing on standard error. The groups are
    // the signal, the polls, those without reply and those with a wrong reply.
    const QRegularExpression summary(
        QStringLiteral("监视结束 \\((SIGINT|SIGTERM)\\): 轮询 (\\d+) 次, 无应答 (\\d+) 次, "
                       "应答错误 (\\d+) 次。\n$"));
    const auto said = summary.match(QString::fromUtf8(run.err));
    QVERIFY2(said.hasMatch(), run.err.constData());
    QCOMPARE(said.captured(1), QString::fromLatin1(signal == SIGINT ? "SIGINT" : "SIGTERM"));
    // In csv a silent poll has a row too, so rows and polls must agree, including the poll during
    // which the signal came.
    QCOMPARE(said.captured(2).toInt(), rows.size());
    QCOMPARE(said.captured(3).toInt(), silent ? rows.size() : 0);
    QCOMPARE(said.captured(4).toInt(), 0);
    // The close cleared the exclusive flag the open set on the pseudo-terminal.
    const int fd = ::open(QFile::encodeName(m_link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // Starts at the value that would fail the check below, so a call that left it untouched could
    // not pass.
    int exclusive = 1;
    QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    ::close(fd);
    QCOMPARE(exclusive, 0);
    m_sim->setMisbehaviour(Misbehaviour{});
    // A second program can open the port at once and gets its reply, with nothing left over from
    // the first.
    const Result next = cliAtSim({"read", "temps"});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
}

void TestCli::aSignalStopsTheOtherCommands_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A silent module: each command would go on for minutes.
    QTest::newRow("scan-bus, Ctrl-C")
        << int(SIGINT) << QStringList{"--timeout", "100", "scan-bus", "--bauds", "9600"} << 130;
    // A command cut short reports the signal in the manner of a shell, 128 plus its number: 2 for
    // SIGINT gives 130 and 15 for SIGTERM gives 143. watch has its own codes, because a signal is
    // its usual end.
    QTest::newRow("read with retries, SIGTERM")
        << int(SIGTERM) << QStringList{"--timeout", "400", "--retries", "100", "read", "temps"}
        << 143;
    // Part of the module is no report: nothing is written.
    QTest::newRow("report, Ctrl-C")
        << int(SIGINT) << QStringList{"--timeout", "400",      "--retries",
                                      "100",       "report",   "--format",
                                      "json",      "--output", m_dir.filePath("stopped.json")}
        << 130;
}

void TestCli::aSignalStopsTheOtherCommands()
{
    QFETCH(int, signal);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    Running run;
    run.process.start(QStringLiteral(VX16T_CLI_PROGRAM), QStringList{"--port", m_link} + arguments);
    QVERIFY(run.process.waitForStarted());
    // Under way: the module has been asked.
    QVERIFY(m_sim->waitForFrames(1, 30s));
    QCOMPARE(::kill(pid_t(run.process.processId()), signal), 0);
    QVERIFY(run.process.waitForFinished(30000));
    run.collect();
    // Exit codes 130 and 143 are given by the program itself; it was not ended by the signal.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), exitCode);
    QVERIFY2(run.err.endsWith(signal == SIGINT ? "已被 SIGINT 中断。\n" : "已被 SIGTERM 中断。\n"),
             run.err.constData());
    // Only the report row names this file. The others pass here in any case, since nothing else
    // writes it.
    QVERIFY(!QFile::exists(m_dir.filePath("stopped.json")));
    m_sim->setMisbehaviour(Misbehaviour{});
    const Result next = cliAtSim({"read", "temps"});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
}

void TestCli::aPortLeftByAKilledRunOpensAgain()
{
    // SIGKILL gives no chance to close the port: its exclusive flag stays on the pseudo-terminal,
    // whose far end the module keeps open. Nobody holds the port, so the next run opens it.
    if (::geteuid() != 0)
        QSKIP("only root opens a device whose exclusive flag is set");
    Running run;
    run.process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                      {"--port", m_link, "watch", "--interval", "50", "--format", "csv"});
    QVERIFY(run.process.waitForStarted());
    // A row proves that the port is open and its exclusive flag set before the program is killed.
    QTRY_VERIFY_WITH_TIMEOUT((run.collect(), !csvRows(run.out).isEmpty()), 30000);
    run.process.kill();
    QVERIFY(run.process.waitForFinished(30000));
    const int fd = ::open(QFile::encodeName(m_link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // Starts at 0, so that the 1 expected below can only come from the call. In
    // watchEndsOnASignal() it is the other way round.
    int exclusive = 0;
    QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    ::close(fd);
    QCOMPARE(exclusive, 1); // left behind
    // The whole output is compared, so the new run must also not show anything that was meant for
    // the killed one.
    const Result next = cliAtSim({"read", "temps", "--format", "csv"});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    QCOMPARE(next.out, QStringLiteral("CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n"
                                      "25.3,25.0,-0.5,open,100.0,3276.7,-3276.8,0.1\n"));
}

// ---------------------------------------------------------------------------------------------

void TestCli::lateReplyIsNotTakenByTheNextRun_data()
{
    // "second" reads something whose reply has the same length as that of "first", so a late reply
    // would pass for it: only its timing and the quiet of the line can tell.
    QTest::addColumn<int>("station");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Offsets and temperatures are both eight registers; the station (7) read as a rate code is
    // 38400.
    QTest::newRow("offsets, then temperatures")
        << 1 << QStringList{"read", "offsets"} << QStringList{"read", "temps"};
    QTest::newRow("station, then rate")
        << 7 << QStringList{"read", "station"} << QStringList{"read", "baud"};
}

void TestCli::lateReplyIsNotTakenByTheNextRun()
{
    QFETCH(int, station);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QVERIFY(m_sim->setConfig(
        {.station = std::uint8_t(station), .baudCode = 5, .stopCode = 0, .parityCode = 0}));
    // Offsets of 1.0 to 8.0 would be plausible temperatures, so the output would show it if they
    // were taken for such.
    for (int ch = 1; ch <= 8; ++ch)
        m_sim->setOffset(ch, std::int16_t(10 * ch));
    // 600 ms is beyond the default time-out, which both runs use. The reply to the first run
    // therefore arrives while the second one is starting or waiting.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.lateBy = 600ms; }));
    const QStringList at{"--station", QString::number(station)};
    // Without a retry the first run leaves at once after its time-out, with its reply still to
    // come.
    const Result r1 = cliAtSim(at + QStringList{"--retries", "0"} + first);
    QCOMPARE(r1.exitCode, 2);
    QCOMPARE(r1.out, QString());
    // Every reply of this module comes after the time-out: nothing may be shown.
    const Result r2 = cliAtSim(at + second);
    QVERIFY2(r2.exitCode == 2, qPrintable(r2.out + r2.err));
    QCOMPARE(r2.out, QString());
}

void TestCli::lateRepliesDoNotShiftReadAll()
{
    // 530 ms late: each reply comes just after its request's time-out, while the next request
    // would be waiting.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.lateBy = 530ms; }));
    const Result late = cliAtSim({"read", "all", "--format", "csv"});
    QVERIFY2(late.exitCode == 2, qPrintable(late.out + late.err));
    // One value that is missing makes the whole of "read all" fail, and no partial row is written.
    QCOMPARE(late.out, QString());
    // Given time enough, every value is its own request's.
    const Result r = cliAtSim({"--timeout", "900", "read", "all", "--format", "csv"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.split('\n').value(1),
             QStringLiteral("1,9600,1,none,4660,31.5,25.3,25.0,-0.5,open,100.0,3276.7,-3276.8,0.1,"
                            "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,K,J,R,S,T,E,B,N"));
}

void TestCli::timeOutTellsTheWholeWait()
{
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    QElapsedTimer clock;
    // The clock starts before the program does and so includes its launch. That makes the measured
    // time an upper limit for the wait that the message may claim.
    clock.start();
    const Result r = cliAtSim({"--timeout", "200", "--retries", "1", "read", "id"});
    const qint64 ran = clock.elapsed();
    QCOMPARE(r.exitCode, 2);
    static const QRegularExpression waited(
        QStringLiteral("在 (\\d+) ms 内没有应答 \\(2 次请求\\)"));
    const auto match = waited.match(r.err);
    QVERIFY2(match.hasMatch(), qPrintable(r.err));
    // Two time-outs and the quiet between them, and no more than the run took.
    const qint64 told = match.captured(1).toLongLong();
    // Two time-outs of 200 ms make 400; the limit of 600 shows that the quiet kept between the two
    // requests lasts at least another 200 and is counted in the message.
    QVERIFY2(told >= 3 * 200 && told <= ran,
             qPrintable(QStringLiteral("%1 of %2 ms").arg(told).arg(ran)));
}

void TestCli::offsetOutsideTheModulesRange()
{
    m_sim->clearReceivedFrames();
    // 100 would be 1000 tenths, far outside -128 to 127, the range of a signed byte. The message
    // names the range and the option that overrides it.
    Result r = cliAtSim({"set", "offset", "1", "100"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("-12.8~12.7") && r.err.contains("--force"), qPrintable(r.err));
    // The refusal comes before the first frame, so the module keeps its old offset.
    QCOMPARE(m_sim->receivedFrames().size(), 0);
    QCOMPARE(m_sim->offset(1), std::int16_t(0));
    // The lower end of the range itself is allowed and arrives as -128.
    r = cliAtSim({"set", "offset", "1", "-12.8"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(m_sim->offset(1), std::int16_t(-128));
}

void TestCli::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each kind of command writes its output in its own way, so all of them are tried; watch
    // appears in two formats.
    QTest::newRow("read temps") << QStringList{"read", "temps"};
    QTest::newRow("read all json") << QStringList{"read", "all", "--format", "json"};
    QTest::newRow("set") << QStringList{"set", "type", "1", "J"};
    QTest::newRow("watch") << QStringList{"watch", "--interval", "10"};
    QTest::newRow("watch csv") << QStringList{"watch", "--interval", "10", "--format", "csv"};
    QTest::newRow("scan") << QStringList{"scan", "--bauds", "9600"};
}

void TestCli::outputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    // On Linux every write to this device fails with "no space left", which stands for a full disk
    // without having to fill one.
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    // watch would go on for ever: it must stop at the first row it cannot write.
    const Result r = cli(QStringList{"--port", m_link} + arguments, 20000, "/dev/full");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("无法写出结果"), qPrintable(r.err));
    // The first failed write ends the run, so the message is not repeated for later rows.
    QCOMPARE(r.err.count("无法写出结果"), 1);
}

void TestCli::settingsFileThatCannotBeParsedIsToldOnce()
{
    // Written by hand, because writePortMap() always puts a proper [Ports] line in front.
    QDir().mkpath(m_dir.filePath("config/vx16t"));
    QFile file(m_dir.filePath("config/vx16t/vx16t.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Ports\nCOM5=" + m_link.toUtf8() + "\n"); // the section is never closed
    // Closing flushes the text to the disk, since the program reads the file while this object
    // still exists.
    file.close();
    // Three ports are looked up in the same broken file, yet the user is told of it a single time.
    const Result r = cli({"scan", "--ports", "5-7", "--bauds", "9600", "--timeout", "50"});
    QCOMPARE(r.err.count("vx16t.ini"), 1);
    QVERIFY2(r.err.contains("格式错误"), qPrintable(r.err));
    // A port given as a path uses no port map: nothing to tell.
    const Result path = cliAtSim({"read", "station"});
    QCOMPARE(path.exitCode, 0);
    QCOMPARE(path.err, QString());
}

// ---------------------------------------------------------------------------------------------

void TestCli::scanFindsTheModule()
{
    // The module listens at 19200, so the attempt at 9600 finds nobody.
    QVERIFY(m_sim->setConfig(
        {.station = 1, .baudCode = 6 /* 19200 */, .stopCode = 0, .parityCode = 0}));
    // COM2 has no device behind it and COM3 leads to the simulator, so both outcomes appear in one
    // run.
    writePortMap("COM2=\nCOM3=" + m_link + "\n");
    const Result r = cli({"scan", "--ports", "2-3", "--bauds", "9600,19200,38400", "--format",
                          "csv", "--timeout", "500"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // COM2 gets one row only, since a port without a device need not be tried at every rate. COM3
    // is silent at 9600 and found at 19200, after which 38400 is left out. The reply column shows
    // the frame as received: 0A announces ten data bytes, five registers.
    QCOMPARE(r.out, "port,device,baud,result,reply\n"
                    "COM2,,9600,no-device,\n"
                    "COM3," +
                        m_link +
                        ",9600,timeout,\n"
                        "COM3," +
                        m_link + ",19200,found," +
                        framed("01 03 0A 00 00 00 00 00 00 00 00 00 00") + "\n");
}

void TestCli::scanPassesOverNoise()
{
    QVERIFY(m_sim->setConfig(
        {.station = 1, .baudCode = 6 /* 19200 */, .stopCode = 0, .parityCode = 0}));
    // At a rate that is not its own the module now sends noise instead of staying silent.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.noiseAtWrongLine = true; }));
    const Result r = cli({"scan", "--ports", m_link, "--bauds", "9600,19200", "--format", "json",
                          "--timeout", "500"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // One line of json for each rate that was tried.
    QCOMPARE(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QCOMPARE(first["baud"].toInt(), 9600);
    // Noise is neither silence nor a find. It is shown with the bytes received, and the scan goes
    // on to 19200.
    QCOMPARE(first["result"].toString(), QStringLiteral("invalid"));
    QVERIFY(!first["reply"].toString().isEmpty());
    const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(second["baud"].toInt(), 19200);
    QCOMPARE(second["result"].toString(), QStringLiteral("found"));
}

void TestCli::scanFindsNothing()
{
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    const Result r = cli({"scan", "--ports", m_link, "--bauds", "9600,115200"});
    QCOMPARE(r.exitCode, 2);
    // Each rate has its line although nothing answered, and a closing line tells the result.
    // Standard error repeats it for a caller that keeps only the messages.
    QCOMPARE(r.out, m_link + " 9600: 通讯超时\n" + m_link +
                        " 115200: 通讯超时\n检测完成: 没有找到模块。\n");
    QVERIFY(r.err.contains("没有找到模块"));
}

// ---------------------------------------------------------------------------------------------

void TestCli::reportListsWhatTheModuleHolds()
{
    // Takes in both ends of the range, zero and single tenths of either sign, a different value
    // for each channel.
    const std::int16_t offsets[] = {-15, 5, 127, -128, 0, 10, 1, -1};
    for (int ch = 1; ch <= 8; ++ch)
        m_sim->setOffset(ch, offsets[ch - 1]);
    m_sim->clearReceivedFrames();
    const QString path = m_dir.filePath("report.json");
    const Result r = cliAtSim({"--station", "1", "report", "--output", path});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The report goes to the file, so standard output stays empty.
    QCOMPARE(r.out, QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();

    // Every value as the simulated module's registers hold it.
    const auto registerOf = [this](std::uint16_t address) {
        return int(m_sim->readRegister(address).value());
    };
    QCOMPARE(json["station"].toInt(), registerOf(0x001E));
    QCOMPARE(json["baud_code"].toInt(), registerOf(0x001F));
    QCOMPARE(json["baud"].toInt(), 9600);
    QCOMPARE(json["stop_code"].toInt(), registerOf(0x0022));
    QCOMPARE(json["parity_code"].toInt(), registerOf(0x0023));
    // The report spells parity in upper case, while "read parity" prints it in lower case.
    QCOMPARE(json["parity"].toString(), QStringLiteral("NONE"));
    QCOMPARE(json["id"].toInt(), int(m_sim->randomId()));
    QCOMPARE(json["module_temperature"].toDouble(), m_sim->moduleTemperature() / 10.0);
    const QJsonArray channels = json["channels"].toArray();
    QCOMPARE(channels.size(), 8);
    for (int ch = 1; ch <= 8; ++ch) {
        const QJsonObject c = channels[ch - 1].toObject();
        QCOMPARE(c["channel"].toString(), QStringLiteral("CH%1").arg(ch));
        // The simulator holds tenths, so -15 must appear as -1.5.
        QCOMPARE(c["offset"].toDouble(), m_sim->offset(ch) / 10.0);
        QCOMPARE(c["type_code"].toInt(), int(m_sim->thermocoupleType(ch)));
        QCOMPARE(c["open"].toBool(), m_sim->channelOpen(ch));
        // The temperature compared here includes the offset: CH1 is 253 - 15 = 238 tenths, so
        // 23.8. The open CH4 has null instead of a number.
        if (m_sim->channelOpen(ch))
            QVERIFY(c["temperature"].isNull());
        else
            QCOMPARE(c["temperature"].toDouble(), m_sim->temperature(ch) / 10.0);
    }
    QCOMPARE(json["failures"].toArray().size(), 0);
    QCOMPARE(json["complete"].toBool(), true);
    QCOMPARE(json["asked_station"].toInt(), 1);
    // The text may say more than the path, so only the path is looked for.
    QVERIFY2(json["port"].toString().contains(m_link), qPrintable(json["port"].toString()));
    QVERIFY(QDateTime::fromString(json["time"].toString(), Qt::ISODateWithMs).isValid());
    // Nine reads, every one to the station asked, the temperatures' too.
    const QList<QByteArray> frames = m_sim->receivedFrames();
    QCOMPARE(frames.size(), 9);
    QVERIFY(frames.contains(QByteArray::fromHex(framed("01 03 00 28 00 08").toLatin1())));
    // Byte 0 of each frame is the station. The cast through quint8 keeps a value above 127 from
    // turning negative.
    for (const QByteArray& frame : frames)
        QCOMPARE(int(quint8(frame[0])), 1);
}

void TestCli::reportInEachFormat_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("html") << QStringList{"--format", "html"} << "r.out"
                          << "html";
    // Without --format the suffix decides, and .htm counts as html.
    QTest::newRow("html by suffix") << QStringList{} << "r.htm"
                                    << "html";
    QTest::newRow("pdf") << QStringList{"--format", "pdf"} << "r.out"
                         << "pdf";
    // The suffix is recognised in upper case as well.
    QTest::newRow("pdf by suffix") << QStringList{} << "r.PDF"
                                   << "pdf";
    // A format that is named wins over the suffix, so this file with the name of a pdf holds json.
    QTest::newRow("json over a pdf suffix") << QStringList{"--format", "json"} << "r.pdf"
                                            << "json";
}

void TestCli::reportInEachFormat()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(file);
    const Result r = cliAtSim(QStringList{"report", "--output", path} + options);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    if (kind == QLatin1String("json")) {
        QVERIFY(QJsonDocument::fromJson(bytes).isObject());
        // The words searched for below belong to the printed page; the values of the json form are
        // checked in reportListsWhatTheModuleHolds().
        return;
    }
    QString text;
    if (kind == QLatin1String("pdf")) {
        // The signature is checked first, so a file that is no pdf fails here even where pdftotext
        // is not installed.
        QVERIFY(bytes.startsWith("%PDF"));
        // The page's own text, as a reader of the file gets it.
        QProcess pdftotext;
        pdftotext.start("pdftotext", {path, "-"});
        // waitForFinished() also returns false when the program could not be started, so a missing
        // pdftotext leads to a skip and not to a failure.
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
            QSKIP("no pdftotext here (scripts/deps.sh installs it)");
        text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    } else {
        text = QString::fromUtf8(bytes);
        QVERIFY(text.startsWith("<html>"));
    }
    // Values from each part of the report: station heading, id, module temperature, both extremes,
    // the open channel, the parity and the closing sentence that every read succeeded.
    for (const char* expected : {"VX16-T 模块报告", "站地址", "4660", "31.5", "25.3", "3276.7",
                                 "-3276.8", "断线", "NONE", "所有读取均成功"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestCli::reportNamesTheFailedReads_data()
{
    QTest::addColumn<Misbehaviour>("misbehaviour");
    // "reason" is the fixed word used in json, meant for programs; "told" is the sentence shown on
    // the html page.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("told");
    QTest::newRow("silent") << misbehaving([](Misbehaviour& m) { m.silent = true; }) << "no-reply"
                            << "无应答";
    QTest::newRow("exception") << misbehaving([](Misbehaviour& m) { m.exceptionCode = 2; })
                               << "exception"
                               << "异常应答 02";
    QTest::newRow("bad crc") << misbehaving([](Misbehaviour& m) { m.badCrc = true; }) << "bad-crc"
                             << "应答 CRC 校验错误";
}

void TestCli::reportNamesTheFailedReads()
{
    QFETCH(Misbehaviour, misbehaviour);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    m_sim->setMisbehaviour(misbehaviour);
    const QString json = m_dir.filePath("failed.json");
    const QString html = m_dir.filePath("failed.html");
    // The suffix picks the format, so the module is read anew for each of the two files.
    for (const QString& path : {json, html}) {
        const Result r =
            cliAtSim({"report", "--timeout", "50", "--retries", "0", "--output", path});
        // Unlike a lost port, failed reads do not prevent the report: it is written and names
        // them, and exit code 5 sets it apart from a complete one.
        QCOMPARE(r.exitCode, 5); // written, with reads that failed
        QVERIFY2(r.err.contains("9 项读取失败"), qPrintable(r.err));
    }
    QFile file(json);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    QStringList reads;
    for (const QJsonValue& failure : report["failures"].toArray()) {
        reads << failure["read"].toString();
        QCOMPARE(failure["reason"].toString(), reason);
    }
    // All nine reads were tried, in this order, although the first had already failed. The page
    // below lists the same nine in its own words.
    QCOMPARE(reads, (QStringList{"station", "baud", "stop", "parity", "id", "types", "offsets",
                                 "temperatures", "module_temperature"}));
    // A value that could not be read is present as null, so it is not mistaken for station 0.
    QVERIFY(report["station"].isNull());
    QCOMPARE(report["complete"].toBool(), false);

    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    for (const char* what : {"站地址", "波特率", "停止位", "校验", "ID", "传感器类型", "偏移值",
                             "实时温度", "模块温度"})
        QVERIFY2(text.contains(QStringLiteral("<li>%1: %2").arg(QString::fromUtf8(what), told)),
                 what);
}

void TestCli::reportToAnUnwritablePath()
{
    m_sim->clearReceivedFrames();
    // None of the folders on the way exists, and the tool must not create them.
    const QString path = m_dir.filePath("no/such/folder/report.html");
    const Result r = cliAtSim({"report", "--output", path});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("无法写入报告"), qPrintable(r.err));
    QVERIFY2(r.err.contains(path), qPrintable(r.err));
    // Told before anything is sent.
    QCOMPARE(m_sim->receivedFrames().size(), 0);
    QVERIFY(!QFile::exists(path));
}

void TestCli::reportTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("written");
    // Empty for the targets that are accepted, since nothing is refused there.
    QTest::addColumn<QString>("why"); // the refusal's words, when refused
    QTest::newRow("regular file") << "regular file" << true << QString();
    QTest::newRow("link to a regular file") << "link" << true << QString();
    QTest::newRow("missing folder") << "missing folder" << false << QStringLiteral("不存在");
    QTest::newRow("device node") << "device node" << false << QStringLiteral("设备");
    QTest::newRow("link to a device node") << "link to device" << false << QStringLiteral("设备");
    QTest::newRow("fifo") << "fifo" << false << QStringLiteral("管道");
    QTest::newRow("folder") << "folder" << false << QStringLiteral("文件夹");
    QTest::newRow("standard output") << "-" << true << QString();
}

void TestCli::reportTargets()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    QFETCH(QString, why);
    // A folder for each row alone, because the rows put different things under the same names.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("report.json");
    const QByteArray node = QFile::encodeName(dir.filePath("null"));
    QString path = file;
    // lstat() looks at the link itself and not at its target, so a link that was replaced by a
    // file would be noticed. It gives 0 when nothing is there, as for the missing folder and for
    // "-".
    const auto typeOf = [](const QString& name) {
        struct stat info {};
        return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & S_IFMT
                                                                        : mode_t(0);
    };
    if (target == "regular file" || target == "link") {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Narrow permissions, which a newly made file would seldom have, so that the check at the
        // end can tell whether they were kept.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        if (target == "link") {
            path = dir.filePath("latest.json");
            // The link named by path leads to the file; the tool is given the link.
            QVERIFY(QFile::link(file, path));
        }
    } else if (target == "missing folder") {
        path = dir.filePath("no/such/report.json");
    } else if (target == "device node" || target == "link to device") {
        if (::geteuid() != 0)
            QSKIP("a device node needs root");
        // The machine's null device as a private node: what the tool must never replace.
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("mknod is not allowed here");
        path = QFile::decodeName(node);
        if (target == "link to device") {
            path = dir.filePath("latest.json");
            QVERIFY(QFile::link(QFile::decodeName(node), path));
        }
    } else if (target == "fifo") {
        // Opening a fifo for writing waits until someone reads it, so the tool has to see what it
        // is before it opens it.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (target == "folder") {
        QVERIFY(QDir().mkdir(file));
    } else {
        path = QStringLiteral("-");
    }
    // Taken before the run and compared after it, both for targets that were refused and for those
    // that were written.
    const mode_t before = typeOf(path);

    m_sim->clearReceivedFrames();
    const Result r = cliAtSim({"report", "--format", "json", "--output", path});
    if (!written) {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(path)), qPrintable(r.err));
        QVERIFY2(r.err.contains(why), qPrintable(r.err));
        // Reading a whole module takes time, so the target is judged first and no frame is sent
        // for a report that has nowhere to go.
        QCOMPARE(m_sim->receivedFrames().size(), 0); // refused before the module is read
        QCOMPARE(typeOf(path), before);
        QCOMPARE(r.out, QString());
        return;
    }
    QCOMPARE(r.exitCode, 0);
    if (target == "-") {
        const QJsonDocument json = QJsonDocument::fromJson(r.out.toUtf8());
        QVERIFY2(json.isObject(), qPrintable(r.out));
        QVERIFY(json.object().contains("channels"));
        return;
    }
    QCOMPARE(r.out, QString());
    QCOMPARE(typeOf(path), before); // the link stays a link, the file a file
    // The mode set before the run must have survived the rewriting. Qt reports the rights of the
    // owner a second time as those of the current user, hence four flags for read and write.
    QCOMPARE(QFile::permissions(file),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile report(file);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(QJsonDocument::fromJson(report.readAll()).object().contains("channels"));
}

void TestCli::watchOnAFullFileSystemEndsOnAWholeRow()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 64 KiB are soon filled by a watch without a pause, and the mount keeps the real disk out of
    // it.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
        QSKIP("no tmpfs here");
    // Runs on every way out of the test. It is declared after dir and before the file below, so
    // the file is closed first, then the mount is taken away, and only then is the folder removed.
    const auto unmount = qScopeGuard([&dir] { QProcess::execute("umount", {dir.path()}); });
    const QString path = dir.filePath("out.csv");
    // Without --count only the full file system ends this run; the time allowed is longer because
    // it has to be filled first.
    const Result r =
        cli({"--port", m_link, "--station", "1", "watch", "--interval", "0", "--format", "csv"},
            120000, path);
    QCOMPARE(r.exitCode, 1);
    // The message carries the system's own words for "no space left on device".
    QVERIFY2(r.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(r.err));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Nearly all of the 65536 bytes were used, so the end came from the lack of space, and the
    // file still finishes with a complete row.
    QVERIFY(text.size() > 60000);
    QVERIFY(text.endsWith('\n'));
    const QList<QStringList> rows = csvRows(text);
    QVERIFY(rows.size() > 100);
    for (const QStringList& row : rows)
        QCOMPARE(row.mid(3), kTempsShown);
}

void TestCli::reportStopsWhenThePortIsLost()
{
    // Each read waits out its time-out; the module goes away after the first request.
    m_sim->setMisbehaviour(misbehaving([](Misbehaviour& m) { m.silent = true; }));
    m_sim->clearReceivedFrames();
    const QString path = m_dir.filePath("lost.json");
    QProcess process;
    // With 400 ms for each of nine reads and no retry there is ample time to take the module away
    // during the first one.
    process.start(QStringLiteral(VX16T_CLI_PROGRAM), {"--port", m_link, "report", "--timeout",
                                                      "400", "--retries", "0", "--output", path});
    QVERIFY(m_sim->waitForFrames(1, 10s));
    // Closes the module's end of the pseudo-terminal, which the program sees as a port that is
    // gone and not as mere silence.
    m_sim->stop();
    QVERIFY(process.waitForFinished(20000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Exit code 1 and not 5: the reads that are left cannot succeed, so the run stops and leaves
    // no file that could be taken for a report.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains("已断开"), qPrintable(err));
    QVERIFY2(err.contains("报告未完成"), qPrintable(err));
    QVERIFY(!QFile::exists(path));
}

void TestCli::reportUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    QTest::newRow("no output") << QStringList{"report"} << "--output";
    QTest::newRow("csv") << QStringList{"report", "--format", "csv", "--output", "r.csv"}
                         << "html、json 或 pdf";
    // The path has no suffix and no --format is given, so the format cannot be known.
    QTest::newRow("no suffix") << QStringList{"report", "--output", "report"}
                               << "html、json 或 pdf";
    // The option is refused for other commands and not silently ignored, so nobody waits for a
    // file that is never written.
    QTest::newRow("output for read")
        << QStringList{"read", "id", "--output", "r.html"} << "--output 只用于 report";
    QTest::newRow("words after") << QStringList{"report", "all", "--output", "r.html"} << "用法";
}

void TestCli::reportUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    m_sim->clearReceivedFrames();
    const Result r = cliAtSim(arguments);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(told), qPrintable(r.err));
    // All of these are found in the command line itself, before the module is asked for anything.
    QCOMPARE(m_sim->receivedFrames().size(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT inside a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
