// The serial library calls over QSerialPort, on real pseudo-terminals.

#include "ptypeer.h"
#include "serial/Global.h"
#include "serial/QtSioLibrary.h"
#include "serial/ttydevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace vx16t;
using vx16t::test::PtyPeer;

namespace {

constexpr std::int32_t kPort = 7;
constexpr std::int32_t kMode8N1 = 3;

} // namespace

class tst_QtSioLibrary : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<QtSioLibrary> m_sio;

    // The slave's line settings, as the pty driver holds them (the master reports its slave's).
    termios slaveTermios() const
    {
        termios t{};
        ::tcgetattr(m_peer->fd(), &t);
        return t;
    }
    // Reads until the port has handed over `count` bytes or the time is up.
    QByteArray readPort(qsizetype count, std::int32_t chunk = 1024)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        std::vector<char> buffer(std::size_t(chunk), 0);
        while (got.size() < count && !deadline.hasExpired()) {
            const std::int32_t n = m_sio->sio_read(kPort, buffer.data(), chunk);
            if (n > 0)
                got.append(buffer.data(), n);
            else
                QTest::qWait(5);
        }
        return got;
    }

private slots:
    void init()
    {
        m_peer = std::make_unique<PtyPeer>();
        QVERIFY(m_peer->isValid());
        PortMap map;
        map.setDevice(kPort, m_peer->slavePath());
        m_sio = std::make_unique<QtSioLibrary>(map);
    }
    void cleanup()
    {
        m_sio.reset();
        m_peer.reset();
    }

    void aPortWithoutDeviceDoesNotOpen()
    {
        PortMap map;
        map.setDevice(70, "");
        map.setDevice(71, "/nonexistent/tty");
        QtSioLibrary sio(map);
        QVERIFY(sio.sio_open(70) != 0);
        QVERIFY(sio.sio_open(71) != 0);
        QVERIFY(sio.sio_open(100) != 0);
        char buffer[16];
        QVERIFY(sio.sio_read(71, buffer, 16) <= 0);
        sio.sio_close(71); // harmless on a port not open
        QVERIFY(sio.sio_write(71, "x", 1) < 0);
        QVERIFY(sio.sio_flush(71, kSioFlushInput) < 0);
    }

    void opensOncePerPort()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QVERIFY(m_sio->sio_open(kPort) != 0);
        QCOMPARE(m_sio->sio_close(kPort), 0);
        QCOMPARE(m_sio->sio_open(kPort), 0);
    }

    void lineSettingsReachTheDriver_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rate");
        QTest::addColumn<speed_t>("speed");
        QTest::addColumn<bool>("twoStopBits");
        QTest::newRow("9600 8N1") << 12 << kMode8N1 << 9600 << speed_t(B9600) << false;
        QTest::newRow("19200 8E2") << 13 << 31 << 19200 << speed_t(B19200) << true;
        QTest::newRow("50 8O1") << 0 << 11 << 50 << speed_t(B50) << false;
        QTest::newRow("921600 8N2") << 19 << 7 << 921600 << speed_t(B921600) << true;
        QTest::newRow("115200 8 mark 1") << 16 << 43 << 115200 << speed_t(B115200) << false;
    }
    void lineSettingsReachTheDriver()
    {
        QFETCH(int, baudCode);
        QFETCH(int, mode);
        QFETCH(int, rate);
        QFETCH(speed_t, speed);
        QFETCH(bool, twoStopBits);
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_ioctl(kPort, baudCode, mode), 0);
        QCOMPARE(m_sio->sio_getbaud(kPort), rate);
        const termios t = slaveTermios();
        QCOMPARE(cfgetospeed(&t), speed);
        QCOMPARE((t.c_cflag & CSTOPB) != 0, twoStopBits);
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    }

    void unknownCodesAreRefused_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("mode");
        QTest::newRow("rate code 20") << 20 << kMode8N1;
        QTest::newRow("rate code -1") << -1 << kMode8N1;
        QTest::newRow("parity code 16") << 12 << (16 | 3);
        QTest::newRow("bits beyond the mode word") << 12 << (64 | 3);
    }
    void unknownCodesAreRefused()
    {
        QFETCH(int, baudCode);
        QFETCH(int, mode);
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QVERIFY(m_sio->sio_ioctl(kPort, baudCode, mode) != 0);
    }

    void modemLinesAndFlowOnAPty()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_flowctrl(kPort, 0), 0);
        QCOMPARE(m_sio->sio_DTR(kPort, 1), 0); // a pty has no modem lines: accepted
        QCOMPARE(m_sio->sio_RTS(kPort, 1), 0);
        QVERIFY(m_sio->sio_flowctrl(kPort, 15) != 0);
        QVERIFY(m_sio->sio_flowctrl(kPort, 1) != 0);
    }

    void recognisesPseudoTerminals()
    {
        QVERIFY(isPseudoTerminal(m_peer->slavePath()));
        QTemporaryDir dir;
        const QString link = dir.filePath("COM1");
        QVERIFY(QFile::link(m_peer->slavePath(), link));
        QVERIFY(isPseudoTerminal(link));
        QVERIFY(!isPseudoTerminal("/dev/null"));
        QVERIFY(!isPseudoTerminal(dir.path()));
        QVERIFY(!isPseudoTerminal(dir.filePath("missing")));
    }

    void opensThroughALinkOrABareName_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link") << true;
        QTest::newRow("a name under /dev") << false; // as QSerialPort takes it: pts/N
    }
    void opensThroughALinkOrABareName()
    {
        QFETCH(bool, link);
        QTemporaryDir dir;
        QString device = m_peer->slavePath();
        if (link) {
            device = dir.filePath("COM9");
            QVERIFY(QFile::link(m_peer->slavePath(), device));
        } else {
            QVERIFY(device.startsWith("/dev/"));
            device.remove(0, 5);
        }
        PortMap map;
        map.setDevice(9, device);
        QtSioLibrary sio(map);
        QCOMPARE(sio.sio_open(9), 0);
        QCOMPARE(sio.sio_DTR(9, 1), 0); // known as a pty: no modem lines needed
        QCOMPARE(sio.sio_write(9, "x", 1), 1);
        QCOMPARE(m_peer->read(1), QByteArray("x"));
        QCOMPARE(sio.sio_close(9), 0);
    }

    void writeAndRead()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_ioctl(kPort, 12, kMode8N1), 0);
        const QByteArray frame("\x01\x03\x00\x28\x00\x01\x04\x02", 8);
        QCOMPARE(m_sio->sio_write(kPort, frame.constData(), 8), 8);
        QCOMPARE(m_peer->read(8), frame);

        char buffer[16];
        QCOMPARE(m_sio->sio_read(kPort, buffer, 16), 0); // nothing there: no waiting
        const QByteArray reply("\x01\x03\x02\x01\x2C\xB8\x09", 7);
        QVERIFY(m_peer->write(reply));
        QCOMPARE(readPort(7), reply);
    }

    void readTakesAtMostTheBufferSize()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QVERIFY(m_peer->write("0123456789"));
        char buffer[4];
        std::int32_t first = 0;
        for (QDeadlineTimer deadline(5000); first <= 0 && !deadline.hasExpired(); QTest::qWait(5))
            first = m_sio->sio_read(kPort, buffer, 4);
        QCOMPARE(first, 4);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
        QCOMPARE(readPort(6, 4), QByteArray("456789"));
    }

    void aWriteThatCannotFinishReturnsWithinItsTimeout()
    {
        // Nobody reads the master, so the pty's buffer fills and the write cannot finish.
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_SetWriteTimeouts(kPort, 200), 0);
        std::int32_t timeout = 0;
        m_sio->sio_GetWriteTimeouts(kPort, timeout);
        QCOMPARE(timeout, 200);
        const QByteArray big(4 * 1024 * 1024, 'x');
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_sio->sio_write(kPort, big.constData(), std::int32_t(big.size())),
                 kSioWriteTimeout);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() >= 150);
    }

    void twoNamesOfOneDeviceExcludeEachOther_data()
    {
        QTest::addColumn<bool>("linkFirst");
        QTest::newRow("the target held") << false;
        QTest::newRow("the link held") << true;
    }
    void twoNamesOfOneDeviceExcludeEachOther()
    {
        QFETCH(bool, linkFirst);
        QTemporaryDir dir;
        const QString link = dir.filePath("COM8");
        QVERIFY(QFile::link(m_peer->slavePath(), link));
        PortMap map;
        map.setDevice(7, m_peer->slavePath());
        map.setDevice(8, link);
        // Two libraries: two programs, as far as the device can tell.
        QtSioLibrary holder(map);
        QtSioLibrary other(map);
        const int held = linkFirst ? 8 : 7;
        const int otherName = linkFirst ? 7 : 8;
        QCOMPARE(holder.sio_open(held), 0);
        QCOMPARE(other.sio_open(otherName), kSioBusy);
        QCOMPARE(other.sio_open(held), kSioBusy);
        QCOMPARE(holder.sio_open(otherName), kSioBusy); // one program, two names: the same
        // The refused attempts left the holder's line as it was.
        QCOMPARE(holder.sio_write(held, "x", 1), 1);
        QCOMPARE(m_peer->read(1), QByteArray("x"));
        QCOMPARE(holder.sio_close(held), 0);
        QCOMPARE(other.sio_open(otherName), 0);
    }

    void aDeviceKeptExclusiveByAnotherProgramIsBusy()
    {
        // Another program holds the device exclusive (TIOCEXCL); root would pass that on open. It
        // is a process of its own: this one holds the pty's master, which makes it the far end.
        int ready[2];
        int release[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(release), 0);
        const QByteArray slave = QFile::encodeName(m_peer->slavePath());
        const int master = m_peer->fd();
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(master); // a program that uses the port, not its far end
            const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char held = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1)
                ::_exit(1);
            char go = 0;
            if (::read(release[0], &go, 1) != 1)
                ::_exit(1);
            ::ioctl(fd, TIOCNXCL); // the holder lets go
            ::_exit(0);
        }
        QVERIFY(holder > 0);
        // A failed check here must not leave the holder waiting for ever.
        struct Reaper {
            pid_t pid;
            ~Reaper()
            {
                if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
        } reaper{holder};
        char held = 0;
        QCOMPARE(::read(ready[0], &held, 1), ssize_t(1));
        QCOMPARE(held, 'y');
        QCOMPARE(m_sio->sio_open(kPort), kSioBusy);
        const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        int exclusive = 0;
        QCOMPARE(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        ::close(fd);
        QCOMPARE(exclusive, 1); // our refused attempt did not clear the holder's flag
        QCOMPARE(::write(release[1], "x", 1), ssize_t(1));
        int status = -1;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        reaper.pid = 0;
        for (const int end : {ready[0], ready[1], release[0], release[1]})
            ::close(end);
        QCOMPARE(status, 0);
        QCOMPARE(m_sio->sio_open(kPort), 0);
    }

    // A program killed while it held the port (no close, so no TIOCNXCL) leaves the flag on a
    // pseudo-terminal whose far end stays open; with nobody holding the device it is not busy.
    void aStaleExclusiveFlagIsNotBusy()
    {
        if (::geteuid() != 0)
            QSKIP("only root opens a device whose exclusive flag is set");
        const QByteArray slave = QFile::encodeName(m_peer->slavePath());
        const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        ::close(fd);
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_write(kPort, "x", 1), 1);
        QCOMPARE(m_peer->read(1), QByteArray("x"));
        QCOMPARE(m_sio->sio_close(kPort), 0);
        // The close let go of the flag our own open set.
        const int after = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(after >= 0);
        int exclusive = 1;
        QCOMPARE(::ioctl(after, TIOCGEXCL, &exclusive), 0);
        ::close(after);
        QCOMPARE(exclusive, 0);
    }

    void flushDropsWhatHasArrived_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("in the driver") << "driver";
        QTest::newRow("in Qt's buffer") << "buffer";
        QTest::newRow("before the open") << "open"; // a pty keeps it across close and reopen
    }
    void flushDropsWhatHasArrived()
    {
        QFETCH(QString, where);
        if (where == "open") {
            QVERIFY(m_peer->write("stale"));
            ::usleep(100'000);
            QCOMPARE(m_sio->sio_open(kPort), 0); // clears the input by itself
        } else {
            QCOMPARE(m_sio->sio_open(kPort), 0);
            QVERIFY(m_peer->write("stale"));
            if (where == "driver")
                ::usleep(200'000); // no event loop: nothing reads them out of the driver
            else
                QTest::qWait(200); // QSerialPort takes them into its buffer on its own
            QCOMPARE(m_sio->sio_flush(kPort, kSioFlushInput), 0);
        }
        QTest::qWait(100);
        char buffer[16];
        QCOMPARE(m_sio->sio_read(kPort, buffer, 16), 0);
        QVERIFY(m_peer->write("new"));
        QCOMPARE(readPort(3), QByteArray("new"));
    }

    void flushChecksItsArguments()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_flush(kPort, kSioFlushOutput), 0);
        QCOMPARE(m_sio->sio_flush(kPort, kSioFlushBoth), 0);
        QCOMPARE(m_sio->sio_flush(kPort, 3), kSioBadParam);
    }

    void aPeerThatGoesAwayLosesThePort()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QCOMPARE(m_sio->sio_ioctl(kPort, 12, kMode8N1), 0);
        m_peer->close();
        char buffer[16];
        QTRY_COMPARE_WITH_TIMEOUT(m_sio->sio_read(kPort, buffer, 16), kSioPortLost, 5000);
        QCOMPARE(m_sio->sio_write(kPort, "x", 1), kSioPortLost);
        QTest::qWait(100);
        QCOMPARE(m_sio->sio_read(kPort, buffer, 16), kSioPortLost); // until closed
        QCOMPARE(m_sio->sio_close(kPort), 0);
        QCOMPARE(m_sio->sio_read(kPort, buffer, 16), kSioBadPort);
    }

    void bytesBeforeTheLossAreStillHandedOut()
    {
        QCOMPARE(m_sio->sio_open(kPort), 0);
        QVERIFY(m_peer->write("last words"));
        QTest::qWait(200); // QSerialPort takes them in on its own, unread by us
        m_peer->close();
        QTest::qWait(200); // it notices the hang-up and the port is closed
        QCOMPARE(readPort(10), QByteArray("last words"));
        char buffer[16];
        QCOMPARE(m_sio->sio_read(kPort, buffer, 16), kSioPortLost);
    }
};

QTEST_GUILESS_MAIN(tst_QtSioLibrary)
#include "tst_QtSioLibrary.moc"
