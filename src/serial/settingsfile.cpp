#include "settingsfile.h"

#include <QCoreApplication>

namespace vx16t::settings {

QString Key(const char* section, const char* key)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(key);
}

QSettings Open(const QString& application)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, application, application);
}

QSettings OpenOwn()
{
    const QString application = QCoreApplication::applicationName();
    return Open(application.isEmpty() ? QString::fromLatin1(kDesktopTool) : application);
}

} // namespace vx16t::settings
