// vx16t-sim as a program: prints the device, links it, answers, and cleans up on SIGTERM; plays
// several stations, serves TCP, and never takes over or removes a link that is not its own.
#include "PtyClient.h"
#include "TcpClient.h"
#include "protocol/frame.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the simulator executable as a child process and judges it from outside: by the addresses it
// prints, the symbolic link it makes, its exit code and its replies. A test starts it through
// startSim or startSimLines, connects a PtyClient or TcpClient to a printed address or to the
// link, compares raw Modbus frames, and ends the process with SIGTERM, after which its own link
// must be gone. Starts that must fail are recognised by a non-zero exit code and an empty standard
// output. Links live in a temporary directory made by the test itself, so the tests share no
// state.
class TestProgram : public QObject {
    Q_OBJECT

    // The first `count` lines the program prints: the device, then the TCP addresses.
    static QStringList startSimLines(QProcess& process, const QStringList& arguments, int count)
    {
        // The macro has to expand to a string literal, since QStringLiteral works on literals and
        // not on variables.
        process.start(QStringLiteral(VX16T_SIM_PROGRAM), arguments);
        if (!process.waitForStarted(10000))
            return {};
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        // Takes complete lines while there are some, otherwise waits for output in steps of 500
        // ms. A step without output ends the loop if the process is no longer running; a slow but
        // living process gets the whole 20 s.
        while (lines.size() < count && clock.elapsed() < 20000) {
            if (process.canReadLine())
                lines << QString::fromLocal8Bit(process.readLine()).trimmed();
            else if (!process.waitForReadyRead(500) && process.state() != QProcess::Running)
                break;
        }
        // May hold fewer than `count` lines, down to none, so callers check before they index.
        return lines;
    }

    // An empty string means that no line came: whatIsAtTheLink expects that of a refused start,
    // the other tests report it as a failure.
    static QString startSim(QProcess& process, const QStringList& arguments)
    {
        const QStringList lines = startSimLines(process, arguments, 1);
        return lines.isEmpty() ? QString() : lines.first();
    }

    // The link goes away while the process exits, so checks on it belong after this call.
    static void stopSim(QProcess& process)
    {
        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Applies the protocol library's own CRC check, for replies whose exact bytes are not fixed,
    // as in a collision.
    static bool crcOk(const QByteArray& frame)
    {
        const vx16t::ByteView bytes(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                    static_cast<std::size_t>(frame.size()));
        return vx16t::CheckCRC(bytes, vx16t::FrameCount(bytes));
    }

private slots:
    void answersAndCleansUpOnSigterm()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        // Declared after the directory and so destroyed before it: when a check fails early, the
        // process is killed before its directory is removed.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path =
            startSim(process, {"--link", link, "--station", "3", "--baud", "19200", "--stop", "2"});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QCOMPARE(QFileInfo(link).symLinkTarget(), path);

        PtyClient client;
        // Rate and stop bits repeat --baud and --stop above, because the module does not answer a
        // client whose line settings differ.
        QVERIFY(client.open(link, B19200, true));
        // Station 3 reads its own station address: 03 03 00 1E 00 01 | 03 03 02 00 03.
        const QByteArray reply = client.transact(QByteArray::fromHex("03 03 00 1E 00 01 E5 EE"));
        QCOMPARE(reply.toHex(' ').toUpper(), QByteArray("03 03 02 00 03 81 85"));

        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(20000));
        // NormalExit tells a handled signal from death by it: an unhandled SIGTERM would count as
        // a crash and give the program no chance to remove its link.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // isSymLink is also true of a dangling link, so this shows that the link itself is gone
        // and not just the device behind it.
        QVERIFY(!QFileInfo(link).isSymLink());
        // The client still holds its end open; the hang-up shows that the simulator's end of the
        // pty was closed.
        QVERIFY(client.poll(2000) & POLLHUP);
    }

    void misbehaviourOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reply");
        // 83 is function 03 with its high bit set, the mark of an exception reply, and 04 is the
        // code asked for.
        QTest::newRow("--exception 4")
            << QStringList{"--exception", "4"} << QByteArray("01 83 04 40 F3");
        // Cut after the byte count: the temperature, and with it the CRC, is not fixed by these
        // options.
        QTest::newRow("--reply-as 7")
            << QStringList{"--reply-as", "7", "--drift", "0"} << QByteArray("07 03 02");
        QTest::newRow("--silent") << QStringList{"--silent"} << QByteArray();
        QTest::newRow("--open 1") << QStringList{"--open", "1"}
                                  << QByteArray("01 03 02 F8 00 FB 84");
    }

    void misbehaviourOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reply);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path = startSim(process, arguments);
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        PtyClient client;
        QVERIFY(client.open(path));
        // Register 0028 is the temperature of CH1, the channel that --open 1 acts on.
        const QByteArray got = client.transact(QByteArray::fromHex("01 03 00 28 00 01 04 02"),
                                               std::chrono::milliseconds{800});
        // `reply` is hex text with three characters a byte, less the last space: "07 03 02" has 8
        // characters, so (8 + 1) / 3 = 3 bytes are compared and the rest of the answer is left
        // out.
        QCOMPARE(got.left(static_cast<qsizetype>(reply.size() + 1) / 3).toHex(' ').toUpper(),
                 reply);
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
    }

    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("station 0") << QStringList{"--station", "0"};
        QTest::newRow("rate not in the list") << QStringList{"--baud", "300"};
        QTest::newRow("stop bits 3") << QStringList{"--stop", "3"};
        QTest::newRow("stray argument") << QStringList{"extra"};
        // Stations run from 1 to 247, so 0 and 248 are the nearest values outside; one bad entry
        // refuses the whole list.
        QTest::newRow("station 248 in the list") << QStringList{"--stations", "1,248"};
        QTest::newRow("empty station in the list") << QStringList{"--stations", "1,,5"};
        QTest::newRow("--station and --stations")
            << QStringList{"--station", "2", "--stations", "1,5"};
        QTest::newRow("--id with several modules") << QStringList{"--stations", "1,5", "--id", "7"};
        QTest::newRow("port 65536") << QStringList{"--listen-tcp", "65536"};
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        // Standard error is not forwarded here because it is read below. A simulator that accepted
        // the options would go on running and fail the 20 s wait.
        process.start(QStringLiteral(VX16T_SIM_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(20000));
        QVERIFY(process.exitCode() != 0);
        // Whoever starts the program takes its first output line for the device, so a refusal may
        // print on standard error alone.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(!process.readAllStandardError().isEmpty());
    }

    void severalStations()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path = startSim(process, {"--stations", "1,5"});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        PtyClient client;
        QVERIFY(client.open(path));
        // Each reads its own station address.
        QCOMPARE(
            client.transact(QByteArray::fromHex("01 03 00 1E 00 01 E4 0C")).toHex(' ').toUpper(),
            QByteArray("01 03 02 00 01 79 84"));
        QCOMPARE(
            client.transact(QByteArray::fromHex("05 03 00 1E 00 01 E5 88")).toHex(' ').toUpper(),
            QByteArray("05 03 02 00 05 89 87"));
        // Both answer station 0 at once.
        const QByteArray collision =
            client.transact(QByteArray::fromHex("00 03 00 1E 00 01 E5 DD"));
        // Which bytes a collision gives is not fixed; what counts is that something came and that
        // it does not pass for a valid frame.
        QVERIFY(!collision.isEmpty());
        QVERIFY(!crcOk(collision));
        stopSim(process);
    }

    void servesTcp()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, so the real numbers are known from the
        // printed lines alone: the device, then Modbus TCP, then RTU over TCP.
        const QStringList lines = startSimLines(
            process, {"--listen-tcp", "0", "--listen-rtu-tcp", "0", "--station", "3"}, 3);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("/dev/"), qPrintable(lines[0]));
        const QString modbus = QStringLiteral("mbtcp://127.0.0.1:");
        const QString rtu = QStringLiteral("tcp://127.0.0.1:");
        QVERIFY2(lines[1].startsWith(modbus), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(rtu), qPrintable(lines[2]));
        TcpClient client;
        QVERIFY(client.connect(lines[1].mid(modbus.size()).toUShort()));
        // Modbus TCP framing: transaction 0005, protocol 0000, then the length of what follows, 6
        // bytes in the request and 5 in the reply. There is no CRC.
        QCOMPARE(client.transact(QByteArray::fromHex("00 05 00 00 00 06 03 03 00 1E 00 01"))
                     .toHex(' ')
                     .toUpper(),
                 QByteArray("00 05 00 00 00 05 03 03 02 00 03"));
        // The second port carries the same frames as the serial line, CRC included.
        QVERIFY(client.connect(lines[2].mid(rtu.size()).toUShort()));
        QCOMPARE(
            client.transact(QByteArray::fromHex("03 03 00 1E 00 01 E5 EE")).toHex(' ').toUpper(),
            QByteArray("03 03 02 00 03 81 85"));
        stopSim(process);
    }

    // A second simulator given the same link refuses it and leaves it to the first.
    void aTakenLinkIsRefused()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path = startSim(first, {"--link", link});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));

        QProcess second;
        second.start(QStringLiteral(VX16T_SIM_PROGRAM), {"--link", link});
        QVERIFY(second.waitForFinished(20000));
        QVERIFY(second.exitCode() != 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        const QString message = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(message.contains(link), qPrintable(message));
        // The target is still the first simulator's device, so the refused start has not touched
        // the link.
        QCOMPARE(QFileInfo(link).symLinkTarget(), path);

        PtyClient client;
        QVERIFY(client.open(link));
        QCOMPARE(
            client.transact(QByteArray::fromHex("01 03 00 1E 00 01 E4 0C")).toHex(' ').toUpper(),
            QByteArray("01 03 02 00 01 79 84"));
        stopSim(first);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Someone put another link where ours was: the simulator's exit leaves it alone.
    void aLinkNoLongerOursIsLeft()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(startSim(process, {"--link", link}).startsWith("/dev/"));
        // The path stays the same and just the target changes, so a clean-up that went by the path
        // alone would delete the new link.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
        stopSim(process);
        QCOMPARE(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null"));
    }

    void whatIsAtTheLink_data()
    {
        QTest::addColumn<QString>("target"); // empty: a plain file
        QTest::addColumn<bool>("taken");
        // Replaced because it points at a pty that no longer exists; the row counts on there being
        // no pty with this number.
        QTest::newRow("stale link to a pty slave that is gone") << "/dev/pts/999999" << true;
        // A relative target, looked up beside the link in the temporary directory, where nothing
        // has that name. Being dangling is not enough to be replaced.
        QTest::newRow("dangling link elsewhere") << "gone" << false;
        QTest::newRow("link to a device") << "/dev/null" << false;
        QTest::newRow("a plain file") << QString() << false;
    }

    void whatIsAtTheLink()
    {
        QFETCH(QString, target);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        if (target.isEmpty()) {
            QFile file(link);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QFile::link(target, link));
        }
        const QFileInfo before(link);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path = startSim(process, {"--link", link});
        if (taken) {
            QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
            QCOMPARE(QFileInfo(link).symLinkTarget(), path);
            // Once taken over, the link is the simulator's own and is removed on exit like a new
            // one.
            stopSim(process);
            QVERIFY(!QFileInfo(link).isSymLink());
            return;
        }
        // Already ended while its first line was awaited, or about to.
        QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(20000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(path.isEmpty());
        QCOMPARE(QFileInfo(link).isSymLink(), before.isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), before.symLinkTarget());
        // The refused start must leave the same kind of entry behind: a plain file for the empty
        // target, a link for the others.
        QVERIFY(target.isEmpty() ? QFileInfo(link).isFile() : QFileInfo(link).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"
