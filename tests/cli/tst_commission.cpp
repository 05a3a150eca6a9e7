// vx16t-cli commission over simulated modules on one line, connected one after another as the
// tool asks for them: a station already taken is skipped, two new modules at once are a
// collision that nothing is written to, and a module that keeps none of its writes fails.

#include "cliprocess.h"
#include "sim/SimulatedLine.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using vx16t::SimulatedLine;

// Runs the commission command as a child process against simulated modules and plays the
// technician, switching modules onto the line when a prompt is printed. Lines from the tool's
// standard output drive the simulation, so each test connects its reader before it starts the
// process and then waits for the exit. Afterwards the result is checked in three places that must
// agree: the registers of the simulated modules, the CSV log and the HTML report. One temporary
// folder serves the whole class, so the tests use different file names in it. Bad command lines
// are checked separately, without a simulated line.
class TestCliCommission : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fiveModulesOneAfterAnother();
    void twentyModulesFromOneProfile();
    void usage_data();
    void usage();

private:
    QTemporaryDir m_dir;
};

void TestCliCommission::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Child processes inherit this variable, so the tool looks for its settings in the temporary
    // folder and not in those of the user running the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
}

void TestCliCommission::fiveModulesOneAfterAnother()
{
    // Five new modules at the factory station 1, none connected yet, one already on the line at
    // station 11 (found by the search up front) and one at station 12 plugged in after the
    // search (found by the check just before a station is written).
    SimulatedLine line({1, 1, 1, 1, 1, 11, 12}, 21);
    // Module 6 holds station 12 and stays off the line until the first prompt, which comes after
    // the search, so the search can report station 11 only.
    line.module(6).setConnected(false);
    for (std::size_t i = 0; i < 5; ++i) {
        line.module(i).setConnected(false);
        // The random ids 100 to 104 tell the modules apart in the log, as all five begin at the
        // same station.
        line.module(i).setRandomId(std::uint16_t(100 + i));
        line.module(i).setDriftInterval(0ms);
    }
    // This module loses what is written to it, so its attempt has to end as failed and its station
    // has to remain 1.
    line.module(4).setForgetsWrites(true);
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));
    const QString link = m_dir.filePath("line");
    QVERIFY2(line.link(link, &error), qPrintable(error));

    const QString profile = m_dir.filePath("profile.json");
    {
        // The inner scope closes the file, and so flushes it, before the tool is started and reads
        // the profile.
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version":1,"types":["J","J","J","J","J","J","J","J"]})");
    }
    const QString log = m_dir.filePath("commissioning.csv");
    const QString report = m_dir.filePath("line.html");

    // What the technician connects at each prompt, and takes off when told.
    const std::vector<std::vector<std::size_t>> connections{{0}, {1}, {2, 3}, {4}, {3}};
    // Remembers the modules of the latest prompt, because the request to disconnect does not say
    // which indices to take off.
    std::vector<std::size_t> connected;
    int prompts = 0;
    QStringList said;
    QProcess process;
    QByteArray out;
    // The signal is delivered while waitForFinished below is waiting, so the modules change during
    // the run without an event loop of the test's own.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        out += process.readAllStandardOutput();
        // One signal may bring several lines or only part of one. Whole lines are handled here and
        // the remainder stays in the buffer for the next signal.
        while (true) {
            const qsizetype end = out.indexOf('\n');
            if (end < 0)
                break;
            // Decoding waits for the complete line, since a read may end in the middle of a
            // multi-byte UTF-8 character.
            const QString lineText = QString::fromUtf8(out.left(end));
            out.remove(0, end + 1);
            qInfo("%s", qPrintable(lineText));
            said << lineText;
            if (lineText.startsWith("请连接第")) {
                line.module(6).setConnected(true);
                // The count of prompts is also the index of the next connection: the third prompt,
                // for example, takes entry 2 and puts modules 2 and 3 on the line together.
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
    // Three modules succeed and two do not, and the exit code must show it; a run without failures
    // ends with 0, as in the test of twenty modules.
    QCOMPARE(process.exitCode(), 5);
    // A collision and a failed module each use up one of the five turns, so there is no sixth
    // prompt to make up for them.
    QCOMPARE(prompts, 5);

    QCOMPARE(line.module(0).activeConfig().station, 10);
    // The stations on offer are 10 to 14. The first module takes 10, the second skips 11 and 12
    // and gets 13, and 14 stays free through the collision and the failure until module 3 takes
    // it.
    QCOMPARE(line.module(1).activeConfig().station, 13); // 11 and 12 were taken
    QCOMPARE(line.module(2).activeConfig().station, 1);  // the collision: nothing written
    // The profile would have set type J, which reads back as 1, so 0 shows that the types were not
    // written either.
    QCOMPARE(line.module(2).thermocoupleType(1), std::uint16_t(0));
    // Module 3 was half of the collision and succeeds when it is connected again alone at the last
    // prompt.
    QCOMPARE(line.module(3).activeConfig().station, 14);
    QCOMPARE(line.module(3).thermocoupleType(8), std::uint16_t(1));
    QCOMPARE(line.module(4).activeConfig().station, 1);
    QCOMPARE(line.module(5).activeConfig().station, 11);
    QCOMPARE(line.module(6).activeConfig().station, 12);

    // One search over the stations 10..14 before the first prompt, with what it found.
    QVERIFY2(said.size() > 2, qPrintable(said.join('\n')));
    QCOMPARE(said[0], QStringLiteral("搜索站 10-14 上已有的模块 ..."));
    // The duration differs from run to run, so only the text around it is compared.
    QVERIFY2(said[1].startsWith("搜索完成, 用时 ") && said[1].endsWith(" 秒: 站 11 已有模块应答。"),
             qPrintable(said[1]));
    QVERIFY(said[2].startsWith("请连接第 1 个"));
    // The two matches are the lines already checked above, so no further search was announced
    // between the prompts.
    QCOMPARE(said.filter("搜索").size(), 2);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The header and one row for each of the five attempts, including those that did not succeed.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], QStringLiteral("time,random_id,station,baud,profile,result,failed"));
    const auto fields = [&rows](int i) {
        return rows[i].split(',');
    };
    // Field 0 is the time, so the slice starts at the random id and ends with the result.
    QCOMPARE(fields(1).mid(1, 5), (QStringList{"100", "10", "9600", "profile.json", "ok"}));
    QCOMPARE(fields(2).mid(1, 5), (QStringList{"101", "13", "9600", "profile.json", "ok"}));
    QCOMPARE(fields(3).at(5), QStringLiteral("collision"));
    // The station is left empty in the row of a module that did not keep its new one.
    QCOMPARE(fields(4).mid(1, 2), (QStringList{"104", ""}));
    QCOMPARE(fields(4).at(5), QStringLiteral("failed"));
    // Rows follow the order of the attempts, which is why id 103 comes after 104.
    QCOMPARE(fields(5).mid(1, 5), (QStringList{"103", "14", "9600", "profile.json", "ok"}));
    Q_UNUSED(err);

    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QVERIFY(text.contains("调试报告"));
    QVERIFY(text.contains("3 个模块成功, 2 个失败"));
    QVERIFY(text.contains("<td>101</td><td>13</td><td>9600</td><td>profile.json</td><td>ok</td>"));
}

void TestCliCommission::twentyModulesFromOneProfile()
{
    // A whole line: twenty new modules at the factory station 1, connected one after another,
    // each given the whole profile (types and offsets) and the stations 31..50.
    constexpr std::size_t kModules = 20;
    // The parentheses matter: they make twenty elements of value 1, while braces would make a list
    // of two numbers.
    SimulatedLine line(std::vector<std::uint8_t>(kModules, 1), 41);
    for (std::size_t i = 0; i < kModules; ++i) {
        line.module(i).setConnected(false);
        line.module(i).setRandomId(std::uint16_t(1000 + i));
        line.module(i).setDriftInterval(0ms);
    }
    QString error;
    QVERIFY2(line.start(&error), qPrintable(error));
    const QString link = m_dir.filePath("line20");
    QVERIFY2(line.link(link, &error), qPrintable(error));
    const QString profile = m_dir.filePath("line20.json");
    {
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version":1,"types":["S","S","S","S","J","J","J","J"],)"
                   R"("offsets":[0.1,0.2,0.3,0.4,-0.1,-0.2,-0.3,-0.4]})");
    }
    const QString log = m_dir.filePath("line20.csv");
    const QString report = m_dir.filePath("line20.html");

    std::size_t next = 0;
    QProcess process;
    QByteArray out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        out += process.readAllStandardOutput();
        for (qsizetype end = out.indexOf('\n'); end >= 0; end = out.indexOf('\n')) {
            const QString said = QString::fromUtf8(out.left(end));
            out.remove(0, end + 1);
            // Modules stay connected here, because one that has moved to its new station no longer
            // answers at station 1. The bound keeps an unexpected extra prompt from indexing past
            // the last module.
            if (said.startsWith("请连接第") && next < kModules)
                line.module(next++).setConnected(true);
        }
    });
    QElapsedTimer took;
    took.start();
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", link, "commission", "--profile", profile, "--first-station", "31",
                   "--count", QString::number(kModules), "--log", log, "--output", report});
    QVERIFY(process.waitForFinished(300000));
    // The time is printed for information only; the limit is the wait of 300 seconds above.
    qInfo("twenty modules commissioned in %.1f s", double(took.elapsed()) / 1000.0);
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(next, kModules);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), int(kModules) + 1);
    for (std::size_t i = 0; i < kModules; ++i) {
        const SimulatedLine::Module module = line.module(i);
        const int station = 31 + int(i);
        QCOMPARE(module.activeConfig().station, station);
        QCOMPARE(module.thermocoupleType(1), std::uint16_t(3)); // S
        QCOMPARE(module.thermocoupleType(8), std::uint16_t(1)); // J
        // Offsets are held in tenths: 0.3 in the profile becomes 3 here, and -0.4 on channel 8
        // becomes -4.
        QCOMPARE(module.offset(3), std::int16_t(3));
        QCOMPARE(module.offset(8), std::int16_t(-4));
        const QStringList fields = rows[int(i) + 1].split(',');
        // The last field is the column of failed items, empty for a module that succeeded.
        QCOMPARE(fields.mid(1), (QStringList{QString::number(1000 + i), QString::number(station),
                                             "9600", "line20.json", "ok", ""}));
        QVERIFY(QDateTime::fromString(fields[0], Qt::ISODate).isValid());
    }

    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QVERIFY(text.contains("20 个模块成功, 0 个失败"));
    QCOMPARE(text.count("<td>ok</td>"), int(kModules));
    // The last module by calculation: id 1000 + 19 and station 31 + 19.
    QVERIFY(text.contains("<td>1019</td><td>50</td><td>9600</td><td>line20.json</td><td>ok</td>"));
}

void TestCliCommission::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no profile") << QStringList{"commission", "--first-station", "2"} << "--profile";
    // Modbus stations end at 247, so 248 is the first number past the range.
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
    // An exit code of 1 alone could have another cause, so the message must also name the option
    // or command concerned.
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestCliCommission)
#include "tst_commission.moc"
