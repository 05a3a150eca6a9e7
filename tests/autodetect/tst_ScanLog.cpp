// The scan's monitor lines, the port panel's selection rules, the rate list and the reply
// time-outs.

#include "autodetect/cAutoComm.h"
#include "autodetect/scanlog.h"
#include "protocol/probe.h"

#include <QTest>

using namespace vx16t;

namespace {

// The port panel's rate list as the window shows it.
const QStringList kCombtEntries{"300",   "600",   "1200",  "2400",  "4800",  "9600",
                                "19200", "38400", "43000", "56000", "57600", "115200"};

} // namespace

class TestScanLog : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void portEntry_data();
    void portEntry();
    void rateEntry_data();
    void rateEntry();
    void baudListFromText_data();
    void baudListFromText();
    void replyTimeout_data();
    void replyTimeout();
    void probeFrame();
};

void TestScanLog::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start") << ScanLog::StartDetectLine(5, 19200)
                           << QString("开始检测: COM-5, 波特率 = 19200");
    QTest::newRow("start at port 16, 300")
        << ScanLog::StartDetectLine(16, 300) << QString("开始检测: COM-16, 波特率 = 300");
    QTest::newRow("end ok") << ScanLog::EndDetectLine(5, 19200, true)
                            << QString("完成检测: COM-5, 波特率 = 19200, 通讯正常");
    QTest::newRow("end timed out") << ScanLog::EndDetectLine(1, 300, false)
                                   << QString("完成检测: COM-1, 波特率 = 300, 通讯超时");
    QTest::newRow("received") << ScanLog::RecvDataLine(Bytes{0x01, 0x03, 0x0a, 0xff})
                              << QString("收到: \r\n    01 03 0A FF");
    QTest::newRow("noise") << ScanLog::NoiseLine(Bytes{0x7f, 0x00, 0x80})
                           << QString("收到无效数据: \r\n    7F 00 80");
    QTest::newRow("unconfirmed") << ScanLog::UnconfirmedLine(Bytes{0x00, 0x03, 0x0a})
                                 << QString("收到未确认数据: \r\n    00 03 0A");
    QTest::newRow("port lost") << ScanLog::PortLostLine(7, 300)
                               << QString("串口已断开: COM-7, 波特率 = 300");
    QTest::newRow("all ok") << ScanLog::AllOKLine() << QString("检测完成!");
}

void TestScanLog::lines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

void TestScanLog::portEntry_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("index");

    QTest::newRow("COM5 among COM1, COM5") << QStringList{"COM1", "COM5"} << 5 << 1;
    QTest::newRow("not listed") << QStringList{"COM1", "COM5"} << 3 << -1;
    QTest::newRow("COM1 is not COM12's prefix") << QStringList{"COM12", "COM1"} << 1 << 1;
    QTest::newRow("empty list") << QStringList{} << 1 << -1;
}

void TestScanLog::portEntry()
{
    QFETCH(QStringList, entries);
    QFETCH(int, port);
    QFETCH(int, index);
    QCOMPARE(ScanLog::PortEntryIndex(entries, port), index);
}

void TestScanLog::rateEntry_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("index");

    QTest::newRow("19200 is entry 6") << kCombtEntries << 19200 << 6;
    QTest::newRow("300 is entry 0") << kCombtEntries << 300 << 0;
    QTest::newRow("115200 is the last") << kCombtEntries << 115200 << 11;
    QTest::newRow("no such rate") << kCombtEntries << 14400 << -1;
    QTest::newRow("first of two equal entries")
        << QStringList{"9600", "9600.0", "9600"} << 9600 << 0;
    QTest::newRow("text that is no number is passed over")
        << QStringList{"abc", "1200"} << 1200 << 1;
}

void TestScanLog::rateEntry()
{
    QFETCH(QStringList, entries);
    QFETCH(int, rate);
    QFETCH(int, index);
    QCOMPARE(ScanLog::RateEntryIndex(entries, rate), index);
}

void TestScanLog::baudListFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rates");

    QTest::newRow("the scan's list")
        << QString(cAutoComm::kBaudListText)
        << QList<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
    QTest::newRow("one rate") << QString("9600") << QList<int>{9600};
    QTest::newRow("a piece that is no number") << QString("300,x,600") << QList<int>{300, 0, 600};
}

void TestScanLog::baudListFromText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, rates);
    const std::vector<std::int32_t> list = cAutoComm::BaudListFromText(text);
    QCOMPARE(QList<int>(list.begin(), list.end()), rates);
}

void TestScanLog::replyTimeout_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("timeoutMs");

    // 8 bytes * 10 bits * 4.5 = 360 bit times.
    QTest::newRow("300") << 8 << 300 << 1200;
    QTest::newRow("600") << 8 << 600 << 600;
    QTest::newRow("1200") << 8 << 1200 << 300;
    QTest::newRow("2400") << 8 << 2400 << 150;
    QTest::newRow("4800 floors at 100") << 8 << 4800 << 100;
    QTest::newRow("115200 floors at 100") << 8 << 115200 << 100;
    // 5 bytes at 1800 bit/s: 50 * 4500 / 1800 = 125 exactly.
    QTest::newRow("exact 125") << 5 << 1800 << 125;
    // Halves go to the even neighbour.
    QTest::newRow("312.5 -> 312") << 1 << 144 << 312;
    QTest::newRow("112.5 -> 112") << 1 << 400 << 112;
    QTest::newRow("562.5 -> 562") << 1 << 80 << 562;
    QTest::newRow("337.5 -> 338") << 3 << 400 << 338;
    QTest::newRow("a rate of 0") << 8 << 0 << 100;
}

void TestScanLog::replyTimeout()
{
    QFETCH(int, bytes);
    QFETCH(int, rate);
    QFETCH(int, timeoutMs);
    QCOMPARE(cAutoComm::ReplyTimeout(static_cast<std::size_t>(bytes), rate), timeoutMs);
}

void TestScanLog::probeFrame()
{
    QCOMPARE(QString::fromStdString(ProbeCommandText()), QString("00 03 00 00 00 05"));
    const std::optional<Bytes> probe = FrameFromCommandText(ProbeCommandText());
    QVERIFY(probe);
    QCOMPARE(*probe, (Bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18}));
}

QTEST_APPLESS_MAIN(TestScanLog)
#include "tst_ScanLog.moc"
