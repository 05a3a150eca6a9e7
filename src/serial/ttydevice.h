#pragma once
// What the system tells about a terminal device: whether it is a pseudo-terminal, whether another
// program holds it, whether it is still there, and which line settings its driver kept.

#include <QString>
#include <optional>

namespace vx16t {

// Where the system keeps a device given by name: a bare name ("ttyUSB0") is looked up under /dev
// as QSerialPort does; a path is taken as it is.
QString deviceLocation(const QString& device);

// A pty slave, or a link to one. Such a device has no modem lines and keeps no parity, so those
// settings may fail on it without failing the open.
bool isPseudoTerminal(const QString& device);

// Holds a device for this process with an exclusive lock on the device itself (flock on a
// descriptor of its own), so that two names of one device (a link and its target) exclude each
// other, root included. A device that another live program keeps exclusive (TIOCEXCL) is busy
// too, also for root; the flag left by a program gone, with no process holding the device, is
// cleared. Taken before the port itself is opened and given up after it is closed: a
// refused opener then never touches the holder's exclusive flag.
class DeviceLock {
public:
    enum class Result { Held, Busy, Missing, Refused };

    DeviceLock() = default;
    ~DeviceLock() { release(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Held, or why not; the system's reason in reason for Refused.
    Result acquire(const QString& device, QString* reason);
    void release();
    // Whether the device is still there: its name leads to the same device and the driver reports
    // no hang-up (adapter unplugged, pty peer closed). Another reader of the device, which makes a
    // read of ours come back empty, leaves it there.
    bool stillThere() const;
    // Whether no other process has the device open (the far end of a pseudo-terminal aside):
    // then a lock file that names it is stale, whatever process its PID names now. False when
    // the system cannot tell.
    bool openedByNoOtherProcess() const;

    // The settings the driver holds now, for checking what it kept of those asked for.
    struct DriverSettings {
        qint32 rate = 0;
        int dataBits = 0;
        int stopBits = 0;
        char parity = 'N'; // N, E, O, M, S
    };
    std::optional<DriverSettings> driverSettings() const;

private:
    int m_fd = -1;
    QString m_device;
};

} // namespace vx16t
