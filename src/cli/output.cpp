#include "cli/output.h"

#include "lang/language.h"
#include "lang/text.h"
#include "protocol/decoder.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "record/csvwriter.h"
#include "serial/portname.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

// The text set right in this many terminal columns; a CJK character takes two.
QString rightInColumns(const QString& text, int columns)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x2E80 ? 2 : 1;
    return QString(std::max(0, columns - used), QLatin1Char(' ')) + text;
}

// "COM3 (/dev/ttyUSB2)", "COM2 (-)" for a port without a device, or the path given.
QString targetText(const ScanTarget& target)
{
    if (target.label == target.device)
        return target.label;
    return QStringLiteral("%1 (%2)").arg(target.label, target.device.isEmpty() ? QStringLiteral("-")
                                                                               : target.device);
}

// What the search heard at a station other than a module or an exception, in plain words.
QString BusAnswerText(const BusSearchFind& find)
{
    switch (find.answer) {
    case SearchAnswer::Collision:
        return QCoreApplication::translate(
            "cli",
            "冲突: 一次接收中有两个发送者的数据, 未解码; 请检查是否有两个模块使用同一站地址");
    case SearchAnswer::BadCrc:
        return QCoreApplication::translate("cli", "应答校验错误 (CRC 不对): 请检查接线和终端电阻");
    case SearchAnswer::Noise:
        return QCoreApplication::translate("cli",
                                           "收到无法识别的数据 (噪声或不完整的应答), 未解码");
    case SearchAnswer::Flood:
        return QCoreApplication::translate("cli", "线路上数据不停, 没有安静下来: 请检查接线");
    case SearchAnswer::WrongStation:
        return QCoreApplication::translate("cli", "应答的站地址不对: 回的是站 %1")
            .arg(find.namedStation);
    default:
        break;
    }
    return {};
}

const char* answerName(SearchAnswer answer)
{
    switch (answer) {
    case SearchAnswer::Module:
        return "module";
    case SearchAnswer::Collision:
        return "collision";
    case SearchAnswer::Exception:
        return "exception";
    case SearchAnswer::BadCrc:
        return "bad-crc";
    case SearchAnswer::Noise:
        return "noise";
    case SearchAnswer::Flood:
        return "flood";
    case SearchAnswer::WrongStation:
        return "wrong-station";
    case SearchAnswer::Silent:
        break;
    }
    return "silent";
}

} // namespace

bool Output::write(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    if (const record::WriteResult result = m_file.write(bytes); !result) {
        m_failed = true;
        m_error = result.error;
    }
    return !m_failed;
}

bool Output::text(const QString& text)
{
    return write(text.toUtf8());
}

bool Output::json(const QJsonObject& object)
{
    return text(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
}

bool Output::csvRow(const QStringList& fields)
{
    return write(record::CsvWriter::rowText(fields));
}

void Output::note(const QString& line)
{
    if (m_format == Format::Text)
        text(line + QLatin1Char('\n'));
}

void Output::readings(const QList<Reading>& readings)
{
    switch (m_format) {
    case Format::Text:
        text(FormatReadings(readings, Format::Text));
        break;
    case Format::Json:
        json(ReadingsJson(readings));
        break;
    case Format::Csv: {
        const CsvTable table = ReadingsCsv(readings);
        csvRow(table.names);
        csvRow(table.values); // written only when the names were
        break;
    }
    }
}

void Output::restartSent()
{
    switch (m_format) {
    case Format::Text:
        text(QStringLiteral("restart     ") + QCoreApplication::translate("cli", "已发送重启命令") +
             QLatin1Char('\n'));
        break;
    case Format::Csv:
        csvRow({QStringLiteral("restart")});
        csvRow({QStringLiteral("sent")});
        break;
    case Format::Json:
        json({{QStringLiteral("restart"), QStringLiteral("sent")}});
        break;
    }
}

void Output::watchHeader(const ReadBlock& block, bool turns)
{
    if (m_format == Format::Csv) {
        csvRow(record::TemperatureHeader());
    } else if (m_format == Format::Text) {
        QString header = QStringLiteral("time").leftJustified(24);
        if (turns)
            header += QStringLiteral("station").rightJustified(8);
        for (int i = 0; i < block.count; ++i)
            header += ColumnName(block, i).rightJustified(8);
        text(header + '\n');
    }
}

// A row of watch in text or json (time in UTC); csv rows are the recording's temperature rows.
// With `turns` the row names its station, after the time. A single station's rows stay as
// scripts have read them, without it.
void Output::watchReading(const record::TemperatureRow& row, bool turns,
                          const std::vector<std::uint16_t>& temps)
{
    if (m_format == Format::Csv) {
        record::TemperatureRow filled = row;
        for (std::size_t ch = 0; ch < filled.channels.size() && ch < temps.size(); ++ch)
            filled.channels[ch] = static_cast<std::int16_t>(temps[ch]);
        csvRow(record::TemperatureFields(filled));
        return;
    }
    const QString time = row.time.toUTC().toString(Qt::ISODateWithMs);
    if (m_format == Format::Json) {
        QJsonArray values;
        for (std::uint16_t raw : temps)
            values.append(ShowValue(ValueKind::Temperature, raw).json);
        QJsonObject object{{QStringLiteral("time"), time}, {QStringLiteral("temps"), values}};
        if (turns)
            object.insert(QStringLiteral("station"), row.station);
        json(object);
        return;
    }
    // A row per line: an open channel shows as the window's "错误", set right by the columns
    // it takes on a terminal (a Chinese character takes two).
    QString line = time;
    if (turns)
        line += QString::number(row.station).rightJustified(8);
    for (std::uint16_t raw : temps) {
        const bool open = static_cast<std::int16_t>(raw) == kNoReading;
        line += open ? rightInColumns(ProtocolText(TemperatureText(kNoReading)), 8)
                     : ShowValue(ValueKind::Temperature, raw).text.rightJustified(8);
    }
    text(line + '\n');
}

// The recording shows the poll that got no reading as a row without values; in text and json a
// station among several has a row of its own saying so, the fault itself told on stderr. The
// others' rows go on around it.
bool Output::watchFault(const record::TemperatureRow& row, bool turns, bool silent)
{
    if (m_format == Format::Csv) {
        csvRow(record::TemperatureFields(row));
        return true;
    }
    if (!turns)
        return false;
    const QString time = row.time.toUTC().toString(Qt::ISODateWithMs);
    if (m_format == Format::Json) {
        json({{QStringLiteral("time"), time},
              {QStringLiteral("station"), row.station},
              {QStringLiteral("temps"), QJsonValue::Null},
              {QStringLiteral("error"),
               silent ? QStringLiteral("no-reply") : QStringLiteral("bad-reply")}});
        return true;
    }
    text(time + QString::number(row.station).rightJustified(8) + QStringLiteral("    ") +
         (silent ? QCoreApplication::translate("cli", "无应答")
                 : QCoreApplication::translate("cli", "应答错误")) +
         '\n');
    return true;
}

void Output::scanHeader()
{
    if (m_format == Format::Csv)
        csvRow({QStringLiteral("port"), QStringLiteral("device"), QStringLiteral("baud"),
                QStringLiteral("result"), QStringLiteral("reply")});
}

void Output::scanResult(const ScanTarget& target, qint32 baud, const char* result,
                        const QString& text, const Bytes& reply)
{
    switch (m_format) {
    case Format::Text: {
        QString line = QStringLiteral("%1 %2: %3").arg(targetText(target)).arg(baud).arg(text);
        if (!reply.empty())
            line += QStringLiteral(": ") + HexText(reply);
        this->text(line + '\n');
        break;
    }
    case Format::Csv:
        csvRow({target.label, target.device, QString::number(baud), QString::fromLatin1(result),
                HexText(reply)});
        break;
    case Format::Json:
        json({{QStringLiteral("port"), target.label},
              {QStringLiteral("device"), target.device},
              {QStringLiteral("baud"), baud},
              {QStringLiteral("result"), QString::fromLatin1(result)},
              {QStringLiteral("reply"), HexText(reply)}});
        break;
    }
}

void Output::scanFound(const ScanTarget& target, qint32 baud)
{
    note(QCoreApplication::translate("cli", "检测完成: 在 %1 %2 波特找到模块。")
             .arg(targetText(target))
             .arg(baud));
}

void Output::busHeader()
{
    if (m_format == Format::Csv)
        csvRow({QStringLiteral("station"), QStringLiteral("baud"), QStringLiteral("result"),
                QStringLiteral("id"), QStringLiteral("ch1"), QStringLiteral("exception")});
}

void Output::busFind(const BusSearchFind& find)
{
    const bool module = find.answer == SearchAnswer::Module;
    const auto ch1 =
        find.firstTemperature
            ? std::optional(ShowValue(ValueKind::Temperature,
                                      static_cast<std::uint16_t>(*find.firstTemperature)))
            : std::nullopt;
    const QString exception = HexNumber(find.exceptionCode, 2);
    switch (m_format) {
    case Format::Text: {
        QString line =
            QCoreApplication::translate("cli", "站 %1 %2: ").arg(find.station).arg(find.baud);
        if (module)
            line +=
                QCoreApplication::translate("cli", "模块 ID %1, CH1 %2")
                    .arg(find.identifier)
                    .arg(ch1 ? ch1->text : QCoreApplication::translate("cli", "- (未读到 CH1)"));
        else if (find.answer == SearchAnswer::Exception)
            line += QCoreApplication::translate("cli", "异常应答 %1: %2")
                        .arg(exception, ProtocolText(ExceptionName(find.exceptionCode)));
        else
            line += BusAnswerText(find);
        if (find.lateReply)
            line += QCoreApplication::translate(
                        "cli", " (应答晚到: 请求后约 %1 ms 才应答, 已计入本站; 此后超时为 %2 ms)")
                        .arg(duration_cast<milliseconds>(*find.lateReply).count())
                        .arg(duration_cast<milliseconds>(find.timeout).count());
        text(line + '\n');
        break;
    }
    case Format::Csv:
        csvRow({QString::number(find.station), QString::number(find.baud),
                QString::fromLatin1(answerName(find.answer)),
                module ? QString::number(find.identifier) : QString(), ch1 ? ch1->csv : QString(),
                find.answer == SearchAnswer::Exception ? exception : QString()});
        break;
    case Format::Json: {
        QJsonObject object{
            {QStringLiteral("station"), find.station},
            {QStringLiteral("baud"), find.baud},
            {QStringLiteral("result"), QString::fromLatin1(answerName(find.answer))}};
        if (module) {
            object.insert(QStringLiteral("id"), find.identifier);
            object.insert(QStringLiteral("ch1"), ch1 ? ch1->json : QJsonValue(QJsonValue::Null));
        }
        if (find.answer == SearchAnswer::Exception)
            object.insert(QStringLiteral("exception"), exception);
        if (find.answer == SearchAnswer::WrongStation)
            object.insert(QStringLiteral("named_station"), find.namedStation);
        if (find.lateReply)
            object.insert(QStringLiteral("late_reply_ms"),
                          qint64(duration_cast<milliseconds>(*find.lateReply).count()));
        json(object);
        break;
    }
    }
}

void Output::rateRefused(qint32 baud)
{
    switch (m_format) {
    case Format::Text:
        text(QCoreApplication::translate("cli", "%1: 串口不支持该波特率, 跳过").arg(baud) +
             QLatin1Char('\n'));
        break;
    case Format::Csv:
        csvRow({QString(), QString::number(baud), QStringLiteral("rate-refused"), QString(),
                QString(), QString()});
        break;
    case Format::Json:
        json({{QStringLiteral("baud"), baud},
              {QStringLiteral("result"), QStringLiteral("rate-refused")}});
        break;
    }
}

void Output::port(const PortEntry& entry)
{
    if (m_format == Format::Json) {
        QJsonObject object{{QStringLiteral("port"), PortName(entry.number)},
                           {QStringLiteral("device"), entry.device},
                           {QStringLiteral("byId"), entry.byId},
                           {QStringLiteral("description"), entry.description},
                           {QStringLiteral("manufacturer"), entry.manufacturer},
                           {QStringLiteral("serialNumber"), entry.serialNumber},
                           {QStringLiteral("vidPid"), VidPidText(entry)},
                           {QStringLiteral("state"), PortStateName(entry.state)}};
        if (entry.state == PortState::Busy) {
            object.insert(QStringLiteral("holder"), entry.holder);
            object.insert(QStringLiteral("holderPid"), entry.holderPid);
        }
        if (entry.state == PortState::NoPermission)
            object.insert(QStringLiteral("group"), entry.group);
        if (entry.state == PortState::Failed)
            object.insert(QStringLiteral("error"), entry.error);
        json(object);
    } else {
        text(PortEntryText(entry) + QLatin1Char('\n'));
    }
}

} // namespace vx16t::cli
