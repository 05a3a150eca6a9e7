/*
 * Tells whether a device can be opened now by trying it, then looking for locks that an open does
 * not notice. A refused open is sorted by its error into no permission, busy or failed. When the
 * port is busy, the holder comes from a lock if one names a process, otherwise from a walk over
 * the open descriptors under procDir. Lock files are matched by name, kernel locks by inode and
 * descriptors by device number, so each search needs a different part of what stat returned or of
 * the path.
 */
#include "serial/portprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vx16t {

namespace {

// Signal 0 delivers nothing and only checks that the process exists. EPERM means that it exists
// but belongs to another user, so it counts as alive.
bool isAlive(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

QString programName(const QString& procDir, qint64 pid)
{
    QFile comm(QStringLiteral("%1/%2/comm").arg(procDir).arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// A group without an entry in the group database is shown by its number.
QString groupName(gid_t gid)
{
    if (const group* entry = ::getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

// The name Qt Serial Port gives the lock file of the device it is handed: "LCK..pts_3" for
// /dev/pts/3, "LCK.._tmp_line" for /tmp/line.
QString serialPortLockFileName(const QString& path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    return QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The names a lock file of the device goes by: "LCK..ttyUSB0", and Qt's ("LCK..pts_3").
QStringList lockFileNames(const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    QStringList names;
    // Programs may lock under the link or under the real device, so both are tried: a by-id link
    // to ttyUSB0 gives a name for the link and "LCK..ttyUSB0". The canonical path is empty when
    // the device does not exist.
    for (const QString& path : {device, target}) {
        if (path.isEmpty())
            continue;
        names << QStringLiteral("LCK..") + QFileInfo(path).fileName();
        if (path.startsWith(QLatin1String("/dev/")))
            names << serialPortLockFileName(path);
    }
    names.removeDuplicates();
    return names;
}

// The PID in a lock file: text (possibly padded), or the old 4-byte binary form.
std::optional<qint64> pidOfLockFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.read(128);
    bool ok = false;
    // Text is tried first, because a short text such as "812" and a newline is also four bytes
    // long. Only content that does not parse as a number is read as binary, in this machine's byte
    // order.
    const qint64 pid = content.split('\n').value(0).trimmed().toLongLong(&ok);
    if (ok)
        return pid;
    if (content.size() == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary;
    }
    return std::nullopt;
}

std::optional<qint64> lockFileHolder(const QString& device, const QStringList& lockDirs)
{
    for (const QString& dir : lockDirs) {
        for (const QString& name : lockFileNames(device)) {
            const auto pid = pidOfLockFile(dir + QLatin1Char('/') + name);
            if (pid && isAlive(*pid)) // a stale lock file of a program gone holds nothing
                return pid;
        }
    }
    return std::nullopt;
}

} // namespace

bool RemoveStaleLockFiles(const QString& device, const QStringList& lockDirs)
{
    bool removed = false;
    // The removal stands left of the || so that it runs in each folder, even after one has
    // succeeded.
    for (const QString& dir : lockDirs)
        removed = QFile::remove(dir + QLatin1Char('/') + serialPortLockFileName(device)) || removed;
    return removed;
}

namespace {

// A flock or record lock on the device's inode, from procDir/locks:
// "1: FLOCK  ADVISORY  WRITE 812 00:05:1234 0 EOF" (device numbers hex, inode decimal).
std::optional<qint64> lockHolder(const struct stat& info, const QString& procDir)
{
    QFile locks(procDir + QStringLiteral("/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel names a locked file by the device of its file system and its inode, hence st_dev
    // here and not st_rdev.
    const QByteArray inode = QByteArray::number(static_cast<qulonglong>(info.st_ino));
    const QByteArray where =
        QByteArray::number(::major(info.st_dev), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(::minor(info.st_dev), 16).rightJustified(2, '0') + ':' + inode;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter ("1: -> FLOCK ...") holds nothing yet.
        if (fields.size() < 6 || fields.value(1) == "->")
            continue;
        if (fields[5] != where)
            continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        // A matching lock without a usable PID gives 0, not an empty result: the port is still
        // busy, and the holder has to be found another way.
        return ok && pid > 0 ? std::optional<qint64>(pid) : std::optional<qint64>(0);
    }
    return std::nullopt;
}

// The number of a pty slave (N of /dev/pts/N).
std::optional<unsigned> ptySlaveIndex(dev_t device)
{
    const unsigned deviceMajor = ::major(device);
    if (deviceMajor < kFirstPtySlaveMajor || deviceMajor > kLastPtySlaveMajor)
        return std::nullopt;
    // Each major covers 256 slaves: major 137 with minor 5 is /dev/pts/261.
    return (deviceMajor - kFirstPtySlaveMajor) * 256 + ::minor(device);
}

// Whether the process holds the master of pty slave `index`: a descriptor of ptmx whose fdinfo
// names it ("tty-index:\t3").
bool holdsPtyMaster(const QString& process, unsigned index)
{
    const QString fdDir = process + QStringLiteral("/fd");
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot);
    const QByteArray wanted = "tty-index:\t" + QByteArray::number(index);
    for (const QString& fd : fds) {
        // The link target is checked first, so that fdinfo is read only for descriptors of a pty
        // master.
        if (!QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd).endsWith(QLatin1String("ptmx")))
            continue;
        QFile info(process + QStringLiteral("/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.trimmed() == wanted)
                return true;
        }
    }
    return false;
}

// Builds the busy result. With no PID, or 0 from a lock that named none, it searches the open
// descriptors; if that finds nothing either, the state stays Busy with an empty holder.
PortStatus busy(std::optional<qint64> pid, const struct stat& info, const QString& procDir)
{
    PortStatus status;
    status.state = PortState::Busy;
    if (!pid || *pid <= 0)
        pid = DescriptorHolder(info.st_rdev, procDir, -1, Holders::Every);
    if (pid && *pid > 0) {
        status.holderPid = *pid;
        status.holder = programName(procDir, *pid);
    }
    return status;
}

} // namespace

// Walks the numeric folders under procDir and returns the first process that has the device open.
// Folders that this user may not read list no descriptors and so are passed over.
std::optional<qint64> DescriptorHolder(dev_t device, const QString& procDir, int ownDescriptor,
                                       Holders holders)
{
    const QString self = QString::number(::getpid());
    const QString own = QString::number(ownDescriptor);
    const std::optional<unsigned> pty = ptySlaveIndex(device);
    const QStringList pids = QDir(procDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        const QString process = procDir + QLatin1Char('/') + name;
        // Passes over the whole process, including its slave descriptors. For a device that is not
        // a pty slave, the holder choice makes no difference.
        if (holders == Holders::NotTheFarEnd && pty && holdsPtyMaster(process, *pty))
            continue;
        const QString fdDir = process + QStringLiteral("/fd");
        const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            // Only this one descriptor is left out; another one of this process on the same device
            // still counts. With -1 no name matches.
            if (name == self && fd == own)
                continue;
            struct stat other {};
            const QByteArray path = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
            // stat follows the descriptor's link to the open file, and comparing st_rdev finds the
            // device whatever path it was opened by.
            if (::stat(path.constData(), &other) == 0 && S_ISCHR(other.st_mode) &&
                other.st_rdev == device)
                return pid;
        }
    }
    return std::nullopt;
}

PortStatus ProbePort(const QString& device, const QStringList& lockDirs, const QString& procDir)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat info {};
    // Taken before the open, since a refused open still needs the owning group, the mode and the
    // device number.
    if (::stat(path.constData(), &info) != 0)
        return {PortState::Failed, {}, 0, {}, false, QString::fromLocal8Bit(std::strerror(errno))};

    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming this process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the calls below may change errno.
        const int error = errno;
        if (error == EACCES || error == EPERM) {
            PortStatus status;
            status.state = PortState::NoPermission;
            status.group = groupName(info.st_gid);
            // Both bits are needed, as the port is opened for reading and writing: mode 0660
            // passes, 0640 does not.
            status.groupMayOpen = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
            return status;
        }
        if (error == EBUSY) // TIOCEXCL: another program opened it for itself alone
            return busy(lockFileHolder(device, lockDirs), info, procDir);
        return {PortState::Failed, {}, 0, {}, false, QString::fromLocal8Bit(std::strerror(error))};
    }
    ::close(fd);

    // These locks are advisory, so the open succeeds despite them and they have to be looked up. A
    // kernel lock is asked for first; a lock file counts only while its process lives.
    if (const auto pid = lockHolder(info, procDir))
        return busy(pid, info, procDir);
    if (const auto pid = lockFileHolder(device, lockDirs))
        return busy(pid, info, procDir);
    return {};
}

} // namespace vx16t
