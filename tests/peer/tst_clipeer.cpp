// vx16t-cli against modules that answer at once: pymodbus on a socat pair and our simulator
// without wire time, each beside our simulator with wire time holding the same registers. Every
// command must say the same and end with the same code on both, at 9600 and at 115200.

#include "cliprocess.h"
#include "modulepeer.h"
#include "simprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::test;
using Kind = ModulePeer::Kind;

namespace {

constexpr int kPatience = 60000; // ms for one run: a scan of a whole range takes seconds

// What a run said, with the module's device named the same whichever it was.
struct Said {
    int exitCode = -1;
    QString out;
    QString err;
    friend bool operator==(const Said&, const Said&) = default;
};

QString shown(const Said& said)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
        .arg(said.exitCode)
        .arg(said.out, said.err);
}

// The command at station 7 unless it names another, but for the bus search, which asks the
// stations it is given.
Said run(const QString& device, qint32 rate, const QStringList& arguments)
{
    QStringList line{"--port", device, "--baud", QString::number(rate)};
    if (arguments.value(0) != QLatin1String("scan-bus") && !arguments.contains("--station"))
        line << "--station"
             << "7";
    QProcess process;
    const CliResult r = RunCli(process, line + arguments, kPatience);
    Said said{r.exitCode, r.out, r.err};
    said.out.replace(device, QStringLiteral("DEVICE"));
    said.err.replace(device, QStringLiteral("DEVICE"));
    return said;
}

// The temperatures of each row of watch --format json.
QList<QJsonArray> watchedTemps(const QString& out)
{
    QList<QJsonArray> rows;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        rows << QJsonDocument::fromJson(line.toUtf8()).object()[QStringLiteral("temps")].toArray();
    return rows;
}

// A report's json without what differs from run to run: the time and the port.
QJsonObject reportOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    report.remove(QStringLiteral("time"));
    report.remove(QStringLiteral("port"));
    return report;
}

} // namespace

class TestCliPeer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void reads_data() { peerRows(); }
    void reads();
    void sets_data() { peerRows(); }
    void sets();
    void watch_data() { peerRows(); }
    void watch();
    void scan_data() { peerRows(); }
    void scan();
    void scanBus_data() { peerRows(); }
    void scanBus();
    void report_data() { peerRows(); }
    void report();
    void noModuleAtTheStation_data() { peerRows(); }
    void noModuleAtTheStation();
    void profiles_data() { peerRows(); }
    void profiles();
    void profileSaveOfValuesOutsideLists_data();
    void profileSaveOfValuesOutsideLists();
    void calibrate_data() { peerRows(); }
    void calibrate();
    void simulatorProgramWithoutWireTime_data();
    void simulatorProgramWithoutWireTime();

private:
    // Each peer that answers at once, at each rate.
    static void peerRows();
    // Starts the wire-timed simulator and the row's peer with the same content; QVERIFY inside.
    void startBoth();
    // Runs the command on both; the same words and exit code, which is `exitCode`.
    void sameOnBoth(const QStringList& arguments, int exitCode = 0);

    QTemporaryDir m_dir;
    qint32 m_rate = 9600;
    std::unique_ptr<ModulePeer> m_reference;
    std::unique_ptr<ModulePeer> m_peer;
};

void TestCliPeer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
}

void TestCliPeer::peerRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint32>("rate");
    for (const Kind kind : {Kind::Pymodbus, Kind::Simulator}) {
        for (const qint32 rate : {9600, 115200})
            QTest::addRow("%s %d", ModulePeer::name(kind), rate) << kind << rate;
    }
}

void TestCliPeer::startBoth()
{
    QFETCH(Kind, kind);
    QFETCH(qint32, rate);
    m_rate = rate;
    ModuleContent content;
    content.baudCode = BaudCodeOf(rate);
    m_reference = std::make_unique<ModulePeer>();
    m_peer = std::make_unique<ModulePeer>();
    QString error = m_reference->start(Kind::WireTimedSimulator, content, rate);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_peer->start(kind, content, rate);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCliPeer::sameOnBoth(const QStringList& arguments, int exitCode)
{
    const Said reference = run(m_reference->device(), m_rate, arguments);
    const Said peer = run(m_peer->device(), m_rate, arguments);
    QVERIFY2(reference.exitCode == exitCode,
             qPrintable(arguments.join(' ') + ", wire-timed simulator:\n" + shown(reference)));
    QVERIFY2(peer == reference, qPrintable(arguments.join(' ') + "\nwire-timed simulator:\n" +
                                           shown(reference) + "\npeer:\n" + shown(peer)));
}

void TestCliPeer::reads()
{
    startBoth();
    const Said temps = run(m_peer->device(), m_rate, {"read", "temps", "--format", "csv"});
    QCOMPARE(temps.out, QStringLiteral("CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n"
                                       "25.3,25.0,-0.5,open,100.0,3276.7,-3276.8,0.1\n"));
    for (const QStringList& read : {QStringList{"read", "temps"},
                                    {"read", "all", "--format", "json"},
                                    {"read", "all", "--format", "csv"},
                                    {"read", "offsets"},
                                    {"read", "types", "--format", "json"},
                                    {"read", "station"},
                                    {"read", "baud"},
                                    {"read", "id"},
                                    {"read", "module-temp"},
                                    {"--retries", "0", "read", "temps"}})
        sameOnBoth(read);
}

void TestCliPeer::sets()
{
    startBoth();
    const Said offset = run(m_peer->device(), m_rate, {"set", "offset", "3", "-2.5"});
    QCOMPARE(offset.exitCode, 0);
    QCOMPARE(run(m_peer->device(), m_rate, {"read", "offsets", "--format", "csv"}).out,
             QStringLiteral("offset_CH1,offset_CH2,offset_CH3,offset_CH4,offset_CH5,offset_CH6,"
                            "offset_CH7,offset_CH8\n-1.5,0.5,-2.5,0.0,1.0,0.0,0.0,-0.1\n"));
    for (const QStringList& set : {QStringList{"set", "offset", "3", "-2.5"},
                                   {"set", "offsets", "1", "2", "3", "4", "5", "6", "7", "-8"},
                                   {"set", "type", "2", "E"},
                                   {"set", "types", "N", "B", "E", "T", "S", "R", "J", "K"},
                                   {"set", "station", "9"},
                                   {"set", "stop", "2"},
                                   {"set", "parity", "even"},
                                   {"set", "baud", "19200", "--format", "json"},
                                   // What was set; not the temperatures, which the module
                                   // reports with their offsets and a register store as written.
                                   {"read", "offsets", "--format", "json"},
                                   {"read", "types"},
                                   {"read", "station"},
                                   {"read", "stop"},
                                   {"read", "parity"},
                                   {"read", "baud"}})
        sameOnBoth(set);
}

void TestCliPeer::watch()
{
    startBoth();
    const QStringList arguments{"watch", "--interval", "50", "--count", "3", "--format", "json"};
    const Said reference = run(m_reference->device(), m_rate, arguments);
    const Said peer = run(m_peer->device(), m_rate, arguments);
    QVERIFY2(reference.exitCode == 0, qPrintable(shown(reference)));
    QVERIFY2(peer.exitCode == 0 && peer.err == reference.err, qPrintable(shown(peer)));
    const QList<QJsonArray> rows = watchedTemps(peer.out);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows, watchedTemps(reference.out));
    QCOMPARE(rows[0][0].toObject()[QStringLiteral("value")].toDouble(), 25.3);
}

void TestCliPeer::scan()
{
    startBoth();
    // The module's reply to the probe at station 0 names its own station or 0, so the results,
    // not the bytes, are compared.
    const QStringList arguments{"scan", "--bauds", QString::number(m_rate), "--format", "json"};
    const auto result = [&](const ModulePeer& module) {
        QProcess process;
        const CliResult r =
            RunCli(process, QStringList{"--port", module.device()} + arguments, kPatience);
        const QJsonObject row = QJsonDocument::fromJson(r.out.toUtf8()).object();
        return QStringLiteral("exit %1: %2 %3")
            .arg(r.exitCode)
            .arg(row[QStringLiteral("baud")].toInt())
            .arg(row[QStringLiteral("result")].toString());
    };
    const QString expected = QStringLiteral("exit 0: %1 found").arg(m_rate);
    QCOMPARE(result(*m_reference), expected);
    QCOMPARE(result(*m_peer), expected);
}

void TestCliPeer::scanBus()
{
    startBoth();
    const QString rate = QString::number(m_rate);
    sameOnBoth({"scan-bus", "--stations", "1-9", "--bauds", rate});
    sameOnBoth({"scan-bus", "--stations", "6,7", "--bauds", rate, "--format", "json"});
    // No module at these stations: the same "nothing found" and its code.
    sameOnBoth({"scan-bus", "--stations", "1-3", "--bauds", rate}, 2);
}

void TestCliPeer::report()
{
    startBoth();
    const QString referencePath = m_dir.filePath("reference.json");
    const QString peerPath = m_dir.filePath("peer.json");
    QFile::remove(referencePath);
    QFile::remove(peerPath);
    const Said reference =
        run(m_reference->device(), m_rate, {"report", "--output", referencePath});
    const Said peer = run(m_peer->device(), m_rate, {"report", "--output", peerPath});
    QVERIFY2(reference.exitCode == 0, qPrintable(shown(reference)));
    QVERIFY2(peer.exitCode == 0, qPrintable(shown(peer)));
    const QJsonObject report = reportOf(peerPath);
    QCOMPARE(report, reportOf(referencePath));
    QCOMPARE(report[QStringLiteral("id")].toInt(), 4660);
    QCOMPARE(report[QStringLiteral("failures")].toArray().size(), 0);
    QCOMPARE(report[QStringLiteral("complete")].toBool(), true);
}

// Asked at a station where no module is, each says nothing and ends with "no reply"; the words
// name the time waited, which differs from run to run.
void TestCliPeer::noModuleAtTheStation()
{
    startBoth();
    for (const QStringList& asked :
         {QStringList{"--station", "8", "--timeout", "200", "read", "temps"},
          {"--station", "8", "--timeout", "200", "--retries", "0", "set", "offset", "3", "-2.5"}}) {
        const Said reference = run(m_reference->device(), m_rate, asked);
        const Said peer = run(m_peer->device(), m_rate, asked);
        for (const Said* said : {&reference, &peer}) {
            QVERIFY2(said->exitCode == 2 && said->out.isEmpty() &&
                         said->err.startsWith(QStringLiteral("通讯超时: 站 8 在 ")),
                     qPrintable(asked.join(' ') + '\n' + shown(*said)));
        }
    }
}

// A profile saved from each is the same file; checked against another, the same differences and
// code 6; applied (types and offsets), the same writes and read-back, and then nothing differs.
void TestCliPeer::profiles()
{
    startBoth();
    const QString referencePath = m_dir.filePath("reference-profile.json");
    const QString peerPath = m_dir.filePath("peer-profile.json");
    QFile::remove(referencePath);
    QFile::remove(peerPath);
    const Said reference = run(m_reference->device(), m_rate, {"profile", "save", referencePath});
    const Said peer = run(m_peer->device(), m_rate, {"profile", "save", peerPath});
    QVERIFY2(reference.exitCode == 0, qPrintable(shown(reference)));
    QVERIFY2(peer.exitCode == 0, qPrintable(shown(peer)));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(!bytes(peerPath).isEmpty());
    QCOMPARE(bytes(peerPath), bytes(referencePath));
    sameOnBoth({"profile", "check", peerPath});

    const QString wanted = m_dir.filePath("wanted.json");
    {
        QFile file(wanted);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"version":1,"types":["S","S",null,"K","K","K","K","K"],)"
                   R"("offsets":[0.5,null,-2.0,0,0,0,0,1.2]})");
    }
    sameOnBoth({"profile", "check", wanted}, 6);
    sameOnBoth({"profile", "apply", wanted});
    sameOnBoth({"profile", "check", wanted});
    const Said types = run(m_peer->device(), m_rate, {"read", "types", "--format", "csv"});
    QVERIFY2(types.out.endsWith("S,S,R,K,K,K,K,K\n"), qPrintable(types.out));
    const Said offsets = run(m_peer->device(), m_rate, {"read", "offsets", "--format", "csv"});
    QVERIFY2(offsets.out.endsWith("\n0.5,0.5,-2.0,0.0,0.0,0.0,0.0,1.2\n"), qPrintable(offsets.out));
}

// A module holding values outside its lists (pymodbus's store holds anything; unset, it holds 0
// everywhere): the save names each register and what it held, ends as a refused reply (3) and
// writes nothing, to a file or to standard output. A module of valid values saves a profile that
// its check then takes.
void TestCliPeer::profileSaveOfValuesOutsideLists_data()
{
    QTest::addColumn<quint16>("first");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QString>("says");

    QTest::newRow("every value valid") << quint16(0) << QList<quint16>{} << QString();
    QTest::newRow("unset store: station 0, rate code 0")
        << quint16(reg::kStation) << QList<quint16>{0, 0}
        << "station (寄存器 0x001E) 读得 0; baud (寄存器 0x001F) 读得 0";
    QTest::newRow("rate code 1, not supported")
        << quint16(reg::kBaudCode) << QList<quint16>{1} << "baud (寄存器 0x001F) 读得 1";
    QTest::newRow("rate code of 43000")
        << quint16(reg::kBaudCode) << QList<quint16>{8} << "baud (寄存器 0x001F) 读得 8";
    QTest::newRow("stop code 3") << quint16(reg::kStopCode) << QList<quint16>{3}
                                 << "stop (寄存器 0x0022) 读得 3";
    QTest::newRow("type code 9 on CH3")
        << quint16(reg::kTypeFirst + 2) << QList<quint16>{9} << "type_CH3 (寄存器 0x025A) 读得 9";
    QTest::newRow("offset 20.0 on CH5") << quint16(reg::kOffsetFirst + 4) << QList<quint16>{200}
                                        << "offset_CH5 (寄存器 0x01F8) 读得 200";
}

void TestCliPeer::profileSaveOfValuesOutsideLists()
{
    QFETCH(quint16, first);
    QFETCH(QList<quint16>, values);
    QFETCH(QString, says);
    ModuleContent content;
    if (!values.isEmpty())
        content.storeOnly.push_back({first, {values.begin(), values.end()}});
    ModulePeer module;
    const QString error = module.start(Kind::Pymodbus, content, 9600);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString path = m_dir.filePath("outside-lists.json");
    QFile::remove(path);
    const Said saved = run(module.device(), 9600, {"profile", "save", path});
    if (says.isEmpty()) {
        QVERIFY2(saved.exitCode == 0, qPrintable(shown(saved)));
        const Said checked = run(module.device(), 9600, {"profile", "check", path});
        QVERIFY2(checked.exitCode == 0 && checked.out.contains("模块与配置文件一致"),
                 qPrintable(shown(checked)));
        return;
    }
    QVERIFY2(saved.exitCode == 3 && saved.out.isEmpty() && saved.err.contains(says) &&
                 saved.err.contains("未写入配置文件。"),
             qPrintable(shown(saved)));
    QVERIFY(!QFile::exists(path));
    const Said toOutput = run(module.device(), 9600, {"profile", "save", "-"});
    QVERIFY2(toOutput.exitCode == 3 && toOutput.out.isEmpty() && toOutput.err.contains(says),
             qPrintable(shown(toOutput)));
}

// calibrate --apply writes the offsets it proposes, reads them back and samples again. A register
// store does not add the new offset to the temperatures it reports as the module does: CH1 at a
// reference equal to its reading keeps its offset and passes, CH2 gets its new offset written
// and then fails the check, which is said and ends with code 5.
void TestCliPeer::calibrate()
{
    QFETCH(Kind, kind);
    startBoth();
    const Said ch1 = run(m_peer->device(), m_rate,
                         {"calibrate", "--reference", "25.3", "--channels", "1", "--samples", "3",
                          "--interval", "0", "--apply"});
    QVERIFY2(ch1.exitCode == 0, qPrintable(shown(ch1)));
    QVERIFY2(ch1.out.contains("校准完成: 所有通道合格。"), qPrintable(shown(ch1)));

    const Said ch2 = run(m_peer->device(), m_rate,
                         {"calibrate", "--reference", "24.0", "--channels", "2", "--samples", "3",
                          "--interval", "0", "--apply"});
    QVERIFY2(ch2.out.contains("CH2  均值 25.00 °C, 离散 0 °C, 偏移值 0.5 -> -0.5"),
             qPrintable(shown(ch2)));
    const bool storesOnly = kind == Kind::Pymodbus;
    QVERIFY2(ch2.exitCode == (storesOnly ? 5 : 0), qPrintable(shown(ch2)));
    if (storesOnly)
        QVERIFY2(ch2.err.contains("以下通道未能校准: CH2。"), qPrintable(shown(ch2)));
    const Said offsets = run(m_peer->device(), m_rate, {"read", "offsets", "--format", "csv"});
    QVERIFY2(offsets.out.endsWith("\n-1.5,-0.5,0.0,0.0,1.0,0.0,0.0,-0.1\n"),
             qPrintable(offsets.out));
}

void TestCliPeer::simulatorProgramWithoutWireTime_data()
{
    QTest::addColumn<qint32>("rate");
    QTest::newRow("9600") << 9600;
    QTest::newRow("115200") << 115200;
}

// vx16t-sim as a technician starts it for a test without a line, beside the same program with
// wire time and the same seed: the same temperatures, writes, finds and report.
void TestCliPeer::simulatorProgramWithoutWireTime()
{
    QFETCH(qint32, rate);
    const QStringList module{"--station", "7", "--baud", QString::number(rate),
                             "--seed",    "9", "--id",   "4660",
                             "--open",    "4"};
    SimProgram wireTimed;
    SimProgram atOnce;
    QVERIFY(wireTimed.start(QStringLiteral(VX16T_SIM_PROGRAM), module));
    QVERIFY(
        atOnce.start(QStringLiteral(VX16T_SIM_PROGRAM), module + QStringList{"--no-wire-time"}));
    const QString path = m_dir.filePath("program.json");
    for (const QStringList& arguments :
         {QStringList{"read", "all", "--format", "json"},
          {"set", "offset", "3", "-2.5"},
          {"set", "type", "5", "B"},
          {"read", "temps"},
          {"scan-bus", "--stations", "5-8", "--bauds", QString::number(rate)},
          {"report", "--output", path}}) {
        const Said reference = run(wireTimed.device(), rate, arguments);
        QVERIFY2(reference.exitCode == 0, qPrintable(shown(reference)));
        const QJsonObject referenceReport = reportOf(path);
        const Said peer = run(atOnce.device(), rate, arguments);
        QVERIFY2(peer == reference,
                 qPrintable(arguments.join(' ') + "\nwire-timed:\n" + shown(reference) +
                            "\n--no-wire-time:\n" + shown(peer)));
        QCOMPARE(reportOf(path), referenceReport);
    }
}

QTEST_GUILESS_MAIN(TestCliPeer)
#include "tst_clipeer.moc"
