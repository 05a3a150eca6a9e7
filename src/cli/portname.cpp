#include "cli.h"
#include "portmap.h"

#include <QRegularExpression>

namespace vx16t::cli {

QString ResolvePort(const QString& port)
{
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(port);
    if (!match.hasMatch())
        return port;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? PortMap::fromSettings().device(number) : QString();
}

} // namespace vx16t::cli
