// A serial line and the lock file Qt Serial Port keeps for it in the system's lock folder: one left
// behind by a killed program, whose PID now names a live process of the same name, no longer makes
// the port look busy; one whose process has the device open still does.

#include "ptypeer.h"
#include "serial/line.h"
#include "serial/portprobe.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <fcntl.h>

using namespace vx16t;

class TestLineLock : public QObject {
    Q_OBJECT

private slots:
    void lockFileOfAnotherProcess_data();
    void lockFileOfAnotherProcess();
};

void TestLineLock::lockFileOfAnotherProcess_data()
{
    QTest::addColumn<bool>("holderHasTheDeviceOpen");
    QTest::addColumn<bool>("opens");
    QTest::newRow("stale: its process has no hold on the device") << false << true;
    QTest::newRow("held: its process has the device open") << true << false;
}

void TestLineLock::lockFileOfAnotherProcess()
{
    QFETCH(bool, holderHasTheDeviceOpen);
    QFETCH(bool, opens);
    test::PtyPeer peer;
    QVERIFY(peer.isValid());
    const QString device = peer.slavePath();
    // The holder must not inherit the far end, or it would count as the far end itself.
    ::fcntl(peer.fd(), F_SETFD, FD_CLOEXEC);
    // A live process whose name is the one written in the lock file, which Qt takes for the
    // file's owner.
    QProcess holder;
    if (holderHasTheDeviceOpen)
        holder.setStandardInputFile(device);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    const QString lockDir = SystemLockDirs().value(0);
    QFile lock(lockDir + QStringLiteral("/LCK..") + device.mid(5).replace('/', '_'));
    if (!lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QSKIP("the system's lock folder cannot be written here");
    lock.write(QByteArray::number(holder.processId()) + "\nsleep\n" +
               QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    Line::Opened opened = Line::open(device);
    const bool opened_ = opened.line != nullptr;
    const LineError error = opened.error;
    opened.line.reset();
    holder.kill();
    holder.waitForFinished();
    const bool lockLeft = QFile::exists(lock.fileName());
    QFile::remove(lock.fileName());
    QCOMPARE(opened_, opens);
    if (!opens) {
        QCOMPARE(error, LineError::Busy);
        QVERIFY(lockLeft); // another program's lock is never taken away
    }
}

QTEST_GUILESS_MAIN(TestLineLock)
#include "tst_LineLock.moc"
