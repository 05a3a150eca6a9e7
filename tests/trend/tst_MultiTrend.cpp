// One trend of several stations over a fake source: each round asks every station once, one
// after another; a station that stops answering is a gap in its own lines while the others go
// on; statistics, counts and the CSV are per station; check boxes pick what is drawn.

#include "chartpoints.h"
#include "faketrendsource.h"
#include "report/fonts.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <memory>

using namespace vx16t;
using test::FakeTrendSource;
using test::NanPoints;
using test::OfColour;

namespace {

// Tests address stations by index into this list, so index 1 is station 5. Round answers give 200
// + 10 * number in tenths: 21.0, 25.0 and 37.0. The values differ, so data filed under the wrong
// station shows up.
const std::vector<std::uint8_t> kStations{1, 5, 17};

// The source is declared before the window built on it: members are destroyed in reverse order, so
// the window goes first and the source outlives it.
struct Fixture {
    FakeTrendSource source;
    std::unique_ptr<TrendWindow> window = std::make_unique<TrendWindow>(source);

    Fixture()
    {
        window->setStations(kStations);
        window->setIntervalIndex(0); // as fast as the line allows: rounds follow at once
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QChartView* view() const { return window->findChild<QChartView*>("chart"); }
    // Series are laid out station-major: station index 1, channel 2 is series 1 * 8 + 2 = 10. The
    // cast relies on the chart holding nothing but line series.
    QLineSeries* series(std::size_t station, int channel) const
    {
        return static_cast<QLineSeries*>(
            view()->chart()->series().at(static_cast<int>(station * reg::kChannels) + channel));
    }
    QTableWidget* table() const { return window->findChild<QTableWidget*>("tblStats"); }
    // One round: each station asked in turn, answered with `kind` (the station at `silent`
    // without a reply) and readings of 20.0 + the station's number.
    void round(std::optional<std::size_t> silent = std::nullopt)
    {
        // An empty `silent` compares unequal to every index, so round() without an argument
        // answers all stations with Ok.
        for (std::size_t s = 0; s < kStations.size(); ++s) {
            // This spins the event loop until a read is out, since the next one need not be asked
            // inside the previous answer.
            QTRY_VERIFY(source.pending);
            QCOMPARE(source.asked, kStations[s]);
            // Taken before the answer, so the check below sees any reads asked while the answer is
            // handled: none or one may come, never one for each remaining station.
            const int requestsBefore = source.requests;
            source.answer(s == silent ? source.next(PollKind::NoReply)
                                      : source.next(PollKind::Ok, static_cast<std::int16_t>(
                                                                      200 + 10 * kStations[s])));
            // One request at a time: the next station is asked only after this answer.
            QVERIFY(source.requests <= requestsBefore + 1);
        }
    }
};

} // namespace

class tst_MultiTrend : public QObject {
    Q_OBJECT
private slots:
    void roundsAskEveryStationInTurn();
    void silentStationIsAGapOfItsOwn();
    void silentStretchIsDrawnAsAGap();
    void oneCsvWithEveryStationsRows();
    void picksChooseWhatIsDrawn_data();
    void picksChooseWhatIsDrawn();
    void namesAndTitleNameEveryStation();
    void backToOneStationStartsANewRun();
    void degreeSignIsTheWindowsOneAndDrawn();
};

void tst_MultiTrend::roundsAskEveryStationInTurn()
{
    Fixture f;
    f.window->start();
    for (int r = 0; r < 4; ++r)
        f.round();
    QCOMPARE(f.window->stations(), kStations);
    for (std::size_t s = 0; s < kStations.size(); ++s) {
        QCOMPARE(f.window->store(s).counts().polls, 4);
        // The newest reading of each station is its own: 210, 250 and 370 tenths.
        QCOMPARE(f.window->store(s).stats(0).currentTenths, 200 + 10 * kStations[s]);
    }
    // A pause withdraws the read on the line; the next start begins a round at the first station.
    QTRY_VERIFY(f.source.pending);
    QCOMPARE(f.source.asked, kStations[0]);
    f.source.answer(f.source.next());
    // There is no wait before this check, so the second station must already have been asked when
    // answer() returns.
    QCOMPARE(f.source.asked, kStations[1]);
    f.window->pause();
    QVERIFY(!f.source.pending);
    f.window->start();
    f.round();
    // Station 1 has 4 full rounds, the answer given just before the pause and the round after it:
    // 4 + 1 + 1 = 6. The other two have 4 + 1 = 5, so the withdrawn read of station 5 counts as no
    // poll.
    QCOMPARE(f.window->store(0).counts().polls, 6);
    QCOMPARE(f.window->store(1).counts().polls, 5);
    QCOMPARE(f.window->store(2).counts().polls, 5);
}

void tst_MultiTrend::silentStationIsAGapOfItsOwn()
{
    Fixture f;
    f.window->start();
    for (int r = 0; r < 5; ++r)
        f.round();
    for (int r = 0; r < 5; ++r)
        f.round(1); // station 5 taken off the line
    // Readings on both sides of the silence make it a gap inside the line rather than a line that
    // merely ends.
    for (int r = 0; r < 5; ++r)
        f.round();
    f.window->redrawNow();
    for (int c = 0; c < reg::kChannels; ++c) {
        QVERIFY2(NanPoints(f.series(1, c)) >= 1, qPrintable(QString::number(c)));
        QCOMPARE(NanPoints(f.series(0, c)), 0);
        QCOMPARE(NanPoints(f.series(2, c)), 0);
    }
    // A read without a reply is still a poll: station 5 ends with 15 polls, 5 of them unanswered.
    QCOMPARE(f.window->store(1).counts().noReplies, 5);
    QCOMPARE(f.window->store(0).counts().noReplies, 0);
    QCOMPARE(f.window->store(2).counts().polls, 15);
    // Statistics per station and channel: a row each, station-major.
    QCOMPARE(f.table()->rowCount(), 3 * reg::kChannels);
    // Row 8 + 2 = 10 is the third channel of the second station.
    QCOMPARE(f.table()->verticalHeaderItem(reg::kChannels + 2)->text(), QStringLiteral("站5 CH3"));
    // Row 16 is station 17's CH1 and column 3 the mean; every reading was 370 tenths, so it shows
    // 37.0.
    QCOMPARE(f.table()->item(2 * reg::kChannels, 3)->text(), QStringLiteral("37.0"));
    const QString counts = f.window->findChild<QLabel*>("labCounts")->text();
    QVERIFY2(counts.contains(QStringLiteral("站5：轮询 15 次，无应答 5 次")), qPrintable(counts));
    QVERIFY2(counts.contains(QStringLiteral("站17：轮询 15 次，无应答 0 次")), qPrintable(counts));
}

void tst_MultiTrend::silentStretchIsDrawnAsAGap()
{
    // Station 5's line at 25.0: drawn before and after its silence, nothing inside.
    Fixture f;
    f.window->resize(1100, 620);
    f.window->start();
    // Station 5 (index 1) is silent in rounds 30 to 69 and answers in 0 to 29 and 70 to 99.
    for (int r = 0; r < 100; ++r)
        f.round(r >= 30 && r < 70 ? std::optional<std::size_t>(1) : std::nullopt);
    f.window->pause();
    // All channels of a station read the same value, so their lines lie on top of each other. With
    // the rest picked off, only station 5's CH1 can colour the pixels that are counted.
    f.window->pickStation(0, false);
    f.window->pickStation(2, false);
    for (int c = 1; c < reg::kChannels; ++c)
        f.window->pickChannel(c, false);
    f.window->redrawNow();
    QApplication::processEvents();
    const QImage image = f.view()->grab().toImage();
    QChart* chart = f.view()->chart();
    const QColor colour = f.series(1, 0)->pen().color();
    // Time zero is station 5's own first poll. Its polls then come three source steps apart,
    // because the other two stations are answered in between.
    const std::int64_t t0 = f.window->store(1).at(0).timeMs;
    const std::int64_t roundMs = 3 * f.source.stepMs;
    // Counts pixels of the line's colour along 25.0 between two rounds and returns them with the
    // width in pixels. Scene positions are mapped to the view because the image was grabbed from
    // the view.
    const auto countAlong = [&](int fromRound, int toRound) {
        const auto at = [&](int round) {
            return f.view()->mapFromScene(
                chart->mapToPosition(QPointF(static_cast<double>(t0 + round * roundMs), 25.0)));
        };
        const QPoint a = at(fromRound);
        const QPoint b = at(toRound);
        int n = 0;
        for (int x = a.x(); x <= b.x(); ++x) {
            // A band of five pixels, two either side of the computed height, allows for the pen's
            // width and for rounding.
            for (int dy = -2; dy <= 2; ++dy)
                n += OfColour(image.pixelColor(x, a.y() + dy), colour) ? 1 : 0;
        }
        return std::pair{n, b.x() - a.x()};
    };
    // Each stretch keeps about three rounds away from the edges of the silence at 30 and 70, so
    // the ends of the drawn line cannot leak into the middle count.
    const auto [before, beforeWidth] = countAlong(3, 27);
    const auto [inside, insideWidth] = countAlong(33, 67);
    const auto [after, afterWidth] = countAlong(73, 97);
    // A count of zero proves nothing over a stretch of no width, so the widths are checked first.
    QVERIFY2(beforeWidth > 50 && insideWidth > 50, "the chart is too small to tell");
    QVERIFY2(before >= beforeWidth, qPrintable(QString::number(before)));
    QVERIFY2(after >= afterWidth, qPrintable(QString::number(after)));
    QCOMPARE(inside, 0);
}

void tst_MultiTrend::oneCsvWithEveryStationsRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture f;
    // One step per answer makes the seconds column predictable: six polls at 0.000 to 0.500.
    f.source.stepMs = 100;
    f.window->start();
    f.round();
    f.round(2);
    const QString csv = dir.filePath("all.csv");
    // An empty string means the file was written; otherwise the message appears in the failure
    // output.
    QCOMPARE(f.window->saveData(csv), QString());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 6);
    QCOMPARE(lines[0], QString("time,seconds,station,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8"));
    // Seconds, station and CH1 of each row, in the order polled. Seconds run from the first poll
    // of the whole run, not per station, and the silent poll keeps its row with an empty reading.
    const QList<QStringList> want{
        {"0.000", "1", "21.0"}, {"0.100", "5", "25.0"}, {"0.200", "17", "37.0"},
        {"0.300", "1", "21.0"}, {"0.400", "5", "25.0"}, {"0.500", "17", ""},
    };
    for (int i = 0; i < want.size(); ++i) {
        const QStringList fields = lines[i + 1].split(',');
        // Time, seconds, station and eight channels. Splitting keeps empty parts, so the silent
        // station's row has eleven fields too.
        QCOMPARE(fields.size(), 11);
        QCOMPARE(fields.mid(1, 3), want[i]);
    }
}

void tst_MultiTrend::picksChooseWhatIsDrawn_data()
{
    // Object names of the boxes, separated by spaces; an empty string leaves every box ticked.
    QTest::addColumn<QString>("untick");   // check boxes ticked off
    QTest::addColumn<QList<int>>("drawn"); // series drawn after, station-major numbers
    QList<int> all;
    for (int n = 0; n < 3 * reg::kChannels; ++n)
        all << n;
    QTest::newRow("all") << QString() << all;
    QList<int> without5;
    for (int n : all)
        if (n / reg::kChannels != 1)
            without5 << n;
    QTest::newRow("station 5 off") << "pickStation5" << without5;
    // CH2 is series 1, 9 and 17, one per station, and these are the numbers left out.
    QTest::newRow("CH2 off on every station")
        << "pickChannel2"
        << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
    // A line is drawn only when both its station and its channel are ticked: station 1 takes out 0
    // to 7, and CH1 also takes out 8 and 16.
    QTest::newRow("station 1 and CH1 off")
        << "pickStation1 pickChannel1"
        << QList<int>{9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23};
}

void tst_MultiTrend::picksChooseWhatIsDrawn()
{
    QFETCH(QString, untick);
    QFETCH(QList<int>, drawn);
    Fixture f;
    f.window->start();
    f.round();
    for (const QString& name : untick.split(' ', Qt::SkipEmptyParts)) {
        // Box names carry the station number, as in pickStation5, while pickStation() takes the
        // index, where station 5 is 1.
        auto* box = f.window->findChild<QCheckBox*>(name);
        QVERIFY2(box, qPrintable(name));
        box->setChecked(false);
    }
    QList<int> shown;
    for (int n = 0; n < 3 * reg::kChannels; ++n) {
        const auto s = static_cast<std::size_t>(n / reg::kChannels);
        if (f.series(s, n % reg::kChannels)->isVisible())
            shown << n;
    }
    QCOMPARE(shown, drawn);
    // The axis follows what is drawn: without station 17 (37.0) it stays below 30.
    f.window->pickStation(2, false);
    auto* axis = static_cast<QValueAxis*>(f.view()->chart()->axes(Qt::Vertical).front());
    // A first drawn series below 16 belongs to station 1 or 5, so a line at 21.0 or 25.0 remains
    // to scale the axis once station 17 is off.
    if (!drawn.isEmpty() && drawn.front() < 2 * reg::kChannels)
        QVERIFY2(axis->max() < 30, qPrintable(QString::number(axis->max())));
}

void tst_MultiTrend::namesAndTitleNameEveryStation()
{
    Fixture f;
    QCOMPARE(f.window->windowTitle(), QStringLiteral("实时曲线 - 站号 1、5、17"));
    QCOMPARE(f.series(1, 0)->name(), QStringLiteral("站5 CH1"));
    QCOMPARE(f.series(2, 7)->name(), QStringLiteral("站17 CH8"));
    // The table is the legend on screen; the saved picture carries one of its own.
    QVERIFY(!f.view()->chart()->legend()->isVisible());
    QCOMPARE(f.table()->verticalHeaderItem(2 * reg::kChannels + 7)->text(),
             QStringLiteral("站17 CH8"));
    QVERIFY(!f.table()->verticalHeaderItem(0)->icon().isNull());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath("all.png");
    QCOMPARE(f.window->savePicture(png), QString());
    QVERIFY(!QImage(png).isNull());
    // Checked again after saving, so a legend shown for the picture must not stay on screen.
    QVERIFY(!f.view()->chart()->legend()->isVisible());
    // Every line of every station its own colour: the channel's, in the station's shade.
    QSet<QRgb> colours;
    for (std::size_t s = 0; s < kStations.size(); ++s) {
        for (int c = 0; c < reg::kChannels; ++c) {
            QCOMPARE(f.series(s, c)->pen().style(), Qt::SolidLine);
            colours.insert(f.series(s, c)->pen().color().rgb());
        }
    }
    // The set drops duplicates, so two lines sharing a colour would leave fewer than 24 entries.
    QCOMPARE(colours.size(), qsizetype(kStations.size() * reg::kChannels));
}

void tst_MultiTrend::backToOneStationStartsANewRun()
{
    Fixture f;
    f.window->start();
    f.round();
    f.window->setStation(5);
    // Changing the station stops the polling and empties the store; a new start is needed to go
    // on.
    QVERIFY(!f.window->isPolling());
    QCOMPARE(f.window->stations(), std::vector<std::uint8_t>{5});
    QCOMPARE(f.window->store().counts().polls, 0);
    QCOMPARE(f.view()->chart()->series().size(), reg::kChannels);
    // With a single station the names drop the station prefix, and the station check boxes are
    // gone as well.
    QCOMPARE(f.series(0, 0)->name(), QStringLiteral("CH1"));
    QCOMPARE(f.table()->rowCount(), reg::kChannels);
    QVERIFY(!f.window->findChild<QCheckBox*>("pickStation1"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("实时曲线 - 站号 5"));
}

void tst_MultiTrend::degreeSignIsTheWindowsOneAndDrawn()
{
    Fixture f;
    auto* axis = static_cast<QValueAxis*>(f.view()->chart()->axes(Qt::Vertical).front());
    // The title uses the single character ℃, not a degree sign followed by C; the labels below are
    // held to the same form.
    QCOMPARE(axis->titleText(), QStringLiteral("温度 (℃)"));
    QVERIFY(DrawsAll(axis->titleFont(), axis->titleText()));
    bool found = false;
    for (const QLabel* label : f.window->findChildren<QLabel*>()) {
        QVERIFY2(!label->text().contains(QStringLiteral("°C")), qPrintable(label->text()));
        if (label->text().contains(QStringLiteral("℃"))) {
            found = true;
            QVERIFY(DrawsAll(label->font(), label->text()));
        }
    }
    // Without this the loop would pass even if no label showed the sign at all.
    QVERIFY(found);
}

QTEST_MAIN(tst_MultiTrend)
#include "tst_MultiTrend.moc"
