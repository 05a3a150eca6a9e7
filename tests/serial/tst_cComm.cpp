// The port object against a recording fake of the serial library and a tick counter that moves
// only when told: what the library receives, the results of OpenComm, the poll and its quiet gap.

#include "fakesio.h"
#include "serial/cComm.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace vx16t;
using vx16t::test::FakeSio;
using vx16t::test::FakeTicks;
using vx16t::test::SioCall;

using Args = std::vector<std::int32_t>;
// Drives one cComm against a fake library and a counter that moves only when a test moves it, so a
// test decides which bytes arrive, at what tick, and how each library call answers. init() builds
// a fresh set of objects for each test row, and most tests then open port 3 through openPort3(),
// which also empties the call record. Time passes through pollAfter(): it advances the counter,
// queues bytes in the fake and fires the timer's signal by hand, so no event loop has to run.
// Results are read back from the recorded calls, the signal spies and the getters of cComm.
Q_DECLARE_METATYPE(Args)

class tst_cComm : public QObject {
    Q_OBJECT

private:
    // cComm works on these three objects without owning them. They have to outlive m_comm, whose
    // destructor still closes the port and stops the timer.
    std::unique_ptr<FakeSio> m_sio;
    std::unique_ptr<FakeTicks> m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;

    // One tick of the poll timer, `advanceMs` after the one before.
    void pollAfter(std::uint32_t advanceMs, std::vector<char> arriving = {})
    {
        // The counter and the incoming bytes are set before the signal fires, so the poll finds
        // both: bytes passed here count as received at the new tick.
        m_ticks->value += advanceMs;
        if (!arriving.empty())
            m_sio->incoming.append(arriving.data(), qsizetype(arriving.size()));
        // QTimer::timeout is a private signal that outside code can't emit, so it is invoked by
        // name. The poll has run by the time the call returns, and checks can follow directly.
        QVERIFY(QMetaObject::invokeMethod(m_timer.get(), "timeout"));
    }
    // Clears the calls made by the open itself. Counts and call lists checked afterwards start at
    // zero, while the fake keeps its other state, such as the standing write timeout of 100 ms.
    void openPort3()
    {
        QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), 0);
        m_sio->calls.clear();
    }

private slots:
    void init()
    {
        m_sio = std::make_unique<FakeSio>();
        m_ticks = std::make_unique<FakeTicks>();
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, *m_ticks);
        // Started at another interval on purpose: initObjectStopsTimerAt50ms() can then see that
        // InitObject both stops a running timer and replaces its interval.
        m_timer->start(1000);
        m_comm->InitObject(m_timer.get());
    }
    // Takes the objects down in reverse order of use, cComm first. Tests that destroy m_comm
    // themselves are fine, because resetting an empty pointer does nothing.
    void cleanup()
    {
        m_comm.reset();
        m_timer.reset();
        m_ticks.reset();
        m_sio.reset();
    }

    // Uses local objects and no InitObject, so the values come from construction alone. Code 12 is
    // the one that 9600 baud gives.
    void newObject()
    {
        FakeSio sio;
        FakeTicks ticks;
        cComm comm(sio, ticks);
        QCOMPARE(comm.PortOpen(), false);
        QCOMPARE(comm.DataLen(), 0);
        QCOMPARE(comm.PortNo(), 1);
        QCOMPARE(comm.BaudCode(), std::int16_t(12));
        QCOMPARE(comm.ParityCode(), std::int16_t(0));
        QCOMPARE(comm.StopBitsCode(), std::int16_t(0));
        QCOMPARE(comm.QuietGap(), 100);
        // With nothing received the result is one byte, not an empty array: the first byte of the
        // store, still 0 here.
        QCOMPARE(comm.GetData(), Bytes{0});
        QVERIFY(sio.calls.empty());
    }

    void initObjectStopsTimerAt50ms()
    {
        QCOMPARE(m_timer->isActive(), false);
        QCOMPARE(m_timer->interval(), 50);
        QCOMPARE(m_timer->timerType(), Qt::PreciseTimer);
    }

    // Comparing the whole list pins the order and also that no further library call is made. The
    // timer, stopped since InitObject, runs once the open has succeeded.
    void openConfiguresInOrder()
    {
        QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), 0);
        QCOMPARE(m_comm->PortOpen(), true);
        QCOMPARE(m_timer->isActive(), true);
        const QStringList expected{"sio_open", "sio_ioctl",   "sio_flowctrl",        "sio_DTR",
                                   "sio_RTS",  "sio_getbaud", "sio_SetWriteTimeouts"};
        QCOMPARE(m_sio->callNames(), expected);
        // Braces make this a list holding the value 3; Args(3) would be three zeros. The extra
        // parentheses elsewhere keep commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(m_sio->lastArgs("sio_open"), (Args{3}));
        QCOMPARE(m_sio->lastArgs("sio_ioctl"), (Args{3, 12, 3}));
        QCOMPARE(m_sio->lastArgs("sio_flowctrl"), (Args{3, 0}));
        QCOMPARE(m_sio->lastArgs("sio_DTR"), (Args{3, 1}));
        QCOMPARE(m_sio->lastArgs("sio_RTS"), (Args{3, 1}));
        QCOMPARE(m_sio->lastArgs("sio_SetWriteTimeouts"), (Args{3, 100}));
    }

    // The stopBit and parity columns hold the choices passed to OpenComm: 0 or 1 for one or two
    // stop bits, and 0, 1 or 2 for none, odd or even. The row names put parity before stop bits,
    // the columns the other way round.
    void lineSettings_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("stopBit");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("mode");
        // mode = parity (none 0, odd 8, even 24) | 8 data bits (3) | stop bits (one 0, two 4)
        QTest::newRow("9600 8N1") << 9600 << 0 << 0 << 12 << 3;
        // Even parity with two stop bits: 24 | 3 | 4 = 31.
        QTest::newRow("19200 8E2") << 19200 << 1 << 2 << 13 << 31;
        QTest::newRow("921600 8O1") << 921600 << 0 << 1 << 19 << 11;
        QTest::newRow("50 8O2") << 50 << 1 << 1 << 0 << 15;
        QTest::newRow("115200 8E1") << 115200 << 0 << 2 << 16 << 27;
    }
    void lineSettings()
    {
        QFETCH(int, rate);
        QFETCH(int, stopBit);
        QFETCH(int, parity);
        QFETCH(int, baudCode);
        QFETCH(int, mode);
        QCOMPARE(m_comm->OpenComm(1, rate, stopBit, parity), 0);
        QCOMPARE(m_sio->lastArgs("sio_ioctl"), (Args{1, baudCode, mode}));
        QCOMPARE(m_comm->BaudCode(), baudCode);
    }

    // Stop choice 2 and parity choice 3 are out of range. The open still succeeds and uses the
    // codes left from the open before, odd (8) and two stop bits (4), so the mode is 15 again. The
    // close in between is needed because an open port answers 2 and takes over nothing.
    void choicesOutsideRangeKeepEarlierCodes()
    {
        QCOMPARE(m_comm->OpenComm(3, 9600, 1, 1), 0); // two stop bits, odd
        m_comm->CloseComm();
        QCOMPARE(m_comm->OpenComm(3, 9600, 2, 3), 0);
        QCOMPARE(m_comm->ParityCode(), std::int16_t(8));
        QCOMPARE(m_comm->StopBitsCode(), std::int16_t(4));
        QCOMPARE(m_sio->lastArgs("sio_ioctl"), (Args{3, 12, 8 | 3 | 4}));
    }

    void rateNotInTable_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("usedBefore"); // opened and closed once before: the timer runs
        QTest::newRow("43000") << 43000 << false;
        QTest::newRow("56000") << 56000 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("56000 after use") << 56000 << true;
    }
    // This result comes after the arguments are stored: port, stop bits and parity are already the
    // new ones and the baud code is -1. The library isn't called and the timer stays as it was,
    // unlike the failures in openFails(), which stop it.
    void rateNotInTable()
    {
        QFETCH(int, rate);
        QFETCH(bool, usedBefore);
        if (usedBefore) {
            QCOMPARE(m_comm->OpenComm(1, 9600, 0, 0), 0);
            m_comm->CloseComm();
        }
        m_sio->calls.clear();
        QCOMPARE(m_comm->OpenComm(3, rate, 1, 2), 3);
        QCOMPARE(m_comm->PortNo(), 3);
        QCOMPARE(m_comm->BaudCode(), std::int16_t(-1));
        QCOMPARE(m_comm->LastOpenError(), cComm::OpenError::RateNotInTable);
        QCOMPARE(m_comm->StopBitsCode(), std::int16_t(4));
        QCOMPARE(m_comm->ParityCode(), std::int16_t(24));
        QCOMPARE(m_comm->PortOpen(), false);
        QVERIFY(m_sio->calls.empty());
        // CloseComm leaves the timer ticking, so after earlier use it is still active here.
        QCOMPARE(m_timer->isActive(), usedBefore);
    }

    // The open state is checked before anything is stored. All the new arguments differ from those
    // in use, so a single one taken over would show in the getters.
    void openWhileOpenChangesNothing()
    {
        openPort3();
        QCOMPARE(m_comm->OpenComm(5, 19200, 1, 2), 2);
        QCOMPARE(m_comm->LastOpenError(), cComm::OpenError::AlreadyOpen);
        QCOMPARE(m_comm->PortOpen(), true);
        QCOMPARE(m_comm->PortNo(), 3);
        QCOMPARE(m_comm->BaudCode(), std::int16_t(12));
        QCOMPARE(m_comm->ParityCode(), std::int16_t(0));
        QCOMPARE(m_comm->StopBitsCode(), std::int16_t(0));
        QVERIFY(m_sio->calls.empty());
        QCOMPARE(m_timer->isActive(), true);
    }

    // The column failing picks which fake answer goes wrong, and lastStep is the call expected
    // right before the closing sio_close. OpenComm returns 1 in all four rows; just LastOpenError
    // tells them apart.
    void openFails_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("lastStep");
        QTest::addColumn<cComm::OpenError>("why");
        QTest::newRow("no such port") << "open"
                                      << "sio_open" << cComm::OpenError::Refused;
        QTest::newRow("held by another program") << "busy"
                                                 << "sio_open" << cComm::OpenError::Busy;
        QTest::newRow("line settings") << "ioctl"
                                       << "sio_ioctl" << cComm::OpenError::SettingRefused;
        QTest::newRow("flow control") << "flowctrl"
                                      << "sio_flowctrl" << cComm::OpenError::SettingRefused;
    }
    void openFails()
    {
        QFETCH(QString, failing);
        QFETCH(QString, lastStep);
        QFETCH(cComm::OpenError, why);
        QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), 0); // leaves the poll timer running
        QCOMPARE(m_comm->LastOpenError(), cComm::OpenError::None);
        m_comm->CloseComm();
        m_sio->calls.clear();
        // The "open" row asks for a port that the fake refuses. The other rows stay on port 3, so
        // the failure comes from the answer set below.
        const int port = failing == "open" ? 7 : 3;
        if (failing == "busy")
            m_sio->busyPorts = {3};
        m_sio->ioctlResult = failing == "ioctl" ? -1 : 0;
        m_sio->flowctrlResult = failing == "flowctrl" ? -1 : 0;

        QCOMPARE(m_comm->OpenComm(port, 9600, 0, 0), 1);
        QCOMPARE(m_comm->PortOpen(), false);
        QCOMPARE(m_comm->LastOpenError(), why);
        QCOMPARE(m_timer->isActive(), false);
        const QStringList names = m_sio->callNames();
        // Checked first because the next line indexes the last but one name, which needs at least
        // two entries.
        QCOMPARE(names.size() >= 2, true);
        QCOMPARE(names.at(names.size() - 2), lastStep); // nothing after the failing step
        QCOMPARE(names.last(), QString("sio_close"));
        // The port is closed even when sio_open itself was refused, and with the number just asked
        // for.
        QCOMPARE(m_sio->lastArgs("sio_close"), (Args{port}));
        QVERIFY(m_sio->openPorts.empty());
    }

    // The module uses neither modem line: a driver that refuses them leaves the port open and
    // says so; a port lost while they are set fails the open.
    void modemLines_data()
    {
        // Two kinds of failure are told apart by value: -1 is a refusal, which OpenComm tolerates
        // and records, while kSioPortLost ends the open with result 1. A loss doesn't count as a
        // refusal, so the last column stays false in those rows.
        QTest::addColumn<int>("dtr");
        QTest::addColumn<int>("rts");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("refused");
        QTest::newRow("both set") << 0 << 0 << true << false;
        QTest::newRow("DTR refused") << -1 << 0 << true << true;
        QTest::newRow("RTS refused") << 0 << -1 << true << true;
        QTest::newRow("both refused") << -1 << -1 << true << true;
        QTest::newRow("lost at DTR") << int(kSioPortLost) << 0 << false << false;
        QTest::newRow("lost at RTS") << 0 << int(kSioPortLost) << false << false;
    }
    void modemLines()
    {
        QFETCH(int, dtr);
        QFETCH(int, rts);
        QFETCH(bool, opens);
        QFETCH(bool, refused);
        m_sio->dtrResult = dtr;
        m_sio->rtsResult = rts;
        QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), opens ? 0 : 1);
        QCOMPARE(m_comm->PortOpen(), opens);
        QCOMPARE(m_comm->LastOpenError(),
                 opens ? cComm::OpenError::None : cComm::OpenError::SettingRefused);
        QCOMPARE(m_comm->ModemLinesRefused(), refused);
        QCOMPARE(m_timer->isActive(), opens);
        if (opens) {
            // The next open of a port that takes them forgets the refusal.
            m_comm->CloseComm();
            m_sio->dtrResult = 0;
            m_sio->rtsResult = 0;
            QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), 0);
            QCOMPARE(m_comm->ModemLinesRefused(), false);
        }
    }

    // The timeout is 1000 / baud, rounded to whole milliseconds, then times 3, and at least 100.
    // Rounding comes before multiplying: 3 baud gives 333 * 3 = 999, not 1000. A reported rate of
    // zero or below gives the floor.
    void standingWriteTimeout_data()
    {
        QTest::addColumn<int>("reportedBaud");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("9600") << 9600 << 100;
        QTest::newRow("50: 20 ms * 3 = 60, floor") << 50 << 100;
        QTest::newRow("0") << 0 << 100;
        QTest::newRow("negative") << -3 << 100;
        QTest::newRow("1: 1000 * 3") << 1 << 3000;
        QTest::newRow("3: 333.3 -> 333, * 3") << 3 << 999;
        // Rounding halves upwards would give 63 * 3 = 189, so this row fixes the rounding mode.
        QTest::newRow("16: 62.5 -> 62 (half to even), * 3") << 16 << 186;
        QTest::newRow("8: 125 * 3") << 8 << 375;
        QTest::newRow("15: 66.7 -> 67, * 3") << 15 << 201;
    }
    void standingWriteTimeout()
    {
        QFETCH(int, reportedBaud);
        QFETCH(int, timeoutMs);
        // The rate the library reports sets the timeout, not the 9600 asked for below.
        m_sio->reportedBaud = reportedBaud;
        QCOMPARE(m_comm->OpenComm(3, 9600, 0, 0), 0);
        QCOMPARE(m_sio->lastArgs("sio_SetWriteTimeouts"), (Args{3, timeoutMs}));
    }

    // The timeout for one write is 512 times the milliseconds per byte, which is 1000 / baud but
    // at least 1. Here rounding comes after multiplying, unlike the standing timeout: 300 baud
    // gives 1706.7, so 1707, where 3 * 512 would be 1536. The factor is 512 although the frame has
    // 8 bytes.
    void sendData_data()
    {
        QTest::addColumn<int>("reportedBaud");
        QTest::addColumn<int>("writeTimeoutMs");
        QTest::newRow("9600") << 9600 << 512;
        QTest::newRow("1000") << 1000 << 512;
        QTest::newRow("600: 1.667 * 512 = 853.3") << 600 << 853;
        QTest::newRow("300: 3.333 * 512 = 1706.7") << 300 << 1707;
        QTest::newRow("0") << 0 << 512;
        QTest::newRow("negative") << -1 << 512;
    }
    void sendData()
    {
        QFETCH(int, reportedBaud);
        QFETCH(int, writeTimeoutMs);
        openPort3();
        // Changed after the open, so the standing timeout remains 100 while the write timeout
        // follows the new rate. SendData therefore has to ask for the rate at each send.
        m_sio->reportedBaud = reportedBaud;
        const std::int32_t standing = m_sio->writeTimeoutMs;
        QCOMPARE(standing, 100);
        QSignalSpy sent(m_comm.get(), &cComm::OnSend);
        const Bytes frame{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};

        QCOMPARE(m_comm->SendData(frame), true);
        // The longer timeout holds for the write alone. This value was caught during sio_write;
        // the next check sees the standing one back in place.
        QCOMPARE(m_sio->writeTimeoutAtWrite, writeTimeoutMs);
        QCOMPARE(m_sio->writeTimeoutMs, standing);
        QCOMPARE(m_sio->lastArgs("sio_write"), (Args{3, 8}));
        QCOMPARE(Bytes(m_sio->writes.back().begin(), m_sio->writes.back().end()), frame);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<Bytes>(), frame);
    }

    // The frame sent has 5 bytes, so the 3 of the short write is a failure although it isn't an
    // error code.
    void sendDataFailure_data()
    {
        QTest::addColumn<int>("writeResult");
        QTest::newRow("timed out") << int(kSioWriteTimeout);
        QTest::newRow("short write") << 3;
        QTest::newRow("port lost") << int(kSioPortLost);
        QTest::newRow("not open") << int(kSioBadPort);
    }
    // A failed write still emits OnSend once and still puts the standing timeout of 100 ms back.
    // OnSend therefore doesn't mean that the bytes went out; the return value tells that.
    void sendDataFailure()
    {
        QFETCH(int, writeResult);
        openPort3();
        m_sio->forcedWriteResult = writeResult;
        QSignalSpy sent(m_comm.get(), &cComm::OnSend);
        QCOMPARE(m_comm->SendData(Bytes{1, 2, 3, 4, 5}), false);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(m_sio->writeTimeoutMs, 100);
    }

    void comPortList()
    {
        m_sio->ports = {1, 3, 12};
        // Starts with a wrong size and a wrong value, to show that GetComPortList resizes the list
        // to 100 and overwrites old entries. Found ports are packed at the front, with zeros
        // behind them.
        std::vector<std::int32_t> list(7, -5);
        QCOMPARE(m_comm->GetComPortList(list), 3);
        std::vector<std::int32_t> expected(100, 0);
        expected[0] = 1;
        expected[1] = 3;
        expected[2] = 12;
        QCOMPARE(list, expected);
        // Every port is tried in ascending order and closed again, whether it opened or not.
        QCOMPARE(int(m_sio->calls.size()), 200);
        for (int port = 1; port <= 100; ++port) {
            // Each port makes two calls, so port p has its open at index 2 * (p - 1) and its close
            // right after: port 3 is at 4 and 5.
            const SioCall& opened = m_sio->calls[std::size_t(2 * (port - 1))];
            const SioCall& closed = m_sio->calls[std::size_t(2 * (port - 1) + 1)];
            QCOMPARE(opened.name, QString("sio_open"));
            QCOMPARE(opened.args, (Args{port}));
            QCOMPARE(closed.name, QString("sio_close"));
            QCOMPARE(closed.args, (Args{port}));
        }
        QVERIFY(m_sio->openPorts.empty());
    }

    void closeCommIsHarmlessTwice()
    {
        m_comm->CloseComm();
        QCOMPARE(m_comm->PortOpen(), false);
        openPort3();
        m_comm->CloseComm();
        m_comm->CloseComm();
        QCOMPARE(m_comm->PortOpen(), false);
        // Both closes after openPort3() reach the library, the second on a port already closed.
        // The close before it isn't counted, since openPort3() emptied the record.
        QCOMPARE(m_sio->count("sio_close"), 2);
        QCOMPARE(m_sio->lastArgs("sio_close"), (Args{3}));
        QCOMPARE(m_timer->isActive(), true); // later polls read nothing from the closed port
    }

    // The gap runs from the last poll that brought bytes and must be exceeded, not just reached:
    // 100 ms of quiet isn't enough, 150 is. With polls 50 ms apart, OnComm thus comes on the third
    // quiet poll. Further quiet polls don't repeat it.
    void threePollsGiveOneOnCommOnTheThirdPollAfter()
    {
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'\x01', '\x03'});
        pollAfter(50, {'\x02'});
        pollAfter(50, {'\x00', '\x2A'});
        QCOMPARE(comm.count(), 0);
        pollAfter(50); // 50 ms quiet
        pollAfter(50); // 100 ms: not yet more than the gap
        QCOMPARE(comm.count(), 0);
        pollAfter(50); // 150 ms
        QCOMPARE(comm.count(), 1);
        pollAfter(50);
        pollAfter(50);
        QCOMPARE(comm.count(), 1);
        QCOMPARE(m_comm->GetData(), (Bytes{0x01, 0x03, 0x02, 0x00, 0x2A}));
        QCOMPARE(m_comm->DataLen(), 0);
    }

    void twoBurstsWithAGapGiveTwoOnComm()
    {
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'a', 'b'});
        for (int i = 0; i < 6; ++i) // 300 ms of silence
            pollAfter(50);
        QCOMPARE(comm.count(), 1);
        pollAfter(50, {'c'});
        for (int i = 0; i < 3; ++i)
            pollAfter(50);
        QCOMPARE(comm.count(), 2);
        // OnComm doesn't empty the store. Nobody took the first burst, so it comes out together
        // with the second.
        QCOMPARE(m_comm->GetData(), (Bytes{'a', 'b', 'c'}));
    }

    // The counter is 32 bits wide and wraps, so elapsed time has to be an unsigned difference: 96
    // - 0xFFFFFFF0 gives 16 + 96 = 112 modulo 2^32. The rows across 2^31 would catch a signed
    // comparison: 0x8000003C - 0x7FFFFFCE = 110. Each pair has one value above the gap of 100 and
    // one not above it.
    void elapsedTimeAcrossTheWrap_data()
    {
        QTest::addColumn<quint32>("lastRx");
        QTest::addColumn<quint32>("later");
        QTest::addColumn<bool>("onComm");
        QTest::newRow("16 ms before the wrap, 96 after: 112") << 0xFFFFFFF0u << 96u << true;
        QTest::newRow("16 ms before the wrap, 84 after: 100") << 0xFFFFFFF0u << 84u << false;
        QTest::newRow("across 2^31: 110") << 0x7FFFFFCEu << 0x8000003Cu << true;
        QTest::newRow("across 2^31: 90") << 0x7FFFFFCEu << 0x80000028u << false;
    }
    void elapsedTimeAcrossTheWrap()
    {
        QFETCH(quint32, lastRx);
        QFETCH(quint32, later);
        QFETCH(bool, onComm);
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        m_ticks->value = lastRx;
        pollAfter(0, {'x'});
        // Set directly because the target is an absolute tick; the poll after it then adds 0.
        m_ticks->value = later;
        pollAfter(0);
        QCOMPARE(comm.count(), onComm ? 1 : 0);
    }

    void fullStoreDropsWhatDoesNotFit()
    {
        openPort3();
        // 21 polls of 1000 bytes each, every chunk filled with its own number: 20,000 fit, then
        // 480 of the 21st, then nothing.
        for (int chunk = 0; chunk < 22; ++chunk)
            pollAfter(10, std::vector<char>(1000, char(chunk)));
        QCOMPARE(m_comm->DataLen(), 20480);
        const Bytes all = m_comm->GetData();
        QCOMPARE(all.size(), std::size_t(20480));
        // Integer division gives the chunk a byte came from: 0 to 19 for the first 20,000 bytes,
        // 20 for the last 480. A byte overwritten or out of order would differ.
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] != i / 1000)
                QFAIL(qPrintable(QString("byte %1 is %2").arg(i).arg(all[i])));
        }
        // GetData frees the whole store, so reception works again after an overflow, and the
        // dropped bytes don't turn up later.
        pollAfter(10, {'n', 'e', 'w'});
        QCOMPARE(m_comm->GetData(), (Bytes{'n', 'e', 'w'}));
    }

    // 1024 is the size cComm asks for in one read, so this chunk fills it to the last byte. Steps
    // of 7 run through all 256 byte values before repeating, which makes a lost or shifted byte
    // visible.
    void aFullReadChunkIsTakenWhole()
    {
        openPort3();
        std::vector<char> chunk(1024);
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = char(i * 7);
        pollAfter(0, chunk);
        QCOMPARE(m_sio->lastArgs("sio_read"), (Args{3, 1024}));
        QCOMPARE(m_comm->GetData(), Bytes(chunk.begin(), chunk.end()));
    }

    // GetData resets the length but leaves the old bytes in place, and with length 0 it still
    // returns one byte. A caller can't tell that byte from real data and has to look at DataLen
    // first.
    void getDataWithNothingWaitingGivesTheStaleFirstByte()
    {
        openPort3();
        pollAfter(0, {'\x11', '\x22'});
        QCOMPARE(m_comm->GetData(), (Bytes{0x11, 0x22}));
        QCOMPARE(m_comm->GetData(), Bytes{0x11});
    }

    // Taking the bytes early doesn't end the reception: OnComm still comes once after the quiet
    // gap, and by then the store holds just what arrived since.
    void getDataDuringAReception()
    {
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'a'});
        QCOMPARE(m_comm->GetData(), Bytes{'a'});
        pollAfter(50, {'b'});
        for (int i = 0; i < 3; ++i)
            pollAfter(50);
        QCOMPARE(comm.count(), 1);
        QCOMPARE(m_comm->GetData(), Bytes{'b'});
    }

    // The gap is still measured after CloseComm because the timer keeps running, so bytes received
    // before the close are announced and can be fetched.
    void receptionEndsAfterCloseComm()
    {
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'a'});
        m_comm->CloseComm();
        for (int i = 0; i < 3; ++i)
            pollAfter(50);
        QCOMPARE(comm.count(), 1);
        QCOMPARE(m_comm->GetData(), Bytes{'a'});
    }

    // Neither CloseComm nor OpenComm empties the store, even when the rate changes. A caller who
    // wants a clean start needs DiscardPending.
    void reopenKeepsBytesNotTaken()
    {
        openPort3();
        pollAfter(0, {'a'});
        m_comm->CloseComm();
        QCOMPARE(m_comm->OpenComm(3, 19200, 0, 0), 0);
        pollAfter(50, {'b'});
        QCOMPARE(m_comm->GetData(), (Bytes{'a', 'b'}));
    }

    // Three things have to go together: the stored bytes, the driver's input and the reception
    // under way. Had the last one stayed, the four quiet polls (200 ms) would bring an OnComm with
    // nothing behind it.
    void discardPendingDropsTheStoreAndItsReception()
    {
        openPort3();
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'o', 'l', 'd'});
        m_sio->incoming = "late"; // arrived in the driver, not yet polled
        m_comm->DiscardPending();
        QCOMPARE(m_comm->DataLen(), 0);
        QCOMPARE(m_sio->lastArgs("sio_flush"), (Args{3, kSioFlushInput}));
        QVERIFY(m_sio->incoming.isEmpty());
        for (int i = 0; i < 4; ++i)
            pollAfter(50);
        QCOMPARE(comm.count(), 0);
        pollAfter(50, {'n', 'e', 'w'});
        for (int i = 0; i < 3; ++i)
            pollAfter(50);
        QCOMPARE(comm.count(), 1);
        QCOMPARE(m_comm->GetData(), (Bytes{'n', 'e', 'w'}));
    }

    // The poll that meets the loss closes the port and emits PortLost; later polls find the port
    // closed and do neither again. The timer has to keep running, since the byte from tick 0 gets
    // its OnComm only at 150 ms, two polls after the loss.
    void lostPortIsNoticedOnce()
    {
        openPort3();
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        pollAfter(0, {'a'});
        m_sio->lost = true;
        pollAfter(50);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(m_comm->PortOpen(), false);
        QCOMPARE(m_sio->count("sio_close"), 1);
        for (int i = 0; i < 5; ++i)
            pollAfter(50);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(m_sio->count("sio_close"), 1);
        QCOMPARE(comm.count(), 1); // the bytes before the loss still end their reception
        QCOMPARE(m_timer->isActive(), true);
        QCOMPARE(m_comm->GetData(), Bytes{'a'});
    }

    // PortClosed tells of a close on purpose, once: not for a port that was not open, not for a
    // lost one, not at destruction.
    void portClosedOnlyForAnOpenPort()
    {
        QSignalSpy closed(m_comm.get(), &cComm::PortClosed);
        m_comm->CloseComm();
        QCOMPARE(closed.count(), 0);
        openPort3();
        m_comm->CloseComm();
        m_comm->CloseComm();
        QCOMPARE(closed.count(), 1);
        openPort3();
        m_sio->lost = true;
        pollAfter(50);
        QVERIFY(!m_comm->PortOpen());
        m_comm->CloseComm();
        QCOMPARE(closed.count(), 1);
        // The fake has to work again, or the next open would not leave a port open for the
        // destructor to close.
        m_sio->lost = false;
        openPort3();
        m_comm.reset();
        QCOMPARE(closed.count(), 1);
    }

    // The destructor closes the port in the library and stops the timer, which it doesn't own. The
    // list holds exactly one call, as openPort3() cleared those of the open.
    void destructionStopsTimerAndCloses()
    {
        openPort3();
        m_comm.reset();
        QCOMPARE(m_timer->isActive(), false);
        QCOMPARE(m_sio->callNames(), QStringList{"sio_close"});
        QVERIFY(m_sio->openPorts.empty());
    }
};

// QTimer needs an application object but no GUI, so this main creates a QCoreApplication. The moc
// output is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(tst_cComm)
#include "tst_cComm.moc"
