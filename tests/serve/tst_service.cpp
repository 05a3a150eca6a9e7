// vx16t-serve run as a program against a real Mosquitto and simulated lines: two on
// pseudo-terminals (one of them a module that answers at once, without the wire's time), a
// gateway that dies and comes back, and a port that is not there.

#include "plant.h"
#include "simprogram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace vx16t::test;

namespace {

QJsonObject json(const Received& message)
{
    return QJsonDocument::fromJson(message.payload).object();
}

bool isRow(const Received& message, const QString& line)
{
    return message.topic.startsWith("vx16t/" + line + "/") &&
           message.topic.count('/') == 2; // vx16t/<line>/<station>
}

std::function<bool(const Received&)> statusIs(const QString& module, const QString& state)
{
    return [=](const Received& m) {
        return m.topic == "vx16t/" + module + "/status" && json(m).value("state") == state;
    };
}

int rowsOf(const std::vector<Received>& received, const QString& line)
{
    return static_cast<int>(std::count_if(received.begin(), received.end(),
                                          [&](const Received& m) { return isRow(m, line); }));
}

// Every line's rows in the order the line polled: the sequence numbers rise by one, no gap,
// however the line and the broker fared in between. A row may come twice after a reconnect
// (QoS 1: at least once), recognised by its number; the first fault with where in the stream it
// came, the index of the message and its neighbours.
QString lineOutOfOrder(const std::vector<Received>& received)
{
    std::map<QString, qint64> last;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const QStringList levels = received[i].topic.split('/');
        if (levels.size() != 3 || levels[1] == "service")
            continue;
        const qint64 sequence = json(received[i]).value("seq").toInteger();
        auto [at, first] = last.try_emplace(levels[1], sequence);
        if (!first && sequence <= at->second)
            continue; // a repeat
        if (!first && sequence != at->second + 1) {
            QString fault = QStringLiteral("%1: %2 after %3, message %4 of %5:")
                                .arg(levels[1])
                                .arg(sequence)
                                .arg(at->second)
                                .arg(i)
                                .arg(received.size());
            for (std::size_t j = i > 12 ? i - 12 : 0; j <= i; ++j)
                fault += "\n  " + received[j].topic + ' ' + QString::fromUtf8(received[j].payload);
            return fault;
        }
        at->second = sequence;
    }
    return {};
}

class Service {
public:
    bool start(const QString& config)
    {
        m_process.start(VX16T_SERVE_PROGRAM, {"--config", config, "--metrics", "127.0.0.1:0"});
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression address("http://127\\.0\\.0\\.1:([0-9]+)/metrics");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            m_err += m_process.readAllStandardError();
            if (const auto match = address.match(QString::fromUtf8(m_err)); match.hasMatch()) {
                m_metricsUrl = match.captured(0);
                return true;
            }
            if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
                return false;
        }
        return false;
    }
    ~Service()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString said()
    {
        m_err += m_process.readAllStandardError();
        return QString::fromUtf8(m_err);
    }
    const QString& metricsUrl() const { return m_metricsUrl; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_err;
    QString m_metricsUrl;
};

bool writeConfig(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// The bodies are below the class, where moc does not read their raw string literals.
class TestService : public QObject {
    Q_OBJECT
private slots:
    void publishesEveryLine();
    void lastWillOnDeath();
    void refusesToStart_data();
    void refusesToStart();
};

void TestService::publishesEveryLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Broker broker(dir.path());
    QVERIFY(broker.start());
    Subscriber subscriber;
    QVERIFY(subscriber.start(broker.port()));

    SimOnPty alpha, beta;
    QVERIFY(alpha.start({"--stations", "1,2", "--open", "3", "--baud", "19200"}));
    QVERIFY(beta.start({"--station", "1", "--no-wire-time"})); // a module that answers at once
    const quint16 gatewayPort = FreePort();
    const QStringList gatewayArguments{"--listen-tcp", QString::number(gatewayPort), "--station",
                                       "4"};
    auto gateway = std::make_unique<SimProgram>();
    QVERIFY(gateway->start(VX16T_SIM_PROGRAM, gatewayArguments));

    const QString config = dir.filePath("plant.json");
    const QByteArray text = QString::fromUtf8(R"({"lines":[
              {"name":"alpha","port":"%1","baud":19200,"stations":[1,2],"interval_ms":200},
              {"name":"beta","port":"%2","stations":[1,9],"interval_ms":200,"timeout_ms":100},
              {"name":"gw","port":"mbtcp://127.0.0.1:%3","stations":[4],"interval_ms":200},
              {"name":"ghost","port":"%4","stations":[1],"interval_ms":200}],
              "mqtt":{"host":"127.0.0.1","port":%5,"keepalive_s":5}})")
                                .arg(alpha.device(), beta.device())
                                .arg(gatewayPort)
                                .arg(dir.filePath("no-such-port"))
                                .arg(broker.port())
                                .toUtf8();
    QVERIFY(writeConfig(config, text));
    Service service;
    QVERIFY2(service.start(config), qPrintable(service.said()));

    // Every line is polled, each module's state retained beside its rows.
    QVERIFY(subscriber.waitFor(
        [](const Received& m) {
            return m.topic == "vx16t/service/vx16t-serve" && m.payload == "online";
        },
        10000));
    for (const QString line : {"alpha", "beta", "gw"})
        QVERIFY2(
            subscriber.waitFor(
                [&](const Received&) { return rowsOf(subscriber.received(), line) >= 6; }, 15000),
            qPrintable(line));
    QVERIFY(subscriber.waitFor(
        [](const Received& m) {
            return m.topic == "vx16t/alpha/1/status" && json(m).value("state") == "online" &&
                   json(m).value("open").toVariant().toList() == QVariantList{3};
        },
        1000));
    QVERIFY(subscriber.waitFor(
        [](const Received& m) { return m.topic == "vx16t/alpha/2/ch3" && m.payload.isEmpty(); },
        1000));
    QVERIFY(subscriber.waitFor(
        [](const Received& m) {
            return m.topic == "vx16t/alpha/2/ch1" && m.payload.toDouble() > 0;
        },
        1000));
    QVERIFY(subscriber.waitFor(statusIs("beta/9", "no_reply"), 1000));
    QVERIFY(subscriber.waitFor(statusIs("beta/1", "online"), 1000));
    QVERIFY(subscriber.waitFor(statusIs("ghost/1", "line_down"), 1000));

    // The metrics as Prometheus reads them: promtool finds nothing to say.
    QProcess curl;
    curl.start("curl", {"-sf", service.metricsUrl()});
    QVERIFY(curl.waitForFinished(10000));
    QCOMPARE(curl.exitCode(), 0);
    const QByteArray metrics = curl.readAllStandardOutput();
    QVERIFY2(metrics.contains(R"(vx16t_temperature_celsius{channel="1",line="alpha",station="1"})"),
             metrics.constData());
    QVERIFY(metrics.contains(R"(vx16t_module_up{line="beta",station="9"} 0)"));
    QVERIFY(metrics.contains(R"(vx16t_line_up{line="ghost"} 0)"));
    QVERIFY(metrics.contains(R"(vx16t_broker_connected 1)"));
    QVERIFY(!metrics.contains(R"(channel="3",line="alpha")")); // open: no reading
    QProcess promtool;
    promtool.start("promtool", {"check", "metrics"});
    QVERIFY(promtool.waitForStarted(10000));
    promtool.write(metrics);
    promtool.closeWriteChannel();
    QVERIFY(promtool.waitForFinished(30000));
    QVERIFY2(promtool.exitCode() == 0,
             promtool.readAllStandardOutput() + promtool.readAllStandardError());

    // The gateway dies: its module's status says the line is down, nothing more comes of
    // it, and the other lines go on.
    gateway->kill();
    QVERIFY(subscriber.waitFor(statusIs("gw/4", "line_down"), 10000));
    const int gatewayRows = rowsOf(subscriber.received(), "gw");
    const int alphaRows = rowsOf(subscriber.received(), "alpha");
    subscriber.collect(2500);
    QCOMPARE(rowsOf(subscriber.received(), "gw"), gatewayRows);
    QVERIFY(rowsOf(subscriber.received(), "alpha") >= alphaRows + 4);

    // It comes back on the same address: found by the next retry, and said so.
    gateway = std::make_unique<SimProgram>();
    QVERIFY(gateway->start(VX16T_SIM_PROGRAM, gatewayArguments));
    QVERIFY(subscriber.waitFor(
        [&](const Received&) { return rowsOf(subscriber.received(), "gw") >= gatewayRows + 3; },
        40000));
    QVERIFY(subscriber.waitFor(statusIs("gw/4", "online"), 1000));

    // The broker restarts: the rows polled meanwhile wait, and arrive in their order.
    qInfo() << "broker stopped at message" << subscriber.received().size();
    broker.stop();
    QTest::qWait(1500);
    QVERIFY(broker.start(broker.port()));
    const int afterRestart = rowsOf(subscriber.received(), "alpha");
    QVERIFY(subscriber.waitFor(
        [&](const Received&) {
            return rowsOf(subscriber.received(), "alpha") >= afterRestart + 10;
        },
        40000));

    // SIGTERM: the service says it is offline and ends.
    service.process().terminate();
    QVERIFY(service.process().waitForFinished(20000));
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    QVERIFY(subscriber.waitFor(
        [](const Received& m) {
            return m.topic == "vx16t/service/vx16t-serve" && m.payload == "offline";
        },
        10000));
    const QString outOfOrder = lineOutOfOrder(subscriber.received());
    QVERIFY2(outOfOrder.isEmpty(), qPrintable(outOfOrder));

    // Each loss said once, however often it was retried; and the return said.
    const QString said = service.said();
    QCOMPARE(said.count("线路 gw (mbtcp"), 2); // lost, then back
    QCOMPARE(said.count("线路 ghost ("), 1);
    QCOMPARE(said.count("线路 beta 站 9 在"), 1);
}

// A service that dies without a word is seen dead at once: the broker sends its last will.
void TestService::lastWillOnDeath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Broker broker(dir.path());
    QVERIFY(broker.start());
    Subscriber subscriber;
    QVERIFY(subscriber.start(broker.port()));
    SimOnPty sim;
    QVERIFY(sim.start({"--station", "1"}));
    const QString config = dir.filePath("plant.json");
    const QByteArray text = QString::fromUtf8(R"({"lines":[
              {"name":"a","port":"%1","stations":[1]}],
              "mqtt":{"host":"127.0.0.1","port":%2,"client_id":"hall"}})")
                                .arg(sim.device())
                                .arg(broker.port())
                                .toUtf8();
    QVERIFY(writeConfig(config, text));
    Service service;
    QVERIFY2(service.start(config), qPrintable(service.said()));
    QVERIFY(subscriber.waitFor(
        [](const Received& m) { return m.topic == "vx16t/service/hall" && m.payload == "online"; },
        10000));
    service.process().kill();
    QVERIFY(subscriber.waitFor(
        [](const Received& m) { return m.topic == "vx16t/service/hall" && m.payload == "offline"; },
        5000));
}

// What keeps the service from starting is said, with its exit code, before any line is opened.
void TestService::refusesToStart_data()
{
    QTest::addColumn<QByteArray>("mqtt");
    QTest::addColumn<bool>("metricsTaken");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("nowhere to publish") << QByteArray("{}") << false << 2 << "--metrics";
    QTest::newRow("a password others can read")
        << QByteArray(R"({"host":"127.0.0.1","password":"s3cret"})") << false << 2 << "chmod";
    QTest::newRow("metrics address taken")
        << QByteArray(R"({"host":"127.0.0.1"})") << true << 1 << "/metrics";
}

void TestService::refusesToStart()
{
    QFETCH(QByteArray, mqtt);
    QFETCH(bool, metricsTaken);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath("plant.json");
    QVERIFY(writeConfig(config, R"({"lines":[{"name":"a","port":")" +
                                    dir.filePath("no-such-port").toUtf8() +
                                    R"(","stations":[1]}],"mqtt":)" + mqtt + "}"));
    QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadOther));
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    QStringList arguments{"--config", config};
    if (metricsTaken)
        arguments << "--metrics" << QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    QProcess service;
    service.start(VX16T_SERVE_PROGRAM, arguments);
    QVERIFY(service.waitForFinished(20000));
    const QString err = QString::fromUtf8(service.readAllStandardError());
    QCOMPARE(service.exitCode(), exitCode);
    QVERIFY2(err.contains(said), qPrintable(err));
    QVERIFY2(!err.contains("正在轮询"), qPrintable(err)); // no line was started
}

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
