// The CSV writer: quoting, one flushed row at a time, and write errors as values.

#include "record/csvwriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vx16t::record::CsvWriter;

// Each case gives a CsvWriter a device opened in a different way: in memory, on disk, full, or
// read-only. writeRow reports the outcome in its return value, which tests as true on success and
// otherwise carries an error text.
class TestCsvWriter : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void eachRowIsOnDiskWhenWritten();
    void aFullDeviceIsAnError();
    void aDeviceNotOpenForWritingIsAnError();
};

void TestCsvWriter::quoting_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("plain") << QStringList{"time", "25.3", "open"} << QByteArray("time,25.3,open\n");
    // An empty field gets no quotes, so two at the end leave just their commas.
    QTest::newRow("empty fields stay bare") << QStringList{"a", "", ""} << QByteArray("a,,\n");
    QTest::newRow("comma") << QStringList{"1,5", "x"} << QByteArray("\"1,5\",x\n");
    // A field with a quote is wrapped in quotes and each inner one doubled: say "hi" becomes "say
    // ""hi""".
    QTest::newRow("quote doubled")
        << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\n");
    QTest::newRow("line break") << QStringList{"two\nlines", "cr\r"}
                                << QByteArray("\"two\nlines\",\"cr\r\"\n");
    // A space asks for quotes at either end of a field but not in the middle.
    QTest::newRow("spaces at the ends") << QStringList{" lead", "trail ", "in side"}
                                        << QByteArray("\" lead\",\"trail \",in side\n");
    QTest::newRow("utf-8") << QStringList{"错误", "°C"} << QString("错误,°C\n").toUtf8();
    // A row without fields is still a row: a bare line feed.
    QTest::newRow("no fields") << QStringList{} << QByteArray("\n");
}

void TestCsvWriter::quoting()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, row);
    QCOMPARE(CsvWriter::rowText(fields), row);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CsvWriter writer(buffer);
    QVERIFY(writer.writeRow(fields));
    // The second write shows that a row leaves nothing behind that alters the next one.
    QVERIFY(writer.writeRow(fields));
    QCOMPARE(buffer.data(), row + row);
}

void TestCsvWriter::eachRowIsOnDiskWhenWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("log.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly)); // buffered: the writer must flush
    CsvWriter writer(file);
    // A second handle on the file sees just what has left the writer's buffer, so an unflushed row
    // would read as empty.
    QFile reader(file.fileName());
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(writer.writeRow({"time", "CH1"}));
    QCOMPARE(reader.readAll(), QByteArray("time,CH1\n"));
    QVERIFY(writer.writeRow({"t", "1.0"}));
    // The reader goes on from where its last read stopped, so this is the second row alone.
    QCOMPARE(reader.readAll(), QByteArray("t,1.0\n"));
}

void TestCsvWriter::aFullDeviceIsAnError()
{
    QFile full(QStringLiteral("/dev/full"));
    // On Linux this device opens normally and fails each write with "no space left", which a
    // buffered QFile may not notice until it flushes.
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full here");
    CsvWriter writer(full);
    const auto result = writer.writeRow({"time", "CH1"});
    QVERIFY(!result);
    QVERIFY(!result.error.isEmpty());
}

void TestCsvWriter::aDeviceNotOpenForWritingIsAnError()
{
    QBuffer buffer;
    // The writer is built without complaint on a read-only device; the failure has to come from
    // writeRow.
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CsvWriter writer(buffer);
    const auto result = writer.writeRow({"x"});
    QVERIFY(!result);
    QVERIFY(!result.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
