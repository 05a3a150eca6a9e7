// The port object over QSerialPort against the simulated module on a pseudo-terminal: a request
// out, one OnComm for the reply, a reply with a correct CRC-16; the line settings reach the pty.

#include "protocol/frame.h"
#include "protocol/registers.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedModule.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace vx16t;

namespace {

// Each test sends real request frames from the port object through a pseudo-terminal to a
// simulated module and judges what comes back. init builds the whole chain anew for each test and
// each data row, mapping port 1 to the simulator's device path. A test sets up the simulator
// first, then opens the port, then attaches a signal spy and only then acts. Replies arrive
// through the event loop, so the tests wait with calls that keep it running.
constexpr std::int32_t kPort = 1;

// The module's own code of a line rate (the entry index of its rate list).
int moduleBaudCode(std::int32_t rate)
{
    for (std::size_t i = 0; i < kBaudCodeEntries.size(); ++i) {
        if (kBaudCodeEntries[i].rate == rate)
            return int(i);
    }
    return -1;
}

} // namespace

class tst_cCommWithSim : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedModule> m_sim;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;

private slots:
    void init()
    {
        m_sim = std::make_unique<SimulatedModule>(7);
        // readTheTemperatures asks the simulator for its values again after the reply has come, so
        // they must not move in between.
        m_sim->setDriftInterval(std::chrono::milliseconds(0));
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        PortMap map;
        map.setDevice(kPort, m_sim->portPath());
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
    }
    void cleanup()
    {
        // The reverse of the order in init: the port object was given the timer and the library,
        // so it goes while both still exist.
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_sim.reset();
    }

    void readTheTemperatures()
    {
        const std::int16_t tenths[8] = {253, -12, 0, 1000, -2000, 77, 1, 650};
        for (int channel = 1; channel <= 8; ++channel)
            m_sim->setRawTemperature(channel, tenths[channel - 1]);
        m_sim->setChannelOpen(3, true);

        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        // Station 1, function 3, eight registers from 0x28: six bytes of text, to which the frame
        // adds two of checksum.
        const auto request = FrameFromCommandText("01 03 00 28 00 08");
        QVERIFY(request);
        QVERIFY(m_comm->SendData(*request));

        QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
        // The count above is met by the first signal, so only a further wait can show a second
        // one.
        QTest::qWait(300);
        QCOMPARE(comm.count(), 1); // the whole reply is one reception
        const Bytes reply = m_comm->GetData();
        // Station, function and byte count, then eight registers of two bytes, then the checksum:
        // 21 bytes.
        QCOMPARE(reply.size(), std::size_t(3 + 16 + 2));
        QVERIFY(CheckCRC(reply, FrameCount(reply)));
        QCOMPARE(reply[0], 0x01);
        QCOMPARE(reply[1], 0x03);
        QCOMPARE(reply[2], 16);
        for (int channel = 1; channel <= 8; ++channel) {
            // Channel 1 is at bytes 3 and 4, channel 8 at 17 and 18.
            const auto at = std::size_t(3 + 2 * (channel - 1));
            // High byte first; the signed cast brings back negative values: FF F4 joins to 65524,
            // which becomes -12.
            const auto value = std::int16_t((reply[at] << 8) | reply[at + 1]);
            QCOMPARE(value, m_sim->temperature(channel));
        }
        // The loop only shows that reply and simulator agree; this pins the open channel to the
        // no-reading value.
        QCOMPARE(m_sim->temperature(3), kNoReading);
        QCOMPARE(m_sim->receivedFrames().size(), 1);
        QCOMPARE(
            m_sim->receivedFrames().at(0),
            QByteArray(reinterpret_cast<const char*>(request->data()), qsizetype(request->size())));
    }

    void answersOnlyAtItsOwnLineSettings_data()
    {
        QTest::addColumn<int>("moduleRate");
        QTest::addColumn<int>("moduleStopCode"); // 0 one, 2 two stop bits
        QTest::addColumn<int>("rate");
        // Coded differently from the module's: 1 here goes with the module's 2 in the first row.
        QTest::addColumn<int>("stopBit");
        QTest::addColumn<bool>("answered");
        QTest::newRow("19200 two stop bits") << 19200 << 2 << 19200 << 1 << true;
        QTest::newRow("115200") << 115200 << 0 << 115200 << 0 << true;
        QTest::newRow("wrong rate") << 19200 << 0 << 9600 << 0 << false;
        QTest::newRow("wrong stop bits") << 9600 << 2 << 9600 << 0 << false;
    }
    void answersOnlyAtItsOwnLineSettings()
    {
        QFETCH(int, moduleRate);
        QFETCH(int, moduleStopCode);
        QFETCH(int, rate);
        QFETCH(int, stopBit);
        QFETCH(bool, answered);
        // Starting from the active settings changes only the rate and stop bits.
        SimulatedModule::LineConfig config = m_sim->activeConfig();
        config.baudCode = moduleBaudCode(moduleRate);
        config.stopCode = moduleStopCode;
        QVERIFY(m_sim->setConfig(config));

        QCOMPARE(m_comm->OpenComm(kPort, rate, stopBit, 0), 0);
        QSignalSpy comm(m_comm.get(), &cComm::OnComm);
        QVERIFY(m_comm->SendData(*FrameFromCommandText("01 03 00 1E 00 01")));
        if (answered) {
            QTRY_COMPARE_WITH_TIMEOUT(comm.count(), 1, 5000);
            const Bytes reply = m_comm->GetData();
            QVERIFY(CheckCRC(reply, FrameCount(reply)));
            // The checksum bytes are copied from the reply because the line above has checked
            // them; the rest must match exactly.
            QCOMPARE(reply, (Bytes{0x01, 0x03, 0x02, 0x00, 0x01, reply[5], reply[6]}));
        } else {
            // Silence can only be shown by waiting out a time in which an answer would have come.
            QTest::qWait(500);
            QCOMPARE(comm.count(), 0);
        }
    }

    void aModuleThatStopsLosesThePort()
    {
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
        QSignalSpy lost(m_comm.get(), &cComm::PortLost);
        m_sim->stop();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QCOMPARE(m_comm->PortOpen(), false);
        // Leaves time for a repeated report, as the loss must be signalled once.
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_cCommWithSim)
#include "tst_cCommWithSim.moc"
