// vx16t-cli calibrate against the simulated module on a pseudo-terminal: new offsets inside, at
// and outside the module's range, an unsteady channel, an open one, the check after the write,
// and the certificate.

#include "cliprocess.h"
#include "sim/SimulatedModule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <signal.h>
#include <sys/types.h>

using namespace std::chrono_literals;
using vx16t::SimulatedModule;

// The program runs as a process of its own and talks to a simulated module through a link in a
// temporary directory. The tests judge it from both sides: by exit code, output and certificate,
// and by the offsets and received frames of the simulation. init() and cleanup() run around each
// data row, so no row sees another's offsets.
class TestCliCalibrate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void channels_data();
    void channels();
    void withoutApplyNothingIsWritten();
    void htmlCertificate();
    void progressOnStderr();
    void stopSignalWritesNothing_data();
    void stopSignalWritesNothing();
    void usage_data();
    void usage();

private:
    // Puts the link and station 1 in front of the arguments, so the rows in usage_data() fail for
    // their own reason and not for a missing port.
    vx16t::CliResult cli(const QStringList& arguments)
    {
        QProcess process;
        return vx16t::RunCli(process, QStringList{"--port", m_link, "--station", "1"} + arguments,
                             60000);
    }

    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<SimulatedModule> m_sim;
};

void TestCliCalibrate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Child processes inherit this, so the port map and other settings of the user running the
    // tests stay out of the results.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    m_link = m_dir.filePath("module");
}

void TestCliCalibrate::init()
{
    // A new module for each run, brought to known values: temperatures and offsets at 0, and the
    // identifier 777, which the certificates must repeat. The tests compare exact means, so they
    // need this fixed start.
    m_sim = std::make_unique<SimulatedModule>(9);
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    QVERIFY2(m_sim->link(m_link, &error), qPrintable(error));
    m_sim->setDriftInterval(0ms);
    m_sim->setRandomId(777);
    for (int ch = 1; ch <= 8; ++ch) {
        m_sim->setOffset(ch, 0);
        m_sim->setRawTemperature(ch, 0);
    }
}

void TestCliCalibrate::cleanup()
{
    // The old module goes before init() links the next one at the same path.
    m_sim.reset();
}

// With the reference at 0 the right offset is the negated raw reading, so a raw 25 needs -25. A
// channel that fails keeps the offset it had, 0 in these rows.
void TestCliCalibrate::channels_data()
{
    QTest::addColumn<int>("raw");    // tenths, at the reference of 0 °C
    QTest::addColumn<int>("offset"); // tenths, before
    QTest::addColumn<int>("noise");  // tenths either way
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("offsetAfter");

    QTest::newRow("inside") << 25 << 0 << 0 << false << "ok" << -25;
    // The offset already there must not be counted twice: the module shows 25 + 10 = 35 tenths,
    // and 10 - 35 gives -25 again.
    QTest::newRow("inside, with an offset already") << 25 << 10 << 0 << false << "ok" << -25;
    QTest::newRow("at the low end") << 128 << 0 << 0 << false << "ok" << -128;
    QTest::newRow("at the high end") << -127 << 0 << 0 << false << "ok" << 127;
    // 129 tenths would need -129, one step below the range. The row above it, and the one for 128,
    // sit exactly on the ends.
    QTest::newRow("outside") << 129 << 0 << 0 << false << "out-of-range" << 0;
    // One tenth of noise either way still counts as steady, and the mean has to round to 30.
    // Thirty tenths in the next row do not, and nothing is written.
    QTest::newRow("a little noise") << 30 << 0 << 1 << false << "ok" << -30;
    QTest::newRow("noisy") << 30 << 0 << 30 << false << "unsteady" << 0;
    QTest::newRow("open") << 30 << 0 << 0 << true << "open" << 0;
}

void TestCliCalibrate::channels()
{
    QFETCH(int, raw);
    QFETCH(int, offset);
    QFETCH(int, noise);
    QFETCH(bool, open);
    QFETCH(QString, verdict);
    QFETCH(int, offsetAfter);
    // CH3 under test; CH5 a steady channel beside it, calibrated in the same run.
    m_sim->setRawTemperature(3, std::int16_t(raw));
    m_sim->setOffset(3, std::int16_t(offset));
    m_sim->setNoise(3, noise);
    m_sim->setChannelOpen(3, open);
    // CH5 reads 0.7 too high and must end at -7 in each row, so a failing CH3 may not hold up its
    // neighbour.
    m_sim->setRawTemperature(5, 7);

    const QString certificate = m_dir.filePath("certificate.json");
    const auto result = cli({"calibrate", "--reference", "0", "--channels", "3,5", "--samples",
                             "10", "--interval", "0", "--apply", "--output", certificate});
    const bool passes = verdict == QLatin1String("ok");
    // Exit code 5 reports that a channel failed, although the other was calibrated and the
    // certificate written.
    QVERIFY2(result.exitCode == (passes ? 0 : 5), qPrintable(result.out + result.err));
    QCOMPARE(m_sim->offset(3), std::int16_t(offsetAfter));
    QCOMPARE(m_sim->offset(5), std::int16_t(-7));
    if (!passes)
        QVERIFY2(result.err.contains("以下通道未能校准: CH3。"), qPrintable(result.err));

    QFile file(certificate);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject cert = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(cert.value("moduleId").toInt(), 777);
    QCOMPARE(cert.value("station").toInt(), 1);
    QCOMPARE(cert.value("reference").toDouble(), 0.0);
    QCOMPARE(cert.value("result").toString(), passes ? QString("passed") : QString("failed"));
    const QJsonArray channels = cert.value("channels").toArray();
    QCOMPARE(channels.size(), 2);
    const QJsonObject ch3 = channels.at(0).toObject();
    QCOMPARE(ch3.value("channel").toInt(), 3);
    QCOMPARE(ch3.value("verdict").toString(), verdict);
    QCOMPARE(ch3.value("offsetBefore").toDouble(), offset / 10.0);
    // An open channel yields no usable reading, so its count is 0 and not the ten that were asked
    // for.
    QCOMPARE(ch3.value("before").toObject().value("samples").toInt(), open ? 0 : 10);
    if (passes) {
        QCOMPARE(ch3.value("offsetAfter").toDouble(), offsetAfter / 10.0);
        // The certificate also has the readings taken after the write. One tenth is allowed
        // because of the row with a little noise.
        QVERIFY(std::abs(ch3.value("after").toObject().value("mean").toDouble()) <= 0.1);
    } else {
        // Nothing was written to a failed channel, so there is no second measurement to report.
        QVERIFY(!ch3.contains("after"));
    }
}

void TestCliCalibrate::withoutApplyNothingIsWritten()
{
    m_sim->setRawTemperature(1, 12);
    m_sim->clearReceivedFrames();
    const auto result = cli(
        {"calibrate", "--reference", "0", "--channels", "1", "--samples", "3", "--interval", "0"});
    QCOMPARE(result.exitCode, 0);
    // A raw 12 tenths is a mean of 1.20, and the offset that would be written is shown as -1.2
    // without being sent.
    QVERIFY2(result.out.contains("CH1  均值 1.20 °C, 离散 0 °C, 偏移值 0 -> -1.2"),
             qPrintable(result.out));
    QCOMPARE(m_sim->offset(1), std::int16_t(0));
    // Byte 0 of a request is the station and byte 1 the function; 03 reads registers, so any write
    // would fail here.
    for (const QByteArray& frame : m_sim->receivedFrames())
        QCOMPARE(frame.at(1), char(0x03)); // reads only
}

void TestCliCalibrate::htmlCertificate()
{
    m_sim->setRawTemperature(2, 4);
    const QString path = m_dir.filePath("certificate.html");
    const auto result = cli({"calibrate", "--reference", "0", "--channels", "2", "--samples", "2",
                             "--interval", "0", "--apply", "--output", path});
    QCOMPARE(result.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains("偏移校准证书"));
    // The raw 4 tenths appear as a mean of 0.40 and lead to the offset -0.4.
    QVERIFY(html.contains("<td>CH2</td><td>0</td><td>0.40</td><td>0</td><td>-0.4</td>"));
    QVERIFY(html.contains("777"));
}

void TestCliCalibrate::progressOnStderr()
{
    // Not a terminal: one plain line a sample, the results on stdout untouched.
    const auto result = cli({"calibrate", "--reference", "0", "--channels", "1-3,5", "--samples",
                             "3", "--interval", "0"});
    QCOMPARE(result.exitCode, 0);
    // The channels 1-3,5 are named in the same short form. The three lines must follow each other
    // directly, with no carriage return that would redraw a line on a terminal.
    QVERIFY2(result.err.contains("CH1-3, CH5 取样 1/3\nCH1-3, CH5 取样 2/3\nCH1-3, CH5 取样 3/3\n"),
             qPrintable(result.err));
    QVERIFY(!result.err.contains('\r'));
    QVERIFY(!result.out.contains("取样 1/3"));
}

void TestCliCalibrate::stopSignalWritesNothing_data()
{
    QTest::addColumn<bool>("interrupt"); // SIGINT, else SIGTERM
    QTest::newRow("SIGINT") << true;
    QTest::newRow("SIGTERM") << false;
}

// Uses QProcess directly instead of cli(), because the signal has to be sent while the program is
// still sampling.
void TestCliCalibrate::stopSignalWritesNothing()
{
    QFETCH(bool, interrupt);
    m_sim->setRawTemperature(1, 12);
    m_sim->clearReceivedFrames();
    const QString certificate = m_dir.filePath("stopped.json");
    QProcess process;
    QByteArray err;
    bool sent = false; // one signal: a second one ends the program at once
    // Output arrives in pieces that may split a line, so it is collected and the whole text
    // searched. Waiting for the second sample makes sure that the run is under way when the signal
    // is sent.
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        err += process.readAllStandardError();
        if (!sent && err.contains("取样 2/50") && process.state() == QProcess::Running) {
            sent = true;
            ::kill(pid_t(process.processId()), interrupt ? SIGINT : SIGTERM);
        }
    });
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", m_link, "--station", "1", "calibrate", "--reference", "0",
                   "--channels", "1", "--samples", "50", "--interval", "500", "--apply", "--output",
                   certificate});
    QVERIFY(process.waitForFinished(60000));
    err += process.readAllStandardError();
    // Stopped within a sample's wait, not after all fifty.
    QCOMPARE(process.exitCode(), interrupt ? 130 : 143);
    // The signal lands some time after sample 2, so a sample or two more is tolerated. With 500 ms
    // between samples, all fifty would take about 25 seconds.
    QVERIFY2(!err.contains("取样 5/50"), err.constData());
    QVERIFY2(err.contains("没有写入偏移值"), err.constData());
    QCOMPARE(m_sim->offset(1), std::int16_t(0));
    for (const QByteArray& frame : m_sim->receivedFrames())
        QCOMPARE(frame.at(1), char(0x03)); // reads only
    QVERIFY(!QFile::exists(certificate));
}

void TestCliCalibrate::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no reference") << QStringList{"calibrate"} << "--reference";
    QTest::newRow("bad reference") << QStringList{"calibrate", "--reference", "ice"} << "ice";
    QTest::newRow("channel 9") << QStringList{"calibrate", "--reference", "0", "--channels", "9"}
                               << "1~8";
    QTest::newRow("no samples") << QStringList{"calibrate", "--reference", "0", "--samples", "0"}
                                << "--samples";
    // The reference is valid in form but belongs to another command, and the error has to name
    // that command.
    QTest::newRow("reference elsewhere")
        << QStringList{"read", "temps", "--reference", "0"} << "calibrate";
}

void TestCliCalibrate::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const auto result = cli(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestCliCalibrate)
#include "tst_calibrate.moc"
