// vx16t-cli scan-bus as a program against simulated modules sharing one pseudo-terminal: every
// module found at its own rate, the three formats, a shared station, nothing found, and a line
// that goes away during the search.

#include "cliprocess.h"
#include "protocol/registers.h"
#include "sim/SimulatedLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using vx16t::SimulatedLine;

namespace {

using vx16t::RunCli;
using Result = vx16t::CliResult;

// Goes into LineConfig::baudCode to put a module at 19200; it must stay in step with the 19200 in
// the --bauds of findsEveryModuleAtItsRate.
constexpr int kBaudCode19200 = 6;

// Module i: identifier 100 + i, CH1 at 20.0 + i degrees, no drift.
std::unique_ptr<SimulatedLine> startLine(const std::vector<std::uint8_t>& stations)
{
    // The modules are set up before start(), so the first request already meets the final values.
    auto line = std::make_unique<SimulatedLine>(stations);
    for (std::size_t i = 0; i < line->moduleCount(); ++i) {
        // The Module is a handle held by value: what is set through it reaches the line, which is
        // why the tests can later change the same module with line->module(i).
        SimulatedLine::Module module = line->module(i);
        module.setDriftInterval(0ms);
        module.setRandomId(static_cast<std::uint16_t>(100 + i));
        module.setOffset(1, 0);
        // Raw temperatures count tenths of a degree. With offset 0 the third module, i = 2, gets
        // 200 + 20 = 220 and is printed as 22.0.
        module.setRawTemperature(1, static_cast<std::int16_t>(200 + 10 * i));
    }
    // qFatal ends the whole program here, because QVERIFY returns from its function without a
    // value and so can't be used in a function that returns one.
    QString error;
    if (!line->start(&error))
        qFatal("no simulated line: %s", qPrintable(error));
    return line;
}

// Each run gets a QProcess of its own. The default limit of two minutes leaves room for a search
// of the whole range: stations 1 to 247 at two rates and 60 ms each already take about 30 s.
Result run(const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    return RunCli(process, arguments, timeoutMs);
}

} // namespace

// Each test builds its own simulated line, runs the program on the line's port path and judges
// exit code, standard output and standard error. The exit codes told apart are 0 for modules
// found, 1 for a lost line, 2 for silence everywhere and 3 for answers of which none could be
// used.
class TestScanBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsEveryModuleAtItsRate();
    void formats_data();
    void formats();
    void sharedStationIsACollision();
    void lateModulesAreFoundAtTheirOwnStations_data();
    void lateModulesAreFoundAtTheirOwnStations();
    void oneModuleMisbehavingIsNoCollision_data();
    void oneModuleMisbehavingIsNoCollision();
    void nothingFound();
    void lineGoneDuringTheSearch();
};

void TestScanBus::initTestCase()
{
    // No port map is read for a device path, but the test keeps off the user's settings all the
    // same.
    static QTemporaryDir config;
    // Set in the test's own environment, which child processes inherit unless given another. The
    // directory is static so that it outlives this method and is still there for every later test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void TestScanBus::findsEveryModuleAtItsRate()
{
    // Built by hand and not with startLine(), which returns a line already started with all
    // modules at one rate; here the third module has to change its rate first.
    auto line = std::make_unique<SimulatedLine>(std::vector<std::uint8_t>{1, 5, 247});
    // The active configuration is copied, changed in one field and written back whole, so that the
    // other settings of the module stay as they were. setConfig() can refuse, hence the check.
    SimulatedLine::LineConfig fast = line->module(2).activeConfig();
    fast.baudCode = kBaudCode19200;
    QVERIFY(line->module(2).setConfig(fast));
    for (std::size_t i = 0; i < line->moduleCount(); ++i) {
        line->module(i).setDriftInterval(0ms);
        // The identifier ties a find to its module: 100, 101 and 102 belong to stations 1, 5 and
        // 247, so a find credited to the wrong station shows up below.
        line->module(i).setRandomId(static_cast<std::uint16_t>(100 + i));
    }
    QString error;
    QVERIFY2(line->start(&error), qPrintable(error));

    const Result r =
        run({"--port", line->portPath(), "scan-bus", "--bauds", "9600,19200", "--format", "json",
             "--reply-timeout", "60"}); // the whole range twice: a short time-out suits the sim
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // JSON output is one object a line. Exactly three lines also means that no module was reported
    // at both rates and that no closing line is mixed into the data.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // The order is part of the check: rates in the order of --bauds, stations rising within each.
    // The module at 247 comes last because it answers in the second pass only.
    const std::array<std::pair<int, int>, 3> expected{{{1, 9600}, {5, 9600}, {247, 19200}}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject find = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        QCOMPARE(find["station"].toInt(), expected[std::size_t(i)].first);
        QCOMPARE(find["baud"].toInt(), expected[std::size_t(i)].second);
        QCOMPARE(find["result"].toString(), QStringLiteral("module"));
        QCOMPARE(find["id"].toInt(), 100 + i);
    }
    // The technician is told of each rate as its search begins.
    QCOMPARE(r.err.count("正在搜索"), 2);
    // The first byte of a request is the station address. Address 0 is the Modbus broadcast, which
    // every module would take as meant for itself and none may answer, so a search must not send
    // to it.
    for (const QByteArray& frame : line->receivedFrames())
        QVERIFY(frame.front() != 0);
}

void TestScanBus::formats_data()
{
    // Each row holds the complete standard output for its format. Only the text format has a
    // closing line; the other two carry nothing but data, so that programs can read them.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("out");
    QTest::newRow("text") << "text"
                          << "站 1 9600: 模块 ID 100, CH1 20.0\n"
                             "站 5 9600: 模块 ID 101, CH1 21.0\n"
                             "站 247 9600: 模块 ID 102, CH1 错误 (open)\n"
                             "搜索完成: 找到 3 个模块。\n";
    // The exception column is empty for a module that answered properly, which leaves the comma at
    // the end of each row. An open channel puts the word open where the temperature would be.
    QTest::newRow("csv") << "csv"
                         << "station,baud,result,id,ch1,exception\n"
                            "1,9600,module,100,20.0,\n"
                            "5,9600,module,101,21.0,\n"
                            "247,9600,module,102,open,\n";
    // QJsonObject keeps its keys sorted, so the text can be compared literally. A whole number
    // loses its decimals, 20 and not 20.0, and an open channel has a null value beside its flag.
    QTest::newRow("json") << "json"
                          << "{\"baud\":9600,\"ch1\":{\"open\":false,\"value\":20},\"id\":100,"
                             "\"result\":\"module\",\"station\":1}\n"
                             "{\"baud\":9600,\"ch1\":{\"open\":false,\"value\":21},\"id\":101,"
                             "\"result\":\"module\",\"station\":5}\n"
                             "{\"baud\":9600,\"ch1\":{\"open\":true,\"value\":null},\"id\":102,"
                             "\"result\":\"module\",\"station\":247}\n";
}

void TestScanBus::formats()
{
    QFETCH(QString, format);
    QFETCH(QString, out);
    const auto line = startLine({1, 5, 247});
    // Index 2 is the module at station 247. Its temperature stays set to 22.0, so the expected
    // rows also show that an open channel hides the stored value.
    line->module(2).setChannelOpen(1, true);
    // The two ranges make 14 stations instead of the whole range, which keeps the three runs short
    // while still covering both ends. The 11 stations without a module must leave no row.
    const Result r = run(
        {"--port", line->portPath(), "scan-bus", "--stations", "1-6,240-247", "--format", format});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, out);
}

void TestScanBus::sharedStationIsACollision()
{
    // Two modules at one address both answer the same request. Their identifiers are 100 and 101,
    // so the two answers differ.
    const auto line = startLine({3, 3});
    const Result r = run({"--port", line->portPath(), "scan-bus", "--stations", "1-5"});
    // Answers, but none that can be used: a wrong reply, not a find.
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.startsWith("站 3 9600: 冲突: "), qPrintable(r.out));
    QCOMPARE(r.out.count('\n'), 2); // the collision and the end
    // The closing line says that no module was found, just as after silence; only the exit code, 3
    // and not 2, and the hint about a repeated address tell the two cases apart.
    QVERIFY(r.out.contains("没有找到模块"));
    QVERIFY2(r.err.contains("站地址是否重复"), qPrintable(r.err));
}

void TestScanBus::lateModulesAreFoundAtTheirOwnStations_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<QStringList>("timeout");
    QTest::addColumn<bool>("creditedLate"); // station 1's reply came in station 2's time
    // The default time-out lets a module begin its answer 100 ms after the request.
    QTest::newRow("40 ms late") << 40 << QStringList{} << false;
    QTest::newRow("90 ms late") << 90 << QStringList{} << false;
    // A reply that ends mid-way through the next station's time (the sim answers without wire
    // time, 2 ms turnaround): 92 ms after its request within 74..148, 42 ms within 29..58.
    QTest::newRow("90 ms late, 70 ms time-out")
        << 90 << QStringList{"--reply-timeout", "70"} << true;
    // At 25 ms each station takes about 29 ms, so station 2 is asked at 29 and the reply of
    // station 1, due at 40 + 2 = 42, arrives before station 3 is asked at 58. It must still be
    // credited to station 1.
    QTest::newRow("40 ms late, 25 ms time-out")
        << 40 << QStringList{"--reply-timeout", "25"} << true;
}

void TestScanBus::lateModulesAreFoundAtTheirOwnStations()
{
    QFETCH(int, lateMs);
    QFETCH(QStringList, timeout);
    QFETCH(bool, creditedLate);
    // Every module has an empty station after it, so a late reply falls into the time of a station
    // that can't answer itself. Going on to station 8 gives the reply of station 5 time to arrive
    // as well.
    const auto line = startLine({1, 3, 5});
    SimulatedLine::Misbehaviour late;
    late.lateBy = std::chrono::milliseconds(lateMs);
    line->setMisbehaviour(late);
    // The extra arguments follow those of scan-bus; an empty list adds nothing and leaves the
    // default time-out in force.
    const Result r =
        run(QStringList{"--port", line->portPath(), "scan-bus", "--stations", "1-8"} + timeout);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    const QStringList rows = r.out.split('\n', Qt::SkipEmptyParts);
    // Three finds and the closing line: a late reply must not produce a second row for the station
    // in whose time it arrived.
    QCOMPARE(rows.size(), 4);
    QVERIFY2(rows[0].startsWith("站 1 9600: 模块 ID 100, CH1 20"), qPrintable(r.out));
    QVERIFY2(rows[1].startsWith("站 3 9600: 模块 ID 101, CH1 21"), qPrintable(r.out));
    QVERIFY2(rows[2].startsWith("站 5 9600: 模块 ID 102, CH1 22"), qPrintable(r.out));
    // The find itself is the same either way, and only this remark tells that the reply was late.
    // The rows above are therefore compared by their beginnings.
    QCOMPARE(rows[0].contains("应答晚到"), creditedLate);
    QVERIFY(!r.out.contains("冲突"));
}

void TestScanBus::oneModuleMisbehavingIsNoCollision_data()
{
    QTest::addColumn<QString>("fault");
    // Text expected on standard output. The flood row names no station, since the complaint there
    // is about the line as a whole.
    QTest::addColumn<QString>("told");
    QTest::newRow("bad CRC") << "bad-crc"
                             << "站 3 9600: 应答校验错误";
    QTest::newRow("noise") << "noise"
                           << "站 3 9600: 收到无法识别的数据";
    QTest::newRow("wrong station byte") << "reply-as"
                                        << "站 3 9600: 应答的站地址不对: 回的是站 9";
    QTest::newRow("flood") << "flood"
                           << "线路上数据不停";
}

void TestScanBus::oneModuleMisbehavingIsNoCollision()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    const auto line = startLine({3});
    SimulatedLine::Misbehaviour misbehaviour;
    // Exactly one fault is set in each data row. replyStation is touched only for its own row, so
    // that the others keep its default and answer under their own address.
    misbehaviour.badCrc = fault == "bad-crc";
    misbehaviour.noiseReply = fault == "noise";
    misbehaviour.flood = fault == "flood";
    if (fault == "reply-as")
        misbehaviour.replyStation = 9;
    line->setMisbehaviour(misbehaviour);
    const Result r =
        run({"--port", line->portPath(), "scan-bus", "--stations", "1-5", "--reply-timeout", "60"});
    // The same exit code as for a real collision, so the checks below have to show that neither
    // the word for it nor the advice about repeated addresses appears when only one module is at
    // fault.
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.contains(told), qPrintable(r.out));
    QVERIFY2(!r.out.contains("冲突"), qPrintable(r.out));
    QVERIFY2(!r.err.contains("站地址是否重复"), qPrintable(r.err));
}

void TestScanBus::nothingFound()
{
    // The only module sits at station 9, exactly in the gap between the two ranges, so a search
    // that asked one station too many at either edge would find it.
    const auto line = startLine({9});
    const Result r = run({"--port", line->portPath(), "scan-bus", "--stations", "1-8,10-12"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QStringLiteral("搜索完成: 没有找到模块。\n"));
    QVERIFY2(r.err.contains("没有找到模块"), qPrintable(r.err));
}

void TestScanBus::lineGoneDuringTheSearch()
{
    const auto line = startLine({200});
    // The search begins at station 1 and waits at least 100 ms on each silent station, so after
    // one second it is around station 10, far from the module at 200.
    std::thread unplug([&] {
        std::this_thread::sleep_for(1000ms);
        line->stop();
    });
    const Result r = run({"--port", line->portPath(), "scan-bus"});
    // Joined before the first check: a failed check returns from the method, and destroying a
    // thread that is still joinable ends the program. The thread also uses the line by reference,
    // which must not go away first.
    unplug.join();
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("已断开"), qPrintable(r.err));
    QVERIFY(!r.out.contains("站 200"));
}

QTEST_GUILESS_MAIN(TestScanBus)
#include "tst_scanbus.moc"
