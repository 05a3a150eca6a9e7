/*
 * Writes and reads port names. The reader of list entries cuts off the first word and leaves the
 * checking to the strict parser, so both accept the same names.
 */
#include "serial/portname.h"

namespace vx16t {

namespace {
constexpr QStringView kPrefix = u"COM";
} // namespace

QString PortName(int port)
{
    return kPrefix.toString() + QString::number(port);
}

std::optional<int> ParsePortName(QStringView text)
{
    if (!text.startsWith(kPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = text.mid(kPrefix.size());
    if (digits.isEmpty())
        return std::nullopt;
    // toInt alone would take a sign, as in "COM+5".
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Digits too long for an int fail here.
    bool ok = false;
    const int port = digits.toInt(&ok);
    if (!ok || port <= 0)
        return std::nullopt;
    return port;
}

int PortNumberOfEntry(QStringView entry)
{
    qsizetype end = 0;
    while (end < entry.size() && !entry[end].isSpace())
        ++end;
    return ParsePortName(entry.first(end)).value_or(0);
}

} // namespace vx16t
