/*
 * Trims system messages for use inside a sentence, and latches the loss of a transport.
 */
#include "serial/linetransport.h"

namespace vx16t {

QString systemText(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back() == QChar(0x3002) ||
                               text.back().isSpace()))
        text.chop(1);
    return text;
}

void LineTransport::lose()
{
    if (m_lost)
        return;
    // Set before the callback, so that a lose() from within it returns at once.
    m_lost = true;
    if (m_whenLost)
        m_whenLost();
}

} // namespace vx16t
