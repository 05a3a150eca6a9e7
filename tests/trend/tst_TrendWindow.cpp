// The trend window over a fake poll source: gaps for open channels and missing replies, the
// statistics table and counts, pause and the poll interval, the stop reason, the channel toggle
// and the PNG and CSV exports.

#include "chartpoints.h"
#include "faketrendsource.h"
#include "trend/TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <tuple>

using namespace vx16t;
using test::FakeTrendSource;
using test::NanPoints;
using test::OfColour;

Q_DECLARE_METATYPE(vx16t::PollKind)
Q_DECLARE_METATYPE(vx16t::TrendStopReason)
Q_DECLARE_METATYPE(std::chrono::nanoseconds)

namespace {

// A window over a fake source, shown off screen.
struct Fixture {
    FakeTrendSource source;
    std::unique_ptr<TrendWindow> window = std::make_unique<TrendWindow>(source);

    Fixture()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QChartView* view() const { return window->findChild<QChartView*>("chart"); }
    QLineSeries* series(int channel) const
    {
        return static_cast<QLineSeries*>(view()->chart()->series().at(channel));
    }
    QTableWidget* table() const { return window->findChild<QTableWidget*>("tblStats"); }
    QString cell(int channel, int column) const { return table()->item(channel, column)->text(); }
    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    void toggle(int channel) const
    {
        for (QLegendMarker* m : view()->chart()->legend()->markers(series(channel)))
            emit m->clicked();
    }
    void answer(PollKind kind, std::int16_t allTenths = 250)
    {
        source.answer(source.next(kind, allTenths));
    }
};

// Pixels of a channel's colour along the 25.0 line over polls 5..85, 100..200 and 215..295 of a
// run of one poll a second, with the width in pixels of each stretch.
struct LineAround {
    int before = 0, beforeWidth = 0, inside = 0, insideWidth = 0, after = 0, afterWidth = 0;
};
LineAround LineAroundTheStretch(const Fixture& f, int channel)
{
    const QImage image = f.view()->grab().toImage();
    QChart* chart = f.view()->chart();
    const QColor colour = f.series(channel)->pen().color();
    const std::int64_t t0 = f.window->store().at(0).timeMs;
    auto countAlong = [&](int fromPoll, int toPoll) {
        const QPoint a = f.view()->mapFromScene(
            chart->mapToPosition(QPointF(static_cast<double>(t0 + fromPoll * 1000), 25.0)));
        const QPoint b = f.view()->mapFromScene(
            chart->mapToPosition(QPointF(static_cast<double>(t0 + toPoll * 1000), 25.0)));
        int n = 0;
        for (int x = a.x(); x <= b.x(); ++x) {
            for (int dy = -2; dy <= 2; ++dy)
                n += OfColour(image.pixelColor(x, a.y() + dy), colour) ? 1 : 0;
        }
        return std::pair{n, b.x() - a.x()};
    };
    LineAround line;
    std::tie(line.before, line.beforeWidth) = countAlong(5, 85);
    std::tie(line.inside, line.insideWidth) = countAlong(100, 200);
    std::tie(line.after, line.afterWidth) = countAlong(215, 295);
    return line;
}

// Counts the paintings of a widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class tst_TrendWindow : public QObject {
    Q_OBJECT
private slots:
    void faultStretchIsGapOrNot_data();
    void faultStretchIsGapOrNot();
    void pauseAndOutageAreGaps_data();
    void pauseAndOutageAreGaps();
    void openChannelShowsOpenInItsRow();
    void tickLabelsStandBack();
    void countsOfFaultReplies();
    void pauseStopsPolls();
    void redrawWaitsForTheNextWrite();
    void chartPaintedAtTheNextWrite();
    void redrawPause_data();
    void redrawPause();
    void pauseWithdrawsOrAwaitsThePendingRead();
    void intervalChoices();
    void fixedIntervalWaitsForTheLine();
    void stopReasonShown_data();
    void stopReasonShown();
    void legendMarkerTogglesChannel();
    void exportsPngAndCsv();
    void exportToUnwritablePathFails();
    void closingPauses();
    void timeAxisOnRoundTimes_data();
    void timeAxisOnRoundTimes();
};

void tst_TrendWindow::faultStretchIsGapOrNot_data()
{
    QTest::addColumn<PollKind>("kind");
    QTest::addColumn<bool>("openOnly"); // Ok polls with CH2 open, rather than polls of `kind`
    QTest::addColumn<bool>("gap");
    QTest::newRow("CH2 open") << PollKind::Ok << true << true;
    QTest::newRow("no reply") << PollKind::NoReply << false << true;
    QTest::newRow("exception reply") << PollKind::Exception << false << false;
    QTest::newRow("bad CRC") << PollKind::BadCrc << false << false;
}

void tst_TrendWindow::faultStretchIsGapOrNot()
{
    QFETCH(PollKind, kind);
    QFETCH(bool, openOnly);
    QFETCH(bool, gap);
    Fixture f;
    // Polls 0..89 and 210..299 read 25.0 on every channel; 90..209 are the fault.
    for (int i = 0; i < 300; ++i) {
        PollResult r = f.source.next();
        if (i >= 90 && i < 210) {
            if (openOnly)
                r.tenths[1] = kNoReading;
            else
                r.kind = kind;
        }
        f.source.answer(r);
    }
    for (int c = 0; c < reg::kChannels; ++c) {
        if (c != 1)
            f.toggle(c);
    }
    f.window->redrawNow();
    QApplication::processEvents();
    // The break is in the data the chart draws: one NaN point per gap...
    QCOMPARE(NanPoints(f.series(1)), gap ? 1 : 0);
    QCOMPARE(NanPoints(f.series(0)), gap && !openOnly ? 1 : 0);

    // ...and in the picture: CH2's colour along the 25.0 line, around the fault and inside it.
    const LineAround line = LineAroundTheStretch(f, 1);
    QVERIFY2(line.beforeWidth > 50 && line.insideWidth > 50, "the chart is too small to tell");
    QVERIFY(line.before >= line.beforeWidth);
    QVERIFY(line.after >= line.afterWidth);
    if (gap)
        QCOMPARE(line.inside, 0);
    else
        QVERIFY(line.inside >= line.insideWidth);
}

void tst_TrendWindow::pauseAndOutageAreGaps_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("paused for 120 s") << "pause";
    QTest::newRow("port lost, started again 120 s later") << "lost";
    QTest::newRow("module gone behind a gateway for 120 s") << "gateway";
}

void tst_TrendWindow::pauseAndOutageAreGaps()
{
    QFETCH(QString, how);
    Fixture f;
    // Polls 0..89 and 210..299 read 25.0 on every channel, one a second; 90..209 are the stretch.
    for (int i = 0; i < 90; ++i)
        f.answer(PollKind::Ok);
    f.window->start();
    if (how == "pause")
        f.window->pause();
    else if (how == "lost")
        emit f.source.stopped(TrendStopReason::PortLost);
    for (int i = 90; i < 210; ++i) {
        PollResult r = f.source.next(PollKind::Exception);
        r.exceptionCode = 0x0B; // gateway target failed to respond
        if (how == "gateway")
            f.source.answer(r);
    }
    if (how != "gateway")
        f.window->start();
    for (int i = 210; i < 300; ++i)
        f.answer(PollKind::Ok);
    f.window->pause();
    f.window->redrawNow();
    QApplication::processEvents();
    for (int c = 0; c < reg::kChannels; ++c)
        QCOMPARE(NanPoints(f.series(c)), 1);
    for (int c = 1; c < reg::kChannels; ++c)
        f.toggle(c);
    QApplication::processEvents();
    const LineAround line = LineAroundTheStretch(f, 0);
    QVERIFY2(line.beforeWidth > 50 && line.insideWidth > 50, "the chart is too small to tell");
    QVERIFY(line.before >= line.beforeWidth);
    QVERIFY(line.after >= line.afterWidth);
    QCOMPARE(line.inside, 0);
}

void tst_TrendWindow::tickLabelsStandBack()
{
    // The axes' numbers are smaller than the legend's names and lighter than the axis title, so
    // that the lines stand out.
    Fixture f;
    QChart* chart = f.view()->chart();
    const QFont legend = chart->legend()->font();
    for (QAbstractAxis* axis : chart->axes()) {
        QVERIFY(axis->labelsFont().pointSizeF() < legend.pointSizeF());
        const QColor colour = axis->labelsBrush().color();
        QVERIFY2(colour.lightness() > 110 && colour.lightness() < 200 && colour.saturation() < 20,
                 qPrintable(colour.name()));
    }
}

void tst_TrendWindow::openChannelShowsOpenInItsRow()
{
    Fixture f;
    PollResult r = f.source.next();
    r.tenths = {253, kNoReading, -55, 0, 0, 0, 0, 0};
    f.source.answer(r);
    r = f.source.next();
    r.tenths = {247, kNoReading, kNoReading, 0, 0, 0, 0, 0};
    f.source.answer(r);
    f.window->redrawNow();

    QCOMPARE(f.cell(0, 0), QString("24.7"));
    QCOMPARE(f.cell(0, 1), QString("24.7"));
    QCOMPARE(f.cell(0, 2), QString("25.3"));
    QCOMPARE(f.cell(0, 3), QString("25.0"));
    // Open throughout: no value at all.
    QCOMPARE(f.cell(1, 0), QString("断线"));
    for (int col = 1; col < 4; ++col)
        QCOMPARE(f.cell(1, col), QString("—"));
    // Open now, read before: the statistics keep the reading.
    QCOMPARE(f.cell(2, 0), QString("断线"));
    QCOMPARE(f.cell(2, 1), QString("-5.5"));
    QCOMPARE(f.cell(2, 3), QString("-5.5"));
    for (int c = 0; c < reg::kChannels; ++c) {
        for (int col = 0; col < 4; ++col)
            QVERIFY2(!f.cell(c, col).contains("204.8"), qPrintable(f.cell(c, col)));
    }
    // The open mark never becomes a point of the line either.
    for (int c = 0; c < 3; ++c) {
        for (const QPointF& p : f.series(c)->points())
            QVERIFY(std::isnan(p.y()) || p.y() > -200);
    }
}

void tst_TrendWindow::countsOfFaultReplies()
{
    Fixture f;
    for (PollKind kind : {PollKind::Ok, PollKind::NoReply, PollKind::Exception, PollKind::BadCrc,
                          PollKind::BadCrc, PollKind::Ok})
        f.answer(kind);
    f.window->redrawNow();
    const QString counts = f.label("labCounts");
    QVERIFY2(counts.contains("轮询：6 次"), qPrintable(counts));
    QVERIFY2(counts.contains("无应答：1 次"), qPrintable(counts));
    QVERIFY2(counts.contains("异常应答：1 次（最近一次：02 非法数据地址）"), qPrintable(counts));
    QVERIFY2(counts.contains("校验错误：2 次"), qPrintable(counts));
    QCOMPARE(f.window->store().counts().polls, 6);
    // Only the missing reply breaks the line.
    QCOMPARE(NanPoints(f.series(0)), 1);

    f.answer(PollKind::BadCrc);
    f.window->redrawNow();
    QCOMPARE(f.cell(0, 0), QString("校验错误"));
    f.answer(PollKind::NoReply);
    f.window->redrawNow();
    QCOMPARE(f.cell(0, 0), QString("无应答"));
    QCOMPARE(f.cell(0, 3), QString("25.0"));
}

// Polling as fast as the line allows, a redraw that falls due while a read is out waits for the
// next read to be written, and then comes at once; so does one held when the polls stop.
void tst_TrendWindow::redrawWaitsForTheNextWrite()
{
    Fixture f;
    f.window->setIntervalIndex(0);
    f.window->start();
    QCOMPARE(f.source.requests, 1);
    f.answer(PollKind::Ok);
    QTRY_COMPARE(f.source.requests, 2); // asked again through the event loop: pending now
    QTest::qWait(int(3 * TrendWindow::kRedrawInterval.count()));
    QVERIFY2(f.label("labCounts").startsWith("轮询：0 次"), qPrintable(f.label("labCounts")));
    emit f.source.pollWritten();
    QVERIFY2(f.label("labCounts").startsWith("轮询：1 次"), qPrintable(f.label("labCounts")));

    f.answer(PollKind::Ok);
    QTRY_COMPARE(f.source.requests, 3);
    // After a redraw the next may be spaced as far as the drawing's cost asks.
    QTest::qWait(int((TrendWindow::kSlowestRedraw + TrendWindow::kRedrawInterval).count()));
    emit f.source.stopped(TrendStopReason::PortLost);
    QVERIFY2(f.label("labCounts").startsWith("轮询：2 次"), qPrintable(f.label("labCounts")));
}

// Drawn as a read is written, the chart's lines, the table and the counts are brought up to date
// at once, and the chart is painted as the next read is written; soon, when none follows.
void tst_TrendWindow::chartPaintedAtTheNextWrite()
{
    Fixture f;
    const PaintCounter chart(f.view()->viewport());
    f.window->setIntervalIndex(0);
    f.window->start();
    f.answer(PollKind::Ok);
    QTRY_COMPARE(f.source.requests, 2);
    QTest::qWait(int(3 * TrendWindow::kRedrawInterval.count()));
    const int before = chart.paints;
    QElapsedTimer clock;
    clock.start();
    emit f.source.pollWritten();
    QVERIFY2(f.label("labCounts").startsWith("轮询：1 次"), qPrintable(f.label("labCounts")));
    QCOMPARE(f.series(0)->points().size(), 2); // a lone reading: a short dash
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    if (clock.elapsed() < TrendWindow::kLongestHeldPaint.count())
        QCOMPARE(chart.paints, before);
    f.answer(PollKind::Ok);
    QCoreApplication::processEvents(); // the next read is asked through the event loop
    QCOMPARE(f.source.requests, 3);
    emit f.source.pollWritten();
    QTRY_VERIFY(chart.paints > before);

    // No read follows: painted all the same.
    f.answer(PollKind::Ok);
    QTRY_COMPARE(f.source.requests, 4);
    QTest::qWait(int((TrendWindow::kSlowestRedraw + TrendWindow::kRedrawInterval).count()));
    const int again = chart.paints;
    emit f.source.pollWritten();
    QVERIFY2(f.label("labCounts").startsWith("轮询：3 次"), qPrintable(f.label("labCounts")));
    QTRY_VERIFY(chart.paints > again);
}

void tst_TrendWindow::redrawPause_data()
{
    using namespace std::chrono_literals;
    QTest::addColumn<std::chrono::nanoseconds>("drawing");
    QTest::addColumn<std::chrono::nanoseconds>("heldUp");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("quick, nothing held up") << std::chrono::nanoseconds(1ms) << 0ns << 100;
    // A twentieth of the time drawing: 12 ms, 240 ms.
    QTest::newRow("slow drawing") << std::chrono::nanoseconds(12ms) << 0ns << 240;
    QTest::newRow("slow drawing, a little held up")
        << std::chrono::nanoseconds(12ms) << std::chrono::nanoseconds(1ms) << 240;
    // A hundredth of the time held up: 3 ms, 300 ms; quick drawing does not shorten it.
    QTest::newRow("quick, replies held up")
        << std::chrono::nanoseconds(2ms) << std::chrono::nanoseconds(3ms) << 300;
    QTest::newRow("a part of a ms rounds up")
        << std::chrono::nanoseconds(1ms) << std::chrono::nanoseconds(2'500'001ns) << 251;
    QTest::newRow("at most a second")
        << std::chrono::nanoseconds(80ms) << std::chrono::nanoseconds(40ms) << 1000;
}

void tst_TrendWindow::redrawPause()
{
    QFETCH(std::chrono::nanoseconds, drawing);
    QFETCH(std::chrono::nanoseconds, heldUp);
    QFETCH(int, pauseMs);
    QCOMPARE(RedrawPause(drawing, heldUp).count(), pauseMs);
}

void tst_TrendWindow::pauseStopsPolls()
{
    Fixture f;
    f.source.answerAtOnce = true;
    f.window->setIntervalIndex(0); // as fast as the line allows
    f.window->start();
    QTRY_VERIFY(f.source.requests > 20);
    // Polling as fast as results come leaves the chart and counts their turn.
    QTRY_VERIFY(!f.label("labCounts").startsWith("轮询：0 次"));
    f.window->pause();
    QVERIFY(f.window->isPaused());
    const int asked = f.source.requests;
    QTest::qWait(300);
    QCOMPARE(f.source.requests, asked);
    QCOMPARE(f.window->store().counts().polls, asked);

    // The button resumes, then pauses again.
    auto* button = f.window->findChild<QPushButton*>("cmdPause");
    QCOMPARE(button->text(), QString("继续"));
    QCOMPARE(f.label("labState"), QString("已暂停"));
    button->click();
    QTRY_VERIFY(f.source.requests > asked + 20);
    QCOMPARE(button->text(), QString("暂停"));
    button->click();
    const int again = f.source.requests;
    QTest::qWait(300);
    QCOMPARE(f.source.requests, again);
}

void tst_TrendWindow::pauseWithdrawsOrAwaitsThePendingRead()
{
    Fixture f;
    f.window->setIntervalIndex(1); // 0.1 s
    f.window->start();
    QCOMPARE(f.source.requests, 1);
    f.window->pause();
    QCOMPARE(f.source.cancels, 1);
    // Withdrawn: the next start asks at once.
    f.window->start();
    QCOMPARE(f.source.requests, 2);

    // Already on the line: its answer still counts, and no new read follows while paused.
    f.source.withdrawable = false;
    f.window->pause();
    f.answer(PollKind::Ok);
    QCOMPARE(f.window->store().counts().polls, 1);
    QTest::qWait(300);
    QCOMPARE(f.source.requests, 2);
}

void tst_TrendWindow::intervalChoices()
{
    Fixture f;
    auto* box = f.window->findChild<QComboBox*>("cboInterval");
    const QStringList want{"尽快", "0.1 秒", "0.2 秒", "0.5 秒", "1 秒",
                           "2 秒", "5 秒",   "10 秒",  "30 秒",  "60 秒"};
    QCOMPARE(box->count(), want.size());
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(box->itemText(i), want[i]);
    QCOMPARE(box->currentText(), QString("1 秒"));
    QCOMPARE(
        TrendWindow::kIntervals[static_cast<std::size_t>(TrendWindow::kDefaultInterval)].interval,
        std::chrono::milliseconds(1000));

    // 1 s: one read at the start, the next about a second later.
    f.source.answerAtOnce = true;
    QElapsedTimer clock;
    clock.start();
    f.window->start();
    QCOMPARE(f.source.requests, 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.source.requests, 2, 10000);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));

    // 0.1 s, chosen while running: about ten reads a second, never more.
    f.window->setIntervalIndex(1);
    const int before = f.source.requests;
    clock.restart();
    QTest::qWait(1000);
    const int made = f.source.requests - before;
    QVERIFY2(made >= 2 && made <= clock.elapsed() / 100 + 1, qPrintable(QString::number(made)));

    // As fast as the line allows, chosen between two reads: the reads go on at once.
    f.window->setIntervalIndex(0);
    const int atSwitch = f.source.requests;
    QTRY_VERIFY(f.source.requests > atSwitch + 20);
}

void tst_TrendWindow::fixedIntervalWaitsForTheLine()
{
    Fixture f;
    f.window->setIntervalIndex(1); // 0.1 s
    f.window->start();
    QTest::qWait(500);
    // The first read has not been answered: the ticks since then asked nothing...
    QCOMPARE(f.source.requests, 1);
    // ...but one is kept for the answer, and the next read follows it.
    f.answer(PollKind::Ok);
    QTRY_COMPARE(f.source.requests, 2);
    // A source slower than the interval is polled once per answer.
    QTest::qWait(300);
    QCOMPARE(f.source.requests, 2);
}

void tst_TrendWindow::stopReasonShown_data()
{
    QTest::addColumn<TrendStopReason>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("closed") << TrendStopReason::PortClosed << "已停止：端口已关闭";
    QTest::newRow("lost") << TrendStopReason::PortLost << "已停止：端口已丢失";
}

void tst_TrendWindow::stopReasonShown()
{
    QFETCH(TrendStopReason, reason);
    QFETCH(QString, text);
    Fixture f;
    f.source.answerAtOnce = true;
    f.window->setIntervalIndex(0);
    f.window->start();
    QTRY_VERIFY(f.source.requests > 5);
    emit f.source.stopped(reason);
    QCOMPARE(f.label("labState"), text);
    QVERIFY(!f.window->isPolling());
    const int asked = f.source.requests;
    QTest::qWait(300);
    QCOMPARE(f.source.requests, asked);
    QCOMPARE(f.window->findChild<QPushButton*>("cmdPause")->text(), QString("继续"));
}

void tst_TrendWindow::legendMarkerTogglesChannel()
{
    Fixture f;
    PollResult r = f.source.next();
    r.tenths.fill(250);
    r.tenths[7] = 5000;
    f.source.answer(r);
    f.source.answer(r);
    f.window->redrawNow();
    auto* axis = static_cast<QValueAxis*>(f.view()->chart()->axes(Qt::Vertical).at(0));
    QVERIFY(axis->max() > 500);

    f.toggle(7);
    QVERIFY(!f.series(7)->isVisible());
    for (QLegendMarker* m : f.view()->chart()->legend()->markers(f.series(7)))
        QVERIFY(m->isVisible());
    QVERIFY2(axis->max() < 100, qPrintable(QString::number(axis->max())));

    f.toggle(7);
    QVERIFY(f.series(7)->isVisible());
    QVERIFY(axis->max() > 500);
}

void tst_TrendWindow::exportsPngAndCsv()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture f;
    f.window->setStation(7);
    f.source.stepMs = 250;
    PollResult r = f.source.next();
    r.tenths = {253, kNoReading, -55, 0, 1, 13720, -2047, 999};
    f.source.answer(r);
    f.answer(PollKind::NoReply);
    f.answer(PollKind::Exception);
    f.answer(PollKind::Ok, 300);

    const QString png = dir.filePath("trend.png");
    QCOMPARE(f.window->savePicture(png), QString());
    const QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), f.view()->size() * f.view()->devicePixelRatio());

    const QString csv = dir.filePath("trend.csv");
    QCOMPARE(f.window->saveData(csv), QString());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 4);
    QCOMPARE(lines[0], QString("time,seconds,station,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8"));
    const QList<QStringList> want{
        {"0.000", "7", "25.3", "open", "-5.5", "0.0", "0.1", "1372.0", "-204.7", "99.9"},
        {"0.250", "7", "", "", "", "", "", "", "", ""},
        {"0.500", "7", "", "", "", "", "", "", "", ""},
        {"0.750", "7", "30.0", "30.0", "30.0", "30.0", "30.0", "30.0", "30.0", "30.0"},
    };
    for (int i = 0; i < want.size(); ++i) {
        const QStringList fields = lines[i + 1].split(',');
        QCOMPARE(fields.size(), 11);
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        QVERIFY2(time.isValid(), qPrintable(fields[0]));
        QCOMPARE(time.toMSecsSinceEpoch(),
                 f.window->store().at(static_cast<std::size_t>(i)).timeMs);
        QCOMPARE(fields.mid(1), want[i]);
    }
}

void tst_TrendWindow::exportToUnwritablePathFails()
{
    QTemporaryDir dir;
    Fixture f;
    f.answer(PollKind::Ok);
    QVERIFY(!f.window->savePicture(dir.filePath("no/such/folder/trend.png")).isEmpty());
    QVERIFY(!f.window->saveData(dir.filePath("no/such/folder/trend.csv")).isEmpty());
    // A pipe and a folder stay what they are.
    const QString fifo = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(f.window->savePicture(fifo).contains(QStringLiteral("管道")));
    QVERIFY(f.window->saveData(fifo).contains(QStringLiteral("管道")));
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists());
    QVERIFY(f.window->saveData(dir.path()).contains(QStringLiteral("文件夹")));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void tst_TrendWindow::closingPauses()
{
    Fixture f;
    f.source.answerAtOnce = true;
    f.window->setIntervalIndex(0);
    f.window->start();
    QTRY_VERIFY(f.source.requests > 5);
    f.window->close();
    QVERIFY(f.window->isPaused());
    const int asked = f.source.requests;
    QTest::qWait(300);
    QCOMPARE(f.source.requests, asked);
}

void tst_TrendWindow::timeAxisOnRoundTimes_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("wantFrom");
    QTest::addColumn<qint64>("wantTo");
    QTest::addColumn<qint64>("wantStep");
    QTest::addColumn<QString>("format");
    constexpr qint64 s = 1000;
    constexpr qint64 min = 60 * s;
    constexpr qint64 h = 60 * min;
    constexpr qint64 day = 24 * h;
    // 60 s from 00:00:01: 5 s steps would be 13, 10 s steps are 7.
    QTest::newRow("a minute") << 1 * s << 61 * s << qint64{0} << qint64{0} << 70 * s << 10 * s
                              << "HH:mm:ss";
    // 22:13:20 to 22:23:19: 22:12 to 22:24 in 2 min steps.
    const qint64 t0 = 1'700'000'000'000;
    QTest::newRow("ten minutes") << t0 << t0 + 599 * s << qint64{0} << t0 - 80 * s << t0 + 640 * s
                                 << 2 * min << "HH:mm";
    // UTC+5:30, 05:40 to 08:40 local: 05:30 to 09:00 local in 30 min steps.
    QTest::newRow("half-hour offset") << 10 * min << 10 * min + 3 * h << 5 * h + 30 * min
                                      << qint64{0} << 3 * h + 30 * min << 30 * min << "HH:mm";
    // UTC+8, 08:00 to 14:00 the next day: 06:00 to 18:00 the next day in 6 h steps.
    QTest::newRow("over a day") << qint64{0} << 30 * h << 8 * h << -2 * h << 34 * h << 6 * h
                                << "MM-dd HH:mm";
    QTest::newRow("twenty days") << qint64{0} << 20 * day << qint64{0} << qint64{0} << 21 * day
                                 << 3 * day << "MM-dd";
}

void tst_TrendWindow::timeAxisOnRoundTimes()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, offset);
    QFETCH(qint64, wantFrom);
    QFETCH(qint64, wantTo);
    QFETCH(qint64, wantStep);
    QFETCH(QString, format);
    const TimeAxis axis = RoundTimeAxis(from, to, offset);
    QCOMPARE(axis.fromMs, wantFrom);
    QCOMPARE(axis.toMs, wantTo);
    QCOMPARE(axis.stepMs, wantStep);
    QCOMPARE(axis.ticks, static_cast<int>((wantTo - wantFrom) / wantStep) + 1);
    QVERIFY(axis.ticks - 1 <= kMaxTimeSteps);
    QCOMPARE(axis.format, format);
}

QTEST_MAIN(tst_TrendWindow)
#include "tst_TrendWindow.moc"
