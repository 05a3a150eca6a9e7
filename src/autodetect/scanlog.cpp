/*
 * Builds the monitor lines of a port and rate scan and finds the list entries and station that
 * belong to its result. The start, end and port-lost lines wrap AttemptText, while the three lines
 * that show bytes share headedHex. Nothing here keeps state, so the calls may come in any order.
 */
#include "autodetect/scanlog.h"

#include "lang/text.h"
#include "protocol/modbus.h"
#include "serial/portname.h"

#include <QCoreApplication>

namespace vx16t::ScanLog {

namespace {

QString headedHex(const QString& heading, const Bytes& bytes)
{
    return heading + QStringLiteral("\r\n    ") + HexText(bytes);
}

} // namespace

QString AttemptText(std::int32_t port, std::int32_t rate)
{
    return QCoreApplication::translate("scan", "COM-%1, 波特率 = %2").arg(port).arg(rate);
}

QString StartDetectLine(std::int32_t port, std::int32_t rate)
{
    return QCoreApplication::translate("scan", "开始检测: ") + AttemptText(port, rate);
}

QString EndDetectLine(std::int32_t port, std::int32_t rate, bool isOK)
{
    return QCoreApplication::translate("scan", "完成检测: ") + AttemptText(port, rate) +
           (isOK ? QCoreApplication::translate("scan", ", 通讯正常")
                 : QCoreApplication::translate("scan", ", 通讯超时"));
}

QString RecvDataLine(const Bytes& outData)
{
    return headedHex(QCoreApplication::translate("scan", "收到: "), outData);
}

QString NoiseLine(const Bytes& bytes)
{
    return headedHex(QCoreApplication::translate("scan", "收到无效数据: "), bytes);
}

QString UnconfirmedLine(const Bytes& bytes)
{
    return headedHex(QCoreApplication::translate("scan", "收到未确认数据: "), bytes);
}

QString PortLostLine(std::int32_t port, std::int32_t rate)
{
    return QCoreApplication::translate("scan", "串口已断开: ") + AttemptText(port, rate);
}

QString AllOKLine()
{
    return QCoreApplication::translate("scan", "检测完成!");
}

QString CancelledLine()
{
    return QCoreApplication::translate("scan", "检测已停止");
}

int PortEntryIndex(const QStringList& entries, std::int32_t port)
{
    return static_cast<int>(entries.indexOf(PortName(port)));
}

int RateEntryIndex(const QStringList& entries, std::int32_t rate)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bool ok = false;
        // Read as numbers, " 9600 " and "9600.0" both match rate 9600. Text that is no number
        // leaves ok false and is passed over.
        const double value = entries[i].trimmed().toDouble(&ok);
        if (ok && value == static_cast<double>(rate))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<int> FoundStation(const Bytes& reply)
{
    // front() needs at least one byte, so the empty test stands first. A reply beginning 0x05
    // gives station 5; one beginning 0xF8 (248) lies above the limit and gives nothing.
    if (reply.empty() || reply.front() > kHighestStation)
        return std::nullopt;
    return reply.front();
}

} // namespace vx16t::ScanLog
