/*
 * Turns the service's JSON configuration into a ServeConfig, or into one error text for the user.
 * LoadServeConfig reads the file and hands its text to ParseServeConfig, which checks the lines
 * one by one, then the broker section, then the metrics address, and stops at the first part that
 * fails. The member readers supply defaults for absent keys and report a wrong type or range
 * through the shared error pointer. Relative secret and certificate paths are taken from the
 * configuration file's directory. Once parsing has succeeded, the loader also checks who may read
 * the files that hold a password.
 */
#include "serve/config.h"

#include "serial/portlist.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace vx16t::serve {

namespace {

// Reads a whole number member within low..high; `fallback` when absent.
std::optional<int> intMember(const QJsonObject& object, const QString& key, int fallback, int low,
                             int high, const QString& where, QString* error)
{
    const QJsonValue value = object.value(key);
    // Undefined means the key is absent; an explicit null is a value of the wrong type and is
    // refused below.
    if (value.isUndefined())
        return fallback;
    const double number = value.toDouble(-1e300);
    // The trip through an integer finds fractions: 1.5 comes back as 1 and differs, while 2.0
    // comes back equal and passes as 2.
    if (!value.isDouble() || number != static_cast<double>(static_cast<long long>(number)) ||
        number < low || number > high) {
        *error = QCoreApplication::translate("serve", "%1: \"%2\" 应为 %3~%4 的整数")
                     .arg(where, key)
                     .arg(low)
                     .arg(high);
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<QString> stringMember(const QJsonObject& object, const QString& key,
                                    const QString& where, QString* error)
{
    const QJsonValue value = object.value(key);
    // An absent key and an empty text look the same to the caller, which takes either as "not
    // given".
    if (value.isUndefined())
        return QString();
    if (!value.isString()) {
        *error = QCoreApplication::translate("serve", "%1: \"%2\" 应为文本").arg(where, key);
        return std::nullopt;
    }
    return value.toString();
}

QString inDir(const QString& baseDir, const QString& path)
{
    // An absolute path is kept as written; with a base of /etc/plant, "pw.txt" becomes
    // /etc/plant/pw.txt.
    return QDir::isAbsolutePath(path) ? path : QDir(baseDir).filePath(path);
}

// A name that is one topic level and a label value as it stands: no '/', '+', '#' or spaces.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(name).hasMatch();
}

// Checks one element of "lines" and builds its plan; index counts from 0 and only serves to name
// the element in messages, so the first line is lines[0].
std::optional<LinePlan> parseLine(const QJsonValue& value, int index, QString* error)
{
    const QString where = QCoreApplication::translate("serve", "lines[%1]").arg(index);
    if (!value.isObject()) {
        *error = QCoreApplication::translate("serve", "%1: 应为对象").arg(where);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    LinePlan line;
    // Both members are read before either result is tested, so when both have a wrong type the
    // message for "port" replaces the one for "name".
    const auto name = stringMember(object, QStringLiteral("name"), where, error);
    const auto port = stringMember(object, QStringLiteral("port"), where, error);
    if (!name || !port)
        return std::nullopt;
    // A missing name arrives here as an empty text and fails the minimum length of one.
    if (!isPlainName(*name)) {
        *error = QCoreApplication::translate("serve", "%1: \"name\" 应为 1~64 个字母、数字、- 或 _")
                     .arg(where);
        return std::nullopt;
    }
    if (port->isEmpty()) {
        *error =
            QCoreApplication::translate(
                "serve", "%1: 缺少 \"port\" (COMn、设备路径、tcp://主机:端口 或 mbtcp://主机:端口)")
                .arg(where);
        return std::nullopt;
    }
    line.name = *name;
    line.port = *port;
    // The result is empty when a port name has no device assigned; the message then tells the user
    // which settings section to fill in.
    line.device = ResolvePortName(*port);
    if (line.device.isEmpty()) {
        *error =
            QCoreApplication::translate(
                "serve", "%1: %2 没有对应的设备: 请在 %3.ini 的 [%4] 中设置，或直接给出设备路径")
                .arg(where, *port, QString::fromLatin1(settings::kDesktopTool),
                     QString::fromLatin1(settings::kPortsSection));
        return std::nullopt;
    }

    // An absent setting takes its default here (9600 baud, 1 stop bit, 1000 ms interval, 500 ms
    // timeout). As above, the last failing member's message is the one that remains.
    const auto baud = intMember(object, QStringLiteral("baud"), 9600, 50, 921600, where, error);
    const auto stop = intMember(object, QStringLiteral("stop"), 1, 1, 2, where, error);
    const auto interval =
        intMember(object, QStringLiteral("interval_ms"), 1000, 0, 86400000, where, error);
    const auto timeout =
        intMember(object, QStringLiteral("timeout_ms"), 500, 10, 60000, where, error);
    const auto parity = stringMember(object, QStringLiteral("parity"), where, error);
    if (!baud || !stop || !interval || !timeout || !parity)
        return std::nullopt;
    line.settings.baud = *baud;
    // The range check has left only 1 and 2, so anything but 2 is one stop bit.
    line.settings.stopBits = *stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    // Case does not matter, so "Even" is accepted as "even"; an absent or empty value means no
    // parity.
    const QString parityText = parity->isEmpty() ? QStringLiteral("none") : parity->toLower();
    if (parityText == QLatin1String("none"))
        line.settings.parity = QSerialPort::NoParity;
    else if (parityText == QLatin1String("odd"))
        line.settings.parity = QSerialPort::OddParity;
    else if (parityText == QLatin1String("even"))
        line.settings.parity = QSerialPort::EvenParity;
    else {
        *error = QCoreApplication::translate("serve", "%1: \"parity\" 应为 none、odd 或 even")
                     .arg(where);
        return std::nullopt;
    }
    line.interval = std::chrono::milliseconds(*interval);
    line.timeout = std::chrono::milliseconds(*timeout);

    const QJsonValue stations = object.value(QStringLiteral("stations"));
    QSet<int> seen;
    // toArray() gives an empty array for a missing or wrongly typed value, so the loop is skipped
    // and the check after it reports the problem.
    for (const QJsonValue& station : stations.toArray()) {
        // A station that is not a number becomes -1 and is refused along with fractions,
        // out-of-range addresses and repeats: in [1, 2, 1] the third element fails.
        const double number = station.toDouble(-1);
        if (!station.isDouble() || number != static_cast<double>(static_cast<int>(number)) ||
            number < 1 || number > 247 || seen.contains(static_cast<int>(number))) {
            *error =
                QCoreApplication::translate("serve", "%1: \"stations\" 应为各不相同的站地址 1~247")
                    .arg(where);
            return std::nullopt;
        }
        seen.insert(static_cast<int>(number));
        // Appending keeps the order of the file, and the limit of 247 lets the address fit in
        // eight bits.
        line.stations.push_back(static_cast<std::uint8_t>(number));
    }
    if (!stations.isArray() || line.stations.empty()) {
        *error = QCoreApplication::translate("serve",
                                             "%1: \"stations\" 应为站地址 1~247 的列表，至少一个")
                     .arg(where);
        return std::nullopt;
    }
    return line;
}

// Reads the broker section on top of MqttPlan's own defaults, including the files it names.
std::optional<MqttPlan> parseMqtt(const QJsonValue& value, const QString& baseDir, QString* error)
{
    MqttPlan mqtt;
    // Leaving the section out is valid: the returned plan has an empty host, which stands for no
    // MQTT.
    if (value.isUndefined())
        return mqtt;
    const QString where = QStringLiteral("mqtt");
    if (!value.isObject()) {
        *error = QCoreApplication::translate("serve", "%1: 应为对象").arg(where);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const auto host = stringMember(object, QStringLiteral("host"), where, error);
    const auto port = intMember(object, QStringLiteral("port"), 1883, 1, 65535, where, error);
    const auto clientId = stringMember(object, QStringLiteral("client_id"), where, error);
    const auto prefix = stringMember(object, QStringLiteral("topic_prefix"), where, error);
    const auto user = stringMember(object, QStringLiteral("user"), where, error);
    const auto password = stringMember(object, QStringLiteral("password"), where, error);
    const auto passwordFile = stringMember(object, QStringLiteral("password_file"), where, error);
    const auto caFile = stringMember(object, QStringLiteral("ca_file"), where, error);
    const auto keepAlive =
        intMember(object, QStringLiteral("keepalive_s"), 30, 5, 3600, where, error);
    const auto queueLimit =
        intMember(object, QStringLiteral("queue_limit"), 10000, 1, 10000000, where, error);
    if (!host || !port || !clientId || !prefix || !user || !password || !passwordFile || !caFile ||
        !keepAlive || !queueLimit)
        return std::nullopt;
    mqtt.host = *host;
    mqtt.port = *port;
    // An empty text must not overwrite the default already in the plan, here and for the topic
    // prefix.
    if (!clientId->isEmpty())
        mqtt.clientId = *clientId;
    if (!prefix->isEmpty())
        mqtt.topicPrefix = *prefix;
    // Checked after the defaults are merged, so the values tested are the ones that will be used.
    // Slashes inside the prefix are allowed: "plant/hall1" passes, "/plant" and "plant/" do not.
    if (!isPlainName(mqtt.clientId) ||
        mqtt.topicPrefix.contains(QRegularExpression(QStringLiteral("[+#\\s]|^/|/$")))) {
        *error =
            QCoreApplication::translate(
                "serve", "%1: \"client_id\" 应为字母、数字、- 或 _；\"topic_prefix\" 不能含 +、# "
                         "或空格，也不能以 / 开始或结束")
                .arg(where);
        return std::nullopt;
    }
    mqtt.user = *user;
    mqtt.keepAliveSeconds = *keepAlive;
    mqtt.queueLimit = *queueLimit;
    // With both given it would be unclear which one counts, so neither is preferred.
    if (!password->isEmpty() && !passwordFile->isEmpty()) {
        *error = QCoreApplication::translate("serve",
                                             "%1: \"password\" 与 \"password_file\" 只能给出一个")
                     .arg(where);
        return std::nullopt;
    }
    mqtt.password = *password;
    if (!passwordFile->isEmpty()) {
        // An unreadable password file fails the whole configuration instead of leaving the
        // password empty.
        QFile file(inDir(baseDir, *passwordFile));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QCoreApplication::translate("serve", "%1: 无法读取密码文件 %2: %3")
                         .arg(where, file.fileName(), file.errorString());
            return std::nullopt;
        }
        // The first line, without its line break: the file of `echo secret > file`.
        mqtt.password = QString::fromUtf8(file.readLine()).remove(QRegularExpression("[\r\n]+$"));
    }
    if (!caFile->isEmpty()) {
        mqtt.caFile = inDir(baseDir, *caFile);
        // Only the file's existence is checked here; its contents are not read.
        if (!QFile::exists(mqtt.caFile)) {
            *error = QCoreApplication::translate("serve", "%1: 找不到 CA 证书文件 %2")
                         .arg(where, mqtt.caFile);
            return std::nullopt;
        }
    }
    return mqtt;
}

} // namespace

// On failure the function returns at once and the partly built config is dropped, so a caller gets
// a complete configuration or none. The error pointer is written without a test and must not be
// null.
std::optional<ServeConfig> ParseServeConfig(const QByteArray& text, const QString& baseDir,
                                            QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // The parser's offset counts from 0, the message from 1.
    if (parseError.error != QJsonParseError::NoError) {
        *error = QCoreApplication::translate("serve", "不是有效的 JSON (第 %1 个字节处): %2")
                     .arg(parseError.offset + 1)
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error =
            QCoreApplication::translate("serve", "应为一个 JSON 对象，含 \"lines\" 和 \"mqtt\"");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    ServeConfig config;
    // A missing "lines", one that is not an array and an empty array all end up as an empty array,
    // so one message covers the three.
    const QJsonArray lines = root.value(QStringLiteral("lines")).toArray();
    if (lines.isEmpty()) {
        *error = QCoreApplication::translate("serve", "\"lines\" 应为线路的列表，至少一条");
        return std::nullopt;
    }
    // Names and devices seen so far, to compare each line with those before it.
    QSet<QString> names;
    QSet<QString> devices;
    for (int i = 0; i < lines.size(); ++i) {
        auto line = parseLine(lines[i], i, error);
        if (!line)
            return std::nullopt;
        // "service" is reserved because ServiceTopic uses it at the level where ModuleTopic puts
        // the line name: a line so named would publish under <prefix>/service/ too.
        if (names.contains(line->name) || line->name == QLatin1String("service")) {
            *error = QCoreApplication::translate("serve", "lines[%1]: 线路名 \"%2\" 已被使用")
                         .arg(i)
                         .arg(line->name);
            return std::nullopt;
        }
        // One request on a line at a time: two pollers of one device would talk over each other.
        if (devices.contains(line->device)) {
            *error = QCoreApplication::translate("serve", "lines[%1]: 端口 %2 已属于另一条线路")
                         .arg(i)
                         .arg(line->port);
            return std::nullopt;
        }
        // Both inserts must precede the move below, which takes the strings out of the line.
        names.insert(line->name);
        // The resolved device is compared, not the port as written, so COM3 and the very path it
        // is mapped to count as one device.
        devices.insert(line->device);
        config.lines.push_back(std::move(*line));
    }
    // A missing "mqtt" is passed on as undefined, which parseMqtt accepts.
    auto mqtt = parseMqtt(root.value(QStringLiteral("mqtt")), baseDir, error);
    if (!mqtt)
        return std::nullopt;
    config.mqtt = std::move(*mqtt);
    // The metrics address is checked only for being a text; whether it can be listened on shows
    // when Metrics::serve() is called.
    const auto metrics = stringMember(root, QStringLiteral("metrics"),
                                      QCoreApplication::translate("serve", "配置"), error);
    if (!metrics)
        return std::nullopt;
    config.metrics = *metrics;
    return config;
}

// Adds to ParseServeConfig the file access, the path in front of parse errors and the permission
// check on secrets.
std::optional<ServeConfig> LoadServeConfig(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("serve", "无法读取配置文件 %1: %2")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // The base is the directory of the configuration file, not the working directory, so the
    // service may be started from anywhere.
    auto config = ParseServeConfig(text, QFileInfo(path).absolutePath(), error);
    if (!config) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return config;
    }
    // A broker's password readable by every user of the machine is no secret: refused, with the
    // remedy, rather than used.
    const QJsonObject mqtt = QJsonDocument::fromJson(text).object().value("mqtt").toObject();
    // The raw JSON is consulted again because the parsed plan has a single password field and no
    // longer tells which file it came from.
    QStringList secretFiles;
    // A password written inline makes the configuration file itself the secret one.
    if (!mqtt.value(QStringLiteral("password")).toString().isEmpty())
        secretFiles << path;
    // The path is resolved with the same base as in parseMqtt, so the file checked is the file
    // that was read.
    if (const QString passwordFile = mqtt.value(QStringLiteral("password_file")).toString();
        !passwordFile.isEmpty())
        secretFiles << inDir(QFileInfo(path).absolutePath(), passwordFile);
    for (const QString& secretFile : secretFiles) {
        // Only the read bit for other users is tested: mode 0644 is refused, while 0640 passes.
        if (QFile::permissions(secretFile) & QFileDevice::ReadOther) {
            *error = QCoreApplication::translate(
                         "serve", "%1 含有 MQTT 密码，却可被任何用户读取: 请先执行 chmod o-rwx %1")
                         .arg(secretFile);
            return std::nullopt;
        }
    }
    return config;
}

} // namespace vx16t::serve
