/*
 * Converts the core's UTF-8 texts, bytes and register values to QString.
 */
#include "lang/text.h"

#include "protocol/decoder.h"

#include <QCoreApplication>

namespace vx16t {

QString ViewText(std::string_view text)
{
    // The size is passed because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString HexText(ByteView bytes)
{
    return QString::fromStdString(GetHEXString(bytes));
}

QString HexNumber(unsigned value, int digits)
{
    // The width only pads: 0x1E with 4 digits gives "001E", while 0x123 with 2 stays "123".
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString RegisterText(ValueKind kind, std::uint16_t raw)
{
    if (const std::optional<std::string> text = ValueText(kind, raw))
        return QString::fromStdString(*text);
    if (kind == ValueKind::Temperature && static_cast<std::int16_t>(raw) == kNoReading)
        return {};
    return QCoreApplication::translate("values", "未知代码 %1").arg(raw);
}

} // namespace vx16t
