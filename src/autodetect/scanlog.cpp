#include "scanlog.h"

#include "modbus.h"
#include "portname.h"

namespace vx16t::ScanLog {

namespace {

QString headedHex(const QString& heading, const Bytes& bytes)
{
    return heading + QStringLiteral("\r\n    ") + QString::fromStdString(GetHEXString(bytes));
}

} // namespace

QString AttemptText(std::int32_t port, std::int32_t rate)
{
    return QStringLiteral("COM-%1, 波特率 = %2").arg(port).arg(rate);
}

QString StartDetectLine(std::int32_t port, std::int32_t rate)
{
    return QStringLiteral("开始检测: ") + AttemptText(port, rate);
}

QString EndDetectLine(std::int32_t port, std::int32_t rate, bool isOK)
{
    return QStringLiteral("完成检测: ") + AttemptText(port, rate) +
           (isOK ? QStringLiteral(", 通讯正常") : QStringLiteral(", 通讯超时"));
}

QString RecvDataLine(const Bytes& outData)
{
    return headedHex(QStringLiteral("收到: "), outData);
}

QString NoiseLine(const Bytes& bytes)
{
    return headedHex(QStringLiteral("收到无效数据: "), bytes);
}

QString UnconfirmedLine(const Bytes& bytes)
{
    return headedHex(QStringLiteral("收到未确认数据: "), bytes);
}

QString PortLostLine(std::int32_t port, std::int32_t rate)
{
    return QStringLiteral("串口已断开: ") + AttemptText(port, rate);
}

QString AllOKLine()
{
    return QStringLiteral("检测完成!");
}

QString CancelledLine()
{
    return QStringLiteral("检测已停止");
}

int PortEntryIndex(const QStringList& entries, std::int32_t port)
{
    return static_cast<int>(entries.indexOf(PortName(port)));
}

int RateEntryIndex(const QStringList& entries, std::int32_t rate)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bool ok = false;
        const double value = entries[i].trimmed().toDouble(&ok);
        if (ok && value == static_cast<double>(rate))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<int> FoundStation(const Bytes& reply)
{
    if (reply.empty() || reply.front() > kHighestStation)
        return std::nullopt;
    return reply.front();
}

} // namespace vx16t::ScanLog
