#pragma once
// Whether this user can open a device now, and if not, why: one non-blocking open and close
// (O_RDWR | O_NOCTTY | O_NONBLOCK), nothing kept. Busy: the open is refused as exclusive, a live
// process holds a lock file (LCK..ttyUSB0 in one of lockDirs) or a flock on it; the holder is
// found through the lock, else through the open descriptors under procDir. One implementation
// per platform, chosen by CMake.

#include "serial/portstate.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace vx16t {

struct PortStatus {
    PortState state = PortState::Free;
    QString holder; // the program's name (procDir/PID/comm)
    qint64 holderPid = 0;
    QString group;
    bool groupMayOpen = false;
    QString error;
};

PortStatus ProbePort(const QString& device, const QStringList& lockDirs, const QString& procDir);

// The folders where serial programs keep their lock files.
inline QStringList SystemLockDirs()
{
    return {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")};
}

// Removes the lock file that Qt Serial Port keeps for `device` (the name it was handed) in
// lockDirs. Only for a caller that holds the device and found no other process with it open
// (DeviceLock::openedByNoOtherProcess), which makes it stale: left by a program that was killed,
// whose PID now belongs to another process. True when one was removed.
bool RemoveStaleLockFiles(const QString& device, const QStringList& lockDirs);

// Linux gives the slaves of /dev/ptmx the character majors 136 to 143.
inline constexpr unsigned kFirstPtySlaveMajor = 136;
inline constexpr unsigned kLastPtySlaveMajor = 143;

// Which descriptors DescriptorHolder counts. NotTheFarEnd: not those of a process that holds a
// pseudo-terminal's master as well, which keeps its slave open only so that its end does not
// see a hang-up (the simulated module, a terminal emulator); it is the line's far end, not a
// program that uses the port.
enum class Holders { Every, NotTheFarEnd };

// The first process with a descriptor open on the character device `device` (st_rdev), found
// under procDir; this process's own descriptor `ownDescriptor` does not count (-1: every one
// does). Reads only what this user may see. POSIX systems with a /proc only.
std::optional<qint64> DescriptorHolder(dev_t device, const QString& procDir, int ownDescriptor,
                                       Holders holders);

} // namespace vx16t
