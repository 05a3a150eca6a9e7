/*
 * Turns a JSON profile into Settings and Settings back into JSON. Parsing checks the document's
 * shape first, then hands each key to a helper that returns a register code or throws a Refusal;
 * ParseProfile catches it and returns its message in place of settings. Reading and writing meet
 * in ValueText: list values are matched against the text it gives, and the writer builds its
 * values from the same text, so a listed code survives the round trip.
 */
#include "profile/profilefile.h"

#include "lang/text.h"
#include "protocol/decoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

namespace vx16t::profile {

namespace {

// Thrown by the helpers below and caught in ParseProfile, so it does not reach callers. The
// message is already translated and complete; ReadProfile only puts the path before it.
struct Refusal {
    QString message;
};

// The choices of an item as a technician types them, "1200|2400|...".
QString choices(Item item)
{
    QStringList names;
    // Types is the fallback branch, so Station and Offsets, which have no list, must not be passed
    // here.
    const int count = item == Item::Baud     ? int(kBaudCodeEntries.size())
                      : item == Item::Stop   ? int(kStopCodeEntries.size())
                      : item == Item::Parity ? int(kParityCodeEntries.size())
                                             : int(kTypeEntries.size());
    for (int code = 0; code < count; ++code) {
        // A table may hold codes the module does not accept; leaving them out keeps the message in
        // step with what listCode takes.
        if (Allowed(item, code))
            names << ValueText(item, code);
    }
    return names.join('|');
}

// Builds the refusal without throwing it; the caller throws.
Refusal outsideList(const QString& key, const QJsonValue& value, Item item)
{
    // QJsonDocument writes only arrays and objects, so a value that is not a string is wrapped in
    // an array and the brackets are cut off again: 1234 becomes "[1234]", then "1234". This also
    // shows null, true or a nested list as the file spells it.
    const QString shown =
        value.isString()
            ? value.toString()
            : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                  .mid(1)
                  .chopped(1);
    // The three texts go in with one arg call, so a "%3" inside the user's own value is not taken
    // for a placeholder.
    return {QCoreApplication::translate("profile", "%1 = %2: 模块只接受 %3。")
                .arg(key, shown, choices(item))};
}

// The code of a list entry given by its text (case-insensitive) or, for rates and stop bits, by
// its number.
int listCode(const QString& key, const QJsonValue& value, Item item)
{
    const int count = item == Item::Baud     ? int(kBaudCodeEntries.size())
                      : item == Item::Stop   ? int(kStopCodeEntries.size())
                      : item == Item::Parity ? int(kParityCodeEntries.size())
                                             : int(kTypeEntries.size());
    // Codes are tried in ascending order and the first match wins.
    for (int code = 0; code < count; ++code) {
        if (!Allowed(item, code))
            continue;
        const QString text = ValueText(item, code);
        // Rates and stop bits must be JSON numbers and the other lists JSON strings: 9600 matches
        // the text "9600" by value, while the string "9600" is refused.
        const bool numeric = item == Item::Baud || item == Item::Stop;
        if (numeric ? value.isDouble() && value.toDouble() == text.toDouble()
                    : value.isString() && value.toString().compare(text, Qt::CaseInsensitive) == 0)
            return code;
    }
    throw outsideList(key, value, item);
}

// Accepts whole numbers only: 5.0 passes as 5, while 5.5 differs from its floor and is refused.
// The range itself is left to Allowed.
int stationOf(const QJsonValue& value)
{
    const double v = value.toDouble(-1);
    if (!value.isDouble() || v != std::floor(v) || !Allowed(Item::Station, int(v)))
        throw Refusal{
            QCoreApplication::translate("profile", "station = %1: 站地址应为 1~247 的整数。")
                .arg(value.isDouble() ? QString::number(v) : value.toVariant().toString())};
    return int(v);
}

// Gives the offset in tenths of a degree, the unit Settings holds: -0.5 in the file becomes -5.
int offsetOf(const QString& key, const QJsonValue& value)
{
    if (!value.isDouble())
        throw Refusal{QCoreApplication::translate("profile", "%1: 偏移值应为数字 (°C)。").arg(key)};
    const double tenths = value.toDouble() * 10;
    const double whole = std::round(tenths);
    // Decimal fractions are seldom exact in binary, so a tiny distance from a whole tenth is let
    // through. A real second decimal is far larger: 0.25 gives 2.5 tenths, 0.5 away from the
    // rounded 3.
    if (std::abs(tenths - whole) > 1e-6)
        throw Refusal{QCoreApplication::translate("profile", "%1 = %2: 偏移值只能有一位小数。")
                          .arg(key)
                          .arg(value.toDouble())};
    // Checked while still a double, so that a huge number is refused before the conversion to int.
    // 12.7 gives 127 and passes; 12.8 gives 128 and does not.
    if (whole < -128 || whole > 127)
        throw Refusal{
            QCoreApplication::translate("profile", "%1 = %2: 超出模块的设置范围 -12.8~12.7。")
                .arg(key)
                .arg(value.toDouble())};
    return int(whole);
}

// Fills the types or the offsets, as `item` says; a missing key leaves all channels unset. Only
// Types and Offsets make sense here, since any other item would be treated as Offsets.
void channelsOf(const QJsonObject& object, Item item, Settings& settings)
{
    const QString name = item == Item::Types ? QStringLiteral("types") : QStringLiteral("offsets");
    if (!object.contains(name))
        return;
    const QJsonValue value = object.value(name);
    // The position in the list is the channel, so a shorter list is refused rather than guessed
    // at.
    if (!value.isArray() || value.toArray().size() != reg::kChannels)
        throw Refusal{QCoreApplication::translate("profile",
                                                  "%1: 应为 8 个通道的列表 (不修改的通道写 null)。")
                          .arg(name)};
    // Both members have the same type, so this is a reference into `settings` and the writes below
    // reach the caller.
    auto& target = item == Item::Types ? settings.types : settings.offsets;
    const QJsonArray array = value.toArray();
    for (int ch = 0; ch < reg::kChannels; ++ch) {
        const QJsonValue v = array.at(ch);
        if (v.isNull())
            continue;
        // Channels count from 1 in names and from 0 in the array: index 2 is reported as
        // "type_CH3".
        const QString key = ItemKey(item, ch + 1);
        target[std::size_t(ch)] = item == Item::Types ? listCode(key, v, item) : offsetOf(key, v);
    }
}

} // namespace

QString ValueText(Item item, int value)
{
    // A code outside its table, or a rate entry of 0, breaks out to the "代码 n" text at the end, so
    // a value read from a module can be shown whatever it is.
    switch (item) {
    case Item::Station:
        return QString::number(value);
    case Item::Baud:
        if (value >= 0 && value < int(kBaudCodeEntries.size()) &&
            kBaudCodeEntries[std::size_t(value)].rate > 0)
            return QString::number(kBaudCodeEntries[std::size_t(value)].rate);
        break;
    case Item::Stop:
        if (value >= 0 && value < int(kStopCodeEntries.size())) {
            // "1", "1.5", "2": the numbers the file holds.
            return QString::number(ViewText(kStopCodeEntries[std::size_t(value)]).toDouble());
        }
        break;
    case Item::Parity:
        // Lower case is the form written to the file; listCode ignores case when reading.
        if (value >= 0 && value < int(kParityCodeEntries.size()))
            return ViewText(kParityCodeEntries[std::size_t(value)]).toLower();
        break;
    case Item::Types:
        if (value >= 0 && value < int(kTypeEntries.size()))
            return ViewText(kTypeEntries[std::size_t(value)]);
        break;
    case Item::Offsets:
        return QString::fromStdString(TenthsText(value));
    }
    return QCoreApplication::translate("profile", "代码 %1").arg(value);
}

QString ItemKey(Item item, int channel)
{
    // `channel` counts from 1 and matters only to Types and Offsets; the other names ignore it.
    switch (item) {
    case Item::Station:
        return QStringLiteral("station");
    case Item::Baud:
        return QStringLiteral("baud");
    case Item::Stop:
        return QStringLiteral("stop");
    case Item::Parity:
        return QStringLiteral("parity");
    case Item::Types:
        return QStringLiteral("type_CH%1").arg(channel);
    case Item::Offsets:
        break;
    }
    return QStringLiteral("offset_CH%1").arg(channel);
}

// The result holds either settings or an error. Apart from unknown keys, which are listed
// together, the first problem found ends the parse.
ParsedProfile ParseProfile(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt,
                QCoreApplication::translate("profile", "不是有效的 JSON (第 %1 个字符: %2)。")
                    .arg(parseError.offset)
                    .arg(parseError.errorString())};
    if (!document.isObject())
        return {std::nullopt,
                QCoreApplication::translate("profile", "配置文件应为一个 JSON 对象。")};
    const QJsonObject object = document.object();
    try {
        static const QStringList known{"version", "station", "baud",   "stop",
                                       "parity",  "types",   "offsets"};
        // Keys are checked before the version, so a misspelt key is named instead of being
        // silently ignored.
        QStringList unknown;
        for (const QString& key : object.keys()) {
            if (!known.contains(key))
                unknown << key;
        }
        if (!unknown.isEmpty())
            throw Refusal{QCoreApplication::translate("profile", "未知的键 %1; 可用的键: %2。")
                              .arg(unknown.join(QStringLiteral(", ")), known.join(", "))};
        const QJsonValue version = object.value(QStringLiteral("version"));
        if (version.isUndefined())
            throw Refusal{
                QCoreApplication::translate("profile", "缺少 \"version\" 键 (本程序读写版本 %1)。")
                    .arg(kFileVersion)};
        // Compared as a double, so 1.5 is not cut down to 1 and accepted; the string "1" is
        // refused too.
        if (!version.isDouble() || version.toDouble() != kFileVersion)
            throw Refusal{
                QCoreApplication::translate("profile", "版本 %1 不受支持: 本程序读写版本 %2。")
                    .arg(version.toVariant().toString())
                    .arg(kFileVersion)};
        // Filled step by step but returned only at the end, so a refusal half way leaves no
        // partial profile.
        Settings settings;
        if (object.contains(QStringLiteral("station")))
            settings.station = stationOf(object.value(QStringLiteral("station")));
        // Ties each key to its list and to the member that takes the code; another single-valued
        // list item needs a row here and its key in `known`.
        const struct {
            const char* key;
            Item item;
            std::optional<int> Settings::*member;
        } lists[] = {{"baud", Item::Baud, &Settings::baudCode},
                     {"stop", Item::Stop, &Settings::stopCode},
                     {"parity", Item::Parity, &Settings::parityCode}};
        for (const auto& list : lists) {
            const QString key = QString::fromLatin1(list.key);
            // Asks for presence, not value: a "baud" of null is present and gets refused, since
            // null means "leave as it is" only inside the channel lists.
            if (object.contains(key))
                settings.*list.member = listCode(key, object.value(key), list.item);
        }
        channelsOf(object, Item::Types, settings);
        channelsOf(object, Item::Offsets, settings);
        return {settings, {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.message};
    }
}

ParsedProfile ReadProfile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QCoreApplication::translate("profile", "无法读取配置文件 %1: %2。")
                                  .arg(path, file.errorString())};
    ParsedProfile parsed = ParseProfile(file.readAll());
    if (!parsed.settings)
        parsed.error =
            QCoreApplication::translate("profile", "配置文件 %1: %2").arg(path, parsed.error);
    return parsed;
}

// Collects all offending values, not just the first, so that one message covers the whole module.
QString UnsavableReason(const Settings& held)
{
    QStringList values;
    for (const OutsideValue& v : OutsideLists(held))
        values << QCoreApplication::translate("profile", "%1 (寄存器 0x%2) 读得 %3")
                      .arg(ItemKey(v.item, v.channel))
                      .arg(HexNumber(v.reg, 4))
                      .arg(v.value);
    if (values.isEmpty())
        return {};
    return QCoreApplication::translate("profile",
                                       "%1: 不在模块的列表之内, 本程序不接受这样的配置文件。")
        .arg(values.join(QStringLiteral("; ")));
}

// An unset item gets no key, which on reading means "not given". Codes should be in the module's
// lists, as UnsavableReason checks: a baud code without a rate has no numeric text and would be
// written as 0.
QByteArray ProfileJson(const Settings& settings)
{
    QJsonObject object{{QStringLiteral("version"), kFileVersion}};
    if (settings.station)
        object.insert(QStringLiteral("station"), *settings.station);
    if (settings.baudCode)
        object.insert(QStringLiteral("baud"), ValueText(Item::Baud, *settings.baudCode).toInt());
    // Read as a double, because 1.5 stop bits would not survive toInt.
    if (settings.stopCode)
        object.insert(QStringLiteral("stop"), ValueText(Item::Stop, *settings.stopCode).toDouble());
    if (settings.parityCode)
        object.insert(QStringLiteral("parity"), ValueText(Item::Parity, *settings.parityCode));
    // Unset channels are written as null to keep the others in position. Types go out as strings
    // and offsets as numbers in degrees: 12 tenths become "1.2", then 1.2, which offsetOf reads
    // back as 12.
    auto channelArray = [](const auto& values, Item item) {
        QJsonArray array;
        for (const auto& v : values) {
            if (!v)
                array.append(QJsonValue::Null);
            else if (item == Item::Types)
                array.append(ValueText(item, *v));
            else
                array.append(ValueText(item, *v).toDouble());
        }
        return array;
    };
    // Without this test a profile with no channel set would carry a list of nothing but nulls.
    const auto given = [](const auto& values) {
        for (const auto& v : values)
            if (v)
                return true;
        return false;
    };
    if (given(settings.types))
        object.insert(QStringLiteral("types"), channelArray(settings.types, Item::Types));
    if (given(settings.offsets))
        object.insert(QStringLiteral("offsets"), channelArray(settings.offsets, Item::Offsets));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace vx16t::profile
