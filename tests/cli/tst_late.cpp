// A module that answers late, behind a pseudo-terminal, an RTU-over-TCP link and a Modbus TCP
// gateway: `read temps` and `report` show only the module's own values or name what failed,
// whatever the lateness against the reply time-out and whatever the retries. Every register of
// the module holds a value of its own, so that an answer taken for another request shows.

#include "cliprocess.h"
#include "sim/SimulatedModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;
using vx16t::SimulatedModule;

namespace {

// Compares what the tool reads from a punctual module with what it reads once the same module
// answers late, over three kinds of link. Each data row gets a fresh simulator, takes the true
// values first, then sets the lateness and runs the tool again. A late run may lose values but
// must not show wrong ones: it prints the true output or fails, and a report names the reads that
// failed. The lateness is a multiple of this time-out, which is also passed to the tool, so the
// two stay in step.
constexpr int kTimeoutMs = 200;

enum class Link { Pty, RtuOverTcp, ModbusTcp };

// The reads of the report that each of its fields comes from.
const QList<QPair<QString, QString>> kTopFields{
    {"station", "station"}, {"baud_code", "baud"}, {"baud", "baud"},
    {"stop_code", "stop"},  {"stop_bits", "stop"}, {"parity_code", "parity"},
    {"parity", "parity"},   {"id", "id"},          {"module_temperature", "module_temperature"},
};
// Several fields can depend on one read: if "temperatures" fails, both the temperature and the
// open flag of a channel count as not read.
const QList<QPair<QString, QString>> kChannelFields{
    {"temperature", "temperatures"}, {"open", "temperatures"}, {"offset", "offsets"},
    {"type_code", "types"},          {"type", "types"},
};

// Collects the "read" names from the report's list of failures. A report without that list gives
// an empty set, so its fields are then all compared with the true ones.
QSet<QString> failedReads(const QJsonObject& report)
{
    QSet<QString> failed;
    for (const QJsonValue failure : report["failures"].toArray())
        failed << failure.toObject()["read"].toString();
    return failed;
}

} // namespace

class TestLate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readTemps_data();
    void readTemps();
    void report_data();
    void report();

private:
    // Declared outside the private slots, so Qt Test does not run it as a test; the two data
    // functions call it to share one set of rows.
    void table();
    QString device(Link link) const;
    vx16t::CliResult cli(Link link, const QStringList& arguments);
    QJsonObject reportOf(Link link, int retries, QString* err = nullptr);

    QTemporaryDir m_dir;
    // Made anew by init before each data row, so the lateness set in one row does not carry over
    // to the next.
    std::unique_ptr<SimulatedModule> m_sim;
    std::uint16_t m_modbusTcpPort = 0;
    std::uint16_t m_rtuTcpPort = 0;
};

void TestLate::init()
{
    QVERIFY(m_dir.isValid());
    m_sim = std::make_unique<SimulatedModule>(7);
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    // Port 0 lets the system choose a free port, and the number it chose comes back for use in the
    // device address.
    const auto modbusTcp = m_sim->listenModbusTcp(0, &error);
    QVERIFY2(modbusTcp, qPrintable(error));
    m_modbusTcpPort = *modbusTcp;
    const auto rtuTcp = m_sim->listenRtuOverTcp(0, &error);
    QVERIFY2(rtuTcp, qPrintable(error));
    m_rtuTcpPort = *rtuTcp;
    // Drift would change the temperatures between the true reading and the late one, and the
    // comparison would then fail for no fault of the tool.
    m_sim->setDriftInterval(0ms);
    for (int ch = 1; ch <= 8; ++ch) {
        // The three ranges do not overlap: temperatures are 201 to 208, offsets -1 to -8 and types
        // 0 to 7. Channel 3, for example, holds 203, -3 and 2.
        m_sim->setRawTemperature(ch, std::int16_t(200 + ch));
        m_sim->setOffset(ch, std::int16_t(-ch));
        m_sim->setThermocoupleType(ch, std::uint16_t(ch - 1));
    }
    m_sim->setModuleTemperature(315);
    m_sim->setRandomId(4660);
}

void TestLate::cleanup()
{
    m_sim.reset();
}

QString TestLate::device(Link link) const
{
    switch (link) {
    case Link::Pty:
        return m_sim->portPath();
    case Link::RtuOverTcp:
        return QStringLiteral("tcp://127.0.0.1:%1").arg(m_rtuTcpPort);
    case Link::ModbusTcp:
        return QStringLiteral("mbtcp://127.0.0.1:%1").arg(m_modbusTcpPort);
    }
    return {};
}

vx16t::CliResult TestLate::cli(Link link, const QStringList& arguments)
{
    QProcess process;
    return vx16t::RunCli(process,
                         QStringList{"--port", device(link), "--station", "1", "--timeout",
                                     QString::number(kTimeoutMs)} +
                             arguments,
                         120000);
}

QJsonObject TestLate::reportOf(Link link, int retries, QString* err)
{
    const QString path = m_dir.filePath(QStringLiteral("report-%1.json").arg(int(link)));
    // The true report and the late one share this path. Without the removal, a late run that wrote
    // nothing would be judged by the true report left from before and would pass.
    QFile::remove(path);
    const vx16t::CliResult r = cli(link, {"--retries", QString::number(retries), "report",
                                          "--format", "json", "--output", path});
    // Handed over before the file is opened, so the caller can still print the tool's message when
    // there is no report.
    if (err)
        *err = r.err;
    QFile file(path);
    // An empty object stands for a missing report, and the caller checks for it before looking at
    // any field.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestLate::table()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<double>("lateness"); // in reply time-outs
    QTest::addColumn<int>("retries");
    const QList<QPair<const char*, Link>> links{
        {"pty", Link::Pty}, {"tcp", Link::RtuOverTcp}, {"mbtcp", Link::ModbusTcp}};
    for (const auto& [name, link] : links) {
        // With a time-out of 200 ms these are 100, 220, 320 and 600 ms: one answer in time, two
        // that arrive during the following wait, and one that is several waits late.
        for (const double lateness : {0.5, 1.1, 1.6, 3.0}) {
            // Three links, four latenesses and two retry counts make 24 rows for each test.
            for (const int retries : {0, 1})
                QTest::addRow("%s, %.1f time-outs late, %d retries", name, lateness, retries)
                    << link << lateness << retries;
        }
    }
}

void TestLate::readTemps_data()
{
    table();
}

void TestLate::readTemps()
{
    QFETCH(Link, link);
    QFETCH(double, lateness);
    QFETCH(int, retries);
    // Taken before the lateness is set, so this output is the standard for both runs below.
    const vx16t::CliResult truth = cli(link, {"read", "temps"});
    QCOMPARE(truth.exitCode, 0);

    SimulatedModule::Misbehaviour late;
    late.lateBy = std::chrono::milliseconds(int(lateness * kTimeoutMs));
    m_sim->setMisbehaviour(late);
    // Twice in a row: the second run may meet the first one's late replies on the line.
    for (int run = 0; run < 2; ++run) {
        const vx16t::CliResult r =
            cli(link, {"--retries", QString::number(retries), "read", "temps"});
        // Success and a failed read are the accepted outcomes; any other exit code fails the test.
        QVERIFY2(r.exitCode == 0 || r.exitCode == 2, qPrintable(r.err));
        if (r.exitCode == 0)
            QCOMPARE(r.out, truth.out);
        else
            QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        // An answer after half the time-out is still in time, so here failing is not accepted,
        // with or without retries.
        if (lateness < 1)
            QCOMPARE(r.exitCode, 0);
    }
}

void TestLate::report_data()
{
    table();
}

void TestLate::report()
{
    QFETCH(Link, link);
    QFETCH(double, lateness);
    QFETCH(int, retries);
    const QJsonObject truth = reportOf(link, 0);
    // A true report with gaps could not serve as a standard, so it must be complete.
    QVERIFY(truth["complete"].toBool());

    SimulatedModule::Misbehaviour late;
    late.lateBy = std::chrono::milliseconds(int(lateness * kTimeoutMs));
    m_sim->setMisbehaviour(late);
    QString err;
    const QJsonObject got = reportOf(link, retries, &err);
    QVERIFY2(!got.isEmpty(), qPrintable(err));
    const QSet<QString> failed = failedReads(got);
    // Late but within the time-out: no read may be reported as failed.
    if (lateness < 1)
        QVERIFY2(failed.isEmpty(), qPrintable(err));
    // Every field holds the module's own value, or is empty and its read named as failed.
    for (const auto& [field, read] : kTopFields) {
        // A failed read must leave its field null; a number here would be one the module did not
        // give for this request.
        if (failed.contains(read))
            QVERIFY2(got[field].isNull(), qPrintable(field));
        else
            QVERIFY2(got[field] == truth[field],
                     qPrintable(QStringLiteral("%1: %2, not %3\n%4")
                                    .arg(field, got[field].toVariant().toString(),
                                         truth[field].toVariant().toString(), err)));
    }
    const QJsonArray gotChannels = got["channels"].toArray();
    const QJsonArray trueChannels = truth["channels"].toArray();
    // Equal sizes let the loop below use one index for both arrays.
    QCOMPARE(gotChannels.size(), trueChannels.size());
    for (qsizetype ch = 0; ch < gotChannels.size(); ++ch) {
        for (const auto& [field, read] : kChannelFields) {
            const QJsonValue value = gotChannels[ch].toObject()[field];
            if (failed.contains(read))
                continue; // "open" stays false for a channel not read; the value is null
            QVERIFY2(value == trueChannels[ch].toObject()[field],
                     qPrintable(QStringLiteral("CH%1 %2: %3\n%4")
                                    .arg(ch + 1)
                                    .arg(field, value.toVariant().toString(), err)));
        }
    }
}

QTEST_GUILESS_MAIN(TestLate)
#include "tst_late.moc"
