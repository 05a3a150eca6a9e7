// The live trend and its recording from the window's menus, against the simulated module on a
// pseudo-terminal: a press while the trend polls is served between two polls, each reply going
// to its own client only; a recording starts the trend; closing or losing the port stops it.

#include "protocol/temperatures.h"
#include "serial/LineQueue.h"
#include "sim/SimulatedModule.h"
#include "trend/TrendRecorder.h"
#include "trend/TrendWindow.h"
#include "ui/BusSearchWindow.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainTrend.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kPatience = 10000; // ms: generous, for a busy machine under the sanitizers
// In tenths of a degree, channel 1 first: 253 stands for 25.3, -5 for -0.5, -2000 for -200.0.
// Negative, zero and four-digit values are all there, so a lost sign or a shifted channel shows up
// in the comparisons below.
constexpr std::array<std::int16_t, 8> kReported{253, 250, 5, -5, 0, 1000, 0, -2000};

// The size is given explicitly because a request frame holds zero bytes, at which a C string would
// end.
QByteArray toQByteArray(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every case has
// a new module and a new window with COM1 already open at 9600, station 1.
class TestTrend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pressIsServedBetweenTwoPolls();
    void recordingStartsTheTrend();
    void recordingNeedsAnOpenPort();
    void portClosedOrLostStopsTheTrend_data();
    void portClosedOrLostStopsTheTrend();
    void recordingEndsWithThePolling_data();
    void recordingEndsWithThePolling();
    void aPauseKeepsTheRecordingOpenAsAGap();
    void aFullFileSystemEndsTheRecordingOnAWholeRow();
    void busSearchAsksBeforeTakingThePort_data();
    void busSearchAsksBeforeTakingThePort();

private:
    // Looked up on each call, since init() makes a new window; a reference kept past cleanup()
    // would dangle.
    frmMainTrend& trend() const { return m_ui.window->findChild<frmMainMenu*>()->trend(); }
    QAction* action(const char* name) const { return m_ui.window->findChild<QAction*>(name); }
    QString field(const char* name) const
    {
        return m_ui.window->findChild<QLineEdit*>(name)->text();
    }
    QString monitor() const
    {
        return m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->toPlainText();
    }
    // The texts of the trend's message boxes that still exist as children of the window, so a test
    // can demand exactly one message, or none.
    QStringList trendMessages() const
    {
        QStringList texts;
        for (const auto* box : m_ui.window->findChildren<QMessageBox*>("trendMessage"))
            texts << box->text();
        return texts;
    }
    QStringList recordedLines(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Needs the trend window to exist: call it only once the trend or a recording was started.
    QString trendState() const
    {
        return trend().trendWindow()->findChild<QLabel*>("labState")->text();
    }

    std::unique_ptr<SimulatedModule> m_module;
    LineWindow m_ui;
};

void TestTrend::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

// The order matters: the module gets its values before makeOver() starts it, and the port is
// opened last, over the finished window.
void TestTrend::init()
{
    clearSettings();
    m_module = std::make_unique<SimulatedModule>(5);
    // Without drift and with zero offsets each poll reports exactly kReported, so the tests can
    // compare for equality.
    m_module->setDriftInterval(0ms);
    for (int ch = 1; ch <= 8; ++ch) {
        m_module->setOffset(ch, 0);
        // Channels count from 1, the array from 0.
        m_module->setRawTemperature(ch, kReported[std::size_t(ch - 1)]);
    }
    QString error = m_ui.makeOver(*m_module);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_ui.open("9600", "1");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Drops whatever opening the port may have written, so that the monitor holds the test's own
    // traffic only.
    m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->setPlainText(QString());
}

void TestTrend::cleanup()
{
    // The window and its serial library go while the module still holds the other end of the line;
    // the other way round the window would still be there when its port was lost.
    m_ui.reset();
    m_module.reset();
}

void TestTrend::pressIsServedBetweenTwoPolls()
{
    // Each reply comes 100 ms late, so that a poll is surely on the line when the button is
    // pressed; the press then waits for it, and the next poll waits for the press.
    SimulatedModule::Misbehaviour late;
    late.lateBy = 100ms;
    m_module->setMisbehaviour(late);
    // Marks in the fields that the press must not touch: a poll's reply of eight channels decoded
    // by the window would overwrite them.
    for (const char* name : {"CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"})
        m_ui.window->findChild<QLineEdit*>(name)->setText(QStringLiteral("x"));
    action("actTrend")->trigger();
    TrendWindow* window = trend().trendWindow();
    QVERIFY(window && window->isVisible() && window->isPolling());
    window->setIntervalIndex(0); // as fast as the line allows
    const TrendStore& store = window->store();
    // Polls must be on record before the press, or the press's frame would have no poll in front
    // of it to check.
    QTRY_VERIFY_WITH_TIMEOUT(store.counts().polls >= 2, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(m_ui.window->lineQueue()->busy(), kPatience);
    // Waiting for three more than this count makes sure that polls follow the press, even if one
    // was already on the line at the click.
    const std::int64_t pollsBefore = store.counts().polls;
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    QTRY_COMPARE_WITH_TIMEOUT(field("CH1"), QStringLiteral("25.3"), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(store.counts().polls >= pollsBefore + 3, kPatience);
    window->pause();

    // On the line: polls, the press once, polls again.
    const QByteArray poll = toQByteArray(TemperaturesRequest(1));
    // Station 1, function 3, one register from 0x0028: the request of the CH1 button. frameOf()
    // adds the CRC by the tests' own calculation.
    const QByteArray press = frameOf("01 03 00 28 00 01");
    const QList<QByteArray> frames = m_module->receivedFrames();
    const qsizetype at = frames.indexOf(press);
    // Rules out the -1 of a frame not found and keeps at - 1 and at + 1 inside the list.
    QVERIFY(at > 0 && at + 1 < frames.size());
    QCOMPARE(frames.count(press), qsizetype{1});
    QCOMPARE(frames[at - 1], poll);
    QCOMPARE(frames[at + 1], poll);
    for (const QByteArray& frame : frames)
        QVERIFY(frame == poll || frame == press);

    // The press's reply went to its field only, the polls' replies to the trend only.
    const TrendCounts& counts = store.counts();
    QCOMPARE(counts.noReplies + counts.badCrc + counts.exceptions, 0);
    // The press's reply carries one register only; had the trend taken it for a poll's, a sample
    // here would differ in kind or values.
    for (std::size_t i = 0; i < store.size(); ++i) {
        QCOMPARE(store.at(i).kind, PollKind::Ok);
        for (std::size_t c = 0; c < 8; ++c)
            QCOMPARE(store.at(i).tenths[c], kReported[c]);
    }
    for (const char* name : {"CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"})
        QCOMPARE(field(name), QStringLiteral("x"));
    // One request and one reply in the monitor: the press's. The polls, though many more, leave no
    // line there.
    QCOMPARE(monitor().count(QStringLiteral("发送: ")), 1);
    QCOMPARE(monitor().count(QStringLiteral("接收: ")), 1);
    QVERIFY(!monitor().contains(hexText(poll)));
    QVERIFY(!monitor().contains(QStringLiteral("收到无效数据")));
}

void TestTrend::recordingStartsTheTrend()
{
    QVERIFY(!trend().trendWindow());
    const QString path = m_ui.dir.filePath(QStringLiteral("trend.csv"));
    // startRecording() gives the error text; an empty one means that the recording runs.
    QCOMPARE(trend().startRecording(path), QString());
    TrendWindow* window = trend().trendWindow();
    QVERIFY(window && window->isVisible() && window->isPolling());
    QCOMPARE(action("actRecord")->text(), QStringLiteral("停止记录"));
    window->setIntervalIndex(2); // 0.2 s
    QTRY_VERIFY_WITH_TIMEOUT(trend().recorder()->rows() >= 3, kPatience);
    // The same action starts and stops; its text tells which comes next.
    action("actRecord")->trigger(); // stops
    QCOMPARE(action("actRecord")->text(), QStringLiteral("开始记录"));
    QVERIFY(!trend().isRecording());
    QVERIFY(window->isPolling()); // the trend goes on

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size() - 1, qsizetype(trend().recorder()->rows()));
    // The first two columns are left out, as they vary from run to run (the second is the time in
    // seconds). Then come 1 and the eight channels in degrees with one decimal: 253 is written as
    // 25.3, 1000 as 100.0.
    QCOMPARE(lines[1].split(',').mid(2),
             QStringList({"1", "25.3", "25.0", "0.5", "-0.5", "0.0", "100.0", "0.0", "-200.0"}));
}

// The refusal comes back as the return value and also as a message box, and no empty file is left
// behind.
void TestTrend::recordingNeedsAnOpenPort()
{
    m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    QCOMPARE(trend().startRecording(m_ui.dir.filePath(QStringLiteral("closed.csv"))),
             QStringLiteral("串口未打开!"));
    QVERIFY(!trend().isRecording());
    QVERIFY(!QFile::exists(m_ui.dir.filePath(QStringLiteral("closed.csv"))));
    auto* box = m_ui.window->findChild<QMessageBox*>("trendMessage");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("串口未打开!"));
}

void TestTrend::portClosedOrLostStopsTheTrend_data()
{
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("state");
    QTest::newRow("closed") << false << QStringLiteral("已停止：端口已关闭");
    QTest::newRow("lost") << true << QStringLiteral("已停止：端口已丢失");
}

// Both ways of losing the port must end the polling by themselves and leave their own reason in
// the trend window.
void TestTrend::portClosedOrLostStopsTheTrend()
{
    QFETCH(bool, lost);
    QFETCH(QString, state);
    action("actTrend")->trigger();
    TrendWindow* window = trend().trendWindow();
    window->setIntervalIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(window->store().counts().polls >= 2, kPatience);
    // Stopping the module takes the pseudo-terminal away, as unplugging would; the button closes
    // the port in the regular way.
    if (lost)
        m_module->stop();
    else
        m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isPolling(), kPatience);
    QCOMPARE(trendState(), state);
    // At the shortest interval 200 ms would show further polls if a timer or a queued request were
    // still alive.
    const std::int64_t polls = window->store().counts().polls;
    QTest::qWait(200);
    QCOMPARE(window->store().counts().polls, polls);
}

void TestTrend::recordingEndsWithThePolling_data()
{
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("why");
    QTest::newRow("closed") << false << QStringLiteral("端口已关闭");
    QTest::newRow("lost") << true << QStringLiteral("端口已丢失");
}

// A recording can't outlive its port: it ends with one message giving the file, its rows and the
// reason, and polling again later must not add to the file.
void TestTrend::recordingEndsWithThePolling()
{
    QFETCH(bool, lost);
    QFETCH(QString, why);
    const QString path = m_ui.dir.filePath(QStringLiteral("ends.csv"));
    QCOMPARE(trend().startRecording(path), QString());
    trend().trendWindow()->setIntervalIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(trend().recorder()->rows() >= 2, kPatience);
    if (lost)
        m_module->stop();
    else
        m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!trend().isRecording(), kPatience);
    QCOMPARE(action("actRecord")->text(), QStringLiteral("开始记录"));
    const QStringList lines = recordedLines(path);
    // Counted from the file itself, so the number in the message is checked against what was
    // really written.
    const qsizetype rows = lines.size() - 1;
    QVERIFY(rows >= 2);
    // One message, naming the file and its rows.
    const QStringList messages = trendMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(QDir::toNativeSeparators(path)),
             qPrintable(messages.front()));
    QVERIFY2(messages.front().contains(QStringLiteral("共 %1 行").arg(rows)),
             qPrintable(messages.front()));
    QVERIFY2(messages.front().contains(why), qPrintable(messages.front()));
    // The stopped module can't be opened again, so only the closed port goes on to the second
    // half.
    if (lost)
        return;
    // Opened again and resumed: the trend polls, and the file that ended stays as it was.
    QVERIFY(m_ui.open("9600", "1").isEmpty());
    trend().trendWindow()->start();
    // Counted against the rows in the file: with 2 rows this waits for 5 polls, so some came after
    // the file ended and would have been written to it if it were still open.
    QTRY_VERIFY_WITH_TIMEOUT(trend().trendWindow()->store().counts().polls >= rows + 3, kPatience);
    QCOMPARE(recordedLines(path), lines);
    QVERIFY(!trend().isRecording());
}

// Unlike a closed port, a pause leaves the file open: no rows are written meanwhile, and the later
// ones go into the same file.
void TestTrend::aPauseKeepsTheRecordingOpenAsAGap()
{
    const QString path = m_ui.dir.filePath(QStringLiteral("gap.csv"));
    QCOMPARE(trend().startRecording(path), QString());
    TrendWindow* window = trend().trendWindow();
    window->setIntervalIndex(2); // 0.2 s
    QTRY_VERIFY_WITH_TIMEOUT(trend().recorder()->rows() >= 2, kPatience);
    window->pause();
    QTest::qWait(100); // a poll on the line when paused is still recorded
    // Taken after the short wait above, or the row of a poll still on the line would look like one
    // written during the pause.
    const std::int64_t before = trend().recorder()->rows();
    // At 0.2 s a trend still running would add about seven rows in this time.
    QTest::qWait(1500);
    QVERIFY(trend().isRecording());
    QCOMPARE(trend().recorder()->rows(), before);
    window->start();
    // Rows after the pause are needed, or there would be no pair of lines across the gap to
    // measure.
    QTRY_VERIFY_WITH_TIMEOUT(trend().recorder()->rows() >= before + 2, kPatience);
    trend().stopRecording();
    // Stopping by hand brings no message, in contrast to a recording that ends by itself.
    QVERIFY(trendMessages().isEmpty());

    // The seconds column (the second) jumps by the pause: more than a second between two rows.
    const QStringList lines = recordedLines(path);
    double widest = 0;
    for (qsizetype i = 2; i < lines.size(); ++i)
        widest = std::max(widest, lines[i].split(',')[1].toDouble() -
                                      lines[i - 1].split(',')[1].toDouble());
    // The last row before the gap was written before the 1500 ms wait began, so the gap is at
    // least about 1.5 s; 1.4 leaves room for timing and rounding.
    QVERIFY2(widest >= 1.4, qPrintable(QString::number(widest)));
}

// Fills a 16 KiB tmpfs until a write fails. The recording must then end on a complete row, with
// the rows before it kept and the trend still polling.
void TestTrend::aFullFileSystemEndsTheRecordingOnAWholeRow()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir small;
    QVERIFY(small.isValid());
    // Any result but 0, which includes a mount program that can't be started, skips the test.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", small.path()}) != 0)
        QSKIP("no tmpfs here");
    // Declared after the temporary directory and so run before its removal, also when a failed
    // check returns early; a directory still mounted could not be removed.
    const auto unmount = qScopeGuard([&small] { QProcess::execute("umount", {small.path()}); });
    const QString path = small.filePath(QStringLiteral("full.csv"));
    QCOMPARE(trend().startRecording(path), QString());
    trend().trendWindow()->setIntervalIndex(0);
    // Longer than kPatience, since the file grows by just one row per poll until it is full.
    QTRY_VERIFY_WITH_TIMEOUT(!trend().isRecording(), 60000);
    QVERIFY(trend().trendWindow()->isPolling()); // the trend goes on without its file
    const QStringList messages = trendMessages();
    QCOMPARE(messages.size(), 1);
    // The system's own text for "no space left" must reach the user.
    QVERIFY2(messages.front().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(messages.front()));
    QVERIFY2(messages.front().contains(QDir::toNativeSeparators(path)),
             qPrintable(messages.front()));
    QVERIFY2(
        messages.front().contains(QStringLiteral("保留 %1 行").arg(trend().recorder()->rows())),
        qPrintable(messages.front()));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Of 16384 bytes: the recording ended because the space was used up, not at some early error.
    QVERIFY(text.size() > 12000);
    // A row that was only partly written when the space ran out would leave a tail without a line
    // end.
    QVERIFY(text.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size() - 1, qsizetype(trend().recorder()->rows()));
    // Every row, the last one above all, must have all its columns.
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i].split(',').mid(2), QStringList({"1", "25.3", "25.0", "0.5", "-0.5", "0.0",
                                                          "100.0", "0.0", "-200.0"}));
}

void TestTrend::busSearchAsksBeforeTakingThePort_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("agree");
    QTest::newRow("trend, kept") << false << false;
    QTest::newRow("recording, kept") << true << false;
    QTest::newRow("recording, taken") << true << true;
}

// Starting a bus search while the trend polls asks first. "No" leaves trend and recording as they
// were; "Yes" stops both, and the recording ends with its message.
void TestTrend::busSearchAsksBeforeTakingThePort()
{
    QFETCH(bool, recording);
    QFETCH(bool, agree);
    const QString path = m_ui.dir.filePath(QStringLiteral("search.csv"));
    if (recording)
        QCOMPARE(trend().startRecording(path), QString());
    else
        action("actTrend")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(trend().trendWindow()->store().counts().polls >= 1, kPatience);
    auto* menu = m_ui.window->findChild<frmMainMenu*>();
    menu->busSearch()->trigger();
    BusSearchWindow* search = menu->busSearchWindow();
    QVERIFY(search);
    QString asked;
    // start() blocks in the question's own event loop, so the answer has to be set up beforehand:
    // the timer fires inside that loop. The captured locals are still alive then, as start() has
    // not returned.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != "busSearchTakesPort")
            return;
        asked = box->text();
        box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Returns true only if the user gave the port up, so the result equals the answer.
    QCOMPARE(search->start(), agree);
    // Without this a start() that never asked could pass unnoticed, as the timer's function
    // returns early when it finds no such box.
    QVERIFY2(!asked.isEmpty(), "no question");
    // The user must see which file the search would end.
    if (recording)
        QVERIFY2(asked.contains(QDir::toNativeSeparators(path)), qPrintable(asked));
    if (!agree) {
        QVERIFY(trend().trendWindow()->isPolling());
        QCOMPARE(trend().isRecording(), recording);
        search->close();
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!trend().isRecording(), kPatience);
    QVERIFY(!trend().trendWindow()->isPolling());
    // The message of the ended recording, the only one.
    QCOMPARE(trendMessages().size(), 1);
    search->close();
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTrend)
#include "tst_trend.moc"
