#include "linelog/linelog.h"

#include <algorithm>

namespace vx16t {

// Warnings and above only unless the rules say otherwise: the debug entries are off.
Q_LOGGING_CATEGORY(lcLine, "vx16t.line", QtWarningMsg)

namespace {

// Milliseconds with three decimals, to the microsecond; neither the clock nor a span is below 0.
QString millisText(std::chrono::microseconds time)
{
    const qint64 us = std::max<qint64>(0, time.count());
    return QStringLiteral("%1.%2 ms").arg(us / 1000).arg(us % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

QString LineLogClock()
{
    return millisText(std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()));
}

QString LineLogSpan(std::chrono::microseconds span)
{
    return QLatin1Char('+') + millisText(span);
}

QString LineLogFrame(ByteView frame)
{
    const QString bytes = QStringLiteral("(%1 bytes)").arg(frame.size());
    return frame.empty() ? bytes
                         : QString::fromStdString(GetHEXString(frame)) + QLatin1Char(' ') + bytes;
}

} // namespace vx16t
