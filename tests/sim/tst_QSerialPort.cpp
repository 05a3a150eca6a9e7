// The simulated module through QSerialPort, as the serial layer will open it, also at the
// module's rates outside the classic set (43000, 56000).
#include "sim/SimulatedModule.h"

#include <QSerialPort>
#include <QtTest>

using namespace vx16t;
using namespace std::chrono_literals;

class TestQSerialPort : public QObject {
    Q_OBJECT

    static QByteArray transact(QSerialPort& port, const QByteArray& request, int timeoutMs = 3000)
    {
        port.clear();
        port.write(request);
        port.waitForBytesWritten(1000);
        QByteArray reply;
        // Until the line has been quiet for 100 ms after the first byte, or the time-out without
        // any.
        while (port.waitForReadyRead(reply.isEmpty() ? timeoutMs : 100))
            reply += port.readAll();
        return reply + port.readAll();
    }

private slots:
    void readsAtTheModulesRate_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("stopCode");
        for (int code = 2; code < static_cast<int>(kBaudCodeEntries.size()); ++code)
            QTest::addRow("%s", kBaudCodeEntries[static_cast<std::size_t>(code)].text.data())
                << code << 0;
        QTest::newRow("9600 two stop bits") << int{kBaudCode9600} << 2;
    }

    void readsAtTheModulesRate()
    {
        QFETCH(int, baudCode);
        QFETCH(int, stopCode);
        SimulatedModule module(2);
        module.setDriftInterval(0ms);
        module.setRawTemperature(1, 250);
        QVERIFY(module.setConfig({1, baudCode, stopCode, 0}));
        QString error;
        QVERIFY2(module.start(&error), qPrintable(error));

        QSerialPort port(module.portPath());
        port.setBaudRate(kBaudCodeEntries[static_cast<std::size_t>(baudCode)].rate);
        port.setStopBits(stopCode == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QCOMPARE(
            transact(port, QByteArray::fromHex("01 03 00 28 00 01 04 02")).toHex(' ').toUpper(),
            QByteArray("01 03 02 00 FA 38 07"));

        // One rate off: the module does not answer.
        port.setBaudRate(kBaudCodeEntries[static_cast<std::size_t>(baudCode)].rate + 100);
        // At 1200 bits/s a reply comes about 130 ms after the request: 15 bytes of wire time.
        QCOMPARE(transact(port, QByteArray::fromHex("01 03 00 28 00 01 04 02"), 400), QByteArray());
    }

    // The pty keeps no parity: a port opened with parity still reaches the module.
    void parityIsNotChecked()
    {
        SimulatedModule module(2);
        module.setDriftInterval(0ms);
        module.setRawTemperature(1, 250);
        QVERIFY(module.setConfig({1, kBaudCode9600, 0, 2}));
        QVERIFY(module.start());
        QSerialPort port(module.portPath());
        port.setBaudRate(9600);
        port.setParity(QSerialPort::OddParity);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QCOMPARE(
            transact(port, QByteArray::fromHex("01 03 00 28 00 01 04 02")).toHex(' ').toUpper(),
            QByteArray("01 03 02 00 FA 38 07"));
    }

    void portReportsTheModuleGone()
    {
        SimulatedModule module(2);
        QVERIFY(module.start());
        QSerialPort port(module.portPath());
        port.setBaudRate(9600);
        QVERIFY(port.open(QIODevice::ReadWrite));
        QSignalSpy errors(&port, &QSerialPort::errorOccurred);
        module.stop();
        // On a pty Qt 6.4 reports the hang-up as ReadError (many times over), not ResourceError.
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
        const auto error = errors.first().first().value<QSerialPort::SerialPortError>();
        QVERIFY2(error == QSerialPort::ReadError || error == QSerialPort::ResourceError,
                 qPrintable(port.errorString()));
    }
};

QTEST_GUILESS_MAIN(TestQSerialPort)
#include "tst_QSerialPort.moc"
