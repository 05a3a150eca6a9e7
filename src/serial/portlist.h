#pragma once
// The ports of this machine as one list, for the window, the scan and the command line: the
// system's serial ports (QSerialPortInfo), the links in /dev/serial/by-id (each link an adapter,
// whatever it points at) and the [Ports] entries. Each port keeps its number (COMn, what is saved
// and what the command line accepts) and shows what the system knows of its adapter and whether
// this user can open it now.
//
// Numbers: a [Ports] entry always wins; otherwise a device takes its default number (COM1-16
// ttyUSB0-15, COM17-32 ttyACM0-15, COM33-64 ttyS0-31) and a by-id link the number of the device it
// points at; a device outside the defaults, or whose default number a [Ports] entry took, takes
// the first free number from COM65 (and keeps it while it stays, for as long as the map lives).

#include "serial/portmap.h"
#include "serial/portprobe.h"
#include "serial/portstate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vx16t {

struct PortEntry {
    int number = 0;      // the port is COMn
    QString device;      // the path shown and opened: a [Ports] value or the system's device
    QString byId;        // the /dev/serial/by-id link that names the adapter; empty when none
    QString description; // what the system says of the adapter, empty when it says nothing
    QString manufacturer;
    QString serialNumber;
    quint16 vid = 0; // USB vendor and product; 0 when not a USB adapter or unknown
    quint16 pid = 0;
    PortState state = PortState::Free;
    QString holder; // Busy: the holding program's name; empty when it cannot be found
    qint64 holderPid = 0;
    QString group;             // NoPermission: the group that owns the device
    bool groupMayOpen = false; // the group has read and write access to it
    QString error;             // Failed: the system's reason
};

// What the system's own serial port list says of one port.
struct SystemPort {
    QString device; // /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vid = 0;
    quint16 pid = 0;
};

// QSerialPortInfo::availablePorts().
QList<SystemPort> SystemSerialPorts();

inline constexpr auto kSystemByIdDir = "/dev/serial/by-id";

// Where the list comes from. The defaults are this machine's; tests give a directory of their own
// links and their own system list.
struct PortListSources {
    PortMap map; // [Ports] entries; the numbers given beyond the defaults are recorded in it
    QString byIdDir = QString::fromLatin1(kSystemByIdDir);
    std::function<QList<SystemPort>()> systemPorts = SystemSerialPorts;
    QStringList lockDirs = SystemLockDirs();
    QString procDir = QStringLiteral("/proc");
    QString devDir = QStringLiteral("/dev"); // watched for devices that come and go
};

// The ports that exist now, ascending by number, each probed once (a non-blocking open and
// close, kept for no longer). A path that does not exist is not listed; a [Ports] entry with an
// empty device takes the default device of its number out of the list.
QList<PortEntry> ListPorts(const PortListSources& sources);

// The device that port n opens now, as the list numbers the ports (nothing is opened to find
// it): for a port name given on the command line. Empty when port n has no device.
QString DeviceOfPort(const PortListSources& sources, int number);

// The device behind a port as a user names it (--port, a plant's line): COMn (any case) as the
// port list numbers the ports, through the port map of the desktop tool's settings file shared by
// every program; anything else (a device path, a gateway's address) as it stands. Empty when no
// device has that number.
QString ResolvePortName(const QString& port);

// What keeps a port apart from the others when its number changes: its by-id link, or else its
// device.
QString PortIdentity(const PortEntry& entry);

// "usb-FTDI_FT232R_USB_UART_A10K1S2X-if00-port0" for a by-id link, else the description,
// manufacturer and serial number that are known, with ", " between them.
QString AdapterText(const PortEntry& entry);
// "1a86:7523"; empty when unknown.
QString VidPidText(const PortEntry& entry);
// "空闲", "占用 (minicom, PID 812)", "无权限 (dialout 组)", "打不开 (reason)", "网络: Modbus TCP
// 网关".
QString PortStateText(const PortEntry& entry);
// "free", "busy", "no-permission", "failed", "network": for machine-readable output.
QString PortStateName(PortState state);
// One line for a list: "COM1  /dev/ttyUSB0  usb-FTDI_...  0403:6001", then the state when the
// port is not free.
QString PortEntryText(const PortEntry& entry);

enum class MessageStyle {
    Window,
    CommandLine,
};
// What to tell a user who may not open these ports: each device, the group that owns it and the
// fix (join the group, then log in again), in the running language, one text for the window and
// the command line alike. Empty when none is denied.
QString NoPermissionMessage(const QList<PortEntry>& entries, MessageStyle style);
// Ports exist, none of them opens now (a gateway may), and some because this user may not open
// them.
bool NoneMayBeOpened(const QList<PortEntry>& entries);

} // namespace vx16t
