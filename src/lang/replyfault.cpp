/*
 * Maps a reply's fault to translated words. The one-argument ReplyFaultText holds the wording, and
 * the other two functions build on it, one adding an exception's code and name, the other a
 * capital first letter. Each call looks its text up afresh, so the words follow the translator
 * installed at that moment and stay Chinese without one.
 */
#include "lang/replyfault.h"

#include "lang/language.h"
#include "lang/text.h"
#include "protocol/modbus.h"

#include <QCoreApplication>

namespace vx16t {

QString ReplyFaultText(ReplyFault fault)
{
    switch (fault) {
    case ReplyFault::None:
        return {};
    case ReplyFault::Incomplete:
        return QCoreApplication::translate("reply", "应答不完整");
    case ReplyFault::BadCrc:
        return QCoreApplication::translate("reply", "应答 CRC 校验错误");
    case ReplyFault::WrongStation:
        return QCoreApplication::translate("reply", "应答来自另一个站");
    case ReplyFault::WrongFunction:
        return QCoreApplication::translate("reply", "应答功能码不符");
    case ReplyFault::WrongByteCount:
        return QCoreApplication::translate("reply", "应答字节数不符");
    case ReplyFault::WrongEcho:
        return QCoreApplication::translate("reply", "写入应答与请求不符");
    case ReplyFault::Exception:
        return QCoreApplication::translate("reply", "异常应答");
    case ReplyFault::NoReply:
        return QCoreApplication::translate("reply", "无应答");
    case ReplyFault::TooEarly:
        return QCoreApplication::translate("reply", "应答来得过早，已丢弃");
    case ReplyFault::Doubtful:
        return QCoreApplication::translate("reply", "应答可能属于较早的请求 (模块应答晚)");
    case ReplyFault::InvalidCode:
        return QCoreApplication::translate("reply", "无效数据 (代码不在列表中)");
    }
    // A value with no case above ends here as an empty text, the same as None.
    return {};
}

QString ReplyFaultText(ReplyFault fault, std::uint8_t exceptionCode)
{
    if (fault != ReplyFault::Exception)
        return ReplyFaultText(fault);
    // Code 2 fills %2 with "02". All three texts go into one arg() call, so a percent sign inside
    // one is not taken for a place marker.
    return QStringLiteral("%1 %2 %3")
        .arg(ReplyFaultText(fault), HexNumber(exceptionCode, 2),
             ProtocolText(ExceptionName(exceptionCode)));
}

QString ReplyFaultLine(ReplyFault fault)
{
    QString text = ReplyFaultText(fault);
    // Chinese has no capitals; the translation's first letter is the line's.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace vx16t
