// The trend over a real line: the window's port object and line queue on a pseudo-terminal, the
// simulated module at the other end. Open channels and polls without a usable reply are gaps and
// counts, never values; the recording holds a row per poll with the module's values; the trend
// stops with its reason when the port is closed or lost.

#include "record/temperaturerow.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedModule.h"
#include "trend/LinePollSource.h"
#include "trend/TrendRecorder.h"
#include "trend/TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace std::chrono_literals;
using namespace vx16t;

Q_DECLARE_METATYPE(vx16t::TrendStopReason)

namespace {

constexpr int kPatience = 10000; // ms: generous, for a busy machine under the sanitizers
// What the module reports (tenths); CH3 and CH6 are open.
constexpr std::array<std::int16_t, 8> kReported{253, -5, 0, 1000, 0, 0, -2000, 7};
// These are channel numbers counted from 1, while the arrays and the store count from 0. So 3 and
// 6 mean kReported[2] and kReported[5], whose zeros only fill the place and are not expected as
// readings.
constexpr std::array<int, 2> kOpenChannels{3, 6};

// Takes the index from 0 and looks up the number one higher: c = 2 finds channel 3 and is open, c
// = 3 looks for 4 and is not.
bool isOpenChannel(std::size_t c)
{
    return std::find(kOpenChannels.begin(), kOpenChannels.end(), int(c) + 1) != kOpenChannels.end();
}

// For c = 1 this is -5, for c = 2 it is kNoReading.
std::int16_t expectedTenths(std::size_t c)
{
    return isOpenChannel(c) ? kNoReading : kReported[c];
}

// The whole chain from module to window. The later members hold references to the earlier ones, so
// a new member belongs after whatever it uses.
struct Line {
    QTemporaryDir dir;
    SimulatedModule module{3};
    std::unique_ptr<QtSioLibrary> library;
    SteadyTickCounter ticks;
    QTimer pollTimer;
    std::unique_ptr<cComm> comm;
    std::unique_ptr<LineQueue> queue;
    std::unique_ptr<LinePollSource> source;
    std::unique_ptr<TrendWindow> window;
    QList<PollResult> results;

    // The order matters: the module must run before it is linked, the link must exist before the
    // port map names it, and the port must be open before a test starts the window.
    Line()
    {
        // The tests compare to the exact tenth, so neither drift nor an offset may move a channel
        // away from its kReported value.
        module.setDriftInterval(0ms);
        for (int ch = 1; ch <= 8; ++ch) {
            module.setOffset(ch, 0);
            module.setRawTemperature(ch, kReported[static_cast<std::size_t>(ch - 1)]);
        }
        for (int ch : kOpenChannels)
            module.setChannelOpen(ch, true);
        QString error;
        QVERIFY2(module.start(&error), qPrintable(error));
        // The link in the temporary folder stands for port 1 in the map, so OpenComm(1, ...) below
        // opens the module's pseudo-terminal and no real serial port.
        const QString link = dir.filePath(QStringLiteral("COM1"));
        QVERIFY2(module.link(link, &error), qPrintable(error));
        PortMap map;
        map.setDevice(1, link);
        library = std::make_unique<QtSioLibrary>(map);
        comm = std::make_unique<cComm>(*library, ticks);
        comm->InitObject(&pollTimer);
        queue = std::make_unique<LineQueue>(*comm, ticks, &pollTimer);
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), cComm::kOpened);
        source = std::make_unique<LinePollSource>(*queue);
        // Connected before the window exists. Qt calls slots in the order they were connected, so
        // results already holds a poll when the window handles it.
        QObject::connect(source.get(), &TrendSource::pollResult, source.get(),
                         [this](const PollResult& r) { results << r; });
        window = std::make_unique<TrendWindow>(*source);
        window->setIntervalIndex(0); // as fast as the line allows
    }
    // Users go before what they use: the window refers to the source, the source to the queue, the
    // queue to the port object. The library, the tick counter and the timer are members, so they
    // are still there until this body has ended.
    ~Line()
    {
        window.reset();
        source.reset();
        queue.reset();
        comm.reset();
    }
    QString state() const { return window->findChild<QLabel*>("labState")->text(); }
    // Results that are not Ok are passed over, since their tenths carry no reading. A failed
    // QCOMPARE returns from this helper only: the test is marked as failed, but its caller runs
    // on.
    void checkValues() const
    {
        for (const PollResult& r : results) {
            if (r.kind != PollKind::Ok)
                continue;
            for (std::size_t c = 0; c < r.tenths.size(); ++c)
                QCOMPARE(r.tenths[c], expectedTenths(c));
        }
    }
};

} // namespace

// Each test, and each data row, builds a Line of its own, so no port, count or misbehaviour
// carries over from one to the next.
class TestLinePollSource : public QObject {
    Q_OBJECT
private slots:
    void openChannelsAreGaps();
    void unusableRepliesAreCountedNotPlotted_data();
    void unusableRepliesAreCountedNotPlotted();
    void recordingHasARowPerPoll();
    void fullDiskEndsTheRecordingNotTheTrend();
    void unwritablePathDoesNotStart();
    void stopsWhenThePortGoes_data();
    void stopsWhenThePortGoes();
};

void TestLinePollSource::openChannelsAreGaps()
{
    Line line;
    line.window->show();
    line.window->start();
    QTRY_VERIFY_WITH_TIMEOUT(line.window->store().counts().polls >= 10, kPatience);
    // Pausing first keeps the counts still, so that the store, the table and the redrawn chart
    // below describe the same polls.
    line.window->pause();
    line.window->redrawNow();
    line.checkValues();
    const TrendStore& store = line.window->store();
    QCOMPARE(store.counts().noReplies, 0);
    QCOMPARE(store.counts().badCrc, 0);
    QCOMPARE(store.counts().exceptions, 0);
    auto* table = line.window->findChild<QTableWidget*>("tblStats");
    auto* chart = line.window->findChild<QChartView*>("chart")->chart();
    for (std::size_t c = 0; c < 8; ++c) {
        const ChannelStats& st = store.stats(int(c));
        const auto* series = static_cast<QLineSeries*>(chart->series().at(int(c)));
        // An open channel must count every poll as open and none as a reading. The loop over its
        // points also accepts a series without points.
        if (isOpenChannel(c)) {
            QCOMPARE(st.readings, 0);
            QCOMPARE(st.openPolls, store.counts().polls);
            QCOMPARE(table->item(int(c), 0)->text(), QStringLiteral("断线"));
            for (const QPointF& p : series->points())
                QVERIFY2(std::isnan(p.y()), "an open channel is drawn as a value");
        } else {
            // With no failed polls every poll is a reading, and as the module's value does not
            // move, min and max are both that value.
            QCOMPARE(st.readings, store.counts().polls);
            QCOMPARE(st.minTenths, kReported[c]);
            QCOMPARE(st.maxTenths, kReported[c]);
            QCOMPARE(table->item(int(c), 0)->text(), TrendWindow::ValueText(kReported[c]));
        }
        for (int col = 0; col < 4; ++col)
            QVERIFY(!table->item(int(c), col)->text().contains(QStringLiteral("204.8")));
    }
}

void TestLinePollSource::unusableRepliesAreCountedNotPlotted_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::newRow("silent") << "silent";
    QTest::newRow("exception") << "exception";
    QTest::newRow("bad CRC") << "badCrc";
    // There is no count of its own for this case: the test expects such replies under badCrc,
    // through its last branch.
    QTest::newRow("another station") << "station";
}

// Three phases on one line: good polls, polls with one kind of misbehaviour, and good polls again,
// so that the counts and the recovery are both seen.
void TestLinePollSource::unusableRepliesAreCountedNotPlotted()
{
    QFETCH(QString, misbehaviour);
    Line line;
    line.window->start();
    QTRY_VERIFY_WITH_TIMEOUT(line.results.size() >= 3, kPatience);
    SimulatedModule::Misbehaviour m;
    m.silent = misbehaviour == "silent";
    m.badCrc = misbehaviour == "badCrc";
    m.exceptionCode = misbehaviour == "exception" ? 0x04 : 0;
    if (misbehaviour == "station")
        m.replyStation = 9;
    line.module.setMisbehaviour(m);
    // A reference to the store's live counts. The wait on unusable() below relies on it, as a copy
    // would never change.
    const TrendCounts& counts = line.window->store().counts();
    auto unusable = [&] {
        return counts.noReplies + counts.exceptions + counts.badCrc;
    };
    QTRY_VERIFY_WITH_TIMEOUT(unusable() >= 2, kPatience);
    line.module.setMisbehaviour({});
    const qsizetype before = line.results.size();
    // A poll already under way may still be spoilt after the reset, so this asks for three more
    // results and a good one as the latest.
    QTRY_VERIFY_WITH_TIMEOUT(
        line.results.size() >= before + 3 && line.results.back().kind == PollKind::Ok, kPatience);
    line.window->pause();

    // Comparing one count with the sum of all three also proves that the other two are zero: 2
    // silent polls and 1 bad CRC would give 2 against 3.
    const std::int64_t expected = unusable();
    if (misbehaviour == "silent")
        QCOMPARE(counts.noReplies, expected);
    else if (misbehaviour == "exception") {
        QCOMPARE(counts.exceptions, expected);
        QCOMPARE(counts.lastExceptionCode, std::optional<std::uint8_t>(0x04));
    } else
        QCOMPARE(counts.badCrc, expected);
    line.checkValues();
    // Readings only from the good polls; the channel's last state is a value again.
    std::int64_t good = 0;
    for (const PollResult& r : line.results)
        good += r.kind == PollKind::Ok;
    // Any unusable poll taken as a reading would make readings exceed the good polls, or pull the
    // minimum below 253.
    QCOMPARE(line.window->store().stats(0).readings, good);
    QCOMPARE(line.window->store().stats(0).minTenths, kReported[0]);
    QCOMPARE(counts.polls, std::int64_t(line.results.size()));
}

void TestLinePollSource::recordingHasARowPerPoll()
{
    Line line;
    TrendRecorder recorder(*line.source);
    QSignalSpy failed(&recorder, &TrendRecorder::failed);
    const QString path = line.dir.filePath(QStringLiteral("run.csv"));
    line.window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!line.results.isEmpty(), kPatience);
    // start() returns the error text, so an empty string means that the recording runs.
    QCOMPARE(recorder.start(path, 1), QString());
    // Nothing may run events between start() and this line, or the index would miss recorded
    // polls. With 2 results so far, recorded begins at results[2].
    const qsizetype first = line.results.size();
    QTRY_VERIFY_WITH_TIMEOUT(line.results.size() >= first + 5, kPatience);
    // A stretch without replies is recorded as rows without values.
    SimulatedModule::Misbehaviour silent;
    silent.silent = true;
    line.module.setMisbehaviour(silent);
    QTRY_VERIFY_WITH_TIMEOUT(line.window->store().counts().noReplies >= 1, kPatience);
    line.module.setMisbehaviour({});
    QTRY_VERIFY_WITH_TIMEOUT(line.results.back().kind == PollKind::Ok, kPatience);
    recorder.stop();
    // Copied right after stop(), before events run again, so that it ends with the last recorded
    // poll.
    const QList<PollResult> recorded = line.results.mid(first);
    QTest::qWait(100); // polls after the stop are not recorded
    QVERIFY(failed.isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), record::TemperatureHeader().join(','));
    QCOMPARE(lines.size() - 1, recorded.size());
    QCOMPARE(recorder.rows(), std::int64_t(recorded.size()));
    double lastSeconds = -1;
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        const QStringList fields = lines[i + 1].split(',');
        // Time, seconds and station, then the eight channels: 3 + 8 = 11.
        QCOMPARE(fields.size(), 11);
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        QVERIFY2(time.isValid(), qPrintable(fields[0]));
        QCOMPARE(time.toMSecsSinceEpoch(), recorded[i].timeMs);
        bool ok = false;
        const double seconds = fields[1].toDouble(&ok);
        // Starting from -1 lets the first row be at 0 seconds; equal times in succession are
        // accepted too.
        QVERIFY(ok && seconds >= lastSeconds);
        lastSeconds = seconds;
        QCOMPARE(fields[2], QStringLiteral("1"));
        for (std::size_t c = 0; c < 8; ++c) {
            const QString& field = fields[int(c) + 3];
            // An empty field means that the poll gave no usable reply, "open" that the reply came
            // but the channel is open. Rounding after the factor of ten takes 25.3 back to 253
            // despite the binary fraction.
            if (recorded[i].kind != PollKind::Ok)
                QCOMPARE(field, QString());
            else if (isOpenChannel(c))
                QCOMPARE(field, QStringLiteral("open"));
            else
                QCOMPARE(qRound(field.toDouble(&ok) * 10), int(kReported[c]));
        }
    }
}

void TestLinePollSource::fullDiskEndsTheRecordingNotTheTrend()
{
    // The file may grow to the header and about three rows: the next write fails as on a full
    // disk.
    Line line;
    TrendRecorder recorder(*line.source);
    QSignalSpy failed(&recorder, &TrendRecorder::failed);
    const QString path = line.dir.filePath(QStringLiteral("full.csv"));
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error instead, which the recorder can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit held{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &held), 0);
    rlimit small = held;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 400;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QCOMPARE(recorder.start(path, 1), QString());
    line.window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), kPatience);
    // The limit holds for every file the process writes, so it is lifted as soon as the failure
    // has been seen.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &held), 0);
    QVERIFY(!recorder.isRecording());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), path);
    QVERIFY(!failed[0][1].toString().isEmpty());
    const std::int64_t polls = line.window->store().counts().polls;
    // More than two further polls show that the trend outlives its recording.
    QTRY_VERIFY_WITH_TIMEOUT(line.window->store().counts().polls > polls + 2, kPatience);
    QVERIFY(line.window->isPolling());
    QVERIFY(recorder.rows() >= 2);
}

void TestLinePollSource::unwritablePathDoesNotStart()
{
    Line line;
    TrendRecorder recorder(*line.source);
    QVERIFY(
        !recorder.start(line.dir.filePath(QStringLiteral("no/such/folder/run.csv")), 1).isEmpty());
    QVERIFY(!recorder.isRecording());
    // Unlike the missing folder, /dev/full can be opened, but writes to it fail for want of space.
    // So start() must have written something through to the device before it reports success.
    QVERIFY(!recorder.start(QStringLiteral("/dev/full"), 1).isEmpty());
    QVERIFY(!recorder.isRecording());
}

void TestLinePollSource::stopsWhenThePortGoes_data()
{
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("state");
    QTest::newRow("closed") << false << QStringLiteral("已停止：端口已关闭");
    QTest::newRow("lost") << true << QStringLiteral("已停止：端口已丢失");
}

void TestLinePollSource::stopsWhenThePortGoes()
{
    QFETCH(bool, lost);
    QFETCH(QString, state);
    Line line;
    line.window->start();
    QTRY_VERIFY_WITH_TIMEOUT(line.results.size() >= 2, kPatience);
    // A loss takes away the module's end while the port is still open; the other case closes the
    // port from this side.
    if (lost)
        line.module.stop();
    else
        line.comm->CloseComm();
    QTRY_VERIFY_WITH_TIMEOUT(!line.window->isPolling(), kPatience);
    QCOMPARE(line.state(), state);
    const qsizetype polls = line.results.size();
    // Time enough for a poll still queued or under way to show up as one result too many.
    QTest::qWait(300);
    QCOMPARE(line.results.size(), polls);
    // Started again on a closed port: it says so at once.
    line.window->start();
    // No events run after start(), so the refusal must come from within that call.
    QVERIFY(!line.window->isPolling());
    // Expected in both rows: after a loss, too, a new start finds the port closed and gives that
    // as the reason.
    QCOMPARE(line.state(), QStringLiteral("已停止：端口已关闭"));
}

// The window needs a full QApplication, so the variant without a GUI will not do here.
QTEST_MAIN(TestLinePollSource)
#include "tst_LinePollSource.moc"
