// The scan from the main window: the hidden scan button on the window's own port object, with
// simulated modules on pseudo-terminals as COM5 and COM7 and no other port in use.

#include "protocol/catalogue.h"
#include "sim/SimulatedModule.h"
#include "ui/ScanProgressWindow.h"
#include "ui/frmMainMenu.h"
#include "uitest.h"

#include <QAction>
#include <QProgressBar>
#include <QTimer>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kScanPatience = 60000; // ms: a scan up to COM5 at 9600 takes about 4 s when idle

const char* const kPanel[] = {"ComboPort", "cmdOpenPort", "cmdClosePort", "Combt",
                              "StopBit",   "Parity",      "Command1"};

// Which controls of the port panel are enabled, in kPanel's order.
QList<bool> panelEnabled(const WindowControls& w)
{
    QList<bool> enabled;
    for (const char* name : kPanel)
        enabled << w.control(name)->isEnabled();
    return enabled;
}
const QList<bool> kPanelClosed{true, true, false, true, true, true, true};
const QList<bool> kPanelLocked{false, false, false, false, false, false, false};

} // namespace

class TestScan : public QObject {
    Q_OBJECT

    std::vector<std::unique_ptr<SimulatedModule>> m_modules;
    LineWindow m_w;

    SimulatedModule* addModule(int port, PortMap& map)
    {
        auto module = std::make_unique<SimulatedModule>(static_cast<std::uint64_t>(port));
        module->setDriftInterval(0ms);
        module->setOffset(1, 0);
        module->setRawTemperature(1, 253);
        QString error;
        const QString link = m_w.dir.filePath(QStringLiteral("COM%1").arg(port));
        if (!module->start(&error) || !module->link(link, &error))
            return nullptr;
        map.setDevice(port, link);
        m_modules.push_back(std::move(module));
        return m_modules.back().get();
    }

private slots:
    void timeLeft_data();
    void timeLeft();
    void initTestCase()
    {
        privateConfigHome();
        QVERIFY(m_w.dir.isValid());
    }

    void init()
    {
        clearSettings();
        PortMap map;
        for (int port = 1; port <= 100; ++port)
            map.setDevice(port, QString()); // out of use unless a module is linked there
        QVERIFY(addModule(5, map));
        QVERIFY(addModule(7, map));
        m_w.make(map);
    }

    void cleanup()
    {
        m_w.reset();
        m_modules.clear();
    }

    void scanFindsModuleAndNextRequestIsDecoded()
    {
        LineWindow& w = m_w;
        QCOMPARE(w.list("ComboPort")->count(), 2);
        w.list("ComboPort")->setCurrentIndex(1); // COM7
        w.list("Combt")->setCurrentIndex(0);     // 300
        w.text("CH1")->setText("1.0");
        w.text("just1")->setText("2");
        w.text("fhGPRSaddr")->setText("3");
        w.list("bt")->setCurrentIndex(4);
        auto* scanButton = w.control<QPushButton>("Command1");
        QVERIFY(scanButton->isEnabled());

        QCOMPARE(panelEnabled(w), kPanelClosed);
        scanButton->click();
        QCOMPARE(w.window->PendingRequest(), kKindScan);
        // Nothing may open or close the port object while the scan has it.
        QCOMPARE(panelEnabled(w), kPanelLocked);
        QVERIFY(w.window->oAC());
        QCOMPARE(w.text("CH1")->text(), QString(" "));
        QCOMPARE(w.text("just1")->text(), QString(" "));
        QCOMPARE(w.text("fhGPRSaddr")->text(), QString(" "));
        QCOMPARE(w.list("bt")->currentIndex(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(scanButton->isEnabled(), kScanPatience);
        QCOMPARE(panelEnabled(w), kPanelClosed);
        const QList<QByteArray> replies = m_modules[0]->sentReplies();
        QCOMPARE(replies.size(), 2); // the reply and the answer to the probe that confirms it
        const QStringList lines = monitorLines(w);
        const QStringList expectedTail{
            "开始检测: COM-5, 波特率 = 9600",           "收到: ",    "    " + hexText(replies[1]),
            "完成检测: COM-5, 波特率 = 9600, 通讯正常", "检测完成!", ""};
        QCOMPARE(lines.mid(lines.size() - expectedTail.size()), expectedTail);
        QVERIFY(lines.contains("完成检测: COM-5, 波特率 = 4800, 通讯超时"));
        QVERIFY(m_modules[1]->receivedFrames().isEmpty()); // COM7 comes after the module was found

        QCOMPARE(w.list("ComboPort")->currentText(), QString("COM5"));
        QCOMPARE(w.list("Combt")->currentText(), QString("9600"));
        QVERIFY(!w.window->oAC());
        QVERIFY(!w.window->oComm()->PortOpen());
        QCOMPARE(w.window->PendingRequest(), kKindScan);
        QVERIFY(w.log.notices.isEmpty());

        // The port panel opens the found port at the found rate; the first request after the scan
        // sets its own kind and its reply is decoded.
        w.click("cmdOpenPort");
        QVERIFY(w.window->oComm()->PortOpen());
        w.click("Command8"); // 读取CH1
        QVERIFY(w.window->PendingRequest() != kKindScan);
        QTRY_COMPARE_WITH_TIMEOUT(w.text("CH1")->text(), QString("25.3"), 8000);
    }

    // COM5 is unplugged while the scan waits for its reply at 300: no message box, the loss is
    // logged with COM5, the scan goes on and finds COM7, and the panel stays locked to the end.
    void portLostDuringScan()
    {
        LineWindow& w = m_w;
        auto* scanButton = w.control<QPushButton>("Command1");
        scanButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(monitorLines(w).contains("开始检测: COM-5, 波特率 = 300"),
                                 kScanPatience);
        m_modules[0]->stop();
        QTRY_VERIFY_WITH_TIMEOUT(monitorLines(w).contains("串口已断开: COM-5, 波特率 = 300"),
                                 10000);
        QCOMPARE(panelEnabled(w), kPanelLocked);
        QVERIFY(w.window->oAC());

        QTRY_VERIFY_WITH_TIMEOUT(scanButton->isEnabled(), kScanPatience);
        QVERIFY(w.log.notices.isEmpty());
        const QStringList lines = monitorLines(w);
        const auto lost = lines.indexOf("串口已断开: COM-5, 波特率 = 300");
        QCOMPARE(lines.mid(lost - 1, 3),
                 (QStringList{"开始检测: COM-5, 波特率 = 300", "串口已断开: COM-5, 波特率 = 300",
                              "完成检测: COM-5, 波特率 = 300, 通讯超时"}));
        QCOMPARE(lines.filter("串口已断开").size(), 1);
        QVERIFY(
            !lines.contains("开始检测: COM-5, 波特率 = 600")); // the lost port's rates are skipped
        QVERIFY(lines.contains("完成检测: COM-7, 波特率 = 9600, 通讯正常"));
        QCOMPARE(w.list("ComboPort")->currentText(), QString("COM7"));
        QCOMPARE(w.list("Combt")->currentText(), QString("9600"));
        QCOMPARE(panelEnabled(w), kPanelClosed);
        QTest::qWait(200); // no late message either
        QVERIFY(w.log.notices.isEmpty());
    }

    // With all functions shown, the scan shows where it stands in a window of its own over the
    // main window: the attempt, the attempts done of those planned. A find fills the target
    // station with the station the module answered at; the progress window goes at the end.
    void progressShownAndStationTaken()
    {
        LineWindow& w = m_w;
        w.window->findChild<frmMainMenu*>()->allFunctions()->setChecked(true);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.text("Slaveaddr")->setText("9");
        w.click("Command1");
        auto* progress = w.window->findChild<ScanProgressWindow*>("scanProgress");
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->stopButton()->isEnabled());
        QCOMPARE(progress->stopButton()->text(), QString("停止"));
        auto* attempts = progress->findChild<QProgressBar*>("scanAttempts");
        QVERIFY(attempts);
        // COM1 to COM4 open nowhere: one attempt each, their other ten rates dropped from the
        // 16 x 11 planned.
        QTRY_COMPARE_WITH_TIMEOUT(progress->attemptText(), QString("正在检测: COM-5, 波特率 = 300"),
                                  kScanPatience);
        QCOMPARE(attempts->text(), QString("4 / 136 次"));
        QCOMPARE(attempts->value(), 4);
        QCOMPARE(attempts->maximum(), 136);
        QTRY_COMPARE_WITH_TIMEOUT(progress->attemptText(), QString("正在检测: COM-5, 波特率 = 600"),
                                  kScanPatience);
        QCOMPARE(attempts->text(), QString("5 / 136 次"));

        QTRY_VERIFY_WITH_TIMEOUT(!w.window->oAC(), kScanPatience);
        QVERIFY(!progress->isVisible());
        QCOMPARE(w.list("ComboPort")->currentText(), QString("COM5"));
        QCOMPARE(w.list("Combt")->currentText(), QString("9600"));
        QCOMPARE(w.text("Slaveaddr")->text(), QString("1"));
        QCOMPARE(panelEnabled(w), kPanelClosed);
        QVERIFY(w.log.notices.isEmpty());
    }

    // "停止", or closing the progress window, ends the scan at once: the port panel as after a
    // scan that found nothing, one line in the monitor, and nothing more of the scan after it.
    // A new scan can start right away.
    void stopRestoresThePanel_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("停止") << false;
        QTest::newRow("progress window closed") << true;
    }

    void stopRestoresThePanel()
    {
        QFETCH(bool, byClosing);
        LineWindow& w = m_w;
        w.window->findChild<frmMainMenu*>()->allFunctions()->setChecked(true);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.list("ComboPort")->setCurrentIndex(1); // COM7
        w.list("Combt")->setCurrentIndex(3);     // 2400
        w.click("Command1");
        auto* progress = w.window->findChild<ScanProgressWindow*>("scanProgress");
        QVERIFY(progress);
        // COM5's first attempt waits 1350 ms for a reply.
        QTRY_VERIFY_WITH_TIMEOUT(monitorLines(w).contains("开始检测: COM-5, 波特率 = 300"),
                                 kScanPatience);
        const QStringList before = monitorLines(w);
        const int probesBefore = static_cast<int>(m_modules[0]->receivedFrames().size());

        if (byClosing)
            progress->close();
        else
            progress->stopButton()->click();
        // At once, without waiting for the attempt's time-out.
        QVERIFY(!w.window->oAC());
        QCOMPARE(panelEnabled(w), kPanelClosed);
        QVERIFY(!progress->isVisible());
        QVERIFY(!w.window->oComm()->PortOpen());
        QStringList expected = before;
        expected.insert(expected.size() - 1, "检测已停止"); // before the text's last, empty line
        QCOMPARE(monitorLines(w), expected);
        QCOMPARE(w.list("ComboPort")->currentText(), QString("COM7"));
        QCOMPARE(w.list("Combt")->currentText(), QString("2400"));

        QTest::qWait(1600); // past what the attempt would have waited
        QCOMPARE(monitorLines(w), expected);
        QCOMPARE(m_modules[0]->receivedFrames().size(), probesBefore);
        QVERIFY(m_modules[1]->receivedFrames().isEmpty());
        QVERIFY(w.log.notices.isEmpty());

        w.click("Command1");
        QVERIFY(w.window->oAC());
        QVERIFY(progress->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(monitorLines(w).count("开始检测: COM-1, 波特率 = 300"), 2, 5000);
        progress->stopButton()->click();
        QCOMPARE(panelEnabled(w), kPanelClosed);
    }

    // Closing the window while a scan runs ends it quietly.
    void windowClosesDuringScan()
    {
        LineWindow& w = m_w;
        w.window->show();
        w.click("Command1");
        QTest::qWait(700); // in the middle of COM5's first attempt
        w.window->close();
        w.window.reset();
        QTest::qWait(300);
        QVERIFY(m_modules[1]->receivedFrames().isEmpty());
    }
};

void TestScan::timeLeft_data()
{
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("planned");
    QTest::addColumn<QString>("text");
    QTest::newRow("before the first attempt") << 0 << 0 << 176 << "";
    QTest::newRow("176 attempts of 80 ms") << 800 << 10 << 176 << "还需约 14 秒";
    QTest::newRow("over a minute") << 4000 << 10 << 176 << "还需约 1 分 7 秒";
    QTest::newRow("a part of a second is a second") << 100 << 10 << 11 << "还需约 1 秒";
    QTest::newRow("done") << 14000 << 176 << 176 << "";
}

void TestScan::timeLeft()
{
    QFETCH(int, elapsedMs);
    QFETCH(int, done);
    QFETCH(int, planned);
    QFETCH(QString, text);
    QCOMPARE(ScanProgressWindow::TimeLeftText(std::chrono::milliseconds(elapsedMs), done, planned),
             text);
}

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
