/*
 * Resolves a path or web address into a URL, with relative paths taken from the given directory or
 * else the current one, and opens nothing if that is invalid.
 */
#include "ui/ModOpenFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace vx16t::ModOpenFile {

void ShellOpen(const QString& target, const QString& directory, std::int32_t showMode)
{
    Q_UNUSED(showMode);
    const QString workingDirectory = directory.isEmpty() ? QDir::currentPath() : directory;
    const QUrl url = QUrl::fromUserInput(target.trimmed(), workingDirectory, QUrl::AssumeLocalFile);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace vx16t::ModOpenFile
