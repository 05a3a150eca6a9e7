/*
 * Holds the table of register reads that make up a module's report, collects their results and
 * renders them as HTML or JSON. For each entry of Reads(), RequestFrame gives the bytes to send,
 * and the checked reply goes to Registers::take, which either stores the values or adds a Failure.
 * Html and Json then work from the Header and the filled Registers, where an empty optional means
 * not read and appears as a dash or null. Slot ties the steps together: it selects the code list
 * to check against, the members to fill and the name a failure is shown under.
 */
#include "report/ModuleReport.h"

#include "lang/language.h"
#include "lang/replyfault.h"
#include "lang/text.h"
#include "protocol/catalogue.h"
#include "protocol/decoder.h"
#include "protocol/exchange.h"
#include "protocol/modbus.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>

namespace vx16t::report {

namespace {

// The order here is the order in which Reads() hands the reads out. The names are only marked for
// translation, because the table is constant; FailureText translates them when it runs, in the
// language then in use.
constexpr std::array kReads{
    Read{Slot::Station, reg::kStation, 1, QT_TRANSLATE_NOOP("report", "站地址"), "station"},
    Read{Slot::BaudCode, reg::kBaudCode, 1, QT_TRANSLATE_NOOP("report", "波特率"), "baud"},
    Read{Slot::StopCode, reg::kStopCode, 1, QT_TRANSLATE_NOOP("report", "停止位"), "stop"},
    Read{Slot::ParityCode, reg::kParityCode, 1, QT_TRANSLATE_NOOP("report", "校验"), "parity"},
    Read{Slot::RandomId, reg::kRandomId, 1, "ID", "id"},
    Read{Slot::Types, reg::kTypeFirst, reg::kChannels, QT_TRANSLATE_NOOP("report", "传感器类型"),
         "types"},
    Read{Slot::Offsets, reg::kOffsetFirst, reg::kChannels, QT_TRANSLATE_NOOP("report", "偏移值"),
         "offsets"},
    Read{Slot::Temperatures, reg::kTempFirst, reg::kChannels,
         QT_TRANSLATE_NOOP("report", "实时温度"), "temperatures"},
    Read{Slot::ModuleTemperature, reg::kModuleTemp, 1, QT_TRANSLATE_NOOP("report", "模块温度"),
         "module_temperature"},
};

const Read& readOf(Slot slot)
{
    for (const Read& read : kReads) {
        if (read.slot == slot)
            return read;
    }
    return kReads.front(); // every slot has its read
}

QString temperature(std::uint16_t value)
{
    // The register arrives unsigned, so it is reinterpreted as signed before the comparison: 63488
    // (0xF800) becomes -2048.
    if (static_cast<std::int16_t>(value) == kNoReading)
        return QCoreApplication::translate("report", "断线");
    return RegisterText(ValueKind::Temperature, value);
}

const QString kNotRead = QStringLiteral("—");

QString shown(const std::optional<std::uint16_t>& value, ValueKind kind)
{
    if (!value)
        return kNotRead;
    // Only the Temperature kind knows the open-channel marker. Offsets are shown as Tenths, so the
    // same bits there remain an ordinary number.
    return kind == ValueKind::Temperature ? temperature(*value) : RegisterText(kind, *value);
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QJsonValue number(const std::optional<std::uint16_t>& value)
{
    // The raw register as an unsigned number, 0 to 65535; signed quantities go through degrees()
    // instead.
    return value ? QJsonValue(int(*value)) : QJsonValue(QJsonValue::Null);
}

// The list entry's own text ("EVEN", "K"); null when not read or outside the list.
template <std::size_t N>
QJsonValue entryName(const std::array<std::string_view, N>& entries,
                     const std::optional<std::uint16_t>& code)
{
    // The bound protects the index below, so this also holds for Registers filled through store(),
    // which does not check codes.
    if (!code || *code >= N)
        return QJsonValue(QJsonValue::Null);
    return ViewText(entries[*code]);
}

QJsonValue degrees(const std::optional<std::uint16_t>& value, bool isTemperature)
{
    // An open channel has no temperature and gives null, as an unread one does; Json adds the
    // "open" key to tell them apart.
    if (!value || (isTemperature && static_cast<std::int16_t>(*value) == kNoReading))
        return QJsonValue(QJsonValue::Null);
    // Signed tenths to degrees: 65531 (0xFFFB) is -5 and gives -0.5.
    return QJsonValue(static_cast<std::int16_t>(*value) / 10.0);
}

} // namespace

std::span<const Read> Reads()
{
    return kReads;
}

const Operation& OperationOf(const Read& read)
{
    // The table above names only registers the catalogue reads (the report's tests send each).
    return *FindOperation(kFunctionReadHolding, read.firstRegister, read.count);
}

Bytes RequestFrame(const Read& read, std::uint8_t station)
{
    // Every read of the report is a read of the catalogue that needs no field but the station.
    return FrameToStation(OperationOf(read), {}, station).value();
}

QString FailureText(const Failure& failure)
{
    // Both texts go into one arg() call, which replaces in a single pass, so a percent sign in the
    // first cannot be taken for a place marker.
    return QCoreApplication::translate("report", "%1: %2")
        .arg(QCoreApplication::translate("report", readOf(failure.slot).what),
             ReplyFaultText(failure.reason, failure.exceptionCode));
}

namespace {

// Whether every code of a read is one its list holds; reads that are no codes always pass.
bool codesInLists(Slot slot, std::span<const std::uint16_t> values)
{
    // Codes run from 0, so a list of N entries accepts 0 to N-1. One code outside the list fails
    // the whole read: a single unknown type among the channels means that none of the types is
    // stored.
    std::size_t listSize = 0;
    switch (slot) {
    case Slot::BaudCode:
        listSize = kBaudCodeEntries.size();
        break;
    case Slot::StopCode:
        listSize = kStopCodeEntries.size();
        break;
    case Slot::ParityCode:
        listSize = kParityCodeEntries.size();
        break;
    case Slot::Types:
        listSize = kTypeEntries.size();
        break;
    default:
        return true;
    }
    return std::all_of(values.begin(), values.end(),
                       [listSize](std::uint16_t code) { return code < listSize; });
}

} // namespace

// Call once for each read, on Registers made fresh for the report. A failure only adds to the list
// and does not clear values stored earlier, so a reused object would show old values beside the
// new failure.
void Registers::take(const Read& read, const ReplyCheck& check)
{
    if (check.fault != ReplyFault::None)
        fail(read, check.fault, check.exceptionCode);
    else if (!codesInLists(read.slot, check.registers))
        fail(read, ReplyFault::InvalidCode);
    else
        store(read.slot, check.registers);
}

void Registers::fail(const Read& read, ReplyFault reason, std::uint8_t exceptionCode)
{
    // The code is kept only for an exception reply and set to 0 for other reasons, so a stray
    // value passed by a caller does not reach the report.
    failures.push_back(
        {read.slot, reason, reason == ReplyFault::Exception ? exceptionCode : std::uint8_t{0}});
}

void Registers::store(Slot slot, std::span<const std::uint16_t> values)
{
    // Copies as many values as both sides hold. With fewer values than channels the remaining
    // channels keep what they had, which is empty in a fresh object; surplus values are ignored.
    const auto channels = [&values](auto& array) {
        for (std::size_t i = 0; i < array.size() && i < values.size(); ++i)
            array[i] = values[i];
    };
    // The single-register cases below read values[0], which needs at least one value.
    if (values.empty())
        return;
    switch (slot) {
    case Slot::Station:
        station = values[0];
        break;
    case Slot::BaudCode:
        baudCode = values[0];
        break;
    case Slot::StopCode:
        stopCode = values[0];
        break;
    case Slot::ParityCode:
        parityCode = values[0];
        break;
    case Slot::RandomId:
        randomId = values[0];
        break;
    case Slot::ModuleTemperature:
        moduleTemperature = values[0];
        break;
    case Slot::Types:
        channels(types);
        break;
    case Slot::Offsets:
        channels(offsets);
        break;
    case Slot::Temperatures:
        channels(temperatures);
        break;
    }
}

QString Html(const Header& header, const Registers& r)
{
    QString html;
    const QString title = escaped(QCoreApplication::translate("report", "VX16-T 模块报告"));
    html += QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>")
                .arg(title);
    html += QStringLiteral("<h2>%1</h2>").arg(title);
    html += QStringLiteral("<table cellpadding=\"3\">");
    // Escapes both cells itself, so callers pass plain text; text escaped beforehand would show
    // its entities to the reader.
    const auto row = [&html](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(escaped(name), escaped(value));
    };
    row(QCoreApplication::translate("report", "时间"),
        header.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    row(QCoreApplication::translate("report", "串口"), header.port);
    row(QCoreApplication::translate("report", "询问的站地址"), QString::number(header.station));
    row(QCoreApplication::translate("report", "站地址"), shown(r.station, ValueKind::Unsigned));
    row(QCoreApplication::translate("report", "波特率"), shown(r.baudCode, ValueKind::BaudCode));
    row(QCoreApplication::translate("report", "停止位"), shown(r.stopCode, ValueKind::StopCode));
    row(QCoreApplication::translate("report", "校验"), shown(r.parityCode, ValueKind::ParityCode));
    row(QStringLiteral("ID"), shown(r.randomId, ValueKind::Unsigned));
    row(QCoreApplication::translate("report", "模块温度(℃)"),
        shown(r.moduleTemperature, ValueKind::Temperature));
    html += QStringLiteral("</table>");

    const QString channel = escaped(QCoreApplication::translate("report", "通道"));
    // Place marker %1 appears twice on purpose: the channel word is both the heading and the title
    // of the first column.
    html += QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th></tr>")
                .arg(channel, escaped(QCoreApplication::translate("report", "实时温度(℃)")),
                     escaped(QCoreApplication::translate("report", "偏移值(℃)")),
                     escaped(QCoreApplication::translate("report", "传感器类型")));
    for (std::size_t ch = 0; ch < reg::kChannels; ++ch) {
        // The first arg() fills %1 with the channel number, counted from 1; the second then fills
        // the three markers left, in order.
        html += QStringLiteral("<tr><td>CH%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(ch + 1)
                    .arg(escaped(shown(r.temperatures[ch], ValueKind::Temperature)),
                         escaped(shown(r.offsets[ch], ValueKind::Tenths)),
                         escaped(shown(r.types[ch], ValueKind::TypeCode)));
    }
    html += QStringLiteral("</table>");
    // Success here means that no failure was recorded. Reads that were never handed to take()
    // leave dashes above but do not count as failures.
    if (r.failures.empty()) {
        html += QStringLiteral("<p>%1</p>")
                    .arg(escaped(QCoreApplication::translate("report", "所有读取均成功。")));
    } else {
        html += QStringLiteral("<h3>%1</h3><ul>")
                    .arg(escaped(QCoreApplication::translate("report", "读取失败")));
        for (const Failure& failure : r.failures)
            html += QStringLiteral("<li>%1</li>").arg(escaped(FailureText(failure)));
        html += QStringLiteral("</ul>");
    }
    html +=
        QStringLiteral("<p><small>vx16t %1</small></p></body></html>").arg(escaped(header.version));
    return html;
}

QJsonObject Json(const Header& header, const Registers& r)
{
    QJsonObject json;
    // With its offset from UTC, so that a report read elsewhere tells the same moment.
    json.insert(
        "time",
        header.taken.toOffsetFromUtc(header.taken.offsetFromUtc()).toString(Qt::ISODateWithMs));
    json.insert("port", header.port);
    json.insert("asked_station", header.station);
    json.insert("version", header.version);
    json.insert("station", number(r.station));
    json.insert("baud_code", number(r.baudCode));
    // The rate is given only for a listed code whose entry has a positive rate; otherwise "baud"
    // is null, while "baud_code" still carries the raw value. The size test must come first, as it
    // guards the index.
    if (r.baudCode && *r.baudCode < kBaudCodeEntries.size() &&
        kBaudCodeEntries[*r.baudCode].rate > 0)
        json.insert("baud", kBaudCodeEntries[*r.baudCode].rate);
    else
        json.insert("baud", QJsonValue(QJsonValue::Null));
    json.insert("stop_code", number(r.stopCode));
    json.insert("stop_bits", entryName(kStopCodeEntries, r.stopCode));
    json.insert("parity_code", number(r.parityCode));
    json.insert("parity", entryName(kParityCodeEntries, r.parityCode));
    json.insert("id", number(r.randomId));
    json.insert("module_temperature", degrees(r.moduleTemperature, true));
    QJsonArray channels;
    for (std::size_t ch = 0; ch < reg::kChannels; ++ch) {
        QJsonObject channel;
        channel.insert("channel", QStringLiteral("CH%1").arg(ch + 1));
        channel.insert("temperature", degrees(r.temperatures[ch], true));
        // Three states: true for an open channel, false for a measured one, null when not read. A
        // null temperature with "open" true is therefore a broken circuit, not a missing reply.
        channel.insert(
            "open", r.temperatures[ch]
                        ? QJsonValue(static_cast<std::int16_t>(*r.temperatures[ch]) == kNoReading)
                        : QJsonValue(QJsonValue::Null));
        // Passing false keeps the open-channel marker from applying to offsets: -2048 there gives
        // -204.8, not null.
        channel.insert("offset", degrees(r.offsets[ch], false));
        channel.insert("type_code", number(r.types[ch]));
        channel.insert("type", entryName(kTypeEntries, r.types[ch]));
        channels.append(channel);
    }
    json.insert("channels", channels);
    QJsonArray failures;
    for (const Failure& failure : r.failures) {
        // Uses the untranslated key and reason, unlike the HTML list, so that programs can match
        // on them in any language.
        QJsonObject entry{{"read", QString::fromLatin1(readOf(failure.slot).key)},
                          {"reason", ViewText(ReplyFaultKey(failure.reason))}};
        // The key is left out for other reasons, so a reader must not expect it in every entry.
        if (failure.reason == ReplyFault::Exception)
            entry.insert("exception_code", failure.exceptionCode);
        failures.append(entry);
    }
    json.insert("failures", failures);
    json.insert("complete", r.failures.empty());
    return json;
}

} // namespace vx16t::report
