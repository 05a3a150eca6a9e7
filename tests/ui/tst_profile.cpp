// "文件 → 保存为配置文件..." and "文件 → 应用配置文件..." against the simulated module: the
// window's port handed over, the differences shown before anything is written, the read-back and
// where the module answers after "写入", and a refused profile told without touching the line.

#include "profile/profilefile.h"
#include "sim/SimulatedModule.h"
#include "ui/CalibrationWindow.h"
#include "ui/ProfileWindow.h"
#include "ui/frmMainMenu.h"
#include "uitest.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSignalSpy>
#include <QSpinBox>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

// Drives the profile and calibration windows from the main menu against a simulated module that
// stands in for the hardware. init() gives every test the same known station, line settings,
// offsets and types, then opens the main window's port to match, so the numbers expected in the
// tests derive from that setup. Each exchange runs asynchronously: a test opens a window or clicks
// a button, waits for finished, then compares the window's text with the module's own state.
// cleanup() takes both down again, so no module state passes between tests; only the temporary
// directory is shared.
class TestProfileWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveWritesWhatTheModuleHolds();
    void saveRefusesValuesOutsideTheLists();
    void applyShowsTheDifferencesFirst();
    void refusedProfileTouchesNothing();
    void calibrationShowsThenWritesTheOffsets();

private:
    frmMainMenu& menu() { return *m_ui.window->findChild<frmMainMenu*>(); }
    QString writeFile(const QByteArray& json)
    {
        // The counter gives each profile its own name, p1.json, p2.json and so on, because the
        // directory outlives a single test.
        const QString path = m_ui.dir.filePath(QStringLiteral("p%1.json").arg(++m_files));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        return path;
    }
    static bool waitFinished(ProfileWindow* window)
    {
        // The spy sees only signals emitted after this point, so call this straight after the
        // action, before the event loop runs again. A finished emitted earlier is missed, and the
        // wait then fails after 20 seconds.
        QSignalSpy finished(window, &ProfileWindow::finished);
        return finished.wait(20000);
    }

    // Declared before m_ui so that it is destroyed after it, the same order cleanup() uses.
    std::unique_ptr<SimulatedModule> m_module;
    LineWindow m_ui;
    int m_files = 0;
};

void TestProfileWindow::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

void TestProfileWindow::init()
{
    clearSettings();
    m_module = std::make_unique<SimulatedModule>(4);
    m_module->setDriftInterval(0ms);
    for (int ch = 1; ch <= 8; ++ch) {
        // Offsets are in tenths of a degree: CH1 gets -3, which the windows show as -0.3, and CH8
        // gets 4.
        m_module->setOffset(ch, std::int16_t(ch - 4));
        // CH1 to CH7 get types 1 to 7, and CH8 wraps round to 0.
        QVERIFY(m_module->setThermocoupleType(ch, std::uint16_t(ch % 8)));
    }
    // Must agree with the 9600 and station 3 given to open() below.
    QVERIFY(m_module->setConfig({.station = 3, .baudCode = 5, .stopCode = 0, .parityCode = 0}));
    QString error = m_ui.makeOver(*m_module);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_ui.open("9600", "3");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestProfileWindow::cleanup()
{
    m_ui.reset();
    m_module.reset();
}

void TestProfileWindow::saveWritesWhatTheModuleHolds()
{
    const QString path = m_ui.dir.filePath("saved.json");
    ProfileWindow* window = menu().openProfileWindow(false, path);
    QVERIFY(window);
    QVERIFY(!m_ui.window->oComm()->PortOpen()); // the line is the profile window's
    QVERIFY(waitFinished(window));
    const profile::ParsedProfile saved = profile::ReadProfile(path);
    // Guards the dereferences below: a failed QVERIFY2 leaves the test here.
    QVERIFY2(saved.settings, qPrintable(saved.error + window->text()));
    QCOMPARE(saved.settings->station, std::optional<int>(3));
    // The parsed offset is in tenths too, although the JSON text gives degrees.
    QCOMPARE(saved.settings->offsets[0], std::optional<int>(-3));
    QCOMPARE(saved.settings->types[7], std::optional<int>(0));
    window->close();
}

// An offset of 20.0 degrees is no offset the module takes, nor one a profile may hold: the window
// names the register and what it held, and writes no file.
void TestProfileWindow::saveRefusesValuesOutsideTheLists()
{
    m_module->setOffset(2, 200);
    const QString path = m_ui.dir.filePath("outside.json");
    ProfileWindow* window = menu().openProfileWindow(false, path);
    QVERIFY(window);
    QVERIFY(waitFinished(window));
    QVERIFY2(window->text().contains("未写入") &&
                 window->text().contains("offset_CH2 (寄存器 0x01F5) 读得 200"),
             qPrintable(window->text()));
    QVERIFY(!QFile::exists(path));
    window->close();
}

void TestProfileWindow::applyShowsTheDifferencesFirst()
{
    // Differs from init() in station, baud rate, stop bits, parity and CH1's offset; the other
    // offsets are null.
    const QString path = writeFile(R"({"version":1,"station":8,"baud":19200,"stop":2,)"
                                   R"("parity":"EVEN",)"
                                   R"("offsets":[0.5,null,null,null,null,null,null,null]})");
    ProfileWindow* window = menu().openProfileWindow(true, path);
    QVERIFY(window);
    QVERIFY(waitFinished(window));
    QVERIFY2(window->text().contains("offset_CH1: 模块 -0.3, 配置文件 0.5"),
             qPrintable(window->text()));
    QVERIFY(window->text().contains("station: 模块 3, 配置文件 8"));
    QVERIFY(window->writeButton()->isEnabled());
    QCOMPARE(m_module->storedConfig().station, 3); // nothing written yet
    QCOMPARE(m_module->offset(1), std::int16_t(-3));

    // Set up before the click so that no move is missed. Four line settings change, yet one signal
    // is expected.
    QSignalSpy moved(window, &ProfileWindow::moved);
    window->writeButton()->click();
    QVERIFY(waitFinished(window));
    QVERIFY2(window->text().contains("全部读回无误"), qPrintable(window->text()));
    QVERIFY2(window->text().contains("模块现在应答于: 站 8, COM1"), qPrintable(window->text()));
    // The active settings are compared here, not the stored ones, since the module must already
    // answer with them.
    QCOMPARE(m_module->activeConfig().station, 8);
    QCOMPARE(m_module->activeConfig().baudCode, 6);
    QCOMPARE(m_module->offset(1), std::int16_t(5));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(m_ui.text("Slaveaddr")->text(), QStringLiteral("8"));
    // The panel takes the whole line the module now answers at.
    QCOMPARE(m_ui.list("Combt")->currentText(), QStringLiteral("19200"));
    QCOMPARE(m_ui.list("StopBit")->currentText(), QStringLiteral("2"));
    QCOMPARE(m_ui.list("Parity")->currentText(), QStringLiteral("Even"));
    window->close();
}

void TestProfileWindow::refusedProfileTouchesNothing()
{
    // Drops whatever init() caused, so the empty list below speaks for the refused profile alone.
    m_module->clearReceivedFrames();
    QVERIFY(!menu().openProfileWindow(true, writeFile(R"({"version":1,"parity":"mark"})")));
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices.first().text.contains("parity"),
             qPrintable(m_ui.log.notices.first().text));
    QVERIFY(m_ui.window->oComm()->PortOpen());
    QVERIFY(m_module->receivedFrames().isEmpty());
}

void TestProfileWindow::calibrationShowsThenWritesTheOffsets()
{
    for (int ch = 1; ch <= 8; ++ch) {
        // Replaces the offsets from init() with 0, so each reading equals its raw value: 0.1
        // degrees on CH1 up to 0.7 on CH7.
        m_module->setOffset(ch, 0);
        m_module->setRawTemperature(ch, std::int16_t(ch));
    }
    m_module->setChannelOpen(8, true);
    CalibrationWindow* window = menu().openCalibrationWindow();
    QVERIFY(window);
    window->setInterval(0ms);
    window->samples()->setValue(3);
    window->reference()->setValue(0);
    window->channel(2)->setChecked(false);
    // One spy serves both the measurement and the write, as each wait() needs a new emission.
    QSignalSpy finished(window, &CalibrationWindow::finished);
    window->measureButton()->click();
    QVERIFY(finished.wait(20000));
    // The offset is the reference minus the mean: 0 - 0.1 = -0.1. Three equal samples give a
    // spread of 0.
    QVERIFY2(window->text().contains("CH1  均值 0.10 °C, 离散 0 °C, 偏移值 0 -> -0.1"),
             qPrintable(window->text()));
    QVERIFY(!window->text().contains("CH2 "));
    QVERIFY2(window->text().contains("CH8  没有读数, 偏移值 0: 断线"), qPrintable(window->text()));
    QCOMPARE(m_module->offset(1), std::int16_t(0)); // shown, not yet written

    window->writeButton()->click();
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_module->offset(1), std::int16_t(-1));
    // CH2 was unticked; had it taken part, its raw 2 would have made this -2.
    QCOMPARE(m_module->offset(2), std::int16_t(0));
    QCOMPARE(m_module->offset(7), std::int16_t(-7));
    QVERIFY2(window->text().contains(
                 "CH7  均值 0.70 °C, 离散 0 °C, 偏移值 0 -> -0.7; 校准后 均值 0.00 °C"),
             qPrintable(window->text()));

    const QString path = m_ui.dir.filePath("certificate.json");
    // Answers the file question directly, so no dialog holds up the test.
    window->setFileChooser([path] { return path; });
    window->certificateButton()->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Holds because the certificate is asked for after the offsets were written.
    QVERIFY(file.readAll().contains("\"applied\": true"));
    window->close();
}

QTEST_MAIN(TestProfileWindow)
#include "tst_profile.moc"
