/*
 * Turns a word of the read command into register blocks, and the registers that came back into
 * text, csv or json. One static table drives the selection: ReadSpecsFor picks blocks from it, and
 * the caller pairs each block with its registers as a Reading. ShowValue then decides all three
 * forms of a value at once, so the formatters below only choose a field and a layout. Names are
 * built from the block's key and channel number, by ColumnName for text and csv and by
 * ReadingsJson for json.
 */
#include "cli/readings.h"

#include "lang/language.h"
#include "lang/text.h"
#include "protocol/decoder.h"
#include "protocol/registers.h"
#include "record/csvwriter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace vx16t::cli {

namespace {

// A firstChannel left at 0 marks a value of the module, whose key is its whole name; with 1 or
// more the key is a prefix that gets the channel number.
ReadBlock block(std::uint16_t first, std::uint16_t count, ValueKind kind, const char* key,
                const char* jsonKey, int firstChannel = 0)
{
    return {first,       count, kind, QString::fromLatin1(key), QString::fromLatin1(jsonKey),
            firstChannel};
}

struct ReadWord {
    const char* word;
    ReadBlock block;
};

// Built on the first call and shared by later ones. A word used in two rows would select both
// blocks, since ReadSpecsFor does not stop at a match.
const QList<ReadWord>& readTable()
{
    // The order of `read all`: the module's settings first, then the channels.
    static const QList<ReadWord> table{
        {"station", block(reg::kStation, 1, ValueKind::Unsigned, "station", "station")},
        {"baud", block(reg::kBaudCode, 1, ValueKind::BaudCode, "baud", "baud")},
        {"stop", block(reg::kStopCode, 1, ValueKind::StopCode, "stop", "stop")},
        {"parity", block(reg::kParityCode, 1, ValueKind::ParityCode, "parity", "parity")},
        {"id", block(reg::kRandomId, 1, ValueKind::Unsigned, "id", "id")},
        {"module-temp",
         block(reg::kModuleTemp, 1, ValueKind::Temperature, "module-temp", "module_temp")},
        {"temps", block(reg::kTempFirst, reg::kChannels, ValueKind::Temperature, "CH", "temps", 1)},
        {"offsets",
         block(reg::kOffsetFirst, reg::kChannels, ValueKind::Tenths, "offset_CH", "offsets", 1)},
        {"types",
         block(reg::kTypeFirst, reg::kChannels, ValueKind::TypeCode, "type_CH", "types", 1)},
    };
    return table;
}

// Tenths as a json number: 253 -> 25.3.
QJsonValue tenthsValue(int tenths)
{
    // Parsed back from the decimal text, so TenthsText alone decides the digits; text that is no
    // number would give 0.
    return QString::fromStdString(TenthsText(tenths)).toDouble();
}

// The json value is null and the csv cell reads like "code:12", so a script cannot take a raw code
// for a real value. known = false is what makes UnknownCodes list it.
ShownValue unknownCode(ValueKind kind, std::uint16_t raw)
{
    return {RegisterText(kind, raw), QStringLiteral("code:%1").arg(raw),
            QJsonValue(QJsonValue::Null), false};
}

} // namespace

QList<ReadBlock> ReadSpecsFor(const QString& what)
{
    QList<ReadBlock> blocks;
    for (const ReadWord& entry : readTable()) {
        // The match is exact, case included.
        if (what == QLatin1String("all") || what == QLatin1String(entry.word))
            blocks << entry.block;
    }
    return blocks;
}

QStringList ReadWords()
{
    QStringList words;
    for (const ReadWord& entry : readTable())
        words << QString::fromLatin1(entry.word);
    words << QStringLiteral("all");
    return words;
}

// channel counts from 1: channel 3 reads kOffsetFirst + 2 and is shown as "offset_CH3". Any kind
// but TypeCode gives the offset block. The json key is a prefix here too, because ReadingsJson
// adds the number to a single channel's value.
ReadBlock ChannelSpec(ValueKind kind, int channel)
{
    const auto ch = static_cast<std::uint16_t>(channel - 1);
    if (kind == ValueKind::TypeCode)
        return block(static_cast<std::uint16_t>(reg::kTypeFirst + ch), 1, kind, "type_CH",
                     "type_CH", channel);
    return block(static_cast<std::uint16_t>(reg::kOffsetFirst + ch), 1, ValueKind::Tenths,
                 "offset_CH", "offset_CH", channel);
}

ShownValue ShowValue(ValueKind kind, std::uint16_t raw)
{
    // Signed values arrive as two's complement: raw 65526 becomes -10, which is -1.0 in tenths.
    const int value = static_cast<std::int16_t>(raw);
    // Tested before the general path, which would treat the marker as a measured temperature. An
    // open channel counts as known, so it is no unknown code.
    if (kind == ValueKind::Temperature && value == kNoReading)
        return {QCoreApplication::translate("cli", "错误 (open)"), QStringLiteral("open"),
                QJsonObject{{QStringLiteral("value"), QJsonValue::Null},
                            {QStringLiteral("open"), true}},
                true};
    // A listed baud code without a usable rate: known, but with null in json as there is no number
    // to give. The size test must come first, as it guards the index.
    if (kind == ValueKind::BaudCode && raw < kBaudCodeEntries.size() &&
        kBaudCodeEntries[raw].rate <= 0)
        return {QCoreApplication::translate("cli", "%1 (代码 %2)")
                    .arg(ProtocolText(kBaudCodeEntries[raw].text))
                    .arg(raw),
                QStringLiteral("code:%1").arg(raw), QJsonValue(QJsonValue::Null), true};
    // The BaudCode case below indexes its table with raw and no bound of its own, so it relies on
    // codes outside the list being turned away here.
    if (!ValueText(kind, raw))
        return unknownCode(kind, raw);
    QString text = RegisterText(kind, raw);
    switch (kind) {
    case ValueKind::Temperature:
        return {text, text,
                QJsonObject{{QStringLiteral("value"), tenthsValue(value)},
                            {QStringLiteral("open"), false}},
                true};
    case ValueKind::Tenths:
        return {text, text, tenthsValue(value), true};
    case ValueKind::Unsigned:
        return {text, text, int(raw), true};
    case ValueKind::BaudCode:
        return {text, text, kBaudCodeEntries[raw].rate, true};
    case ValueKind::StopCode:
        return {text, text, text.toDouble(), true};
    case ValueKind::ParityCode:
        text = text.toLower(); // "even", as scripts compare it
        return {text, text, QJsonValue(text), true};
    case ValueKind::TypeCode:
        return {text, text, QJsonValue(text), true};
    }
    // Reached only by a kind that no case handles. Without a default label, a compiler that checks
    // enum switches can point out a newly added kind.
    return unknownCode(kind, raw);
}

// With firstChannel 1 and i = 2 the prefix "CH" becomes "CH3"; for a module value i is ignored.
QString ColumnName(const ReadBlock& block, int i)
{
    return block.firstChannel == 0 ? block.key
                                   : block.key + QString::number(block.firstChannel + i);
}

QJsonObject ReadingsJson(const QList<Reading>& readings)
{
    // QJsonObject keeps its keys sorted, so the output does not follow the reading order, and a
    // name inserted twice keeps the later value.
    QJsonObject object;
    for (const Reading& reading : readings) {
        const ReadBlock& s = reading.block;
        // In the array a channel is known by its position alone. A block that brought no registers
        // still gives an empty array, while a single value without one is left out.
        if (s.firstChannel != 0 && s.count > 1) {
            QJsonArray items;
            for (std::uint16_t raw : reading.registers)
                items.append(ShowValue(s.kind, raw).json);
            object.insert(s.jsonKey, items);
        } else if (!reading.registers.empty()) {
            const QString name =
                s.firstChannel == 0 ? s.jsonKey : s.jsonKey + QString::number(s.firstChannel);
            object.insert(name, ShowValue(s.kind, reading.registers.front()).json);
        }
    }
    return object;
}

CsvTable ReadingsCsv(const QList<Reading>& readings)
{
    CsvTable table;
    for (const Reading& reading : readings) {
        // Name and value are added in pairs, which keeps the two rows equally long; a reading
        // without registers adds no column.
        for (std::size_t i = 0; i < reading.registers.size(); ++i) {
            table.names << ColumnName(reading.block, int(i));
            table.values << ShowValue(reading.block.kind, reading.registers[i]).csv;
        }
    }
    return table;
}

QString FormatReadings(const QList<Reading>& readings, Format format)
{
    QString out;
    switch (format) {
    case Format::Text:
        for (const Reading& reading : readings) {
            // Names are padded to 12 characters and never cut. The longest in the table,
            // "module-temp", has 11, so one space remains; a longer name would run into its value.
            for (std::size_t i = 0; i < reading.registers.size(); ++i)
                out += ColumnName(reading.block, int(i)).leftJustified(12) +
                       ShowValue(reading.block.kind, reading.registers[i]).text + '\n';
        }
        break;
    case Format::Csv: {
        const CsvTable table = ReadingsCsv(readings);
        out = QString::fromUtf8(record::CsvWriter::rowText(table.names) +
                                record::CsvWriter::rowText(table.values));
        break;
    }
    case Format::Json:
        // Compact json has no line break of its own, hence the one added here.
        out = QString::fromUtf8(
                  QJsonDocument(ReadingsJson(readings)).toJson(QJsonDocument::Compact)) +
              '\n';
        break;
    }
    return out;
}

QStringList UnknownCodes(const QList<Reading>& readings)
{
    QStringList unknown;
    for (const Reading& reading : readings) {
        for (std::size_t i = 0; i < reading.registers.size(); ++i) {
            // Reports the raw register, not the shown text. Open channels and listed baud codes
            // without a rate are known and stay out.
            if (!ShowValue(reading.block.kind, reading.registers[i]).known)
                unknown << QStringLiteral("%1 = %2")
                               .arg(ColumnName(reading.block, int(i)))
                               .arg(reading.registers[i]);
        }
    }
    return unknown;
}

} // namespace vx16t::cli
