// vx16t-sim as a program: prints the device, links it, answers, and cleans up on SIGTERM.
#include "PtyClient.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestProgram : public QObject {
    Q_OBJECT

    static QString startSim(QProcess& process, const QStringList& arguments)
    {
        process.start(QStringLiteral(VX16T_SIM_PROGRAM), arguments);
        if (!process.waitForStarted(10000))
            return {};
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && clock.elapsed() < 20000)
            process.waitForReadyRead(500);
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

private slots:
    void answersAndCleansUpOnSigterm()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString path =
            startSim(process, {"--link", link, "--station", "3", "--baud", "19200", "--stop", "2"});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QCOMPARE(QFileInfo(link).symLinkTarget(), path);

        PtyClient client;
        QVERIFY(client.open(link, B19200, true));
        // Station 3 reads its own station address: 03 03 00 1E 00 01 | 03 03 02 00 03.
        const QByteArray reply = client.transact(QByteArray::fromHex("03 03 00 1E 00 01 E5 EE"));
        QCOMPARE(reply.toHex(' ').toUpper(), QByteArray("03 03 02 00 03 81 85"));

        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(client.poll(2000) & POLLHUP);
    }

    void misbehaviourOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("--exception 4")
            << QStringList{"--exception", "4"} << QByteArray("01 83 04 40 F3");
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
        const QByteArray got = client.transact(QByteArray::fromHex("01 03 00 28 00 01 04 02"),
                                               std::chrono::milliseconds{800});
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
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(QStringLiteral(VX16T_SIM_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(20000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"
