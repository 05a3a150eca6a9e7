// Several simulated modules on one pseudo-terminal: each station answers with its own registers,
// and a request that more than one module answers comes back as a collision, as on RS-485.
#include "PtyClient.h"
#include "protocol/modbus.h"
#include "sim/SimulatedLine.h"

#include <QtTest>
#include <memory>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

// Tests several simulated modules that share one pseudo-terminal, both through their API and
// through frames sent by a client. startLine builds the line, gives the modules temperatures that
// tell them apart, starts it and connects m_client; cleanup takes both down again after the test.
// readRequest and readReply build the frames to send and to expect, and asHex turns them into text
// for comparison. Where modules answer together the bytes are not predicted: the reply must be
// there and fail crcOk, and the modules' own state shows what was carried out.
QByteArray toQ(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Frames are compared as text such as "01 03 02", so that a failed QCOMPARE prints bytes that can
// be read.
QByteArray asHex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// A request to read `count` registers from `first` at `station`, with its CRC.
QByteArray readRequest(std::uint8_t station, std::uint16_t first, std::uint16_t count)
{
    // Registers and counts go out high byte first, so register 0x0028 is sent as 00 28; WithCrc
    // then appends the two check bytes.
    return toQ(WithCrc(Bytes{station, kFunctionReadHolding, static_cast<std::uint8_t>(first >> 8),
                             static_cast<std::uint8_t>(first & 0xFF),
                             static_cast<std::uint8_t>(count >> 8),
                             static_cast<std::uint8_t>(count & 0xFF)}));
}

// The reply to a read: station, 03, byte count, the values, CRC.
QByteArray readReply(std::uint8_t station, const QList<std::uint16_t>& values)
{
    // The byte count is two for each register: eight temperatures give 16, sent as 10 hex. It is a
    // single byte, so the list must stay below 128 values.
    Bytes body{station, kFunctionReadHolding, static_cast<std::uint8_t>(2 * values.size())};
    for (const auto value : values) {
        body.push_back(static_cast<std::uint8_t>(value >> 8));
        body.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return toQ(WithCrc(body));
}

// The collision tests expect false here; true would mean that a garbled answer could be taken for
// a real one.
bool crcOk(const QByteArray& frame)
{
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                         static_cast<std::size_t>(frame.size()));
    return CheckCRC(bytes, FrameCount(bytes));
}

constexpr auto kQuietWindow = 400ms; // long enough for any reply that would come

// Module i's channel ch reads 100 * (i + 1) + ch tenths: 10.1 .. 30.8 degrees.
std::uint16_t temperatureOf(std::size_t module, int channel)
{
    // `module` counts from 0 and `channel` from 1, so module 1, channel 2 gives 100 * 2 + 2 = 202.
    // With channels 1 to 8 no two modules share a value, and a reply from the wrong one shows.
    return static_cast<std::uint16_t>(100 * (module + 1) + static_cast<std::size_t>(channel));
}

} // namespace

// Qt Test runs the test functions on one object, so the members outlive a single test and cleanup
// has to empty them. modulesOfTheirOwn builds lines of its own and leaves both unused.
class TestSimulatedLine : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedLine> m_line;
    // Connected by startLine once the line has a port, and closed before the line goes.
    PtyClient m_client;

    void startLine(const std::vector<std::uint8_t>& stations)
    {
        m_line = std::make_unique<SimulatedLine>(stations, 3);
        for (std::size_t i = 0; i < m_line->moduleCount(); ++i) {
            // A handle held by value: what is set through it reaches the module on the line, as
            // the replies in eachStationAnswersWithItsOwn show.
            auto module = m_line->module(i);
            // Drift is switched off before the temperatures are set, or they could move away from
            // the expected values.
            module.setDriftInterval(0ms);
            for (int ch = 1; ch <= 8; ++ch)
                module.setRawTemperature(ch, static_cast<std::int16_t>(temperatureOf(i, ch)));
        }
        QString error;
        QVERIFY2(m_line->start(&error), qPrintable(error));
        QVERIFY(m_client.open(m_line->portPath()));
    }

private slots:
    // Runs after each test and each data row, also after a failed one. The client lets go of the
    // port before the line that owns it is destroyed.
    void cleanup()
    {
        m_client.close();
        m_line.reset();
    }

    // Uses the API alone; the line is not started and no client is connected.
    void modulesOfTheirOwn()
    {
        SimulatedLine line({1, 5, 17}, 3);
        QCOMPARE(line.moduleCount(), std::size_t{3});
        QCOMPARE(line.module(0).activeConfig().station, std::uint8_t{1});
        QCOMPARE(line.module(1).activeConfig().station, std::uint8_t{5});
        QCOMPARE(line.module(2).activeConfig().station, std::uint8_t{17});
        const QSet<std::uint16_t> ids{line.module(0).randomId(), line.module(1).randomId(),
                                      line.module(2).randomId()};
        // A set drops duplicates, so a size of 3 means three different ids.
        QCOMPARE(ids.size(), 3);
        // Fails if the three modules all start at the same CH1 temperature; two equal ones are
        // allowed.
        QVERIFY(line.module(0).rawTemperature(1) != line.module(1).rawTemperature(1) ||
                line.module(1).rawTemperature(1) != line.module(2).rawTemperature(1));
        line.module(1).setOffset(2, 15);
        QCOMPARE(line.module(0).offset(2), std::int16_t{0});
        // Offsets lie in channel order, so the first register plus 1 belongs to channel 2, set
        // just above.
        QCOMPARE(line.module(1).readRegister(reg::kOffsetFirst + 1),
                 std::optional<std::uint16_t>(15));
        QVERIFY(line.module(2).writeRegister(reg::kTypeFirst, 3));
        QCOMPARE(line.module(2).thermocoupleType(1), std::uint16_t{3});
        QCOMPARE(line.module(1).thermocoupleType(1), std::uint16_t{0});
        // Three modules have the indexes 0 to 2; 3 is the first one outside.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, line.module(3).randomId());
        // No station outside 1..247 can be given; an empty list is one module at 1.
        SimulatedLine odd({0, 248}, 3);
        QCOMPARE(odd.module(0).activeConfig().station, std::uint8_t{1});
        // Both given stations were replaced, so these two modules now share station 1; duplicates
        // are accepted.
        QCOMPARE(odd.module(1).activeConfig().station, std::uint8_t{1});
        QCOMPARE(SimulatedLine({}).moduleCount(), std::size_t{1});
    }

    void eachStationAnswersWithItsOwn_data()
    {
        QTest::addColumn<int>("module");
        QTest::newRow("station 1") << 0;
        QTest::newRow("station 5") << 1;
        QTest::newRow("station 17") << 2;
    }

    void eachStationAnswersWithItsOwn()
    {
        QFETCH(int, module);
        startLine({1, 5, 17});
        const auto index = static_cast<std::size_t>(module);
        const auto station = m_line->module(index).activeConfig().station;
        QCOMPARE(asHex(m_client.transact(readRequest(station, reg::kStation, 1))),
                 asHex(readReply(station, {station})));
        QCOMPARE(asHex(m_client.transact(readRequest(station, reg::kRandomId, 1))),
                 asHex(readReply(station, {m_line->module(index).randomId()})));
        QList<std::uint16_t> temperatures;
        // For module 1 these are 201 to 208, so the values in its reply begin with 00 C9.
        for (int ch = 1; ch <= 8; ++ch)
            temperatures << temperatureOf(index, ch);
        QCOMPARE(asHex(m_client.transact(readRequest(station, reg::kTempFirst, 8))),
                 asHex(readReply(station, temperatures)));
    }

    // The echoed frame tells that a module took the write; the neighbours' offsets tell that it
    // went no further. FF F6 is -10 as a signed 16-bit number, in tenths of a degree.
    void writeReachesOnlyItsStation()
    {
        startLine({1, 5, 17});
        // Offset of CH1 at station 5: -1.0.
        const QByteArray write =
            toQ(WithCrc(Bytes{5, kFunctionWriteSingle, 0x01, 0xF4, 0xFF, 0xF6}));
        QCOMPARE(asHex(m_client.transact(write)), asHex(write));
        QCOMPARE(m_line->module(1).offset(1), std::int16_t{-10});
        QCOMPARE(m_line->module(0).offset(1), std::int16_t{0});
        QCOMPARE(m_line->module(2).offset(1), std::int16_t{0});
    }

    void absentStationIsSilent()
    {
        startLine({1, 5, 17});
        QCOMPARE(m_client.transact(readRequest(2, reg::kTempFirst, 1), kQuietWindow), QByteArray());
        // The request did arrive, so the silence is the line's choice. It is recorded once for the
        // line, not once for each of the three modules.
        QCOMPARE(m_line->receivedFrames().size(), 1);
        QVERIFY(m_line->sentReplies().isEmpty());
    }

    // Station 0 on a line of several, or two modules at one station: all of them answer at once,
    // and what comes back fails its CRC. Writes are carried out by every module addressed.
    void collision_data()
    {
        // Qt Test checks the type of each value against its column, hence std::uint8_t{0} in the
        // rows where a bare 0 would be an int.
        QTest::addColumn<std::vector<std::uint8_t>>("stations");
        QTest::addColumn<std::uint8_t>("station");
        QTest::addColumn<std::uint16_t>("first");
        QTest::addColumn<std::uint16_t>("count");
        QTest::newRow("station 0, three modules, temperatures")
            << std::vector<std::uint8_t>{1, 5, 17} << std::uint8_t{0} << reg::kTempFirst
            << std::uint16_t{8};
        QTest::newRow("station 0, two modules, the scan's probe")
            << std::vector<std::uint8_t>{1, 5} << std::uint8_t{0} << reg::kProbeFirst
            << reg::kProbeCount;
        // Both give the very same reply: 05 03 02 00 05.
        QTest::newRow("two modules at station 5, station register")
            << std::vector<std::uint8_t>{5, 5} << std::uint8_t{5} << reg::kStation
            << std::uint16_t{1};
        // Station 1 is present but not addressed: the two at station 5 must collide without it,
        // and it answers the request that follows.
        QTest::newRow("two modules at station 5 of three, temperatures")
            << std::vector<std::uint8_t>{1, 5, 5} << std::uint8_t{5} << reg::kTempFirst
            << std::uint16_t{2};
    }

    void collision()
    {
        QFETCH(std::vector<std::uint8_t>, stations);
        QFETCH(std::uint8_t, station);
        QFETCH(std::uint16_t, first);
        QFETCH(std::uint16_t, count);
        startLine(stations);
        const QByteArray reply = m_client.transact(readRequest(station, first, count));
        QVERIFY(!reply.isEmpty());
        QVERIFY2(!crcOk(reply), asHex(reply).constData());
        // One collision went out, and the next request to one module is answered cleanly.
        QCOMPARE(m_line->sentReplies(), QList<QByteArray>{reply});
        // With stations {5, 5} there is no module at 1, so there the right answer is silence.
        QCOMPARE(asHex(m_client.transact(readRequest(1, reg::kStation, 1))),
                 stations.front() == 1 ? asHex(readReply(1, {1})) : QByteArray());
    }

    // A garbled echo does not tell the client whether its write was carried out, so the modules
    // are asked directly. Register 01 F5 is the offset of channel 2 and 00 0F is 15.
    void broadcastWriteIsCarriedOutByAll()
    {
        startLine({1, 5, 17});
        const QByteArray write =
            toQ(WithCrc(Bytes{0, kFunctionWriteSingle, 0x01, 0xF5, 0x00, 0x0F}));
        const QByteArray reply = m_client.transact(write);
        QVERIFY(!crcOk(reply));
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(m_line->module(i).offset(2), std::int16_t{15});
    }

    // With a single module there is nothing to collide with. The reply carries the module's own
    // station 9 and not the 0 of the request, which lets a client find out an unknown station.
    void stationZeroWithOneModuleIsAnswered()
    {
        startLine({9});
        QCOMPARE(asHex(m_client.transact(readRequest(0, reg::kStation, 1))),
                 asHex(readReply(9, {9})));
    }
};

QTEST_GUILESS_MAIN(TestSimulatedLine)
#include "tst_SimulatedLine.moc"
