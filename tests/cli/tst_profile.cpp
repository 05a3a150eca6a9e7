// vx16t-cli profile save|check|apply against the simulated module on a pseudo-terminal: a module
// that takes new line settings only at its restart, one that takes them at once, and one that
// keeps none of its writes.

#include "cliprocess.h"
#include "sim/SimulatedModule.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;
using vx16t::SimulatedModule;

// Every test runs the command-line tool as a child process against a simulator living in this
// process, then compares what the tool printed and returned with the simulator's own state. init()
// builds a new simulator behind the same path for each test and data row, so a station, baud or
// offset written by one cannot reach the next. Profiles are written as numbered files in the
// shared temporary directory.
class TestCliProfile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveThenCheck();
    void check_data();
    void check();
    void apply_data();
    void apply();
    void applyNamesWhatDoesNotReadBack();
    void badProfileIsRefusedBeforeTheLine_data();
    void badProfileIsRefusedBeforeTheLine();
    void saveToAPathThatCannotBeWritten();
    void helpSaysTheExitCodes();

private:
    // Puts --port first, so a caller gives only the station and line options and the command. A
    // test that must run without a port calls RunCli itself.
    vx16t::CliResult cli(const QStringList& arguments)
    {
        QProcess process;
        return vx16t::RunCli(process, QStringList{"--port", m_link} + arguments, 60000);
    }
    // Each call raises m_files and so gets its own file, profile-1.json, then profile-2.json. The
    // QFile closes on return, so the content is on disk before the caller starts the tool. If the
    // file cannot be opened the path comes back empty, and the test fails later at the tool's
    // result, not here.
    QString writeProfile(const QByteArray& json)
    {
        const QString path = m_dir.filePath(QStringLiteral("profile-%1.json").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(json);
        return path;
    }

    QTemporaryDir m_dir;
    QString m_link;
    int m_files = 0;
    std::unique_ptr<SimulatedModule> m_sim;
};

void TestCliProfile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Child processes inherit this environment by default, so it is set before the first run and
    // keeps the user's own settings out of the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    m_link = m_dir.filePath("module");
}

// QtTest calls this before each test function and each data row. The module must be started before
// its device can be linked to m_link.
void TestCliProfile::init()
{
    m_sim = std::make_unique<SimulatedModule>(3);
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    QVERIFY2(m_sim->link(m_link, &error), qPrintable(error));
    m_sim->setDriftInterval(0ms);
    // Sets a known start for all eight channels: offset 0 and type code 0, which is K. The rows of
    // check_data() count on it, with "K" on channels 1 and 8 and "模块 0" for offset_CH2.
    for (int ch = 1; ch <= 8; ++ch) {
        m_sim->setOffset(ch, 0);
        m_sim->setThermocoupleType(ch, 0);
    }
}

// Runs after a failed test too, so the old simulator is gone before init() links the same path
// again.
void TestCliProfile::cleanup()
{
    m_sim.reset();
}

void TestCliProfile::saveThenCheck()
{
    // The simulator takes raw register values: -15 tenths on channel 3 must be saved as -1.5 at
    // array index 2, and type code 7 on channel 8 as "N" at index 7.
    m_sim->setOffset(3, -15);
    m_sim->setThermocoupleType(8, 7);
    const QString path = m_dir.filePath("saved.json");
    const auto saved = cli({"--station", "1", "profile", "save", path});
    QCOMPARE(saved.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(object.value("version").toInt(), 1);
    QCOMPARE(object.value("station").toInt(), 1);
    QCOMPARE(object.value("baud").toInt(), 9600);
    QCOMPARE(object.value("stop").toDouble(), 1.0);
    QCOMPARE(object.value("parity").toString(), QStringLiteral("none"));
    QCOMPARE(object.value("offsets").toArray().at(2).toDouble(), -1.5);
    QCOMPARE(object.value("types").toArray().at(7).toString(), QStringLiteral("N"));

    const auto checked = cli({"--station", "1", "profile", "check", path});
    QCOMPARE(checked.exitCode, 0);
    QVERIFY2(checked.out.contains("一致"), qPrintable(checked.out));

    // Standard output: the profile itself.
    const auto shown = cli({"--station", "1", "profile", "save", "-"});
    QCOMPARE(shown.exitCode, 0);
    // Comparing parsed objects leaves spacing and key order out of it; only the keys and values
    // must equal those of the saved file.
    QCOMPARE(QJsonDocument::fromJson(shown.out.toUtf8()).object(), object);
}

void TestCliProfile::check_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    // Keys left out and null entries are not compared: only the baud rate and the types of
    // channels 1 and 8 count here.
    QTest::newRow("same, keys left out")
        << QByteArray(
               R"({"version":1,"baud":9600,"types":["K",null,null,null,null,null,null,"K"]})")
        << 0 << QStringList{"模块与配置文件一致。"};
    // Exit code 6 means the module was read but differs. The seven null offsets add nothing, so
    // 0.5 at index 1 (channel 2), the parity and the station make three. The lines are compared in
    // order, offset before station, although the profile names the station first.
    QTest::newRow("different") << QByteArray(
                                      R"({"version":1,"station":4,"parity":"odd",)"
                                      R"("offsets":[null,0.5,null,null,null,null,null,null]})")
                               << 6
                               << QStringList{"offset_CH2  模块 0, 配置文件 0.5",
                                              "parity      模块 none, 配置文件 odd",
                                              "station     模块 1, 配置文件 4",
                                              "有 3 处与配置文件不同。"};
}

void TestCliProfile::check()
{
    QFETCH(QByteArray, json);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    const auto result = cli({"--station", "1", "profile", "check", writeProfile(json)});
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out.split('\n', Qt::SkipEmptyParts), lines);
    // The "different" profile asks for station 4, so a check that wrote its profile would show
    // here.
    QCOMPARE(m_sim->storedConfig().station, 1); // nothing written
}

void TestCliProfile::apply_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QString>("stationOption");
    QTest::addColumn<QString>("taken");
    QTest::newRow("at the restart") << false << "1"
                                    << "重启";
    QTest::newRow("at once") << true << "1"
                             << "立即";
    // Addressed through station 0, the module must still end at station 7 with the same values as
    // in the other rows.
    QTest::newRow("at the restart, through station 0") << false << "0"
                                                       << "重启";
}

void TestCliProfile::apply()
{
    QFETCH(bool, atOnce);
    QFETCH(QString, stationOption);
    QFETCH(QString, taken);
    m_sim->setSettingsAtOnce(atOnce);
    // The profile changes the very settings the tool is talking with, so the tool has to find the
    // module again at station 7, 19200 baud, even parity. Null entries must leave their channel as
    // it was.
    const QString path = writeProfile(R"({"version":1,"station":7,"baud":19200,"parity":"even",)"
                                      R"("types":["J",null,null,null,null,null,null,"N"],)"
                                      R"("offsets":[1.5,null,null,null,null,null,null,-12.8]})");
    const auto result = cli({"--station", stationOption, "profile", "apply", path});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    QVERIFY2(result.out.contains(taken), qPrintable(result.out));
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    // The last line tells where the module answers now. The profile gives no stop bits, so the 1
    // in 8E1 is the module's own setting, kept.
    QVERIFY2(lines.last().startsWith("模块现在应答于: 站 7, ") &&
                 lines.last().contains("19200 8E1"),
             qPrintable(lines.last()));

    // The active settings are the ones in use, not merely stored, so this also proves that the
    // restart took place where one is needed. Baud code 6 is 19200 and parity code 2 is even.
    const auto active = m_sim->activeConfig();
    QCOMPARE(active.station, 7);
    QCOMPARE(active.baudCode, 6);
    QCOMPARE(active.parityCode, 2);
    QCOMPARE(m_sim->thermocoupleType(1), std::uint16_t(1));
    // Channel 2 was null in the profile and keeps type code 0 from init().
    QCOMPARE(m_sim->thermocoupleType(2), std::uint16_t(0));
    QCOMPARE(m_sim->offset(1), std::int16_t(15));
    QCOMPARE(m_sim->offset(8), std::int16_t(-128));

    // Once applied, the module is the profile, at its new address.
    const auto again =
        cli({"--station", "7", "--baud", "19200", "--parity", "even", "profile", "check", path});
    QCOMPARE(again.exitCode, 0);
}

void TestCliProfile::applyNamesWhatDoesNotReadBack()
{
    // The module answers the write but keeps its old value, so only reading back can tell: 2 was
    // written and 0 comes back. The result is exit code 5, and the closing line still names
    // station 1.
    m_sim->setForgetsWrites(true);
    const auto result =
        cli({"--station", "1", "profile", "apply",
             writeProfile(R"({"version":1,"offsets":[null,2,null,null,null,null,null,null]})")});
    QCOMPARE(result.exitCode, 5);
    QVERIFY2(result.err.contains("offset_CH2 写入 2, 读回 0"), qPrintable(result.err));
    QVERIFY2(result.out.split('\n', Qt::SkipEmptyParts).last().startsWith("模块现在应答于: 站 1"),
             qPrintable(result.out));
}

void TestCliProfile::badProfileIsRefusedBeforeTheLine_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("says");
    // A misspelt key must be refused by name; if it were ignored, the station would silently stay
    // unchanged.
    QTest::newRow("unknown key") << QByteArray(R"({"version":1,"adress":3})") << "adress";
    QTest::newRow("bad version") << QByteArray(R"({"version":7})") << "版本 7";
    QTest::newRow("outside the list") << QByteArray(R"({"version":1,"baud":300})") << "baud";
}

void TestCliProfile::badProfileIsRefusedBeforeTheLine()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, says);
    for (const char* action : {"check", "apply"}) {
        const auto result = cli({"--station", "1", "profile", action, writeProfile(json)});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(says), qPrintable(result.err));
    }
    // No frame may have reached the module from either action. This holds only because init() made
    // a new simulator for this row.
    QVERIFY(m_sim->receivedFrames().isEmpty());
    const auto missing = cli({"profile", "check", m_dir.filePath("none.json")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("none.json"), qPrintable(missing.err));
}

void TestCliProfile::saveToAPathThatCannotBeWritten()
{
    // A directory cannot be opened for writing even by root, so the test works whoever runs it, as
    // one built on file permissions would not.
    QDir(m_dir.path()).mkpath("a-directory");
    const auto result = cli({"--station", "1", "profile", "save", m_dir.filePath("a-directory")});
    QCOMPARE(result.exitCode, 1);
    // The path is tried before the module is read, so a bad path costs no traffic on the line.
    QVERIFY(m_sim->receivedFrames().isEmpty());
}

void TestCliProfile::helpSaysTheExitCodes()
{
    QProcess process;
    const auto result = vx16t::RunCli(process, {"--help"}, 30000);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("profile save|check|apply FILE"));
    QVERIFY(result.out.contains("6 profile check"));
}

QTEST_GUILESS_MAIN(TestCliProfile)
#include "tst_profile.moc"
