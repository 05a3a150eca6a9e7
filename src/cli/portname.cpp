#include "cli.h"

#include <QRegularExpression>

namespace vx16t::cli {

QString ResolvePort(const QString& port)
{
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    if (comName.match(port).hasMatch())
        return {}; // the port map arrives with the serial layer
    return port;
}

} // namespace vx16t::cli
