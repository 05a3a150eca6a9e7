#include "settingsfile.h"

namespace vx16t::settings {

QString Key(const char* section, const char* key)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(key);
}

QSettings Open(const QString& application)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, application, application);
}

} // namespace vx16t::settings
