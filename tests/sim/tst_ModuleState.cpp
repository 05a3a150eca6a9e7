// The module's answers, worked out by hand (CRC-16/MODBUS computed apart from the code under
// test), with the clock passed in so drift is exact.
#include "hexbytes.h"
#include "sim/ModuleState.h"

#include <QtTest>

using namespace vx16t;
using namespace vx16t::sim;
using namespace std::chrono_literals;

namespace {

// Checks a module's replies and stored state by handing it whole request frames, without a port or
// a line. Every call that depends on time gets it as an argument, counted from this fixed start,
// so drift over 2000 seconds is tested at once. Most tests take a fresh module from makeModule()
// and compare replies as hex text through answer(). A restart is only reported in the result of
// handleFrame(); the caller has to carry it out with restart(), and the tests do so where it
// matters.
const Clock::time_point kStart{};

} // namespace

class TestModuleState : public QObject {
    Q_OBJECT

    // A module at station 1, 9600 8N1, with still temperatures 25.0 .. 25.7 and an open
    // module-temperature sensor.
    ModuleState makeModule()
    {
        ModuleState module(7, kStart);
        module.setDriftInterval(0ms, kStart);
        // Channels count from 0 here, so channel 0 is CH1 at register 0x0028 and holds 250, which
        // reads as 00 FA.
        for (int ch = 0; ch < 8; ++ch)
            module.setRawTemperature(ch, static_cast<std::int16_t>(250 + ch));
        module.setModuleTemperature(kNoReading);
        return module;
    }

    // The module is taken by reference, so a write made by one request is seen by the next. The
    // restart flag is discarded; a test that needs it calls handleFrame() itself.
    QByteArray answer(ModuleState& module, const char* request)
    {
        return asHex(module.handleFrame(hex(request), kStart).reply);
    }

private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        auto row = [](const char* name, const char* request, const char* reply) {
            QTest::newRow(name) << QByteArray(request) << QByteArray(reply);
        };
        row("read CH1", "01 03 00 28 00 01 04 02", "01 03 02 00 FA 38 07");
        // Eight registers make 16 data bytes, hence the byte count 10. The values run from 250 (00
        // FA) to 257 (01 01).
        row("read CH1..CH8", "01 03 00 28 00 08 C4 04",
            "01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 6E D0");
        row("station 0 answered under own address", "00 03 00 28 00 01 05 D3",
            "01 03 02 00 FA 38 07");
        row("probe of the scan", "00 03 00 00 00 05 84 18",
            "01 03 0A 00 00 00 00 00 00 00 00 00 00 24 B6");
        // A missing reading is reported as the value F8 00, not as an exception.
        row("module temperature without reading", "01 03 00 05 00 01 94 0B",
            "01 03 02 F8 00 FB 84");
        row("stop-bit code", "01 03 00 22 00 01 24 00", "01 03 02 00 00 B8 44");
        // An empty reply means that the module stays silent. It must do so for other stations, and
        // also for a bad CRC, since the station byte of a damaged frame may itself be wrong.
        row("another station", "02 03 00 28 00 01 04 31", "");
        row("bad CRC", "01 03 00 28 00 01 04 03", "");
        row("write offset echoed", "01 06 01 F4 FF F6 08 72", "01 06 01 F4 FF F6 08 72");
        // The reply to function 16 repeats only the first register and the quantity, not the
        // values.
        row("write 16 offsets", "01 10 01 F4 00 02 04 00 01 00 02 20 89",
            "01 10 01 F4 00 02 01 C6");
        row("write 16 types",
            "01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07 22 F0",
            "01 10 02 58 00 08 41 A4");
        row("01 unknown function", "01 04 00 00 00 01 31 CA", "01 84 01 82 C0");
        row("02 register outside the map", "01 03 00 06 00 01 64 0B", "01 83 02 C0 F1");
        // The block starts on CH8 at 0x002F, but its second register 0x0030 is outside the map.
        // One bad register refuses the whole read.
        row("02 block running past the map", "01 03 00 2F 00 02 F5 C2", "01 83 02 C0 F1");
        row("02 block past 0xFFFF", "01 03 FF FF 00 02 C4 2F", "01 83 02 C0 F1");
        // The restart register can be written but not read, and the temperatures in the next row
        // can be read but not written. Both refusals use code 02, as for a register that does not
        // exist.
        row("02 read of the restart register", "01 03 00 25 00 01 95 C1", "01 83 02 C0 F1");
        row("02 write to a temperature", "01 06 00 28 00 00 09 C2", "01 86 02 C3 A1");
        row("03 quantity 0", "01 03 00 28 00 00 C5 C2", "01 83 03 01 31");
        // The types 0 to 7 are accepted in the block write above; 8 is the first one refused. The
        // register exists, so the code is 03 for the value, not 02.
        row("03 type outside its list", "01 06 02 58 00 08 08 67", "01 86 03 02 61");
        row("03 wrong restart code", "01 06 00 25 12 34 95 76", "01 86 03 02 61");
        row("03 station address 0", "01 06 00 1E 00 00 E9 CC", "01 86 03 02 61");
        // Two registers need four data bytes, but the byte count says 02. The frame is intact by
        // its CRC, so it is answered with an exception rather than silence.
        row("03 byte count not twice the quantity", "01 10 01 F4 00 02 02 00 01 62 60",
            "01 90 03 0C 01");
        row("03 one bad type refuses the block", "01 10 02 58 00 02 04 00 01 00 09 7F 93",
            "01 90 03 0C 01");
    }

    void replies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        // A new module for each row keeps the writes of one row out of the next.
        auto module = makeModule();
        QCOMPARE(answer(module, request.constData()), reply);
    }

    void offsetIsAppliedUnlessChannelOpen()
    {
        auto module = makeModule();
        QCOMPARE(answer(module, "01 06 01 F4 FF F6 08 72"), QByteArray("01 06 01 F4 FF F6 08 72"));
        QCOMPARE(module.offset(0), std::int16_t{-10});
        // 250 - 10 = 240, which is 00 F0.
        QCOMPARE(answer(module, "01 03 00 28 00 01 04 02"), QByteArray("01 03 02 00 F0 B8 00"));
        module.setChannelOpen(0, true);
        // An open channel gives F8 00 exactly. Adding the offset of -10 to it would give F7 F6,
        // which a reader would take for a temperature.
        QCOMPARE(answer(module, "01 03 00 28 00 01 04 02"), QByteArray("01 03 02 F8 00 FB 84"));
    }

    void refusedBlockChangesNothing()
    {
        auto module = makeModule();
        module.setThermocoupleType(0, 3);
        answer(module, "01 10 02 58 00 02 04 00 01 00 09 7F 93");
        // The first value, 1, is valid and the second, 9, is not. Channel 0 keeping its 3 shows
        // that the whole block is checked before anything is stored.
        QCOMPARE(module.thermocoupleType(0), std::uint16_t{3});
        QCOMPARE(module.thermocoupleType(1), std::uint16_t{0});
    }

    void lineSettingsTakeEffectAtRestart()
    {
        auto module = makeModule();
        QCOMPARE(answer(module, "01 06 00 1E 00 05 29 CF"), QByteArray("01 06 00 1E 00 05 29 CF"));
        // Stored at once, answered still under station 1.
        QCOMPARE(answer(module, "01 03 00 1E 00 01 E4 0C"), QByteArray("01 03 02 00 05 78 47"));
        // The new station 5 is stored but not active, so a request to it gets no answer yet.
        QCOMPARE(answer(module, "05 03 00 1E 00 01 E5 88"), QByteArray());
        QCOMPARE(module.activeConfig().station, std::uint8_t{1});

        const auto restart = module.handleFrame(hex("01 06 00 25 A5 5A 63 6A"), kStart);
        QCOMPARE(asHex(restart.reply), QByteArray("01 06 00 25 A5 5A 63 6A"));
        // The restart request must be answered under the old settings, or the master would miss
        // the reply. So handleFrame() only raises this flag and leaves the station at 1.
        QVERIFY(restart.restart);
        QCOMPARE(module.activeConfig().station,
                 std::uint8_t{1}); // the caller restarts after the reply
        module.restart();
        QCOMPARE(answer(module, "05 03 00 1E 00 01 E5 88"), QByteArray("05 03 02 00 05 89 87"));
        QCOMPARE(answer(module, "01 03 00 1E 00 01 E4 0C"), QByteArray());
    }

    void baudCodeWithoutRateIsStoredButKeepsTheRate()
    {
        auto module = makeModule();
        QCOMPARE(answer(module, "01 06 00 1F 00 00 B8 0C"), QByteArray("01 06 00 1F 00 00 B8 0C"));
        // The write succeeds and the code reads back as 0, but no rate belongs to it, so the
        // restart keeps 9600. Code 6 has a rate and takes effect at the second restart.
        QCOMPARE(module.storedConfig().baudCode, 0);
        module.restart();
        QCOMPARE(module.activeRate(), 9600);
        QCOMPARE(answer(module, "01 06 00 1F 00 06 38 0E"), QByteArray("01 06 00 1F 00 06 38 0E"));
        module.restart();
        QCOMPARE(module.activeRate(), 19200);
    }

    void setConfigRefusesWhatCannotRun_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("stopCode");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("9600 8N1 at 1") << 1 << 5 << 0 << 0 << true;
        // The highest values accepted: station 247, baud code 11, stop code 2 and parity code 2.
        // The refused rows below each break one field only.
        QTest::newRow("115200 8E2 at 247") << 247 << 11 << 2 << 2 << true;
        QTest::newRow("station 0") << 0 << 5 << 0 << 0 << false;
        QTest::newRow("station 248") << 248 << 5 << 0 << 0 << false;
        // Stricter than a write to the baud register, which stores a code without a rate.
        QTest::newRow("baud code without rate") << 1 << 1 << 0 << 0 << false;
        QTest::newRow("baud code 12") << 1 << 12 << 0 << 0 << false;
        QTest::newRow("stop code 3") << 1 << 5 << 3 << 0 << false;
        QTest::newRow("parity code 3") << 1 << 5 << 0 << 3 << false;
    }

    void setConfigRefusesWhatCannotRun()
    {
        QFETCH(int, station);
        QFETCH(int, baudCode);
        QFETCH(int, stopCode);
        QFETCH(int, parityCode);
        QFETCH(bool, accepted);
        auto module = makeModule();
        const LineConfig config{static_cast<std::uint8_t>(station & 0xFF), baudCode, stopCode,
                                parityCode};
        QCOMPARE(module.setConfig(config), accepted);
        // An accepted configuration is active at once, without restart(). A refused one leaves the
        // active settings alone; this comparison works because no refused row equals the starting
        // settings.
        QCOMPARE(module.activeConfig() == config, accepted);
    }

    void randomIdFixedPerInstanceAndSettable()
    {
        ModuleState a(11, kStart);
        ModuleState b(11, kStart);
        ModuleState c(12, kStart);
        // The same first argument gives the same identifier, and a different one gives another, so
        // runs can be repeated.
        QCOMPARE(a.randomId(), b.randomId());
        QVERIFY(a.randomId() != c.randomId());
        QCOMPARE(a.readRegister(reg::kRandomId, kStart),
                 std::optional<std::uint16_t>(a.randomId()));
        a.setRandomId(10);
        QCOMPARE(asHex(a.handleFrame(hex("01 03 00 21 00 01 D4 00"), kStart).reply),
                 QByteArray("01 03 02 00 0A 38 43"));
        // The identifier can be set through the method but not over the line, where the register
        // is read-only.
        QCOMPARE(a.writeRegister(reg::kRandomId, 1),
                 std::optional(ModbusException::IllegalDataAddress));
    }

    void driftIsDeterministicSmallAndPlausible()
    {
        ModuleState a(3, kStart);
        ModuleState b(3, kStart);
        std::array<std::int16_t, 8> previous{};
        for (int ch = 0; ch < 8; ++ch)
            previous[static_cast<std::size_t>(ch)] = a.rawTemperature(ch, kStart);
        for (int step = 1; step <= 2000; ++step) {
            const auto now = kStart + step * 1000ms;
            for (int ch = 0; ch < 8; ++ch) {
                const auto value = a.rawTemperature(ch, now);
                // Two modules built alike and asked at the same times must agree at every step.
                QCOMPARE(value, b.rawTemperature(ch, now));
                // Values are in tenths of a degree: between 20.0 and 30.0 °C, moving by at most
                // 0.2 °C from one second to the next.
                QVERIFY(value >= 200 && value <= 300);
                QVERIFY(std::abs(value - previous[static_cast<std::size_t>(ch)]) <= 2);
                previous[static_cast<std::size_t>(ch)] = value;
            }
            const auto moduleTemp = a.moduleTemperature(now);
            QVERIFY(moduleTemp >= 250 && moduleTemp <= 350);
        }
        // Not frozen: some channel moved over the run.
        ModuleState fresh(3, kStart);
        bool moved = false;
        for (int ch = 0; ch < 8; ++ch)
            moved =
                moved || fresh.rawTemperature(ch, kStart) != a.rawTemperature(ch, kStart + 2000s);
        QVERIFY(moved);
    }

    void driftIntervalZeroHoldsStill()
    {
        ModuleState module(3, kStart);
        module.setDriftInterval(0ms, kStart);
        const auto before = module.rawTemperature(0, kStart);
        // Even an hour later the value is the same, so an interval of 0 turns drift off.
        QCOMPARE(module.rawTemperature(0, kStart + 3600s), before);
    }

    // Whatever arrives, the answer is none or a well-formed reply: right CRC, own station, the
    // request's function or its exception with a code 01..03.
    void anyFrameGetsAWellFormedAnswer()
    {
        auto module = makeModule();
        // The fixed seed makes a failing frame come up again on the next run.
        SeededRandom random(99);
        // Three functions the module knows and three it does not, among them 83, which already has
        // the exception bit set. The start registers sit mostly at the edges of the map's blocks.
        const std::uint8_t functions[] = {0x03, 0x06, 0x10, 0x01, 0x2B, 0x83};
        const std::uint16_t starts[] = {0x0000, 0x0004, 0x001E, 0x0021, 0x0025, 0x0028,
                                        0x002F, 0x01F4, 0x01FB, 0x0258, 0x025F, 0xFFFF};
        for (int i = 0; i < 20000; ++i) {
            Bytes frame{static_cast<std::uint8_t>(random.between(0, 2)),
                        functions[random.between(0, 5)]};
            const auto start = starts[random.between(0, 11)];
            frame.push_back(static_cast<std::uint8_t>(start >> 8));
            frame.push_back(static_cast<std::uint8_t>(start & 0xFF));
            const int extra = random.between(0, 20);
            // Mostly small bytes, so that quantities and byte counts are often plausible and
            // frames get past the first checks; now and then a byte takes any value.
            for (int b = 0; b < extra; ++b)
                frame.push_back(static_cast<std::uint8_t>(
                    random.between(0, 10) == 0 ? random.between(0, 255) : random.between(0, 9)));
            // With a right CRC, a frame cannot be dropped as damaged, so silence is allowed only
            // for station 2.
            AppendCrc(frame);

            const auto answer = module.handleFrame(frame, kStart);
            if (answer.reply.empty()) {
                QVERIFY(frame[0] == 2);
                continue;
            }
            const auto& reply = answer.reply;
            QVERIFY(CheckCRC(reply, FrameCount(reply)));
            // Checked before any restart, since the reply goes out under the settings that were
            // active when the request came.
            QCOMPARE(reply[0], module.activeConfig().station);
            if (IsExceptionFunction(reply[1])) {
                QCOMPARE(reply[1], ExceptionFunction(frame[1]));
                QCOMPARE(reply.size(), kExceptionReplyLength);
                QVERIFY(reply[2] >= 1 && reply[2] <= 3);
            } else {
                QCOMPARE(reply[1], frame[1]);
            }
            // A frame may have stored another station, which the restart would make active. The
            // setConfig() below brings back station 1, or later frames would go unanswered.
            if (answer.restart)
                module.restart();
            // Keep answering at station 1.
            module.setConfig({1, kBaudCode9600, 0, 0});
        }
    }

    void characterTime_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("stopCode");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<qint64>("micros");
        // One start bit, eight data bits and one stop bit make 10 bits. 10 / 9600 s is 1041.67 µs,
        // given as 1042.
        QTest::newRow("9600 8N1, 10 bits") << 9600 << 0 << 0 << qint64{1042};
        QTest::newRow("9600 8E1, 11 bits") << 9600 << 0 << 2 << qint64{1146};
        QTest::newRow("19200 8N2, 11 bits") << 19200 << 2 << 0 << qint64{573};
        // Stop code 1 adds half a bit, so the count cannot be kept in whole bits: 10.5 / 1200 s =
        // 8750 µs.
        QTest::newRow("1200 8N1.5, 10.5 bits") << 1200 << 1 << 0 << qint64{8750};
        QTest::newRow("9600 8O2, 12 bits") << 9600 << 2 << 1 << qint64{1250};
        // A rate of 0 gives 0 instead of a division by zero.
        QTest::newRow("no rate") << 0 << 0 << 0 << qint64{0};
    }

    void characterTime()
    {
        QFETCH(int, rate);
        QFETCH(int, stopCode);
        QFETCH(int, parityCode);
        QFETCH(qint64, micros);
        // The sim:: is needed because this test method has the same name and would otherwise hide
        // the function.
        QCOMPARE(sim::characterTime(rate, stopCode, parityCode).count(), micros);
    }
};

QTEST_GUILESS_MAIN(TestModuleState)
#include "tst_ModuleState.moc"
