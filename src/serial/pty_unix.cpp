/*
 * Resolves the path to its real device, then recognises a pty slave by its /dev/pts/ name or,
 * failing that, by its device major.
 */
#include "pty.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vx16t {

namespace {

// Linux gives the slaves of /dev/ptmx the character majors 136 to 143.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

} // namespace

bool isPseudoTerminal(const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath(); // follows links
    // Empty when the path does not exist or its link dangles.
    if (target.isEmpty())
        return false;
    if (target.startsWith(QLatin1String("/dev/pts/")))
        return true;
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    // Meaningful only after the S_ISCHR check: block devices number their majors separately.
    const unsigned deviceMajor = ::major(info.st_rdev);
    return deviceMajor >= kFirstPtySlaveMajor && deviceMajor <= kLastPtySlaveMajor;
}

} // namespace vx16t
