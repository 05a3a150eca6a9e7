// The port list: the numbering rules, by-id links made in a directory of the test's own that point
// at pseudo-terminals, what the system says of an adapter, and the states busy and no permission
// as a probe finds them.

#include "ptypeer.h"
#include "serial/portlist.h"
#include "serial/portnumbering.h"
#include "serial/portwatcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

// Runs the port listing, numbering, probing and watching code against conditions the tests make
// for themselves. Each test starts in a fresh directory from init(), plugs in pseudo-terminals
// through link(), and hands the result of sources() to ListPorts(), DeviceOfPort() or a
// PortWatcher. The map inside those sources remembers numbers between listings, so a test about
// lasting numbers must keep one PortListSources, while a second call of sources() starts afresh.
// Permission cases need root, because they change a device's owner and then list in a forked child
// that has become an unprivileged user.
constexpr auto kNeedsRoot = "needs root to become another user";

// "/dev/ttyUSB3" or "/dev/ttyUSB3=5" (a [Ports] number), or "path@identity" for a device whose
// identity differs from its path.
NumberedDevice deviceOf(const QString& row)
{
    NumberedDevice d;
    QString rest = row;
    // The number is cut off before the identity is looked for, so neither part ends up in the
    // other. "/dev/pts/3=65" gives number 65 with "/dev/pts/3" as both device and identity;
    // without "=", the number keeps the default of NumberedDevice.
    if (const qsizetype eq = rest.indexOf(QLatin1Char('=')); eq >= 0) {
        d.number = rest.mid(eq + 1).toInt();
        rest.truncate(eq);
    }
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    d.device = at >= 0 ? rest.left(at) : rest;
    d.identity = at >= 0 ? rest.mid(at + 1) : rest;
    return d;
}

QString ownProgramName()
{
    // The kernel keeps the name of the running process here with a newline after it, hence the
    // trimming. It cuts names to 15 characters, so this is a better value to compare a reported
    // holder with than the path of the executable.
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                          : QString();
}

} // namespace

class tst_PortList : public QObject {
    Q_OBJECT

private:
    // Replaced by init() for every test; destroying the old object deletes its directory with the
    // links and lock files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_byId;
    QString m_locks;

    // Describes a machine that has only what the test put there. The given system ports stand in
    // for those of the real machine, and lock files are looked for only in m_locks. The map has no
    // [Ports] entry until a test calls setDevice() on it.
    PortListSources sources(QList<SystemPort> system = {}) const
    {
        PortListSources s;
        s.byIdDir = m_byId;
        s.lockDirs = {m_locks};
        s.systemPorts = [system] {
            return system;
        };
        return s;
    }
    // QFile::link() does not overwrite, so an old link of that name is removed first; this lets a
    // test point a name at another device. The target need not exist. An empty result means that
    // the link could not be made.
    QString link(const QString& name, const QString& target) const
    {
        const QString path = m_byId + QLatin1Char('/') + name;
        QFile::remove(path);
        return QFile::link(target, path) ? path : QString();
    }

    // Lists the ports as the user nobody (uid 65534), in a child process: one line per port
    // ("state|holder PID|holder|group"), then whether none may be opened, then the message. Needs
    // root (kNeedsRoot).
    QStringList listAsNobody() const
    {
        // The user the child becomes must get through the test's directories.
        for (const QString& dir : {m_dir->path(), m_byId, m_locks})
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
        // Made before the fork, so that the child lists from the same links and lock files as the
        // test that called.
        const PortListSources s = sources();
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return {QStringLiteral("no pipe")};
        // When fork() fails, the parent path below still ends properly: with the write end closed
        // the read finds the end at once, and the negative PID is caught in the last check.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            // The order matters: once setuid() has given up root, the groups can no longer be
            // changed. The supplementary groups are dropped too, since one inherited from root
            // might open the device and hide the refusal under test.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            // Runs with the rights of nobody, so the probe meets the real permission checks, which
            // root would pass.
            const QList<PortEntry> ports = ListPorts(s);
            QByteArray report;
            for (const PortEntry& e : ports)
                report += QStringLiteral("%1|%2|%3|%4\n")
                              .arg(PortStateName(e.state),
                                   e.holderPid ? QString::number(e.holderPid) : QString(), e.holder,
                                   e.group)
                              .toUtf8();
            report += NoneMayBeOpened(ports) ? "none may be opened\n" : "some may be opened\n";
            report += NoPermissionMessage(ports, MessageStyle::Window).toUtf8();
            // The child leaves by _exit() and never returns into the test runner, where it would
            // run the remaining tests a second time. _exit() also skips exit handlers and the
            // flushing of output buffers copied from the parent. Code 4 tells of a short write,
            // code 3 above of a failed change of user.
            const ssize_t written =
                ::write(pipeFds[1], report.constData(), std::size_t(report.size()));
            ::_exit(written == report.size() ? 0 : 4);
        }
        ::close(pipeFds[1]);
        // The parent's copy of the write end had to be closed first, or read() would never report
        // the end. Reading everything before waitpid() also keeps a child with a long report from
        // blocking on a full pipe while the parent waits for it.
        QByteArray report;
        char buffer[1024];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, n);
        ::close(pipeFds[0]);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return {QStringLiteral("the child failed")};
        return QString::fromUtf8(report).split(QLatin1Char('\n'));
    }

private slots:
    // Called by Qt Test before every test function and every data row. If a check fails here, the
    // test itself is not run.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_byId = m_dir->filePath(QStringLiteral("by-id"));
        m_locks = m_dir->filePath(QStringLiteral("lock"));
        QVERIFY(QDir().mkpath(m_byId) && QDir().mkpath(m_locks));
    }

    // The default ranges, checked at both ends: ttyUSB0 to 15 are n + 1 (1 to 16), ttyACM0 to 15
    // are n + 17 (17 to 32), ttyS0 to 31 are n + 33 (33 to 64). Everything else is numbered from
    // 65 up. The expected numbers stand in the order of the devices given, not in rising order.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QList<int>>("reserved");
        QTest::addColumn<QStringList>("before"); // "66=identity"
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("ttyUSB0 is COM1")
            << QStringList{"/dev/ttyUSB0"} << QList<int>{} << QStringList{} << QList<int>{1};
        QTest::newRow("ttyUSB15 is COM16")
            << QStringList{"/dev/ttyUSB15"} << QList<int>{} << QStringList{} << QList<int>{16};
        QTest::newRow("ttyACM0 is COM17")
            << QStringList{"/dev/ttyACM0"} << QList<int>{} << QStringList{} << QList<int>{17};
        QTest::newRow("ttyACM15 is COM32")
            << QStringList{"/dev/ttyACM15"} << QList<int>{} << QStringList{} << QList<int>{32};
        QTest::newRow("ttyS0 is COM33")
            << QStringList{"/dev/ttyS0"} << QList<int>{} << QStringList{} << QList<int>{33};
        QTest::newRow("ttyS31 is COM64")
            << QStringList{"/dev/ttyS31"} << QList<int>{} << QStringList{} << QList<int>{64};
        // The default comes from the device path, 3 + 1 = 4; the identity after "@" has no say in
        // it.
        QTest::newRow("a by-id link takes its device's number")
            << QStringList{"/dev/ttyUSB3@/dev/serial/by-id/usb-FTDI_A1-if00-port0"} << QList<int>{}
            << QStringList{} << QList<int>{4};
        QTest::newRow("ttyUSB16 is beyond")
            << QStringList{"/dev/ttyUSB16"} << QList<int>{} << QStringList{} << QList<int>{65};
        QTest::newRow("ttyS32 is beyond")
            << QStringList{"/dev/ttyS32"} << QList<int>{} << QStringList{} << QList<int>{65};
        QTest::newRow("a pty is beyond")
            << QStringList{"/dev/pts/3"} << QList<int>{} << QStringList{} << QList<int>{65};
        // A leading zero or a sign does not count as a device number, so both go beyond 64. They
        // are numbered by identity, and "+" sorts before "0": ttyUSB+1 gets 65 and ttyUSB01 gets
        // 66.
        QTest::newRow("not a device number") << QStringList{"/dev/ttyUSB01", "/dev/ttyUSB+1"}
                                             << QList<int>{} << QStringList{} << QList<int>{66, 65};
        // Given as b, c, a but numbered by identity: a gets 65, b gets 66 and c gets 67, although
        // the device paths would sort differently.
        QTest::newRow("beyond in the order of identities")
            << QStringList{"/dev/pts/7@by-id/usb-b", "/dev/pts/3@by-id/usb-c",
                           "/dev/pts/9@by-id/usb-a"}
            << QList<int>{} << QStringList{} << QList<int>{66, 67, 65};
        // The device whose default was taken by an entry is not refused: ttyUSB0 loses 1 to the
        // entry and moves to 65.
        QTest::newRow("a [Ports] number wins")
            << QStringList{"/dev/pts/3=1", "/dev/ttyUSB0"} << QList<int>{1} << QStringList{}
            << QList<int>{1, 65};
        QTest::newRow("[Ports] beyond the defaults")
            << QStringList{"/dev/pts/3=65", "/dev/pts/4"} << QList<int>{65} << QStringList{}
            << QList<int>{65, 66};
        // No device here holds 1 or 65, yet neither is given out. ttyUSB0 therefore loses its
        // default and goes beyond, where "/dev/pts/4" sorts before it: 66 for the pty, 67 for
        // ttyUSB0.
        QTest::newRow("a number reserved by [Ports] stays free")
            << QStringList{"/dev/ttyUSB0", "/dev/pts/4"} << QList<int>{1, 65} << QStringList{}
            << QList<int>{67, 66};
        QTest::newRow("keeps its number from last time")
            << QStringList{"/dev/pts/3", "/dev/pts/4"} << QList<int>{}
            << QStringList{"66=/dev/pts/4"} << QList<int>{65, 66};
        // The remembered 65 now belongs to a [Ports] entry, which comes first, so pts/4 takes the
        // next free number, 66.
        QTest::newRow("its last number was taken meanwhile")
            << QStringList{"/dev/pts/3=65", "/dev/pts/4"} << QList<int>{65}
            << QStringList{"65=/dev/pts/4"} << QList<int>{65, 66};
    }
    void numbering()
    {
        QFETCH(QStringList, devices);
        QFETCH(QList<int>, reserved);
        QFETCH(QStringList, before);
        QFETCH(QList<int>, numbers);
        QList<NumberedDevice> numbered;
        for (const QString& row : devices)
            numbered << deviceOf(row);
        // "66=/dev/pts/4" becomes the key 66 with the value "/dev/pts/4"; the value is all that
        // follows the first "=".
        QHash<int, QString> last;
        for (const QString& entry : before)
            last.insert(entry.section(QLatin1Char('='), 0, 0).toInt(),
                        entry.section(QLatin1Char('='), 1));
        // NumberPorts() writes the numbers into the devices of this list and returns the record of
        // those beyond the defaults; both results are checked below.
        const QHash<int, QString> listed =
            NumberPorts(numbered, QSet<int>(reserved.cbegin(), reserved.cend()), last);
        QList<int> got;
        for (const NumberedDevice& d : numbered)
            got << d.number;
        QCOMPARE(got, numbers);
        // The numbers beyond the defaults are recorded with what they open; the others are not.
        for (const NumberedDevice& d : numbered) {
            // A number of 65 or more that comes from [Ports] must stay out of the record as well,
            // because the entry itself already says what it opens.
            if (d.number >= 65 && !reserved.contains(d.number))
                QCOMPARE(listed.value(d.number), d.identity);
            else
                QVERIFY(!listed.contains(d.number));
        }
    }

    void byIdLinkListedWithItsName()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QString name = QStringLiteral("usb-VX16T_Test_Adapter_0001-if00-port0");
        const QString path = link(name, peer.slavePath());
        QVERIFY(!path.isEmpty());
        // Kept in a variable because the second listing below must work on the same map as the
        // first.
        const PortListSources s = sources();
        const QList<PortEntry> ports = ListPorts(s);
        QCOMPARE(ports.size(), 1);
        QCOMPARE(ports[0].number, 65);
        QCOMPARE(ports[0].device, peer.slavePath());
        QCOMPARE(ports[0].byId, path);
        QCOMPARE(ports[0].state, PortState::Free);
        QCOMPARE(AdapterText(ports[0]), name);
        QCOMPARE(PortEntryText(ports[0]),
                 QStringLiteral("COM65  %1  %2").arg(peer.slavePath(), name));
        // The serial library, holding a copy of the map, opens the adapter through its link.
        const PortMap libraryCopy = s.map;
        QCOMPARE(libraryCopy.device(65), path);

        // The listing has to come before the last check: it is ListPorts() that brings the map up
        // to date. The copy then no longer knows 65, which shows that copies of a PortMap share
        // the listed devices.
        QVERIFY(QFile::remove(path));
        QVERIFY(ListPorts(s).isEmpty());
        QCOMPARE(libraryCopy.device(65), QString());
    }

    void danglingLinkIsNoPort()
    {
        QVERIFY(!link(QStringLiteral("usb-gone"), m_dir->filePath(QStringLiteral("nothing")))
                     .isEmpty());
        QVERIFY(ListPorts(sources()).isEmpty());
    }

    void aLinkNamesThePortOfItsDevice()
    {
        // A [Ports] entry and a by-id link to one device: one port, at the entry's number.
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QString path = link(QStringLiteral("usb-Maker_Cable_77-if00"), peer.slavePath());
        // The system's facts are matched to the port by device path, so the one port carries the
        // link, the description and the USB ids together.
        PortListSources s =
            sources({{peer.slavePath(), "USB Serial", "Maker", "77", 0x1a86, 0x7523}});
        s.map.setDevice(5, peer.slavePath());
        const QList<PortEntry> ports = ListPorts(s);
        QCOMPARE(ports.size(), 1);
        QCOMPARE(ports[0].number, 5);
        QCOMPARE(ports[0].byId, path);
        QCOMPARE(ports[0].description, QStringLiteral("USB Serial"));
        QCOMPARE(VidPidText(ports[0]), QStringLiteral("1a86:7523"));
        QVERIFY(s.map.listedDevices().isEmpty()); // COM5 opens through the [Ports] entry
    }

    void systemInfoWithoutALink()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QList<PortEntry> ports = ListPorts(sources(
            {{peer.slavePath(), "USB-Serial Controller", "Prolific", "A1B2", 0x067b, 0x2303}}));
        // With no by-id link, the adapter's text is made of description, manufacturer and serial
        // number. The ids are printed as four hex digits each, so 0x067b keeps its leading zero.
        QCOMPARE(ports.size(), 1);
        QCOMPARE(AdapterText(ports[0]), QStringLiteral("USB-Serial Controller, Prolific, A1B2"));
        QCOMPARE(PortEntryText(ports[0]),
                 QStringLiteral("COM65  %1  USB-Serial Controller, Prolific, A1B2  067b:2303")
                     .arg(peer.slavePath()));
    }

    void anEmptyEntryTakesADeviceOutOfUse()
    {
        // ttyS0, where the machine has it, stands for any default device.
        if (!QFileInfo::exists(QStringLiteral("/dev/ttyS0")))
            QSKIP("no /dev/ttyS0 here");
        PortListSources s = sources({{"/dev/ttyS0", "", "", "", 0, 0}});
        // value(0) on an empty list gives a default entry, so a missing port shows up as a failed
        // comparison and not as an access out of range.
        QCOMPARE(ListPorts(s).value(0).number, 33);
        // An entry with an empty path differs from no entry: without one, ttyS0 is listed at its
        // default of 0 + 33.
        s.map.setDevice(33, QString());
        QVERIFY(ListPorts(s).isEmpty());
    }

    void aPortKeepsItsNumberWhileItStays()
    {
        PtyPeer a;
        PtyPeer b;
        QVERIFY(a.isValid() && b.isValid());
        const QString linkA = link(QStringLiteral("usb-a"), a.slavePath());
        const QString linkB = link(QStringLiteral("usb-b"), b.slavePath());
        // One PortListSources for all three listings: the memory of who had 66 is in its map, and
        // fresh sources would number usb-b as 65.
        const PortListSources s = sources();
        QList<PortEntry> ports = ListPorts(s);
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].byId, linkA);
        QCOMPARE(ports[1].byId, linkB);
        QCOMPARE(ports[1].number, 66);

        QVERIFY(QFile::remove(linkA));
        ports = ListPorts(s);
        QCOMPARE(ports.size(), 1);
        QCOMPARE(ports[0].number, 66); // not moved to COM65 under the technician's hands
        QCOMPARE(s.map.device(66), linkB);

        // The returning adapter gets 65, which was left free while it was away, and is listed
        // first again because the list goes by number.
        link(QStringLiteral("usb-a"), a.slavePath());
        ports = ListPorts(s);
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].byId, linkA);
        QCOMPARE(ports[0].number, 65);
    }

    void busyByFlock()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        link(QStringLiteral("usb-held"), peer.slavePath());
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test.
        const int fd = ::open(QFile::encodeName(peer.slavePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // A flock belongs to the open file description, not to the process. A second open of the
        // device therefore meets the lock even within this process, so the test can be holder and
        // prober at once.
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const QList<PortEntry> held = ListPorts(sources());
        QCOMPARE(held.size(), 1);
        QCOMPARE(held[0].state, PortState::Busy);
        // No lock file exists in this test, so the PID has to be found without one.
        QCOMPARE(held[0].holderPid, qint64(::getpid()));
        QCOMPARE(held[0].holder, ownProgramName());
        QCOMPARE(PortStateText(held[0]),
                 QStringLiteral("占用 (%1, PID %2)").arg(ownProgramName()).arg(::getpid()));
        ::close(fd);
        // Closing the only descriptor released the lock; the same device must be free at the next
        // listing.
        QCOMPARE(ListPorts(sources()).value(0).state, PortState::Free);
    }

    void busyByLockFile_data()
    {
        QTest::addColumn<bool>("alive");
        QTest::newRow("a live program") << true;
        QTest::newRow("a stale file") << false;
    }
    void busyByLockFile()
    {
        QFETCH(bool, alive);
        PtyPeer peer;
        QVERIFY(peer.isValid());
        link(QStringLiteral("usb-locked"), peer.slavePath());
        pid_t pid = ::getpid();
        if (!alive) { // a process that has ended
            pid = ::fork();
            if (pid == 0)
                ::_exit(0);
            QVERIFY(pid > 0);
            // Waiting also reaps the child. Until then it would remain as a zombie whose PID still
            // exists, and the lock file would not be stale.
            QCOMPARE(::waitpid(pid, nullptr, 0), pid);
        }
        // The way serial programs name it: LCK.. and the device's name, "pts_3" under /dev/pts.
        QFile lock(m_locks + QStringLiteral("/LCK..") + peer.slavePath().mid(5).replace('/', '_'));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The PID as text, padded on the left to ten characters and ended by a newline, a common
        // form of such lock files. The busyByExclusiveOpen test writes the unpadded form.
        lock.write(QByteArray::number(pid).rightJustified(10, ' ') + '\n');
        lock.close();
        const PortEntry entry = ListPorts(sources()).value(0);
        QCOMPARE(entry.state, alive ? PortState::Busy : PortState::Free);
        if (alive)
            QCOMPARE(entry.holderPid, qint64(pid));
    }

    // A root:dialout 0660 device, probed by an unprivileged user: no permission, and the message
    // says which group to join.
    void noPermission()
    {
        if (::geteuid() != 0)
            QSKIP(kNeedsRoot);
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("no dialout group here");
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QByteArray device = QFile::encodeName(peer.slavePath());
        // Owner root and group dialout with mode 0660 leave nothing for others, and nobody is
        // neither the owner nor, with its groups dropped, a member.
        QCOMPARE(::chown(device.constData(), 0, dialout->gr_gid), 0);
        QCOMPARE(::chmod(device.constData(), 0660), 0);
        QVERIFY(!link(QStringLiteral("usb-denied"), peer.slavePath()).isEmpty());

        const QStringList lines = listAsNobody();
        // The two empty fields are the holder's PID and name: a refusal for lack of rights names
        // no holder, only the group.
        QCOMPARE(lines.value(0), QStringLiteral("no-permission|||dialout"));
        QCOMPARE(lines.value(1), QStringLiteral("none may be opened"));
        QCOMPARE(lines.mid(2).join(QLatin1Char('\n')),
                 QStringLiteral(
                     "没有权限打开串口: %1 (dialout 组)。\n"
                     "请把当前用户加入 dialout 组: sudo usermod -aG dialout $USER，然后重新登录。")
                     .arg(peer.slavePath()));
    }

    // Opened for itself alone (TIOCEXCL) by a program that left its lock file: another user's
    // probe is refused and finds the holder through the lock file.
    void busyByExclusiveOpen()
    {
        if (::geteuid() != 0)
            QSKIP(kNeedsRoot);
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QByteArray device = QFile::encodeName(peer.slavePath());
        QCOMPARE(::chown(device.constData(), 65534, 65534), 0); // nobody may open it, but for that
        link(QStringLiteral("usb-exclusive"), peer.slavePath());
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // From here on further opens fail with EBUSY, except for a privileged process. That is why
        // the listing must run as nobody: a probe by root would get through.
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        QFile lock(m_locks + QStringLiteral("/LCK..") + peer.slavePath().mid(5).replace('/', '_'));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The second line names another program on purpose to tell the sources apart: the name
        // expected below is that of the running process with this PID.
        lock.write(QByteArray::number(::getpid()) + "\nvx16t\n");
        lock.close();

        const QStringList lines = listAsNobody();
        ::close(fd);
        QCOMPARE(lines.value(0),
                 QStringLiteral("busy|%1|%2|").arg(::getpid()).arg(ownProgramName()));
        // A busy device is not a matter of rights, so it does not count towards "none may be
        // opened".
        QCOMPARE(lines.value(1), QStringLiteral("some may be opened"));
    }

    void deviceOfPortOpensNothing()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QString path = link(QStringLiteral("usb-named"), peer.slavePath());
        PortListSources s = sources();
        s.map.setDevice(3, QStringLiteral("/tmp/entry-of-its-own"));
        // No listing has been made on these sources, so the number of the link is worked out by
        // this call. The entry for 3 comes back as written, though the test never creates that
        // path, and a number without a port gives an empty string.
        QCOMPARE(DeviceOfPort(s, 65), path);
        QCOMPARE(DeviceOfPort(s, 3), QStringLiteral("/tmp/entry-of-its-own"));
        QCOMPARE(DeviceOfPort(s, 66), QString());
    }

    void watcherNoticesWhatComesAndGoes()
    {
        // Held by pointer so that the device can be taken away in the middle of the test.
        auto peer = std::make_unique<PtyPeer>();
        QVERIFY(peer->isValid());
        PortListSources s = sources();
        // A directory in place of /dev, so that devices plugged into the real machine cannot add
        // changes to the count.
        s.devDir = m_dir->filePath(QStringLiteral("dev"));
        QVERIFY(QDir().mkpath(s.devDir));
        const QString entry = m_dir->filePath(QStringLiteral("COM5"));
        // Nothing exists at this path yet; its appearing later is one of the changes to be
        // noticed.
        s.map.setDevice(5, entry);
        PortWatcher watcher(s, nullptr, 20ms);
        QSignalSpy changes(&watcher, &PortWatcher::changed);
        // About five polls of 20 ms, enough for a false report at the start to show.
        QTest::qWait(100);
        QCOMPARE(changes.size(), 0); // nothing changes, nothing is reported

        // Makes one change and runs the event loop until exactly one more signal has been counted,
        // or gives up after 5 s. Each step takes its own starting count, so the steps must stay in
        // sequence.
        const auto changeReported = [&](auto change) {
            const qsizetype before = changes.size();
            change();
            return QTest::qWaitFor([&] { return changes.size() == before + 1; }, 5000);
        };
        QVERIFY(changeReported([&] { link(QStringLiteral("usb-a"), peer->slavePath()); }));
        QVERIFY(changeReported([&] { peer.reset(); })); // the link stays, its device went
        // An empty ordinary file is enough here: its name alone makes it count as a serial device.
        QVERIFY(changeReported(
            [&] { QFile(s.devDir + QStringLiteral("/ttyUSB0")).open(QIODevice::WriteOnly); }));
        QVERIFY(changeReported([&] { QFile::link(s.devDir + QStringLiteral("/ttyUSB0"), entry); }));
        QVERIFY(changeReported([&] { QFile::remove(m_byId + QStringLiteral("/usb-a")); }));
        // Other names in /dev are no serial devices.
        QFile(s.devDir + QStringLiteral("/loop0")).open(QIODevice::WriteOnly);
        // Gives the watcher time to report loop0 wrongly; the total must still be the five changes
        // above.
        QTest::qWait(100);
        QCOMPARE(changes.size(), 5);
    }

    void noPermissionMessage()
    {
        // The entries are filled in by hand, so this test needs neither root nor a device.
        PortEntry free;
        free.number = 1;
        free.device = QStringLiteral("/dev/ttyUSB0");
        QCOMPARE(NoPermissionMessage({free}, MessageStyle::Window), QString());
        QVERIFY(!NoneMayBeOpened({free}));
        // An empty list must not count as "none may be opened", or a machine without ports would
        // be told to mend its permissions.
        QVERIFY(!NoneMayBeOpened({}));

        PortEntry usb = free;
        usb.device = QStringLiteral("/dev/ttyUSB1");
        usb.state = PortState::NoPermission;
        usb.group = QStringLiteral("dialout");
        usb.groupMayOpen = true;
        PortEntry acm = usb;
        acm.device = QStringLiteral("/dev/ttyACM0");
        acm.group = QStringLiteral("uucp");
        // Here joining the group would not help, since the group itself may not open the device.
        PortEntry closed = usb;
        closed.device = QStringLiteral("/dev/ttyS4");
        closed.group = QStringLiteral("root");
        closed.groupMayOpen = false;

        QVERIFY(!NoneMayBeOpened({free, usb}));
        QVERIFY(NoneMayBeOpened({usb, acm}));
        // The free port is left out. The groups that help are joined in one command,
        // "dialout,uucp", in the order of the ports; root is kept out of it, and ttyS4 gets a line
        // of its own that sends the user to the administrator.
        const QString window = NoPermissionMessage({free, usb, acm, closed}, MessageStyle::Window);
        QCOMPARE(window,
                 QStringLiteral(
                     "没有权限打开串口: /dev/ttyUSB1 (dialout 组), /dev/ttyACM0 (uucp 组), "
                     "/dev/ttyS4 (root 组)。\n"
                     "请把当前用户加入 dialout, uucp 组: sudo usermod -aG dialout,uucp $USER，"
                     "然后重新登录。\n"
                     "/dev/ttyS4 的组也无读写权限，请管理员修改设备权限 (udev 规则)。"));
        const QString cli = NoPermissionMessage({usb}, MessageStyle::CommandLine);
        QCOMPARE(
            cli,
            QStringLiteral(
                "没有权限打开串口: /dev/ttyUSB1 (dialout 组)。\n"
                "请把当前用户加入 dialout 组: sudo usermod -aG dialout $USER，然后重新登录。"));
    }
};

// Gives the tests a QCoreApplication, whose event loop the watcher test needs, but no GUI, so they
// run without a display.
QTEST_GUILESS_MAIN(tst_PortList)
#include "tst_PortList.moc"
