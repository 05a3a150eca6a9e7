// "文件 → 保存模块报告..." against the simulated module on a real pseudo-terminal: the file is
// asked for first, the report lists what the module holds, names the reads that failed, shares
// the line with the presses made before, keeps the window's fields from taking input while it
// reads, confirms with the path and a way to open it, and stops when cancelled, when the port is
// lost (one message) or closed, and before anything is sent when it cannot start; a file that
// cannot be written is told before anything is sent.

#include "sim/SimulatedModule.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainReport.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <chrono>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;
using End = frmMainReport::End;
using Misbehaviour = SimulatedModule::Misbehaviour;

namespace {

constexpr int kPatience = 20000; // ms: nine silent reads take about 5 s; sanitizers slow it more

constexpr std::array<std::int16_t, 8> kOffsets{-15, 5, 127, -128, 0, 10, 1, -1};
constexpr std::array<std::uint16_t, 8> kTypes{7, 6, 5, 4, 3, 2, 1, 0};

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void targetOfAChoice_data();
    void targetOfAChoice();
    void reportListsWhatTheModuleHolds_data();
    void reportListsWhatTheModuleHolds();
    void silentModuleNamesEveryRead();
    void pressesShareTheLine();
    void cancelStops();
    void portLostStopsWithTheReason();
    void portClosedMidWayIsToldOnce();
    void closedPortSendsNothing();
    void unreadableStationSendsNothing();
    void scanUnderWaySendsNothing();
    void unwritablePathIsTold();
    void declinedFileWritesNothing();

private:
    frmMainReport& report() const { return *m_ui.window->findChild<frmMainMenu*>()->report(); }
    // Starts a reading from the menu, the file chosen being `path` with `filter`.
    void start(const QString& path, const QString& filter = frmMainReport::HtmlFilter());
    // How the reading ended; nothing when it did not end in time.
    std::optional<End> waitForEnd();

    std::unique_ptr<SimulatedModule> m_module;
    LineWindow m_ui;
    std::unique_ptr<QSignalSpy> m_ended;
    int m_chosen = 0; // how often a file was asked for
    SaveQuestion m_question;
    qsizetype m_framesWhenChosen = -1; // what the module had received when the file was asked for
};

void TestReport::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

void TestReport::init()
{
    clearSettings();
    m_module = std::make_unique<SimulatedModule>(11);
    m_module->setDriftInterval(0ms);
    for (int ch = 1; ch <= 8; ++ch) {
        const auto i = static_cast<std::size_t>(ch - 1);
        m_module->setOffset(ch, kOffsets[i]);
        m_module->setRawTemperature(ch, static_cast<std::int16_t>(100 * ch - 350));
        QVERIFY(m_module->setThermocoupleType(ch, kTypes[i]));
    }
    m_module->setChannelOpen(6, true);
    m_module->setRandomId(51966);
    m_module->setModuleTemperature(-12);
    QVERIFY(m_module->setConfig({.station = 5, .baudCode = 5, .stopCode = 0, .parityCode = 2}));
    QString error = m_ui.makeOver(*m_module);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_ui.open("9600", "5");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_ended = std::make_unique<QSignalSpy>(&report(), &frmMainReport::ended);
    m_chosen = 0;
    m_module->clearReceivedFrames();
}

void TestReport::cleanup()
{
    m_ended.reset();
    m_ui.reset();
    m_module.reset();
}

void TestReport::start(const QString& path, const QString& filter)
{
    report().setFileChooser(
        [this, path, filter](QWidget*, const SaveQuestion& question, QString* selected) -> QString {
            ++m_chosen;
            m_question = question;
            m_framesWhenChosen = m_module->receivedFrames().size();
            *selected = filter;
            return path;
        });
    m_ui.window->findChild<frmMainMenu*>()->saveReport()->trigger();
}

std::optional<End> TestReport::waitForEnd()
{
    // A reading that cannot start has ended before start() returns.
    if (m_ended->isEmpty())
        m_ended->wait(kPatience);
    if (m_ended->isEmpty())
        return std::nullopt;
    return m_ended->first().first().value<End>();
}

void TestReport::targetOfAChoice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pdfChosen");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("html") << "/tmp/r.html" << false << "/tmp/r.html" << false;
    QTest::newRow("htm in capitals") << "/tmp/r.HTM" << true << "/tmp/r.HTM" << false;
    QTest::newRow("pdf") << "/tmp/r.pdf" << false << "/tmp/r.pdf" << true;
    QTest::newRow("no suffix, html chosen") << "/tmp/r" << false << "/tmp/r.html" << false;
    QTest::newRow("no suffix, pdf chosen") << "/tmp/r" << true << "/tmp/r.pdf" << true;
    QTest::newRow("another suffix") << "/tmp/r.txt" << true << "/tmp/r.txt.pdf" << true;
}

void TestReport::targetOfAChoice()
{
    QFETCH(QString, path);
    QFETCH(bool, pdfChosen);
    QFETCH(QString, file);
    QFETCH(bool, pdf);
    const frmMainReport::Target target = frmMainReport::TargetOf(
        path, pdfChosen ? frmMainReport::PdfFilter() : frmMainReport::HtmlFilter());
    QCOMPARE(target.path, file);
    QCOMPARE(target.pdf, pdf);
}

void TestReport::reportListsWhatTheModuleHolds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("html") << "module.html" << false;
    QTest::newRow("pdf") << "module.pdf" << true;
}

void TestReport::reportListsWhatTheModuleHolds()
{
    QFETCH(QString, file);
    QFETCH(bool, pdf);
    const QString path = m_ui.dir.filePath(file);
    start(path);
    // The file was asked for before anything went on the line, with the station in its name.
    QCOMPARE(m_chosen, 1);
    QCOMPARE(m_framesWhenChosen, 0);
    QCOMPARE(m_question.kind, QStringLiteral("report"));
    QCOMPARE(m_question.station, std::optional(5));
    QCOMPARE(m_question.filters,
             QStringList({frmMainReport::HtmlFilter(), frmMainReport::PdfFilter()}));
    // While it reads, the main window takes no input: the progress is modal to it.
    QVERIFY(report().progress()->isVisible());
    QCOMPARE(report().progress()->windowModality(), Qt::WindowModal);
    QCOMPARE(QApplication::activeModalWidget(), report().progress());
    QCOMPARE(waitForEnd(), std::optional(End::Saved));
    QVERIFY(!report().progress()->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(report().savedPath(), path);
    // Confirmed once, with the path and the file to open.
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices[0].text.contains(QDir::toNativeSeparators(path)),
             qPrintable(m_ui.log.notices[0].text));
    QCOMPARE(m_ui.log.notices[0].icon, QMessageBox::Information);
    QCOMPARE(m_ui.log.notices[0].openPath, path);

    // The registers as the simulated module holds them.
    const report::Registers& r = report().registers();
    const auto reg = [this](std::uint16_t address) {
        return m_module->readRegister(address);
    };
    QCOMPARE(r.station, reg(reg::kStation));
    QCOMPARE(r.baudCode, reg(reg::kBaudCode));
    QCOMPARE(r.stopCode, reg(reg::kStopCode));
    QCOMPARE(r.parityCode, reg(reg::kParityCode));
    QCOMPARE(r.randomId, reg(reg::kRandomId));
    QCOMPARE(r.moduleTemperature, reg(reg::kModuleTemp));
    for (std::uint16_t ch = 0; ch < reg::kChannels; ++ch) {
        QCOMPARE(r.temperatures[ch], reg(std::uint16_t(reg::kTempFirst + ch)));
        QCOMPARE(r.offsets[ch], reg(std::uint16_t(reg::kOffsetFirst + ch)));
        QCOMPARE(r.types[ch], reg(std::uint16_t(reg::kTypeFirst + ch)));
    }
    QVERIFY(r.failures.empty());
    // Nine requests, all to the window's station: the temperatures' too.
    const QList<QByteArray> frames = m_module->receivedFrames();
    QCOMPARE(frames.size(), 9);
    QVERIFY(frames.contains(frameOf("05 03 00 28 00 08")));
    for (const QByteArray& frame : frames)
        QCOMPARE(int(quint8(frame[0])), 5);

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QString text;
    if (pdf) {
        QVERIFY(bytes.startsWith("%PDF"));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {path, "-"});
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
            QSKIP("no pdftotext here (scripts/deps.sh installs it)");
        text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    } else {
        text = QString::fromUtf8(bytes);
    }
    // CH1 reads -25 + -1.5; CH6 is open; the port and line as the panel holds them.
    for (const char* expected : {"COM1", "9600 8N1", "51966", "-1.2", "-26.5", "断线", "EVEN",
                                 "-12.8", "12.7", "所有读取均成功"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestReport::silentModuleNamesEveryRead()
{
    Misbehaviour silent;
    silent.silent = true;
    m_module->setMisbehaviour(silent);
    const QString path = m_ui.dir.filePath("silent.html");
    start(path);
    QCOMPARE(waitForEnd(), std::optional(End::Saved));
    QCOMPARE(report().registers().failures.size(), report::Reads().size());
    QVERIFY(!report().registers().station);
    // The technician is told which reads failed, and so is the report.
    QCOMPARE(m_ui.log.notices.size(), 1);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    for (const report::Read& read : report::Reads()) {
        const QString line = QStringLiteral("%1: 无应答").arg(QString::fromUtf8(read.what));
        QVERIFY2(m_ui.log.notices[0].text.contains(line), qPrintable(line));
        QVERIFY2(text.contains(QStringLiteral("<li>") + line), qPrintable(line));
    }
}

void TestReport::pressesShareTheLine()
{
    // A press while the report reads is served between two of its reads, and each reply goes to
    // whoever asked for it.
    auto* ch1 = m_ui.window->findChild<QLineEdit*>("CH1");
    start(m_ui.dir.filePath("shared.html"));
    QVERIFY(m_module->waitForFrames(1, std::chrono::milliseconds(kPatience)));
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    QCOMPARE(waitForEnd(), std::optional(End::Saved));
    QTRY_COMPARE_WITH_TIMEOUT(ch1->text(), QStringLiteral("-26.5"), kPatience);
    QVERIFY(report().registers().failures.empty());
    QCOMPARE(report().registers().temperatures[0], m_module->readRegister(reg::kTempFirst));
    QCOMPARE(m_module->receivedFrames().size(), 10);
    QVERIFY(m_module->receivedFrames().contains(frameOf("05 03 00 28 00 01")));
}

void TestReport::cancelStops()
{
    Misbehaviour late;
    late.lateBy = 150ms; // time enough to cancel between two reads
    m_module->setMisbehaviour(late);
    start(m_ui.dir.filePath("cancelled.html"));
    // The first request is written at once, the second after the first one's answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_module->receivedFrames().size() >= 2, kPatience);
    auto* cancel = report().progress()->findChild<QPushButton*>();
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    cancel->click();
    QCOMPARE(waitForEnd(), std::optional(End::Cancelled));
    QVERIFY(!report().running());
    QVERIFY(!report().progress()->isVisible());
    const qsizetype sent = m_module->receivedFrames().size();
    QTest::qWait(1500);
    // At most the request already on the line was answered; nothing more was asked.
    QCOMPARE(m_module->receivedFrames().size(), sent);
    QVERIFY(sent < qsizetype(report::Reads().size()));
    QCOMPARE(m_chosen, 1);
    QCOMPARE(m_ui.log.notices.size(), 0);
    QVERIFY(!QFile::exists(m_ui.dir.filePath("cancelled.html")));

    // The next reading starts afresh and gets every read.
    m_module->setMisbehaviour({});
    m_ended->clear();
    start(m_ui.dir.filePath("after.html"));
    QCOMPARE(waitForEnd(), std::optional(End::Saved));
    QVERIFY(report().registers().failures.empty());
}

void TestReport::portLostStopsWithTheReason()
{
    Misbehaviour silent;
    silent.silent = true;
    m_module->setMisbehaviour(silent);
    start(m_ui.dir.filePath("lost.html"));
    QVERIFY(m_module->waitForFrames(1, std::chrono::milliseconds(kPatience)));
    m_module->stop();
    QCOMPARE(waitForEnd(), std::optional(End::PortClosed));
    QTRY_VERIFY_WITH_TIMEOUT(m_ui.log.texts().join('\n').contains(QStringLiteral("模块报告未完成")),
                             kPatience);
    QTest::qWait(200); // time for a second message, were there one
    // One message: the loss, and what it cut short.
    QCOMPARE(m_ui.log.notices.size(), 1);
    const QString told = m_ui.log.notices[0].text;
    QVERIFY2(told.contains(QStringLiteral("串口已断开")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("已读取 0/9 项")), qPrintable(told));
    QCOMPARE(m_chosen, 1);
    QVERIFY(!QFile::exists(m_ui.dir.filePath("lost.html")));
}

void TestReport::portClosedMidWayIsToldOnce()
{
    Misbehaviour silent;
    silent.silent = true;
    m_module->setMisbehaviour(silent);
    start(m_ui.dir.filePath("closed-mid-way.html"));
    QVERIFY(m_module->waitForFrames(1, std::chrono::milliseconds(kPatience)));
    m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    QCOMPARE(waitForEnd(), std::optional(End::PortClosed));
    QTest::qWait(200);
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices[0].text.contains(QStringLiteral("模块报告未完成")),
             qPrintable(m_ui.log.notices[0].text));
    QVERIFY(!QFile::exists(m_ui.dir.filePath("closed-mid-way.html")));
}

void TestReport::closedPortSendsNothing()
{
    m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    start(m_ui.dir.filePath("closed.html"));
    QCOMPARE(waitForEnd(), std::optional(End::NotStarted));
    QCOMPARE(m_ui.log.texts(), QStringList{QStringLiteral("串口未打开!")});
    QTest::qWait(200);
    QCOMPARE(m_module->receivedFrames().size(), 0);
    QCOMPARE(m_chosen, 0);
}

void TestReport::unreadableStationSendsNothing()
{
    m_ui.window->findChild<QLineEdit*>("Slaveaddr")->setText(QStringLiteral("300"));
    start(m_ui.dir.filePath("station.html"));
    QCOMPARE(waitForEnd(), std::optional(End::NotStarted));
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices[0].text.contains(QStringLiteral("0~247")),
             qPrintable(m_ui.log.notices[0].text));
    QTest::qWait(200);
    QCOMPARE(m_module->receivedFrames().size(), 0);
}

void TestReport::scanUnderWaySendsNothing()
{
    // The scan owns the port until it ends: the report neither waits in its way nor takes it.
    m_ui.window->findChild<QPushButton*>("cmdClosePort")->click();
    m_ui.window->findChild<QPushButton*>("Command1")->click();
    QVERIFY(m_ui.window->oAC());
    m_module->clearReceivedFrames();
    start(m_ui.dir.filePath("scan.html"));
    QCOMPARE(waitForEnd(), std::optional(End::NotStarted));
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices[0].text.contains(QStringLiteral("正在检测串口")),
             qPrintable(m_ui.log.notices[0].text));
    QVERIFY(!report().running());
    QVERIFY(!report().progress());
}

void TestReport::unwritablePathIsTold()
{
    const QString path = m_ui.dir.filePath("no/such/folder/report.pdf");
    start(path);
    QCOMPARE(waitForEnd(), std::optional(End::NotSaved));
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices[0].text.contains(QStringLiteral("无法写入")),
             qPrintable(m_ui.log.notices[0].text));
    QVERIFY(m_ui.log.notices[0].text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(m_ui.log.notices[0].icon, QMessageBox::Warning);
    QVERIFY(report().savedPath().isEmpty());
    // Told before the module was read.
    QTest::qWait(200);
    QCOMPARE(m_module->receivedFrames().size(), 0);
}

void TestReport::declinedFileWritesNothing()
{
    start(QString());
    QCOMPARE(waitForEnd(), std::optional(End::NotSaved));
    QCOMPARE(m_chosen, 1);
    QCOMPARE(m_ui.log.notices.size(), 0);
    QTest::qWait(200);
    QCOMPARE(m_module->receivedFrames().size(), 0);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
