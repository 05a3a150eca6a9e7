// The module report: the registers it is given, shown as the window shows them, in HTML, JSON
// and PDF, with the reads that failed.

#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "report/pdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::report;

namespace {

// Walks the list from Reads() and hands back the entry for the slot. An absent slot ends the test
// program through qFatal, which does not return, so no value is needed after the loop.
const Read& readOf(Slot slot)
{
    for (const Read& read : Reads()) {
        if (read.slot == slot)
            return read;
    }
    qFatal("no read fills that slot");
}

// CRC-16/MODBUS worked out here, apart from the protocol core, appended low byte first.
QByteArray withCrc(const char* hex)
{
    // fromHex skips the spaces, so the frames can be written as byte pairs.
    QByteArray frame = QByteArray::fromHex(hex);
    quint16 crc = 0xFFFF;
    for (char c : frame) {
        // The cast matters where char is signed: a byte such as 0xF7 would otherwise be
        // sign-extended and flip the high half of the CRC as well.
        crc ^= static_cast<quint8>(c);
        // A 1 shifted out at the bottom folds in 0xA001. For a first byte of 01, 0xFFFF becomes
        // 0xFFFE; the first shift gives 0x7FFF, and the second gives 0x3FFF ^ 0xA001 = 0x9FFE.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001)
                            : static_cast<quint16>(crc >> 1);
    }
    // Appended only after the loop, so that the CRC does not run over its own bytes.
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

// A fixed moment, port and version, so that html() can look for exact text and json() can compare
// the time it reads back with the one given here.
Header header()
{
    return {QDateTime(QDate(2026, 12, 31), QTime(9, 30, 5)),
            QStringLiteral("COM1 (/dev/ttyUSB0), 9600 8N1"), 1, QStringLiteral("1.0.0")};
}

// A module at station 1, 9600, 1 stop bit, even parity; CH2 open; the offsets did not come.
Registers sample()
{
    Registers r;
    r.store(Slot::Station, std::array<std::uint16_t, 1>{1});
    r.store(Slot::BaudCode, std::array<std::uint16_t, 1>{5});
    r.store(Slot::StopCode, std::array<std::uint16_t, 1>{0});
    r.store(Slot::ParityCode, std::array<std::uint16_t, 1>{2});
    r.store(Slot::RandomId, std::array<std::uint16_t, 1>{4660});
    r.store(Slot::ModuleTemperature, std::array<std::uint16_t, 1>{253});
    // Tenths of a degree in signed 16 bits: 250 is 25.0 and 0xFFF6 is -10, so -1.0. 0xF800 is
    // -2048, the mark of an open input, not a temperature.
    r.store(Slot::Temperatures, std::array<std::uint16_t, 8>{250, 0xF800, 0xFFF6, 4, 5, 6, 7, 8});
    // The last code, 9, is there on purpose: it has no type, so HTML must call it unknown and JSON
    // must give null.
    r.store(Slot::Types, std::array<std::uint16_t, 8>{0, 1, 2, 3, 4, 5, 6, 9});
    // Recorded as a failure rather than left out, so the reports have both a missing value and a
    // reason to show.
    r.fail(readOf(Slot::Offsets), ReplyFault::NoReply);
    return r;
}

} // namespace

// Checks the way from register to report in stages: the request frame built for a read, the reply
// checked and taken into Registers, then the HTML, JSON and PDF made from them. The fault tests
// push raw reply bytes through CheckReply and take(), while the layout tests start from the
// ready-made sample(). The slots share no state, so they can run alone or in another order.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void everyReadIsACatalogueRead();
    void requestFrames_data();
    void requestFrames();
    void repliesAndFaults_data();
    void repliesAndFaults();
    void html();
    void json();
    void pdf();
    void unwritablePath();
};

void TestReport::everyReadIsACatalogueRead()
{
    // Nine is also the number of slots that sample() deals with, eight stored and one failed. A
    // read added to the list needs a place there and a row in requestFrames_data().
    QCOMPARE(Reads().size(), std::size_t{9});
}

void TestReport::requestFrames_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("station");
    QTest::addColumn<QByteArray>("frame");
    // Station, function 03, first register and register count, high byte first, then the CRC. Here
    // 00 1E is register 30 and 00 01 asks for one register.
    QTest::newRow("station") << int(Slot::Station) << 1 << withCrc("01 03 00 1E 00 01");
    QTest::newRow("baud") << int(Slot::BaudCode) << 7 << withCrc("07 03 00 1F 00 01");
    QTest::newRow("stop") << int(Slot::StopCode) << 7 << withCrc("07 03 00 22 00 01");
    QTest::newRow("parity") << int(Slot::ParityCode) << 7 << withCrc("07 03 00 23 00 01");
    QTest::newRow("id") << int(Slot::RandomId) << 247 << withCrc("F7 03 00 21 00 01");
    // The channel blocks ask for eight registers at once, one for each channel: 02 58 is register
    // 600, and 01 F4 in the next row is 500.
    QTest::newRow("types") << int(Slot::Types) << 7 << withCrc("07 03 02 58 00 08");
    QTest::newRow("offsets") << int(Slot::Offsets) << 7 << withCrc("07 03 01 F4 00 08");
    // The window's "读取所有" asks station 0; the report asks the station it reports on.
    QTest::newRow("temperatures") << int(Slot::Temperatures) << 7 << withCrc("07 03 00 28 00 08");
    QTest::newRow("temperatures at 0")
        << int(Slot::Temperatures) << 0 << withCrc("00 03 00 28 00 08");
    QTest::newRow("module temperature")
        << int(Slot::ModuleTemperature) << 7 << withCrc("07 03 00 05 00 01");
}

void TestReport::requestFrames()
{
    QFETCH(int, slot);
    QFETCH(int, station);
    QFETCH(QByteArray, frame);
    const Bytes bytes = RequestFrame(readOf(Slot(slot)), std::uint8_t(station));
    // Compared as spaced hex text, so that a mismatch prints frames that can be read byte by byte.
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' '),
        frame.toHex(' '));
}

void TestReport::repliesAndFaults_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("failure"); // empty: stored
    QTest::addColumn<QString>("reason");  // the JSON report's
    // The replies answer a baud code read at station 7: 02 counts the data bytes and 00 05 is the
    // code, 5.
    QTest::newRow("good") << withCrc("07 03 02 00 05") << QString() << QString();
    // An exception reply carries the function code with its top bit set, 03 becoming 83, and then
    // the exception code, here 02.
    QTest::newRow("exception") << withCrc("07 83 02")
                               << QStringLiteral("波特率: 异常应答 02 非法数据地址")
                               << QStringLiteral("exception");
    // Built without withCrc: the data is that of the good reply, and only the two CRC bytes are
    // wrong.
    QTest::newRow("bad crc") << QByteArray::fromHex("07 03 02 00 05 00 00")
                             << QStringLiteral("波特率: 应答 CRC 校验错误")
                             << QStringLiteral("bad-crc");
    // The CRC is right for these bytes, so the station number is the only thing left to object to.
    QTest::newRow("other station")
        << withCrc("08 03 02 00 05") << QStringLiteral("波特率: 应答来自另一个站")
        << QStringLiteral("wrong-station");
    // A sound frame whose value, 0C or 12, is no known baud code: the fault lies in the content,
    // not in the transfer.
    QTest::newRow("code outside the list")
        << withCrc("07 03 02 00 0C") << QStringLiteral("波特率: 无效数据 (代码不在列表中)")
        << QStringLiteral("invalid-code");
    QTest::newRow("cut short") << QByteArray::fromHex("07 03 02")
                               << QStringLiteral("波特率: 应答不完整")
                               << QStringLiteral("incomplete");
}

void TestReport::repliesAndFaults()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const Read& read = readOf(Slot::BaudCode);
    // CheckReply gets the request as well as the reply, which is how a reply from station 8 can be
    // told from one from station 7.
    const Bytes request = RequestFrame(read, 7);
    const Bytes bytes(reply.begin(), reply.end());
    Registers r;
    r.take(read, CheckReply(request, bytes));
    const QJsonArray failures = Json(header(), r)["failures"].toArray();
    // An empty failure text marks the row whose reply must be stored. It returns early because the
    // checks below expect exactly one failure.
    if (failure.isEmpty()) {
        QCOMPARE(r.baudCode, std::optional<std::uint16_t>(5));
        QVERIFY(r.failures.empty());
        QVERIFY(failures.isEmpty());
        QVERIFY(Json(header(), r)["complete"].toBool());
        return;
    }
    // A refused reply must leave the register empty, even where its bytes held a readable value,
    // as in the bad CRC row.
    QVERIFY(!r.baudCode);
    QCOMPARE(r.failures.size(), std::size_t{1});
    QCOMPARE(FailureText(r.failures.front()), failure);
    QVERIFY(Html(header(), r).contains(failure));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0]["read"].toString(), QStringLiteral("baud"));
    QCOMPARE(failures[0]["reason"].toString(), reason);
    // The key itself must be absent for other faults, not merely null or zero.
    QCOMPARE(failures[0].toObject().contains("exception_code"),
             reason == QLatin1String("exception"));
    QVERIFY(!Json(header(), r)["complete"].toBool());
}

void TestReport::html()
{
    const QString text = Html(header(), sample());
    for (const char* expected : {"2026-12-31 09:30:05", "COM1 (/dev/ttyUSB0), 9600 8N1",
                                 "<td>9600</td>", "<td>EVEN</td>", "<td>4660</td>", "<td>25.3</td>",
                                 "<td>CH1</td><td>25.0</td>", "<td>CH2</td><td>断线</td>",
                                 "<td>CH3</td><td>-1.0</td>", "<td><b>停止位</b></td><td>1</td>",
                                 "<td>K</td>", "<td>B</td>", "未知代码 9", "偏移值: 无应答"}) {
        // The fragment is also the failure message, so the log names the one that is missing.
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    // A temperature of -2048 is never shown as a number.
    QVERIFY(!text.contains(QStringLiteral("-204.8")));
}

void TestReport::json()
{
    // QJsonObject returns its keys sorted, so the expected lists below are alphabetical, whatever
    // order the report inserts them in.
    const QJsonObject json = Json(header(), sample());
    // Scripts read these names: they never change with the language or the layout.
    QCOMPARE(json.keys(),
             (QStringList{"asked_station", "baud", "baud_code", "channels", "complete", "failures",
                          "id", "module_temperature", "parity", "parity_code", "port", "station",
                          "stop_bits", "stop_code", "time", "version"}));
    QCOMPARE(json["channels"].toArray()[0].toObject().keys(),
             (QStringList{"channel", "offset", "open", "temperature", "type", "type_code"}));
    QCOMPARE(json["baud"].toInt(), 9600);
    QCOMPARE(json["parity_code"].toInt(), 2);
    QCOMPARE(json["module_temperature"].toDouble(), 25.3);
    const QJsonArray channels = json["channels"].toArray();
    QCOMPARE(channels.size(), 8);
    QCOMPARE(channels[0]["temperature"].toDouble(), 25.0);
    // An open input gives null beside its open flag, so a script cannot take -204.8 for a reading.
    QVERIFY(channels[1]["temperature"].isNull());
    QCOMPARE(channels[1]["open"].toBool(), true);
    QCOMPARE(channels[2]["temperature"].toDouble(), -1.0);
    QVERIFY(channels[0]["offset"].isNull()); // not read
    QCOMPARE(channels[6]["type"].toString(), QStringLiteral("B"));
    QVERIFY(channels[7]["type"].isNull()); // code 9 is no type
    QCOMPARE(json["stop_bits"].toString(), QStringLiteral("1.0"));
    QCOMPARE(json["parity"].toString(), QStringLiteral("EVEN"));
    const QJsonArray failures = json["failures"].toArray();
    QCOMPARE(failures.size(), 1);
    // The whole object is compared, so an extra key such as exception_code would fail here too.
    QCOMPARE(failures[0].toObject(), (QJsonObject{{"read", "offsets"}, {"reason", "no-reply"}}));
    // The moment with its offset from UTC.
    QCOMPARE(QDateTime::fromString(json["time"].toString(), Qt::ISODateWithMs), header().taken);
    // The comparison above is not enough: a time without an offset is read as local time and would
    // still match on this machine.
    QVERIFY(json["time"].toString().contains(QRegularExpression("([+-]\\d\\d:\\d\\d|Z)$")));
}

void TestReport::pdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    // An empty string means success; otherwise the comparison prints the error text. The file lies
    // in a temporary folder that is deleted when dir goes out of scope.
    QCOMPARE(WritePdf(Html(header(), sample()), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The signature alone would pass for a file that breaks off after its header, so a minimum
    // size is asked for as well.
    QVERIFY(bytes.size() > 2000);
}

void TestReport::unwritablePath()
{
    QTemporaryDir dir;
    // The parent folders do not exist, so both writers must hand back an error text instead of
    // creating them or failing silently.
    QVERIFY(!WritePdf(QStringLiteral("<p>x</p>"), dir.filePath("no/such/dir/r.pdf")).isEmpty());
    QVERIFY(!vx16t::record::SaveFile(dir.filePath("no/such/dir/r.html"), "x").isEmpty());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
