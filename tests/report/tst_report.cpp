// The module report: the registers it is given, shown as the window shows them, in HTML, JSON
// and PDF, with the reads that failed.

#include "ModuleReport.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::report;

namespace {

Header header()
{
    return {QDateTime(QDate(2026, 12, 31), QTime(9, 30, 5)), QStringLiteral("COM1 (/dev/ttyUSB0), 9600 8N1"), 1,
            QStringLiteral("1.0.0")};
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
    r.store(Slot::Temperatures, std::array<std::uint16_t, 8>{250, 0xF800, 0xFFF6, 4, 5, 6, 7, 8});
    r.store(Slot::Types, std::array<std::uint16_t, 8>{0, 1, 2, 3, 4, 5, 6, 9});
    r.failures << QStringLiteral("偏移值: 无应答");
    return r;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void everyReadIsACatalogueRead();
    void html();
    void json();
    void pdf();
    void unwritablePath();
};

void TestReport::everyReadIsACatalogueRead()
{
    QCOMPARE(Reads().size(), std::size_t{9});
}

void TestReport::html()
{
    const QString text = Html(header(), sample());
    for (const char* expected :
         {"2026-12-31 09:30:05", "COM1 (/dev/ttyUSB0), 9600 8N1", "<td>9600</td>", "<td>EVEN</td>", "<td>4660</td>",
          "<td>25.3</td>", "<td>CH1</td><td>25</td>", "<td>CH2</td><td>断线</td>", "<td>CH3</td><td>-1</td>",
          "<td>K</td>", "<td>B</td>", "未知代码 9", "偏移值: 无应答"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    // A temperature of -2048 is never shown as a number.
    QVERIFY(!text.contains(QStringLiteral("-204.8")));
}

void TestReport::json()
{
    const QJsonObject json = Json(header(), sample());
    QCOMPARE(json["baud"].toInt(), 9600);
    QCOMPARE(json["parity_code"].toInt(), 2);
    QCOMPARE(json["module_temperature"].toDouble(), 25.3);
    const QJsonArray channels = json["channels"].toArray();
    QCOMPARE(channels.size(), 8);
    QCOMPARE(channels[0]["temperature"].toDouble(), 25.0);
    QVERIFY(channels[1]["temperature"].isNull());
    QCOMPARE(channels[1]["open"].toBool(), true);
    QCOMPARE(channels[2]["temperature"].toDouble(), -1.0);
    QVERIFY(channels[0]["offset"].isNull()); // not read
    QCOMPARE(json["failures"].toArray().size(), 1);
}

void TestReport::pdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QCOMPARE(WritePdf(Html(header(), sample()), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.size() > 2000);
}

void TestReport::unwritablePath()
{
    QTemporaryDir dir;
    QVERIFY(!WritePdf(QStringLiteral("<p>x</p>"), dir.filePath("no/such/dir/r.pdf")).isEmpty());
    QVERIFY(!WriteText("x", dir.filePath("no/such/dir/r.html")).isEmpty());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
