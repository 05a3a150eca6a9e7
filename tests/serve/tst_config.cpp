// The service's configuration file and the messages it publishes, apart from any line or broker.

#include "serve/config.h"
#include "serve/messages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::serve;

namespace {

// Parses configuration texts and builds messages from fixed values, then compares settings, error
// texts, topics, payloads and retain flags. The refusal and poll tests are driven by tables: the
// method ending in _data fills the rows, and its partner runs once for each. A refusal counts only
// if the error also names the culprit, so a text turned down for some other reason fails the test.
// Only the password test writes files, in a temporary folder of its own.
QByteArray lineWith(const QByteArray& members)
{
    // The extra members follow a complete line, so a row that passes its own stations yields an
    // object with that key twice, and the row is about the later one.
    return R"({"lines":[{"name":"hall1","port":"/dev/ttyUSB0","stations":[1,2])" +
           (members.isEmpty() ? QByteArray() : "," + members) + "}]}";
}

} // namespace

// The bodies are below the class, where moc does not read their raw string literals.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void readsALine();
    void refusesAMistake_data();
    void refusesAMistake();
    void refusesAPasswordOthersCanRead_data();
    void refusesAPasswordOthersCanRead();
    void messagesOfAPoll_data();
    void messagesOfAPoll();
    void statusIsRetained();
};

void TestConfig::readsALine()
{
    QString error;
    const auto config = ParseServeConfig(
        R"({"lines":[{"name":"hall1","port":"/dev/ttyUSB0","baud":19200,"parity":"even",
                 "stop":2,"stations":[5,1],"interval_ms":250,"timeout_ms":80},
                {"name":"kiln","port":"tcp://10.0.0.5:4001","stations":[3]}],
               "mqtt":{"host":"broker","user":"u","password":"p"},"metrics":"127.0.0.1:9464"})",
        QString(), &error);
    // A failed check leaves the method here, so the result is not dereferenced when parsing
    // failed.
    QVERIFY2(config, qPrintable(error));
    QCOMPARE(config->lines.size(), 2U);
    const LinePlan& hall = config->lines[0];
    QCOMPARE(hall.device, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(hall.settings.baud, 19200);
    QCOMPARE(hall.settings.parity, QSerialPort::EvenParity);
    QCOMPARE(hall.settings.stopBits, QSerialPort::TwoStop);
    QCOMPARE(hall.stations, (std::vector<std::uint8_t>{5, 1})); // polled in the order given
    QCOMPARE(hall.interval.count(), 250);
    QCOMPARE(hall.timeout.count(), 80);
    QCOMPARE(config->lines[1].device, QStringLiteral("tcp://10.0.0.5:4001"));
    // The second line gives no baud and the mqtt object no port, so 9600 here and 1883 below are
    // the defaults.
    QCOMPARE(config->lines[1].settings.baud, 9600);
    QCOMPARE(config->mqtt.port, 1883);
    QCOMPARE(config->mqtt.password, QStringLiteral("p"));
    QCOMPARE(config->metrics, QStringLiteral("127.0.0.1:9464"));
}

void TestConfig::refusesAMistake_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("named"); // what the message must point at
    QTest::newRow("not JSON") << QByteArray("{\"lines\":[") << "JSON";
    QTest::newRow("no lines") << QByteArray(R"({"lines":[]})") << "\"lines\"";
    // A line's name becomes one level of the MQTT topic, where # and + are wildcards and a slash
    // would start another level.
    QTest::newRow("topic wildcard in a name")
        << QByteArray(R"({"lines":[{"name":"a/#","port":"/dev/x","stations":[1]}]})") << "\"name\"";
    QTest::newRow("no port") << QByteArray(R"({"lines":[{"name":"a","stations":[1]}]})")
                             << "\"port\"";
    QTest::newRow("no stations") << QByteArray(R"({"lines":[{"name":"a","port":"/dev/x"}]})")
                                 << "\"stations\"";
    QTest::newRow("station twice") << lineWith(R"("stations":[1,1])") << "\"stations\"";
    // Modbus station addresses end at 247, so this is the first one beyond the range.
    QTest::newRow("station 248") << lineWith(R"("stations":[248])") << "\"stations\"";
    QTest::newRow("rate not a number") << lineWith(R"("baud":"fast")") << "\"baud\"";
    QTest::newRow("parity") << lineWith(R"("parity":"mark")") << "\"parity\"";
    QTest::newRow("stop bits") << lineWith(R"("stop":3)") << "\"stop\"";
    QTest::newRow("the service's own name")
        << QByteArray(R"({"lines":[{"name":"service","port":"/dev/x","stations":[1]}]})")
        << "service";
    // Each line is valid by itself; the clash shows only when they are compared, and the error
    // names the shared device instead of a key.
    QTest::newRow("two lines on one device")
        << QByteArray(R"({"lines":[{"name":"a","port":"/dev/x","stations":[1]},
                                       {"name":"b","port":"/dev/x","stations":[2]}]})")
        << "/dev/x";
    QTest::newRow("password twice")
        << QByteArray(R"({"lines":[{"name":"a","port":"/dev/x","stations":[1]}],
                  "mqtt":{"host":"h","password":"p","password_file":"f"}})")
        << "password_file";
    // A slash is fine in the prefix, as plant/a in statusIsRetained shows; the plus sign is what
    // must be refused.
    QTest::newRow("wildcard in the prefix")
        << QByteArray(R"({"lines":[{"name":"a","port":"/dev/x","stations":[1]}],
                  "mqtt":{"host":"h","topic_prefix":"plant/+"}})")
        << "topic_prefix";
}
void TestConfig::refusesAMistake()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, named);
    QString error;
    QVERIFY(!ParseServeConfig(text, QString(), &error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

// A password that every user of the machine can read is refused, in the file itself or in
// its password file; the same files closed to others are taken.
void TestConfig::refusesAPasswordOthersCanRead_data()
{
    QTest::addColumn<bool>("inPasswordFile");
    QTest::newRow("in the configuration") << false;
    QTest::newRow("in the password file") << true;
}
void TestConfig::refusesAPasswordOthersCanRead()
{
    QFETCH(bool, inPasswordFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString configPath = dir.filePath("plant.json");
    const QString secretPath = dir.filePath("secret");
    QFile secret(secretPath);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    // The line break at the end is deliberate: the password loaded at the end of the test must
    // come without it.
    secret.write("s3cret\n");
    secret.close();
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The password file is given by its bare name, so it has to be found next to the
    // configuration, not in the working directory.
    config.write(
        R"({"lines":[{"name":"a","port":"/dev/x","stations":[1]}],"mqtt":{"host":"h",)" +
        QByteArray(inPasswordFile ? R"("password_file":"secret"}})" : R"("password":"s3cret"}})"));
    config.close();
    const QString exposed = inPasswordFile ? secretPath : configPath;
    const auto closed = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Both files are closed first, whatever permissions they were created with, and then one is
    // opened to others, so the refusal can only come from that one.
    QVERIFY(QFile::setPermissions(configPath, closed));
    QVERIFY(QFile::setPermissions(secretPath, closed));
    QVERIFY(QFile::setPermissions(exposed, closed | QFileDevice::ReadOther));

    QString error;
    QVERIFY(!LoadServeConfig(configPath, &error));
    QVERIFY2(error.contains(exposed) && error.contains("chmod"), qPrintable(error));

    // The contents stay the same, so a successful load now proves that the permissions alone
    // caused the refusal.
    QVERIFY(QFile::setPermissions(exposed, closed));
    const auto loaded = LoadServeConfig(configPath, &error);
    QVERIFY2(loaded, qPrintable(error));
    QCOMPARE(loaded->mqtt.password, QStringLiteral("s3cret")); // without its line break
}

void TestConfig::messagesOfAPoll_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("channelPayloads"); // empty: no channel messages
    QTest::addColumn<QString>("json");
    // The same reading differs between the two forms: 10000 tenths is 1000.0 as channel text but
    // 1000 as a JSON number, and an open channel is an empty payload but null in JSON. At -5
    // tenths the whole part is zero, yet the minus sign must survive as -0.5.
    QTest::newRow("online, one channel open, one below zero")
        << static_cast<int>(ModuleState::Online)
        << QStringList{"23.4", "", "-204.7", "0.0", "0.5", "-0.5", "1000.0", "20.0"}
        << R"({"seq":7,"state":"online","temps":[23.4,null,-204.7,0,0.5,-0.5,1000,20],)"
           R"("time":"2026-12-31T08:00:00.000Z"})";
    // The poll still carries the same readings as in the row above, so the nulls must follow from
    // the state and not from the values.
    QTest::newRow("no reply: nothing per channel")
        << static_cast<int>(ModuleState::NoReply) << QStringList{}
        << R"({"seq":7,"state":"no_reply","temps":[null,null,null,null,null,null,null,null],)"
           R"("time":"2026-12-31T08:00:00.000Z"})";
}
void TestConfig::messagesOfAPoll()
{
    QFETCH(int, state);
    QFETCH(QStringList, channelPayloads);
    QFETCH(QString, json);
    ModulePoll poll;
    poll.line = "hall1";
    poll.station = 12;
    poll.state = static_cast<ModuleState>(state);
    poll.tenths = {234, kNoReading, -2047, 0, 5, -5, 10000, 200};
    poll.sequence = 7;
    // A fixed time in UTC keeps the expected time text the same in every time zone.
    poll.timeMs = QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
    const auto messages = PollMessages("vx16t", poll);
    // Channel messages come first and the JSON summary last: nine messages when online, one
    // without a reply. The check also guards the indexing below.
    QCOMPARE(messages.size(), static_cast<std::size_t>(channelPayloads.size() + 1));
    for (int i = 0; i < channelPayloads.size(); ++i) {
        // The list counts from 0 and the topics from 1, so the first message belongs to ch1.
        QCOMPARE(messages[i].topic, QStringLiteral("vx16t/hall1/12/ch%1").arg(i + 1));
        QCOMPARE(QString::fromUtf8(messages[i].payload), channelPayloads[i]);
        QVERIFY(!messages[i].retain);
    }
    QCOMPARE(messages.back().topic, QStringLiteral("vx16t/hall1/12"));
    QCOMPARE(QString::fromUtf8(messages.back().payload), json);
    QVERIFY(!messages.back().retain);
}

void TestConfig::statusIsRetained()
{
    const Message status = StatusMessage("plant/a", "kiln", 3, ModuleState::Online, {2, 8}, 0);
    QCOMPARE(status.topic, QStringLiteral("plant/a/kiln/3/status"));
    // A broker hands a retained message to whoever subscribes later, so the last known state is
    // there at once, while poll readings are not kept that way.
    QVERIFY(status.retain);
    // Parsed instead of compared as text, so the test depends only on the two members it looks at.
    const QJsonObject json = QJsonDocument::fromJson(status.payload).object();
    QCOMPARE(json.value("state").toString(), QStringLiteral("online"));
    QCOMPARE(json.value("open").toVariant().toList(), (QVariantList{2, 8}));
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
