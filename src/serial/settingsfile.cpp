#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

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

// Qt keeps the files it has read in a cache of its own and reports a format error only to the
// first QSettings that read one (the port map reads the file before the window), so the file is
// judged afresh through a copy.
bool Readable(const QSettings& settings)
{
    if (settings.status() != QSettings::NoError)
        return false;
    QFile file(settings.fileName());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(file.readAll()) != file.size())
        return true; // nothing to judge by: the file itself read fine
    copy.close();
    return QSettings(copy.fileName(), QSettings::IniFormat).status() == QSettings::NoError;
}

} // namespace vx16t::settings
