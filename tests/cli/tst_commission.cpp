// vx16t-cli commission over simulated modules on one line, connected one after another as the
// tool asks for them: a station already taken is skipped, two new modules at once are a
// collision that nothing is written to, and a module that keeps none of its writes fails.

#include "cliprocess.h"
#include "sim/SimulatedLine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using vx16t::SimulatedLine;

class TestCliCommission : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fiveModulesOneAfterAnother();
    void usage_data();
    void usage();

private:
    QTemporaryDir m_dir;
};

void TestCliCommission::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
}

void TestCliCommission::fiveModulesOneAfterAnother()
{
    // Five new modules at the factory station 1, none connected yet, and one already on the line
    // at station 11.
    SimulatedLine line({1, 1, 1, 1, 1, 11}, 21);
    for (std::size_t i = 0; i < 5; ++i) {
        line.module(i).setConnected(false);
        line.module(i).setRandomId(std::uint16_t(100 + i));
        line.module(i).setDriftInterval(0ms);
    }
    line.module(4).setForgetsWrites(true);
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));
    const QString link = m_dir.filePath("line");
    QVERIFY2(line.link(link, &error), qPrintable(error));

    const QString profile = m_dir.filePath("profile.json");
    {
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version":1,"types":["J","J","J","J","J","J","J","J"]})");
    }
    const QString log = m_dir.filePath("commissioning.csv");
    const QString report = m_dir.filePath("line.html");

    // What the technician connects at each prompt, and takes off when told.
    const std::vector<std::vector<std::size_t>> connections{{0}, {1}, {2, 3}, {4}, {3}};
    std::vector<std::size_t> connected;
    int prompts = 0;
    QProcess process;
    QByteArray out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        out += process.readAllStandardOutput();
        while (true) {
            const qsizetype end = out.indexOf('\n');
            if (end < 0)
                break;
            const QString lineText = QString::fromUtf8(out.left(end));
            out.remove(0, end + 1);
            qInfo("%s", qPrintable(lineText));
            if (lineText.startsWith("请连接第")) {
                connected = connections.at(std::size_t(prompts++));
                for (std::size_t i : connected)
                    line.module(i).setConnected(true);
            } else if (lineText.startsWith("请断开")) {
                for (std::size_t i : connected)
                    line.module(i).setConnected(false);
            }
        }
    });
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", link, "--timeout", "200", "commission", "--profile", profile,
                   "--first-station", "10", "--count", "5", "--log", log, "--output", report});
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 5);
    QCOMPARE(prompts, 5);

    QCOMPARE(line.module(0).activeConfig().station, 10);
    QCOMPARE(line.module(1).activeConfig().station, 12); // 11 was taken
    QCOMPARE(line.module(2).activeConfig().station, 1);  // the collision: nothing written
    QCOMPARE(line.module(2).thermocoupleType(1), std::uint16_t(0));
    QCOMPARE(line.module(3).activeConfig().station, 13);
    QCOMPARE(line.module(3).thermocoupleType(8), std::uint16_t(1));
    QCOMPARE(line.module(4).activeConfig().station, 1);
    QCOMPARE(line.module(5).activeConfig().station, 11);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], QStringLiteral("time,random_id,station,baud,profile,result,failed"));
    const auto fields = [&rows](int i) {
        return rows[i].split(',');
    };
    QCOMPARE(fields(1).mid(1, 5), (QStringList{"100", "10", "9600", "profile.json", "ok"}));
    QCOMPARE(fields(2).mid(1, 5), (QStringList{"101", "12", "9600", "profile.json", "ok"}));
    QCOMPARE(fields(3).at(5), QStringLiteral("collision"));
    QCOMPARE(fields(4).mid(1, 2), (QStringList{"104", ""}));
    QCOMPARE(fields(4).at(5), QStringLiteral("failed"));
    QCOMPARE(fields(5).mid(1, 5), (QStringList{"103", "13", "9600", "profile.json", "ok"}));
    Q_UNUSED(err);

    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QVERIFY(text.contains("调试报告"));
    QVERIFY(text.contains("3 个模块成功, 2 个失败"));
    QVERIFY(text.contains("<td>101</td><td>12</td><td>9600</td><td>profile.json</td><td>ok</td>"));
}

void TestCliCommission::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no profile") << QStringList{"commission", "--first-station", "2"} << "--profile";
    QTest::newRow("station 248") << QStringList{"commission", "--profile", "p.json",
                                                "--first-station", "248"}
                                 << "--first-station";
    QTest::newRow("log elsewhere")
        << QStringList{"read", "temps", "--log", "x.csv"} << "commission";
}

void TestCliCommission::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QProcess process;
    const auto result =
        vx16t::RunCli(process, QStringList{"--port", "/dev/null"} + arguments, 30000);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestCliCommission)
#include "tst_commission.moc"
