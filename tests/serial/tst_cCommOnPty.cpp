// The port object over QSerialPort on a real pseudo-terminal, with the real clock and timer.

#include "ptypeer.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace vx16t;
using vx16t::test::PtyPeer;

namespace {

constexpr std::int32_t kPort = 1;

// CPU time used by this process so far, user and system, in ms.
qint64 cpuTimeMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

class tst_cCommOnPty : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;

private slots:
    void init()
    {
        m_peer = std::make_unique<PtyPeer>();
        QVERIFY(m_peer->isValid());
        PortMap map;
        for (int port = 1; port <= cComm::kMaxPorts; ++port)
            map.setDevice(port, ""); // no real device of this machine is touched
        map.setDevice(kPort, m_peer->slavePath());
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
    }
    void cleanup()
    {
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_peer.reset();
    }

    void listsThePty()
    {
        std::vector<std::int32_t> list;
        QCOMPARE(m_comm->GetComPortList(list), 1);
        QCOMPARE(list.at(0), kPort);
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0); // the probe closed it again
    }

    void aMissingDeviceDoesNotOpen()
    {
        QCOMPARE(m_comm->OpenComm(2, 9600, 0, 0), 1);
        QCOMPARE(m_comm->PortOpen(), false);
        QCOMPARE(m_timer->isActive(), false);
    }

    void sendAndReceiveOneOnCommPerBurst()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 2), 0); // even parity: the pty cannot keep it
        QVERIFY(m_comm->PortOpen());
        QSignalSpy sent(m_comm.get(), &cComm::OnSend);
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);

        const Bytes request{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
        QVERIFY(m_comm->SendData(request));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(m_peer->read(8), QByteArray("\x01\x03\x00\x28\x00\x01\x04\x02", 8));

        QVERIFY(m_peer->write(QByteArray("\x01\x03\x02\x01\x2C", 5)));
        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(comm.count(), 1);

        QVERIFY(m_peer->write(QByteArray("\xB8\x09", 2)));
        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 2, 5000);
        QCOMPARE(m_comm->GetData(), (Bytes{0x01, 0x03, 0x02, 0x01, 0x2C, 0xB8, 0x09}));
        QCOMPARE(m_comm->DataLen(), 0);
    }

    void aPeerThatGoesAwayIsNoticedOnce()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        m_peer->close();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QCOMPARE(m_comm->PortOpen(), false);
        QCOMPARE(m_timer->isActive(), true); // ticking on, reading nothing

        // Idle from here on: no error storm, no busy loop. A 50 ms tick costs microseconds; the
        // bound is generous for a loaded machine under sanitizers.
        const qint64 before = cpuTimeMs();
        QTest::qWait(1000);
        const qint64 used = cpuTimeMs() - before;
        QVERIFY2(used < 400, qPrintable(QString("%1 ms of CPU in 1 s").arg(used)));
        QCOMPARE(lost.count(), 1);
        // Reopening is not checked here: the kernel hands the freed pty number to the next pty
        // that any other test opens, so the same path may lead to a new device at once.
    }

    void anotherReaderOfTheDeviceIsNoLoss()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        // Another program reads the same device (root passes the exclusive flag): it takes bytes
        // between the driver's "readable" and our read, which then comes back empty.
        const int reader = ::open(QFile::encodeName(m_peer->slavePath()).constData(),
                                  O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (reader < 0)
            QSKIP("only root can open a device held exclusive");
        std::atomic<bool> stop{false};
        std::atomic<int> taken{0};
        std::thread thief([&] {
            char buffer[64];
            while (!stop) {
                pollfd p{reader, POLLIN, 0};
                if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                    const ssize_t n = ::read(reader, buffer, sizeof buffer);
                    if (n > 0)
                        taken += int(n);
                }
            }
        });
        for (int i = 0; i < 200; ++i) {
            QVERIFY(m_peer->write(QByteArray("\x55\xAA", 2)));
            QTest::qWait(5);
        }
        stop = true;
        thief.join();
        ::close(reader);
        QVERIFY(taken > 0);
        QCOMPARE(lost.count(), 0);
        QVERIFY(m_comm->PortOpen());

        // Still a working line.
        m_comm->DiscardPending();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        QVERIFY(m_comm->SendData(Bytes{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02}));
        QCOMPARE(m_peer->read(8).size(), 8);
        QVERIFY(m_peer->write(QByteArray("\x01\x03\x02\x01\x2C\xB8\x09", 7)));
        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
        QCOMPARE(m_comm->GetData().size(), std::size_t(7));

        // The peer really gone is noticed, once.
        m_peer->close();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
    }

    void aReplyJustBeforeTheLossIsNotLost()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        QVERIFY(m_peer->write(QByteArray("\x01\x06\x00\x20\x00\x02\x09\xC1", 8)));
        // A hang-up flushes what the driver still holds, so the bytes must have left it first.
        QTest::qWait(30);
        m_peer->close();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
        QCOMPARE(m_comm->GetData(), (Bytes{0x01, 0x06, 0x00, 0x20, 0x00, 0x02, 0x09, 0xC1}));
    }
};

QTEST_GUILESS_MAIN(tst_cCommOnPty)
#include "tst_cCommOnPty.moc"
