// The frame log (logging category vx16t.line) of vx16t-cli against vx16t-sim, both as programs:
// turned on by QT_LOGGING_RULES, the tool's entries name the request it wrote, the reply it read
// and the time-out of a station that is not there, with their times, and the simulated module's
// name the same frames as heard and sent; turned off (the default), neither says a word of it.

#include "cliprocess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <optional>

namespace {

const QString kRuleOn = QStringLiteral("vx16t.line.debug=true");

// The environment of a program with the frame log on, or with the logging rules left unset.
QProcessEnvironment environment(bool logOn)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (logOn)
        env.insert(QStringLiteral("QT_LOGGING_RULES"), kRuleOn);
    return env;
}

// The hex of the first entry of the log whose event is `event` ("request", "reply sent", ...),
// with the time it names; empty when there is none. An entry is
// "vx16t.line: <clock> ms <event> [+<span> ms] <hex> (<n> bytes)".
struct Entry {
    QString span;
    QString hex;
};
std::optional<Entry> firstEntry(const QString& log, const QString& event)
{
    const QRegularExpression entry(
        QStringLiteral("^vx16t\\.line: \\d+\\.\\d{3} ms %1 (?:(\\+\\d+\\.\\d{3} ms) )?"
                       "((?:[0-9A-F]{2} )*[0-9A-F]{2}) \\((\\d+) bytes\\)$")
            .arg(QRegularExpression::escape(event)),
        QRegularExpression::MultilineOption);
    const auto match = entry.match(log);
    if (!match.hasMatch())
        return std::nullopt;
    // The count of bytes is theirs.
    if (match.captured(3).toInt() != match.captured(2).split(QLatin1Char(' ')).size())
        return std::nullopt;
    return Entry{match.captured(1), match.captured(2)};
}

} // namespace

class TestLineLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsRequestReplyAndTimeOut();
    void offByDefault();

private:
    vx16t::CliResult cli(bool logOn, const QStringList& arguments);

    QProcess m_sim;
    QString m_device;
};

void TestLineLog::initTestCase()
{
    m_sim.setProcessEnvironment(environment(true));
    m_sim.start(QStringLiteral(VX16T_SIM_PROGRAM),
                {QStringLiteral("--drift"), QStringLiteral("0"), QStringLiteral("--no-wire-time")});
    QVERIFY(m_sim.waitForStarted(10000));
    for (int i = 0; i < 40 && !m_sim.canReadLine(); ++i)
        m_sim.waitForReadyRead(500);
    m_device = QString::fromLocal8Bit(m_sim.readLine()).trimmed();
    QVERIFY2(m_device.startsWith(QLatin1String("/dev/")), qPrintable(m_device));
}

void TestLineLog::cleanupTestCase()
{
    m_sim.terminate();
    if (!m_sim.waitForFinished(10000)) {
        m_sim.kill();
        m_sim.waitForFinished();
    }
}

vx16t::CliResult TestLineLog::cli(bool logOn, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment(logOn));
    return vx16t::RunCli(process, QStringList{QStringLiteral("--port"), m_device} + arguments,
                         30000);
}

void TestLineLog::showsRequestReplyAndTimeOut()
{
    m_sim.readAllStandardError(); // what the module heard before
    const vx16t::CliResult present = cli(true, {"--station", "1", "read", "station"});
    QCOMPARE(present.exitCode, 0);
    const auto request = firstEntry(present.err, QStringLiteral("request"));
    const auto reply = firstEntry(present.err, QStringLiteral("reply"));
    QVERIFY2(request && reply, qPrintable(present.err));
    QVERIFY2(request->hex.startsWith(QLatin1String("01 03 ")), qPrintable(request->hex));
    QVERIFY2(reply->hex.startsWith(QLatin1String("01 03 02 ")), qPrintable(reply->hex));
    QVERIFY2(!reply->span.isEmpty(), qPrintable(present.err)); // the time since the request

    // The module's log names the same frames, as heard and as sent.
    QString simLog;
    for (int i = 0; i < 50 && !firstEntry(simLog, QStringLiteral("reply sent")); ++i) {
        m_sim.waitForReadyRead(100);
        simLog += QString::fromLocal8Bit(m_sim.readAllStandardError());
    }
    const auto heard = firstEntry(simLog, QStringLiteral("request heard"));
    const auto sent = firstEntry(simLog, QStringLiteral("reply sent"));
    QVERIFY2(heard && sent, qPrintable(simLog));
    QCOMPARE(heard->hex, request->hex);
    QCOMPARE(sent->hex, reply->hex);

    // A station that is not there: its request, then the time-out after the time asked.
    const vx16t::CliResult absent =
        cli(true, {"--station", "5", "--timeout", "100", "--retries", "0", "read", "station"});
    QCOMPARE(absent.exitCode, 2);
    const auto asked = firstEntry(absent.err, QStringLiteral("request"));
    QVERIFY2(asked && asked->hex.startsWith(QLatin1String("05 03 ")), qPrintable(absent.err));
    static const QRegularExpression timeOut(
        QStringLiteral("^vx16t\\.line: \\d+\\.\\d{3} ms time-out \\+(\\d+)\\.\\d{3} ms no reply$"),
        QRegularExpression::MultilineOption);
    const auto match = timeOut.match(absent.err);
    QVERIFY2(match.hasMatch(), qPrintable(absent.err));
    QVERIFY2(match.captured(1).toInt() >= 100, qPrintable(match.captured(0)));
}

void TestLineLog::offByDefault()
{
    const vx16t::CliResult present = cli(false, {"--station", "1", "read", "station"});
    QCOMPARE(present.exitCode, 0);
    QCOMPARE(present.err, QString());
    const vx16t::CliResult absent =
        cli(false, {"--station", "5", "--timeout", "100", "--retries", "0", "read", "station"});
    QCOMPARE(absent.exitCode, 2);
    QVERIFY2(!absent.err.contains(QLatin1String("vx16t.line")), qPrintable(absent.err));
}

QTEST_GUILESS_MAIN(TestLineLog)
#include "tst_linelog.moc"
