// The simulated module on a real pseudo-terminal, talked to with plain termios. Expected bytes
// are worked out by hand (CRC-16/MODBUS computed apart from the code under test).
#include "PtyClient.h"
#include "sim/SimulatedModule.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

// Tests one simulated module over a real pseudo-terminal with frames written out as hex text.
// Before each test init starts a new module with fixed temperatures and connects m_client; cleanup
// closes the client and then destroys the module. Tests send a request and compare the bytes that
// come back, the frames the module recorded and the state its API reports. setMisbehaviour
// switches on faults such as late, split or corrupted replies, and further tests cover line
// settings, restart, signals, the symbolic link and stopping. The module works in a thread of its
// own, so tests wait for replies or recorded frames.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// The reverse of hex(): upper case with single spaces. Expected frames have to be written in just
// this form, as they are compared as text.
QByteArray asHex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// Used where a reply is meant to be damaged and its check bytes cannot be predicted.
bool crcOk(const QByteArray& frame)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
    return CheckCRC(ByteView(data, static_cast<std::size_t>(frame.size())),
                    FrameCount(ByteView(data, static_cast<std::size_t>(frame.size()))));
}

constexpr auto kQuietWindow = 400ms; // long enough for any reply that would come

const char* const kReadCh1 = "01 03 00 28 00 01 04 02";
const char* const kCh1Reply = "01 03 02 00 FA 38 07";

} // namespace

// Both members are made anew for each test and data row, so recorded frames, offsets and
// misbehaviour do not carry over.
class TestSimulatedModule : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedModule> m_module;
    PtyClient m_client;

    // Changes a copy of the current settings and hands the whole back, so switches set earlier
    // stay as they were. The parameter is a plain function pointer: the lambdas passed in must not
    // capture anything.
    void setMisbehaviour(void (*change)(SimulatedModule::Misbehaviour&))
    {
        auto misbehaviour = m_module->misbehaviour();
        change(misbehaviour);
        m_module->setMisbehaviour(misbehaviour);
    }

private slots:
    // A module at station 1, 9600 8N1, temperatures still at 25.0 .. 25.7; the client at 9600 8N1.
    void init()
    {
        // The 5 is not the station: the module answers at station 1.
        m_module = std::make_unique<SimulatedModule>(5);
        // Without drift the temperatures stay put, which the fixed replies and their CRCs depend
        // on.
        m_module->setDriftInterval(0ms);
        for (int ch = 1; ch <= 8; ++ch)
            m_module->setRawTemperature(ch, static_cast<std::int16_t>(249 + ch));
        QString error;
        QVERIFY2(m_module->start(&error), qPrintable(error));
        QVERIFY(m_module->portPath().startsWith("/dev/"));
        // The port has a path only while the module runs, so the client is opened after start().
        QVERIFY(m_client.open(m_module->portPath()));
    }

    // The client lets go of the port before the module that owns it is destroyed.
    void cleanup()
    {
        m_client.close();
        m_module.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("03 read CH1") << QByteArray(kReadCh1) << QByteArray(kCh1Reply);
        QTest::newRow("03 read CH1..CH8")
            << QByteArray("01 03 00 28 00 08 C4 04")
            << QByteArray("01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 6E D0");
        // A request to station 0 is answered too, and the reply carries the module's own station
        // 01.
        QTest::newRow("03 at station 0")
            << QByteArray("00 03 00 28 00 01 05 D3") << QByteArray(kCh1Reply);
        QTest::newRow("probe of the scan")
            << QByteArray("00 03 00 00 00 05 84 18")
            << QByteArray("01 03 0A 00 00 00 00 00 00 00 00 00 00 24 B6");
        // A single write is confirmed by sending the same frame back.
        QTest::newRow("06 write offset")
            << QByteArray("01 06 01 F4 FF F6 08 72") << QByteArray("01 06 01 F4 FF F6 08 72");
        // Eight registers from 0258 with 16 data bytes (10 hex). The reply repeats the address and
        // the count but not the data.
        QTest::newRow("16 write types")
            << QByteArray(
                   "01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07 22 F0")
            << QByteArray("01 10 02 58 00 08 41 A4");
        // Function 04 is not offered. An exception reply has 80 hex added to the function, so 04
        // comes back as 84.
        QTest::newRow("exception 01")
            << QByteArray("01 04 00 00 00 01 31 CA") << QByteArray("01 84 01 82 C0");
        // 0028 holds a temperature: it can be read, but a write to it is refused as an illegal
        // address.
        QTest::newRow("exception 02")
            << QByteArray("01 06 00 28 00 00 09 C2") << QByteArray("01 86 02 C3 A1");
        // Register 0025 restarts the module on the value A5 5A; 12 34 is refused as an illegal
        // value.
        QTest::newRow("exception 03")
            << QByteArray("01 06 00 25 12 34 95 76") << QByteArray("01 86 03 02 61");
    }

    void roundTrip()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QCOMPARE(asHex(m_client.transact(hex(request.constData()))), reply);
        // Each row has a fresh module, so its records hold exactly this one request and this one
        // reply.
        QCOMPARE(m_module->receivedFrames(), QList<QByteArray>{hex(request.constData())});
        QCOMPARE(m_module->sentReplies(), QList<QByteArray>{hex(reply.constData())});
    }

    void writesChangeWhatIsReported()
    {
        QCOMPARE(asHex(m_client.transact(hex("01 06 01 F4 FF F6 08 72"))),
                 QByteArray("01 06 01 F4 FF F6 08 72"));
        QCOMPARE(m_module->offset(1), std::int16_t{-10});
        // The offset is added to the raw value: 250 - 10 = 240, sent as 00 F0.
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray("01 03 02 00 F0 B8 00"));
        m_module->setChannelOpen(1, true);
        // An open channel reads F8 00. The offset of -10 is still set but does not change this
        // value.
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray("01 03 02 F8 00 FB 84"));
        QCOMPARE(m_module->thermocoupleType(8), std::uint16_t{0});
        m_client.transact(
            hex("01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07 22 F0"));
        // Channel 8 takes the last of the eight values written, so this also shows that the write
        // reached the end of the block.
        QCOMPARE(m_module->thermocoupleType(8), std::uint16_t{7});
    }

    void ignored_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another station") << QByteArray("02 03 00 28 00 01 04 31");
        // The CRC of kReadCh1 with its last byte changed from 02 to 03.
        QTest::newRow("bad CRC") << QByteArray("01 03 00 28 00 01 04 03");
    }

    void ignored()
    {
        QFETCH(QByteArray, request);
        m_client.write(hex(request.constData()));
        // Waits until the module has taken the frame, so that the quiet window does not merely
        // cover a request still on its way.
        QVERIFY(m_module->waitForFrames(1, 5s));
        QCOMPARE(m_client.readFor(kQuietWindow), QByteArray());
        // A frame that is ignored is still recorded, unlike one sent with the wrong line settings.
        QCOMPARE(m_module->receivedFrames(), QList<QByteArray>{hex(request.constData())});
        // Still in step for the next request.
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void garbageThenSilenceResynchronises()
    {
        // Three bytes that do not make up a request. A byte lasts about 1 ms at 9600 bits/s, so
        // the pause of 100 ms clearly ends them; without that cut they would run into the next
        // request and spoil it.
        m_client.write(hex("FF 03 00"));
        QTest::qWait(100);
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void wrongLineIgnored_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("twoStopBits");
        // B19200 is a termios constant of type speed_t, carried through the table as an int and
        // cast back in the test.
        QTest::newRow("19200") << int{B19200} << false;
        QTest::newRow("4800") << int{B4800} << false;
        QTest::newRow("two stop bits") << int{B9600} << true;
    }

    void wrongLineIgnored()
    {
        QFETCH(int, speed);
        QFETCH(bool, twoStopBits);
        QVERIFY(m_client.setLine(static_cast<speed_t>(speed), twoStopBits));
        QCOMPARE(m_client.transact(hex(kReadCh1), kQuietWindow), QByteArray());
        // At the wrong settings the bytes do not even count as a received frame.
        QVERIFY(m_module->receivedFrames().isEmpty());
        QVERIFY(m_client.setLine(B9600, false));
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void peerLineShowsWhatTheClientSet()
    {
        // Both ends of a pty share one set of termios settings, which is how the module's side can
        // see what the client chose.
        QVERIFY(m_client.setLine(B19200, true));
        const auto line = m_module->peerLine();
        QVERIFY(line.has_value());
        QCOMPARE(line->rate, 19200);
        QVERIFY(line->twoStopBits);
    }

    void restartAppliesNewRateAfterItsReply()
    {
        // Writes code 6 to the rate register 001F, which stands for 19200 here, as the check on
        // lineRate() after the restart shows.
        QCOMPARE(asHex(m_client.transact(hex("01 06 00 1F 00 06 38 0E"))),
                 QByteArray("01 06 00 1F 00 06 38 0E"));
        // Stored and shown at once, still at 9600 on the line.
        QCOMPARE(asHex(m_client.transact(hex("01 03 00 1F 00 01 B5 CC"))),
                 QByteArray("01 03 02 00 06 38 46"));
        QCOMPARE(m_module->lineRate(), 9600);
        // The restart's reply goes out at the old rate.
        QCOMPARE(asHex(m_client.transact(hex("01 06 00 25 A5 5A 63 6A"))),
                 QByteArray("01 06 00 25 A5 5A 63 6A"));
        QCOMPARE(m_module->lineRate(), 19200);
        // The client is still at 9600 while the module has moved to 19200, so nothing comes back
        // until the client follows.
        QCOMPARE(m_client.transact(hex(kReadCh1), kQuietWindow), QByteArray());
        QVERIFY(m_client.setLine(B19200));
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void restartAppliesNewStation()
    {
        // Writes station 5 to register 001E. As with the rate, the value is stored at once and
        // takes effect with the restart, so the restart command is still sent to station 1.
        m_client.transact(hex("01 06 00 1E 00 05 29 CF"));
        QCOMPARE(m_module->storedConfig().station, std::uint8_t{5});
        QCOMPARE(m_module->activeConfig().station, std::uint8_t{1});
        m_client.transact(hex("01 06 00 25 A5 5A 63 6A"));
        QCOMPARE(m_client.transact(hex(kReadCh1), kQuietWindow), QByteArray());
        QCOMPARE(asHex(m_client.transact(hex("05 03 00 1E 00 01 E5 88"))),
                 QByteArray("05 03 02 00 05 89 87"));
    }

    void lateReply()
    {
        setMisbehaviour([](auto& m) { m.lateBy = 400ms; });
        QElapsedTimer clock;
        clock.start();
        // write() and two reads in place of transact(), so that the silence before the late reply
        // can be checked separately.
        m_client.write(hex(kReadCh1));
        QCOMPARE(m_client.readFor(200ms), QByteArray());
        QCOMPARE(asHex(m_client.readReply(5s)), QByteArray(kCh1Reply));
        // The clock was started before the request went out, so the full delay has to lie inside
        // the measured time.
        QVERIFY(clock.elapsed() >= 400);
    }

    void splitReply()
    {
        setMisbehaviour([](auto& m) { m.splitGap = 300ms; });
        m_client.write(hex(kReadCh1));
        // 100 ms of silence ends this read, well short of the 300 ms gap, so it returns the first
        // part alone. The seven bytes come as 3 and 4.
        const QByteArray first = m_client.readReply(5s, 100ms);
        QCOMPARE(asHex(first), QByteArray("01 03 02"));
        const QByteArray second = m_client.readReply(5s);
        QCOMPARE(asHex(second), QByteArray("00 FA 38 07"));
    }

    void corruptedCrc()
    {
        setMisbehaviour([](auto& m) { m.badCrc = true; });
        const QByteArray reply = m_client.transact(hex(kReadCh1));
        QCOMPARE(reply.size(), 7);
        // Length and contents are right and just the check bytes are wrong, so a client can notice
        // the damage by the CRC alone.
        QCOMPARE(asHex(reply.left(5)), QByteArray("01 03 02 00 FA"));
        QVERIFY(!crcOk(reply));
    }

    // The client cannot tell this case from a lost request, yet the offset has changed: a missing
    // reply does not prove that a write failed.
    void silentStillCarriesOutWrites()
    {
        setMisbehaviour([](auto& m) { m.silent = true; });
        QCOMPARE(m_client.transact(hex("01 06 01 F4 FF F6 08 72"), kQuietWindow), QByteArray());
        QCOMPARE(m_module->offset(1), std::int16_t{-10});
        QVERIFY(m_module->sentReplies().isEmpty());
    }

    void noiseInsteadOfReply()
    {
        setMisbehaviour([](auto& m) { m.noiseReply = true; });
        const QByteArray reply = m_client.transact(hex(kReadCh1));
        // The noise is as long as the real reply, so the length does not give it away.
        QCOMPARE(reply.size(), 7);
        QVERIFY(asHex(reply) != QByteArray(kCh1Reply));
    }

    void noiseAtWrongRate()
    {
        setMisbehaviour([](auto& m) { m.noiseAtWrongLine = true; });
        QVERIFY(m_client.setLine(B19200));
        const QByteArray noise = m_client.transact(hex(kReadCh1));
        // The amount of noise is not fixed, so a range is accepted. The request itself is not
        // recorded, as its rate was wrong.
        QVERIFY2(noise.size() >= 3 && noise.size() <= 12, qPrintable(asHex(noise)));
        QVERIFY(m_module->receivedFrames().isEmpty());
    }

    void floodWithoutGap()
    {
        setMisbehaviour([](auto& m) { m.flood = true; });
        QElapsedTimer clock;
        clock.start();
        qint64 longestGap = 0;
        qint64 last = 0;
        qsizetype total = 0;
        while (clock.elapsed() < 600) {
            // A silence of 1 ms ends a read, so the stream is taken in pieces and the time between
            // their ends can be measured.
            const QByteArray bytes = m_client.readReply(1s, 1ms);
            QVERIFY(!bytes.isEmpty());
            total += bytes.size();
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        }
        // 9600 bits/s at 10 bits a byte is 960 bytes a second; the stream never stops for long.
        QVERIFY2(total > 200, qPrintable(QString::number(total)));
        QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
        setMisbehaviour([](auto& m) { m.flood = false; });
        // Lets the last bytes arrive before they are thrown away; leftovers would otherwise stand
        // in front of the next reply.
        QTest::qWait(100);
        m_client.drain();
        QCOMPARE(m_client.readFor(200ms), QByteArray());
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void exceptionOnRequest()
    {
        setMisbehaviour([](auto& m) { m.exceptionCode = 4; });
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray("01 83 04 40 F3"));
        // Not carried out either.
        m_client.transact(hex("01 06 01 F4 FF F6 08 72"));
        // Here the write is refused, whereas a silent module carries it out.
        QCOMPARE(m_module->offset(1), std::int16_t{0});
    }

    void replyAsWrongStation()
    {
        setMisbehaviour([](auto& m) { m.replyStation = 7; });
        // The CRC is worked out for station 07 (B0 07 in place of 38 07), so the frame is valid
        // and just the station gives it away.
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray("07 03 02 00 FA B0 07"));
    }

    void replyTakesWireTime()
    {
        // 8 request + 21 reply bytes at 10 bits and 9600 bits/s: 30.2 ms, plus 2 ms turnaround.
        QElapsedTimer clock;
        clock.start();
        const QByteArray reply = m_client.transact(hex("01 03 00 28 00 08 C4 04"));
        QCOMPARE(reply.size(), 21);
        // A lower bound alone, since a busy machine may take longer.
        QVERIFY2(clock.elapsed() >= 30, qPrintable(QString::number(clock.elapsed())));
    }

    // Signals come from the module's thread; connected with a context object in this thread,
    // they arrive queued, in order.
    void signalsArriveInTheReceiversThread()
    {
        // Lives in this thread, which is what makes the signals arrive queued. Its destruction
        // cuts the connections, so the lambdas are not called once the locals they refer to are
        // gone.
        QObject context;
        QList<QByteArray> received;
        QList<QByteArray> replied;
        bool inThisThread = true;
        connect(m_module.get(), &SimulatedModule::requestReceived, &context,
                [&](const QByteArray& frame) {
                    inThisThread = inThisThread && QThread::currentThread() == thread();
                    received << frame;
                });
        connect(m_module.get(), &SimulatedModule::replySent, &context,
                [&](const QByteArray& reply) { replied << reply; });
        m_client.write(hex(kReadCh1));
        // Runs the event loop, without which the queued signals would not be delivered. The
        // reply's signal comes after the request's, so once it is here `received` is filled as
        // well.
        QTRY_COMPARE_WITH_TIMEOUT(replied.size(), 1, 5000);
        QCOMPARE(received, QList<QByteArray>{hex(kReadCh1)});
        QCOMPARE(replied, QList<QByteArray>{hex(kCh1Reply)});
        QVERIFY(inThisThread);
    }

    void linkFollowsTheModule()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vx16t-com1");
        QString error;
        QVERIFY2(m_module->link(path, &error), qPrintable(error));
        QCOMPARE(QFileInfo(path).symLinkTarget(), m_module->portPath());
        PtyClient viaLink;
        QVERIFY(viaLink.open(path));
        QCOMPARE(asHex(viaLink.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
        m_module->stop();
        // isSymLink is true of a dangling link as well, so the link itself must have been removed
        // by stop().
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(m_module->linkPath().isEmpty());
    }

    void linkNeverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("taken");
        QFile file(path);
        // Opening for writing creates the file that is in the way.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!m_module->link(path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path).isFile());
    }

    void linkOfAnotherModuleIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("com1");
        SimulatedModule other(6);
        QString error;
        QVERIFY2(other.start(&error), qPrintable(error));
        QVERIFY2(other.link(path, &error), qPrintable(error));
        // The link leads to a module that is running, so it is refused with an error that names
        // the path, and m_module notes no link of its own.
        QVERIFY(!m_module->link(path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(QFileInfo(path).symLinkTarget(), other.portPath());
        QVERIFY(m_module->linkPath().isEmpty());
        // A link already ours is kept as it is.
        QVERIFY2(other.link(path, &error), qPrintable(error));
        QCOMPARE(QFileInfo(path).symLinkTarget(), other.portPath());
    }

    void stopLeavesALinkTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("com1");
        QString error;
        QVERIFY2(m_module->link(path, &error), qPrintable(error));
        // Another link now stands at the path the module remembers. stop() must go by the target
        // and not by the path alone, and it forgets the path even though it removes nothing.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        m_module->stop();
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/null"));
        QVERIFY(m_module->linkPath().isEmpty());
    }

    void stopHangsUpTheOtherSide()
    {
        // A full exchange first, so that the hang-up is seen on a connection known to work and
        // with its reply already read.
        QCOMPARE(asHex(m_client.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
        m_module->stop();
        QVERIFY(!m_module->isRunning());
        QVERIFY(m_module->portPath().isEmpty());
        QVERIFY(m_client.poll(2000) & POLLHUP);
        char byte = 0;
        // After a hang-up a read gives end of file or an error, depending on the system; both are
        // accepted, data is not.
        QVERIFY(::read(m_client.fd(), &byte, 1) <= 0);
    }

    void restartsAfterStop()
    {
        m_module->stop();
        QString error;
        QVERIFY2(m_module->start(&error), qPrintable(error));
        // A refused second start leaves the running module as it is: the exchange below still
        // works.
        QVERIFY(!m_module->start(&error)); // already running
        PtyClient again;
        // The old port went with stop(), so the path is asked for again and a new client is used.
        // Temperatures and settings have survived the stop.
        QVERIFY(again.open(m_module->portPath()));
        QCOMPARE(asHex(again.transact(hex(kReadCh1))), QByteArray(kCh1Reply));
    }

    void registersFromTheApi()
    {
        QCOMPARE(m_module->readRegister(reg::kTempFirst), std::optional<std::uint16_t>(250));
        // The restart register can be written but has no value to read.
        QCOMPARE(m_module->readRegister(reg::kRestart), std::nullopt);
        QVERIFY(m_module->writeRegister(reg::kOffsetFirst + 7, 15));
        // Offset register 7 after the first belongs to CH8: 257 raw plus 15 gives 272.
        QCOMPARE(m_module->temperature(8), std::int16_t{257 + 15});
        // The types 0 to 7 are accepted in the tests above; 8 is the first value refused.
        QVERIFY(!m_module->writeRegister(reg::kTypeFirst, 8));
        QCOMPARE(m_module->temperature(9), std::int16_t{0}); // no such channel
        m_module->setRandomId(4242);
        QCOMPARE(m_module->readRegister(reg::kRandomId), std::optional<std::uint16_t>(4242));
    }
};

// Provides a QCoreApplication, whose event loop the queued signals need, and no graphical session.
QTEST_GUILESS_MAIN(TestSimulatedModule)
#include "tst_SimulatedModule.moc"
