// The window on a network port: vx16t-sim as a Modbus TCP gateway mapped as COM5 beside its
// serial line as COM1. The window reads there what it reads on the serial line, says on open and
// in the rate, stop-bit and parity lists that their settings do not reach the module's line,
// survives a gateway that dies with one message, and its scan tries a gateway once.

#include "simprogram.h"
#include "uitest.h"

#include <QTcpServer>

using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kPatience = 8000; // ms: generous, for a busy machine under the sanitizers
const QString kNetworkHint = QStringLiteral("网络端口: 由网关设定，这里的选择不起作用");

} // namespace

class TestNetwork : public QObject {
    Q_OBJECT

    SimProgram m_sim;
    LineWindow m_w;

    void makeWindow(const QString& com5)
    {
        PortMap map;
        for (int port = 1; port <= 100; ++port)
            map.setDevice(port, QString()); // out of use unless given below
        map.setDevice(1, m_sim.device());
        map.setDevice(5, com5);
        m_w.make(map);
    }

    // Opens the entry at the rate, reads CH1 and gives the reply's hex line of the monitor.
    QString readChannel1(const QString& entry, const QString& rate = QStringLiteral("9600"))
    {
        LineWindow& w = m_w;
        w.list("ComboPort")->setCurrentIndex(w.list("ComboPort")->findText(entry));
        w.list("Combt")->setCurrentText(rate);
        w.click("cmdOpenPort");
        if (!w.window->oComm()->PortOpen())
            return {};
        w.text("Slaveaddr")->setText(QStringLiteral("1"));
        w.text("CH1")->setText(QString());
        w.click("Command8"); // 读取CH1
        if (!QTest::qWaitFor([&] { return !w.text("CH1")->text().trimmed().isEmpty(); }, kPatience))
            return {};
        const QStringList lines = monitorLines(w);
        const qsizetype heading = lines.lastIndexOf(QStringLiteral("接收: "));
        w.click("cmdClosePort");
        return heading < 0 ? QString() : lines.value(heading + 1);
    }

private slots:
    void initTestCase() { privateConfigHome(); }
    void init()
    {
        clearSettings();
        QVERIFY(m_sim.start(QStringLiteral(VX16T_SIM_PROGRAM), {"--station", "1"}));
    }
    void cleanup()
    {
        m_w.reset();
        m_sim.stop();
    }

    void readsWhatTheSerialLineReads()
    {
        makeWindow(m_sim.modbusTcp());
        LineWindow& w = m_w;
        QCOMPARE(w.list("ComboPort")->count(), 2);
        const QString onTheLine = readChannel1(QStringLiteral("COM1"));
        QVERIFY2(onTheLine.startsWith(QStringLiteral("01 03 02 ")), qPrintable(onTheLine));
        const QString shown = w.text("CH1")->text();
        QCOMPARE(readChannel1(QStringLiteral("COM5")), onTheLine);
        QCOMPARE(w.text("CH1")->text(), shown);
        // The rate chosen here is not the gateway's: its reply, far sooner than 300 baud could
        // carry it, is still this request's.
        QCOMPARE(readChannel1(QStringLiteral("COM5"), QStringLiteral("300")), onTheLine);
        QCOMPARE(w.text("CH1")->text(), shown);
        QVERIFY(w.log.notices.isEmpty());
    }

    void saysLineSettingsDoNotApply()
    {
        makeWindow(m_sim.modbusTcp());
        LineWindow& w = m_w;
        w.list("ComboPort")->setCurrentIndex(w.list("ComboPort")->findText(QStringLiteral("COM1")));
        for (const char* name : {"Combt", "StopBit", "Parity"})
            QVERIFY2(!w.control(name)->toolTip().contains(kNetworkHint), name);
        w.list("ComboPort")->setCurrentIndex(w.list("ComboPort")->findText(QStringLiteral("COM5")));
        for (const char* name : {"Combt", "StopBit", "Parity"})
            QVERIFY2(w.control(name)->toolTip().contains(kNetworkHint), name);
        QVERIFY(w.control("Combt")->toolTip().startsWith(QStringLiteral("不支持43000")));

        w.list("Combt")->setCurrentText(QStringLiteral("19200"));
        w.click("cmdOpenPort");
        QVERIFY(w.window->oComm()->PortOpen());
        QVERIFY2(monitorLines(w).contains(
                     QStringLiteral("COM5 是网络端口 (%1): 波特率、停止位和校验由网关设定，"
                                    "这里的选择不起作用")
                         .arg(m_sim.modbusTcp())),
                 qPrintable(w.monitor()));
        w.click("cmdClosePort");
        w.list("ComboPort")->setCurrentIndex(w.list("ComboPort")->findText(QStringLiteral("COM1")));
        w.click("cmdOpenPort");
        QVERIFY(!w.monitor().contains(QStringLiteral("COM1 是网络端口")));
        QVERIFY(!w.control("Combt")->toolTip().contains(kNetworkHint));
    }

    void aGatewayThatDiesIsOneMessage()
    {
        makeWindow(m_sim.modbusTcp());
        LineWindow& w = m_w;
        w.list("ComboPort")->setCurrentIndex(w.list("ComboPort")->findText(QStringLiteral("COM5")));
        w.click("cmdOpenPort");
        QVERIFY(w.window->oComm()->PortOpen());
        m_sim.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!w.log.notices.isEmpty(), kPatience);
        QTest::qWait(300); // no second message follows
        QCOMPARE(w.log.texts(), QStringList{QStringLiteral("串口已断开，请检查连接")});
        QVERIFY(!w.window->oComm()->PortOpen());
        QVERIFY(w.control("cmdOpenPort")->isEnabled());
        QVERIFY(!w.control("cmdClosePort")->isEnabled());
        QVERIFY(monitorLines(w).contains(QStringLiteral("串口已断开: COM5")));
        w.click("Command8");
        QCOMPARE(w.log.notices.last().text, QStringLiteral("串口未打开!"));
    }

    void scanTriesAGatewayOnce()
    {
        // A gateway that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        makeWindow(QStringLiteral("mbtcp://127.0.0.1:%1").arg(silent.serverPort()));
        LineWindow& w = m_w;
        m_sim.stop(); // COM1 is there no more: only the gateway is tried
        auto* scanButton = w.control<QPushButton>("Command1");
        scanButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(scanButton->isEnabled(), 60000);
        const QStringList lines = monitorLines(w);
        QVERIFY2(lines.contains(QStringLiteral("完成检测: COM-5, 波特率 = 300, 通讯超时")),
                 qPrintable(w.monitor()));
        QCOMPARE(lines.filter(QStringLiteral("开始检测: COM-5")).size(), 1);
        QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("检测完成!"));
    }
};

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
