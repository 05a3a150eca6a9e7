/*
 * Builds the numbered list of serial ports and network lines, and turns entries into text.
 * numberedPorts() merges the [Ports] settings, the system's ports and the by-id links, in that
 * order, using the canonical path to recognise one device under several names; NumberPorts() then
 * settles the numbers, which are written back to the port map. ListPorts() adds a probe of the
 * serial devices, while DeviceOfPort() needs only the numbering and reads its answer from the map
 * afterwards. The text functions work on finished entries and touch no device.
 */
#include "serial/portlist.h"

#include "serial/line.h"
#include "serial/portmap_defaults.h"
#include "serial/portname.h"
#include "serial/portnumbering.h"
#include "serial/portprobe.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>

namespace vx16t {

namespace {

// A port while it is being collected. Candidates keep their order of discovery until the numbers
// are copied back, since byCanonical and the numbering both refer to them by index.
struct Candidate {
    QString canonical; // the device behind all links: what two names of one port share
    PortEntry entry;
};

// Empty when nothing is there. Windows' device namespace (\\.\COM5) is no file to resolve.
QString canonicalOf(const QString& path)
{
    if (Line::isNetworkName(path))
        return path.trimmed().toLower(); // a gateway's address is no file
    if (path.startsWith(QLatin1String(R"(\\.\)")))
        return path.toUpper();
    // Links are followed to the real device; a path that does not exist gives an empty string,
    // which callers take as "not there".
    return QFileInfo(path).canonicalFilePath();
}

void takeSystemInfo(PortEntry& entry, const SystemPort& port)
{
    entry.description = port.description;
    entry.manufacturer = port.manufacturer;
    entry.serialNumber = port.serialNumber;
    entry.vid = port.vid;
    entry.pid = port.pid;
}

// The path the serial library opens for a number handed out here: the by-id link, so that an
// adapter that came back under another ttyUSB number is still the one opened.
QString openPath(const PortEntry& entry)
{
    return entry.byId.isEmpty() ? entry.device : entry.byId;
}

} // namespace

QList<SystemPort> SystemSerialPorts()
{
    QList<SystemPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        // An id the system does not know becomes 0; VidPidText() shows nothing when both are 0.
        ports.append({info.systemLocation(), info.description(), info.manufacturer(),
                      info.serialNumber(),
                      info.hasVendorIdentifier() ? info.vendorIdentifier() : quint16(0),
                      info.hasProductIdentifier() ? info.productIdentifier() : quint16(0)});
    }
    return ports;
}

namespace {

// The ports with their numbers, not yet probed.
QList<PortEntry> numberedPorts(const PortListSources& sources)
{
    QList<Candidate> found;
    QHash<QString, qsizetype> byCanonical; // index into found
    QSet<int> reserved;                    // numbers of [Ports] entries
    QSet<QString> outOfUse;

    // [Ports] first: its numbers win, and an empty entry takes its default device out of use.
    const QMap<int, QString> entries = sources.map.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Reserved before the checks below, so that the number of an entry whose device is absent,
        // hidden or a duplicate is still passed to NumberPorts() as taken.
        reserved.insert(it.key());
        if (it.value().isEmpty()) {
            // If the default device is not present there is nothing to hide, and its empty
            // canonical path must not get into the set.
            const QString hidden = canonicalOf(defaultPortDevice(it.key()));
            if (!hidden.isEmpty())
                outOfUse.insert(hidden);
            continue;
        }
        const QString canonical = canonicalOf(it.value());
        // The map runs in ascending order, so the lowest number wins: if 3 and 7 name one device
        // through different links, it is listed as 3, and 7 lists nothing but stays reserved.
        if (canonical.isEmpty() || byCanonical.contains(canonical))
            continue;
        PortEntry entry;
        entry.number = it.key();
        entry.device = it.value();
        byCanonical.insert(canonical, found.size());
        found.append({canonical, entry});
    }

    // Finds the entry of a device or appends a new one; null when the device is absent or out of
    // use. The pointer goes into found and may dangle after the next append, so callers must use
    // it at once.
    auto add = [&](const QString& device, const QString& canonical) -> PortEntry* {
        if (canonical.isEmpty())
            return nullptr;
        // Looked up before outOfUse on purpose: a device that one [Ports] entry names stays listed
        // even when the empty entry of another number takes it out of use as a default.
        if (const auto at = byCanonical.constFind(canonical); at != byCanonical.cend())
            return &found[*at].entry;
        if (outOfUse.contains(canonical))
            return nullptr;
        PortEntry entry;
        entry.device = device;
        byCanonical.insert(canonical, found.size());
        found.append({canonical, entry});
        return &found.back().entry;
    };

    const QList<SystemPort> system =
        sources.systemPorts ? sources.systemPorts() : QList<SystemPort>{};
    for (const SystemPort& port : system) {
        // A port already known from [Ports] keeps its number and its device name as written there;
        // only the adapter's details are filled in.
        if (PortEntry* entry = add(port.device, canonicalOf(port.device)))
            takeSystemInfo(*entry, port);
    }

    // Every link counts as an adapter, whatever it points at; sorted, so that of two links to one
    // device the same one names it each time.
    const QDir byId(sources.byIdDir);
    // QDir::System is needed because the links point at device files, which QDir leaves out
    // otherwise.
    const QStringList links =
        byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : links) {
        const QString link = byId.filePath(name);
        const QString canonical = canonicalOf(link);
        // A device the system did not report is listed here under its real path, not the link's. A
        // dangling link has an empty canonical path and adds nothing.
        if (PortEntry* entry = add(canonical, canonical); entry && entry->byId.isEmpty())
            entry->byId = link;
    }

    // Built in the same order as found, because the numbers are copied back by index below;
    // nothing may reorder either list in between.
    QList<NumberedDevice> numbered;
    numbered.reserve(found.size());
    for (const Candidate& c : found)
        numbered.append({c.canonical, openPath(c.entry), c.entry.number});
    // The devices listed earlier go in and the updated list is stored in the map, so even a mere
    // listing changes the map behind the const sources.
    sources.map.setListedDevices(NumberPorts(numbered, reserved, sources.map.listedDevices()));
    for (qsizetype i = 0; i < found.size(); ++i)
        found[i].entry.number = numbered[i].number;

    QList<PortEntry> ports;
    ports.reserve(found.size());
    for (const Candidate& c : found)
        ports.append(c.entry);
    // Until here the order is that of discovery: [Ports], system ports, then by-id links.
    std::sort(ports.begin(), ports.end(),
              [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
    return ports;
}

} // namespace

QList<PortEntry> ListPorts(const PortListSources& sources)
{
    QList<PortEntry> ports = numberedPorts(sources);
    for (PortEntry& entry : ports) {
        // A network line has no device file or lock to examine, so it gets its state without a
        // probe and no connection is tried.
        if (Line::isNetworkName(entry.device)) {
            entry.state = PortState::Network;
            continue;
        }
        const PortStatus status = ProbePort(entry.device, sources.lockDirs, sources.procDir);
        entry.state = status.state;
        entry.holder = status.holder;
        entry.holderPid = status.holderPid;
        entry.group = status.group;
        entry.groupMayOpen = status.groupMayOpen;
        entry.error = status.error;
    }
    return ports;
}

// Anything that does not parse as a port name, such as a device path or a network line, is
// returned unchanged. For a port name the settings are read anew and the ports numbered, but not
// probed.
QString ResolvePortName(const QString& port)
{
    const auto number = ParsePortName(port);
    if (!number)
        return port;
    QSettings file = settings::Open(QString::fromLatin1(settings::kDesktopTool));
    PortListSources sources;
    sources.map = PortMap::fromSettings(file);
    return DeviceOfPort(sources, *number);
}

QString DeviceOfPort(const PortListSources& sources, int number)
{
    // Must run before the lookup; the returned list is not needed, only what it leaves in the map.
    numberedPorts(sources); // records the numbers beyond the defaults in the map
    return sources.map.device(number);
}

// The by-id link stays with the adapter when its ttyUSB number changes. Without one the device
// path has to do, and that can name another adapter after replugging.
QString PortIdentity(const PortEntry& entry)
{
    return entry.byId.isEmpty() ? entry.device : entry.byId;
}

// The by-id file name is preferred. Otherwise the known details are joined without repeats:
// description "USB Serial", manufacturer "USB Serial" and serial number "A1" give "USB Serial,
// A1".
QString AdapterText(const PortEntry& entry)
{
    if (!entry.byId.isEmpty())
        return QFileInfo(entry.byId).fileName();
    QStringList known;
    for (const QString& part : {entry.description, entry.manufacturer, entry.serialNumber}) {
        if (!part.isEmpty() && !known.contains(part))
            known << part;
    }
    return known.join(QStringLiteral(", "));
}

// Four lower-case hex digits each: 0x1a and 0x2b give "001a:002b". Only when both ids are 0 is the
// text empty.
QString VidPidText(const PortEntry& entry)
{
    if (entry.vid == 0 && entry.pid == 0)
        return {};
    return QStringLiteral("%1:%2")
        .arg(entry.vid, 4, 16, QLatin1Char('0'))
        .arg(entry.pid, 4, 16, QLatin1Char('0'));
}

QString PortStateText(const PortEntry& entry)
{
    switch (entry.state) {
    case PortState::Free:
        return QCoreApplication::translate("ports", "空闲");
    case PortState::Busy:
        // The holder's name may be unknown although its PID is not; "?" then stands in for it.
        // Without a PID only the bare state is shown.
        if (entry.holderPid > 0)
            return QCoreApplication::translate("ports", "占用 (%1, PID %2)")
                .arg(entry.holder.isEmpty() ? QStringLiteral("?") : entry.holder)
                .arg(entry.holderPid);
        return QCoreApplication::translate("ports", "占用");
    case PortState::NoPermission:
        return entry.group.isEmpty()
                   ? QCoreApplication::translate("ports", "无权限")
                   : QCoreApplication::translate("ports", "无权限 (%1 组)").arg(entry.group);
    case PortState::Failed:
        return QCoreApplication::translate("ports", "打不开 (%1)").arg(entry.error);
    case PortState::Network:
        return Line::isModbusTcpName(entry.device)
                   ? QCoreApplication::translate("ports", "网络: Modbus TCP 网关")
                   : QCoreApplication::translate("ports", "网络: 透明传输网关");
    }
    return {};
}

QString PortStateName(PortState state)
{
    // These words are not translated, unlike PortStateText(), so they stay the same in any
    // interface language. There is no default case, which lets compilers warn when a new state is
    // not handled.
    switch (state) {
    case PortState::Free:
        return QStringLiteral("free");
    case PortState::Busy:
        return QStringLiteral("busy");
    case PortState::NoPermission:
        return QStringLiteral("no-permission");
    case PortState::Failed:
        return QStringLiteral("failed");
    case PortState::Network:
        return QStringLiteral("network");
    }
    return {};
}

// Empty parts are left out, so the number of columns varies; a free port shows no state.
QString PortEntryText(const PortEntry& entry)
{
    QStringList parts{PortName(entry.number), entry.device};
    for (const QString& part : {AdapterText(entry), VidPidText(entry)}) {
        if (!part.isEmpty())
            parts << part;
    }
    if (entry.state != PortState::Free)
        parts << PortStateText(entry);
    return parts.join(QStringLiteral("  "));
}

QString NoPermissionMessage(const QList<PortEntry>& entries, MessageStyle)
{
    QStringList devices;
    QStringList groups;   // that would let the user in
    QStringList withheld; // devices whose group may not open them either
    for (const PortEntry& entry : entries) {
        if (entry.state != PortState::NoPermission)
            continue;
        devices
            << QCoreApplication::translate("ports", "%1 (%2 组)").arg(entry.device, entry.group);
        // Joining the group would not help for such a device, so it adds no group to the command.
        // The group can still appear there because of another device that it does open.
        if (!entry.groupMayOpen)
            withheld << entry.device;
        else if (!groups.contains(entry.group))
            groups << entry.group;
    }
    if (devices.isEmpty())
        return {};

    const QString comma = QStringLiteral(", ");
    QString message =
        QCoreApplication::translate("ports", "没有权限打开串口: %1。").arg(devices.join(comma));
    if (!groups.isEmpty()) {
        // usermod takes its groups separated by commas without blanks, hence a join of its own:
        // "a,b" in the command, "a, b" in the sentence.
        const QString command =
            QStringLiteral("sudo usermod -aG %1 $USER").arg(groups.join(QLatin1Char(',')));
        message +=
            QCoreApplication::translate("ports", "\n请把当前用户加入 %1 组: %2，然后重新登录。")
                .arg(groups.join(comma), command);
    }
    // Both pieces of advice can appear in one message, when some devices need only the group and
    // others need their permissions changed.
    if (!withheld.isEmpty())
        message += QCoreApplication::translate(
                       "ports", "\n%1 的组也无读写权限，请管理员修改设备权限 (udev 规则)。")
                       .arg(withheld.join(comma));
    return message;
}

// Busy and failed ports do not decide it: one busy and one without permission give true, one free
// and one without permission give false. An empty list gives false, as nothing was denied.
bool NoneMayBeOpened(const QList<PortEntry>& entries)
{
    const auto is = [](PortState state) {
        return [state](const PortEntry& e) {
            return e.state == state;
        };
    };
    return std::none_of(entries.cbegin(), entries.cend(), is(PortState::Free)) &&
           std::none_of(entries.cbegin(), entries.cend(), is(PortState::Network)) &&
           std::any_of(entries.cbegin(), entries.cend(), is(PortState::NoPermission));
}

} // namespace vx16t
