// The temperature row: its columns and each field's text. The test runs at UTC+05:45.

#include "record/temperaturerow.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace vx16t::record;

using Channels = std::array<std::optional<std::int16_t>, kRecordedChannels>;
// The alias is a std::array of optionals, which the `channels` column can hold only as a declared
// metatype.
Q_DECLARE_METATYPE(Channels)

class TestTemperatureRow : public QObject {
    Q_OBJECT
private slots:
    void header();
    void channelField_data();
    void channelField();
    void timeCarriesMillisecondsAndOffset();
    void row_data();
    void row();
};

void TestTemperatureRow::header()
{
    // The order matters as much as the names, because TemperatureFields gives its values by
    // position.
    QCOMPARE(TemperatureHeader(), (QStringList{"time", "seconds", "station", "CH1", "CH2", "CH3",
                                               "CH4", "CH5", "CH6", "CH7", "CH8"}));
}

void TestTemperatureRow::channelField_data()
{
    // A plain int, since each value of a 16-bit reading is a possible reading and one more is
    // needed for "no reply".
    QTest::addColumn<int>("tenths"); // below -32768: no reply
    QTest::addColumn<QString>("field");
    QTest::newRow("25.3") << 253 << "25.3";
    QTest::newRow("whole degrees keep their decimal") << 1000 << "100.0";
    QTest::newRow("zero") << 0 << "0.0";
    // Dividing -5 by 10 gives a whole part of 0 and loses the sign, so the minus needs care of its
    // own.
    QTest::newRow("below one degree negative") << -5 << "-0.5";
    QTest::newRow("negative") << -123 << "-12.3";
    QTest::newRow("top") << 32767 << "3276.7";
    // The lowest 16-bit value has no positive counterpart in 16 bits, so a negation in that width
    // would go wrong.
    QTest::newRow("bottom") << -32768 << "-3276.8";
    // Exactly -2048 is the mark of an open channel; one tenth higher is an ordinary reading,
    // -204.7.
    QTest::newRow("open channel") << -2048 << "open";
    QTest::newRow("next to the open mark") << -2047 << "-204.7";
    QTest::newRow("no reply") << -40000 << "";
}

void TestTemperatureRow::channelField()
{
    QFETCH(int, tenths);
    QFETCH(QString, field);
    // -40000 lies below the 16-bit range and becomes an empty optional; the test for the range
    // comes before the narrowing cast.
    const std::optional<std::int16_t> value =
        tenths < -32768 ? std::nullopt : std::optional<std::int16_t>(std::int16_t(tenths));
    QCOMPARE(ChannelField(value), field);
}

void TestTemperatureRow::timeCarriesMillisecondsAndOffset()
{
    // 03:44:00.007 UTC is 09:29:00.007 at +05:45.
    const QDateTime utc(QDate(2026, 12, 31), QTime(3, 44, 0, 7), Qt::UTC);
    QCOMPARE(TimeField(utc), QStringLiteral("2026-12-31T09:29:00.007+05:45"));
    // The same instant given in local time must yield the same text, whichever form the caller
    // holds.
    QCOMPARE(TimeField(utc.toLocalTime()), QStringLiteral("2026-12-31T09:29:00.007+05:45"));
    // The text reads back as the same instant.
    QCOMPARE(QDateTime::fromString(TimeField(utc), Qt::ISODateWithMs).toUTC(), utc);
}

void TestTemperatureRow::row_data()
{
    QTest::addColumn<qint64>("sinceStartMs");
    QTest::addColumn<int>("station");
    QTest::addColumn<Channels>("channels");
    QTest::addColumn<QStringList>("tail"); // the fields after time
    // 12,500 ms is written as seconds with three decimals, 12.500, and the station follows as a
    // plain number.
    QTest::newRow("a full reply") << qint64(12'500) << 1
                                  << Channels{253, 250, -5, -2048, 1000, 32767, -32768, 1}
                                  << QStringList{"12.500", "1",     "25.3",   "25.0",    "-0.5",
                                                 "open",   "100.0", "3276.7", "-3276.8", "0.1"};
    // An empty initialiser leaves all eight channels without a value. They become empty fields,
    // not zeros, and the row keeps its width.
    QTest::newRow("no reply") << qint64(0) << 7 << Channels{}
                              << QStringList{"0.000", "7", "", "", "", "", "", "", "", ""};
    // The five channels not listed are empty as well, so the one reading must land under CH3.
    QTest::newRow("one channel read")
        << qint64(3'600'001) << 247 << Channels{std::nullopt, std::nullopt, 200}
        << QStringList{"3600.001", "247", "", "", "20.0", "", "", "", "", ""};
    // A negative time since the start is written as 0.000, without a minus sign.
    QTest::newRow("before the start counts as the start")
        << qint64(-5) << 0 << Channels{}
        << QStringList{"0.000", "0", "", "", "", "", "", "", "", ""};
}

void TestTemperatureRow::row()
{
    QFETCH(qint64, sinceStartMs);
    QFETCH(int, station);
    QFETCH(Channels, channels);
    QFETCH(QStringList, tail);
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    const TemperatureRow row{time, std::chrono::milliseconds(sinceStartMs), station, channels};
    const QStringList fields = TemperatureFields(row);
    // As many fields as the header has columns, 11: the time and the ten in the tail.
    QCOMPARE(fields.size(), TemperatureHeader().size());
    // Compared through TimeField, whose text has a test of its own, so this check does not depend
    // on the time zone.
    QCOMPARE(fields.front(), TimeField(time));
    QCOMPARE(fields.mid(1), tail);
}

QTEST_GUILESS_MAIN(TestTemperatureRow)
#include "tst_temperaturerow.moc"
