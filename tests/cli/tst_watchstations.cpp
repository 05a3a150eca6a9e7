// vx16t-cli watch --stations against simulated modules sharing one pseudo-terminal: the stations
// polled in turn, one request at a time, a row per station in each format, and a station that
// stops answering given rows of its own while the others go on.

#include "cliprocess.h"
#include "sim/SimulatedLine.h"
#include "simprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <map>
#include <memory>
#include <signal.h>

using namespace std::chrono_literals;
using vx16t::SimulatedLine;

namespace {

using vx16t::RunCli;
using Result = vx16t::CliResult;

// In the order of the modules on the line and of the polls: row or frame i belongs to kStations[i
// % 3]. The command lines below spell out the same stations as 1,5,17 and have to change with it.
const std::vector<std::uint8_t> kStations{1, 5, 17};

// Module i: CH1 at 20.0 + i degrees, every channel still.
std::unique_ptr<SimulatedLine> startLine(const std::vector<std::uint8_t>& stations)
{
    auto line = std::make_unique<SimulatedLine>(stations);
    for (std::size_t i = 0; i < line->moduleCount(); ++i) {
        SimulatedLine::Module module = line->module(i);
        module.setDriftInterval(0ms);
        module.setOffset(1, 0);
        // Tenths of a degree, a different value for each module, so that a reading shown under the
        // wrong station is noticed. ch1Of() computes the same value as text and must follow any
        // change here.
        module.setRawTemperature(1, static_cast<std::int16_t>(200 + 10 * i));
    }
    QString error;
    if (!line->start(&error))
        qFatal("no simulated line: %s", qPrintable(error));
    return line;
}

// What the program should print for CH1 of a module by index, not by station: index 2, station 17
// in kStations, has raw 220 and gives 22.0.
QString ch1Of(std::size_t module)
{
    return QString::number(20.0 + double(module), 'f', 1);
}

// Splits CSV output into fields and drops the header. Empty fields are kept, so the row of a
// silent station has as many fields as any other. Output without a complete header yet gives no
// rows; while the program still runs, the last row may be cut short, so then only the count is of
// use.
QList<QStringList> csvRows(const QString& out)
{
    QList<QStringList> rows;
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << lines[i].split(',');
    return rows;
}

} // namespace

// Most tests let RunCli run a watch with a fixed number of rounds and compare the finished output;
// one starts the process itself, because it has to change the line in the middle. Rows are matched
// to stations by their position, so each test also checks the polling order.
class TestWatchStations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvRowsInTurn();
    void textAndJsonNameTheStation();
    void aStationThatStopsAnsweringHasRowsOfItsOwn();
    void stationWithoutAModule_data();
    void stationWithoutAModule();
};

void TestWatchStations::initTestCase()
{
    // Static, so that the directory still exists when the later tests start programs that inherit
    // this variable.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void TestWatchStations::csvRowsInTurn()
{
    // The recording's own rows, the station column already there: round after round, each
    // station once, in the order given, and no request sent while another is out.
    const auto line = startLine(kStations);
    QProcess process;
    // --count counts rounds and not rows: 3 rounds over 3 stations give the 9 rows expected below.
    // An interval of 0 leaves no pause between rounds, the hardest case for keeping requests
    // apart.
    const Result r = RunCli(process,
                            {"--port", line->portPath(), "--stations", "1,5,17", "--format", "csv",
                             "watch", "--interval", "0", "--count", "3"},
                            60000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.section('\n', 0, 0),
             QStringLiteral("time,seconds,station,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8"));
    const QList<QStringList> rows = csvRows(r.out);
    QCOMPARE(rows.size(), 9);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::size_t module = std::size_t(i % 3);
        // Three leading fields, time, seconds and station, and eight channels make 11; the station
        // is therefore field 2 and CH1 field 3.
        QCOMPARE(rows[i].size(), 11);
        QCOMPARE(rows[i][2].toInt(), int(kStations[module]));
        QCOMPARE(rows[i][3], ch1Of(module));
    }
    const QList<QByteArray> frames = line->receivedFrames();
    // As many frames as rows: one request fetches all eight channels of a station, and nothing was
    // repeated or sent besides the polls.
    QCOMPARE(frames.size(), 9);
    for (qsizetype i = 0; i < frames.size(); ++i)
        QCOMPARE(std::uint8_t(frames[i].front()), kStations[std::size_t(i % 3)]);
}

void TestWatchStations::textAndJsonNameTheStation()
{
    const auto line = startLine({1, 2, 3, 4});
    QProcess text;
    const Result t = RunCli(text,
                            {"--port", line->portPath(), "--stations", "1-4", "watch", "--interval",
                             "0", "--count", "1"},
                            60000);
    QVERIFY2(t.exitCode == 0, qPrintable(t.err));
    const QStringList lines = t.out.split('\n', Qt::SkipEmptyParts);
    // The header and one row for each of the four stations.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(
        lines[0].startsWith(QStringLiteral("time                     station     CH1     CH2")),
        qPrintable(lines[0]));
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(lines[i].mid(24, 8), QString::number(i).rightJustified(8));
        QCOMPARE(lines[i].mid(32, 8), ch1Of(std::size_t(i - 1)).rightJustified(8));
    }

    QProcess json;
    const Result j = RunCli(json,
                            {"--port", line->portPath(), "--stations", "1-4", "--format", "json",
                             "watch", "--interval", "0", "--count", "2"},
                            60000);
    QVERIFY2(j.exitCode == 0, qPrintable(j.err));
    const QStringList objects = j.out.split('\n', Qt::SkipEmptyParts);
    // Two rounds of four stations, with no header in this format. Object 5, for example, is
    // station 5 % 4 + 1 = 2 in the second round and reads 21.0.
    QCOMPARE(objects.size(), 8);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonObject row = QJsonDocument::fromJson(objects[i].toUtf8()).object();
        QCOMPARE(row["station"].toInt(), int(i % 4) + 1);
        QCOMPARE(row["temps"].toArray().size(), 8);
        QCOMPARE(row["temps"].toArray()[0].toObject()["value"].toDouble(), 20.0 + double(i % 4));
    }
}

void TestWatchStations::aStationThatStopsAnsweringHasRowsOfItsOwn()
{
    // Station 5 is taken off the line while the watch runs: its rows go empty, stations 1 and 17
    // go on with their readings, and Ctrl-C tells the polls of each.
    const auto line = startLine(kStations);
    QProcess process;
    // Started directly, since RunCli hands back a finished run and this test has to act during it.
    // Without retries and with a time-out of 100 ms, a lost station costs each round one short
    // wait and gives exactly one unanswered poll per row.
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", line->portPath(), "--timeout", "100", "--retries", "0", "--stations",
                   "1,5,17", "--format", "csv", "watch", "--interval", "20"});
    QVERIFY(process.waitForStarted());
    QString out;
    // Moves whatever has arrived into out and counts the rows so far. Reading empties the
    // process's buffer, so out is the only full copy of the output and everything has to be read
    // through here.
    auto rowsSoFar = [&] {
        out += QString::fromUtf8(process.readAllStandardOutput());
        return csvRows(out).size();
    };
    // Six rows are two full rounds, so station 5 has been seen answering before it is taken away.
    QTRY_VERIFY_WITH_TIMEOUT(rowsSoFar() >= 6, 30000);
    // Index 1 is station 5 in kStations.
    line->module(1).setConnected(false);
    const qsizetype before = rowsSoFar();
    // Nine more rows are three more rounds, enough for the three empty rows of station 5 demanded
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(rowsSoFar() >= before + 9, 30000);
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(20000));
    // Called for its side effect: it fetches the rows written between the last count and the end
    // of the program, without which the totals below would not agree.
    rowsSoFar();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2); // a station went unanswered

    const QList<QStringList> rows = csvRows(out);
    int silentRows = 0;
    // Rows counted for each station, compared at the end with the number of polls the program
    // itself reports.
    std::map<int, int> rowsOf;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        QCOMPARE(row.size(), 11);
        const int station = row[2].toInt();
        QCOMPARE(station, int(kStations[std::size_t(i % 3)])); // always in turn
        ++rowsOf[station];
        if (station != 5) {
            // Stations 1 and 17 have the module indexes 0 and 2; their readings must stay right in
            // every round, also after station 5 has gone silent.
            QCOMPARE(row[3], ch1Of(station == 1 ? 0 : 2));
        } else if (row[3].isEmpty()) {
            ++silentRows;
            // An empty CH1 marks the row as unanswered, and then the other seven channels must be
            // empty too: no old reading may be carried over.
            QVERIFY(row.mid(3).join(QString()).isEmpty());
        }
    }
    QVERIFY(silentRows >= 3);
    // Station 5 answered before it was taken off.
    QVERIFY(!rows[1][3].isEmpty());

    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("通讯超时: 站 5 ")), qPrintable(err));
    // The space after the number matters: it keeps the pattern for station 1 from matching station
    // 17, and from matching the closing lines, which put a colon after the number.
    QVERIFY2(!err.contains(QStringLiteral("站 1 ")) && !err.contains(QStringLiteral("站 17 在")),
             qPrintable(err));
    // The parentheses around the signal name are escaped to match literally; the two unescaped
    // groups capture the polls and the unanswered polls.
    const QRegularExpression total(QStringLiteral(
        "监视结束 \\(SIGINT\\): 轮询 (\\d+) 次, 无应答 (\\d+) 次, 应答错误 0 次。\n"));
    const auto said = total.match(err);
    QVERIFY2(said.hasMatch(), qPrintable(err));
    // Every poll, answered or not, must have given one row, so the total equals the number of rows
    // and the unanswered count equals the empty ones.
    QCOMPARE(said.captured(1).toInt(), int(rows.size()));
    QCOMPARE(said.captured(2).toInt(), silentRows);
    // The totals are also broken down by station: only station 5 may show unanswered polls, and
    // each station's polls match the rows counted for it.
    for (const int station : {1, 5, 17}) {
        const QString own = QStringLiteral("  站 %1: 轮询 %2 次, 无应答 %3 次, 应答错误 0 次。\n")
                                .arg(station)
                                .arg(rowsOf[station])
                                .arg(station == 5 ? silentRows : 0);
        QVERIFY2(err.contains(own), qPrintable(err));
    }
}

void TestWatchStations::stationWithoutAModule_data()
{
    QTest::addColumn<QString>("format");
    // CSV is left out here because the test before this one covers its empty rows.
    QTest::newRow("text") << "text";
    QTest::newRow("json") << "json";
}

void TestWatchStations::stationWithoutAModule()
{
    // vx16t-sim --stations 1,5,17 as the technician runs it; station 20 has no module: in text
    // and json too its silence is a row of its own, in its turn, and the others' rows go on.
    QFETCH(QString, format);
    vx16t::test::SimProgram sim;
    QVERIFY(sim.start(QStringLiteral(VX16T_SIM_PROGRAM), {"--stations", "1,5,17"}));
    QProcess process;
    const Result r =
        RunCli(process,
               {"--port", sim.device(), "--timeout", "100", "--retries", "0", "--stations",
                "1,5,17,20", "--format", format, "watch", "--interval", "0", "--count", "2"},
               60000);
    QCOMPARE(r.exitCode, 2);
    // One message for each of the two rounds, since retries are off.
    QCOMPARE(r.err.count(QStringLiteral("通讯超时: 站 20 ")), 2);
    QStringList rows = r.out.split('\n', Qt::SkipEmptyParts);
    if (format == QLatin1String("text"))
        rows.removeFirst(); // the header
    // Two rounds of four stations: the silent one takes its place in the count like the rest.
    QCOMPARE(rows.size(), 8);
    const std::array<int, 4> order{1, 5, 17, 20};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int station = order[std::size_t(i % 4)];
        if (format == QLatin1String("json")) {
            const QJsonObject row = QJsonDocument::fromJson(rows[i].toUtf8()).object();
            QCOMPARE(row["station"].toInt(), station);
            if (station == 20) {
                // A reader can tell silence in two ways, by temps being null instead of an array
                // and by the error key, which rows with readings don't have at all.
                QVERIFY(row["temps"].isNull());
                QCOMPARE(row["error"].toString(), QStringLiteral("no-reply"));
            } else {
                QCOMPARE(row["temps"].toArray().size(), 8);
                QVERIFY(!row.contains(QStringLiteral("error")));
            }
        } else {
            // The columns are those of a normal row up to column 32; from there the text for no
            // answer stands in place of the eight readings.
            QCOMPARE(rows[i].mid(24, 8), QString::number(station).rightJustified(8));
            if (station == 20)
                QCOMPARE(rows[i].mid(32), QStringLiteral("    无应答"));
            else
                QCOMPARE(rows[i].mid(32).split(' ', Qt::SkipEmptyParts).size(), 8);
        }
    }
}

QTEST_GUILESS_MAIN(TestWatchStations)
#include "tst_watchstations.moc"
