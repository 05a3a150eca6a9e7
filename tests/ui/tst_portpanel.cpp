// The port panel: the load steps with and without ports, open and close with the panel's three
// states, the port number of an entry, and the two settings that carry port and rate to the next
// start.

#include "uitest.h"

using namespace vx16t;
using namespace vx16t::test;

namespace {

enum class Panel { Closed, Open, Locked };

// Which controls are enabled in each state, in the order ComboPort, cmdOpenPort, cmdClosePort,
// Combt, StopBit, Parity, Command1.
QList<bool> enabledIn(Panel state)
{
    switch (state) {
    case Panel::Closed:
        return {true, true, false, true, true, true, true};
    case Panel::Open:
        return {false, false, true, false, false, false, false};
    case Panel::Locked:
        return {true, true, false, false, false, false, false};
    }
    return {};
}

QList<bool> enabledNow(const Window& w)
{
    QList<bool> enabled;
    for (const char* name : {"ComboPort", "cmdOpenPort", "cmdClosePort", "Combt", "StopBit", "Parity", "Command1"})
        enabled << w.control(name)->isEnabled();
    return enabled;
}

QStringList entries(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

void store(const QString& comPort, const QString& baudrate)
{
    QSettings settings = toolSettings();
    if (!comPort.isNull())
        settings.setValue("Config/ComPort", comPort);
    if (!baudrate.isNull())
        settings.setValue("Config/Baudrate", baudrate);
    settings.sync();
}

} // namespace

class TestPortPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { privateConfigHome(); }
    void init() { clearSettings(); }

    void firstStart();
    void noPortFound();
    void threeStates();
    void entryOpensItsPort_data();
    void entryOpensItsPort();
    void lineSettingsReachTheLibrary();
    void settingsSurviveANewWindow();
    void failedOpenStillSaves();
    void storedValues_data();
    void storedValues();
    void closingTheWindowClosesThePort();
};

void TestPortPanel::firstStart()
{
    Window w({12, 1, 3});
    w.portMap.setDevice(3, QStringLiteral("/tmp/some-link"));
    w.make();
    QComboBox* ports = w.list("ComboPort");
    QCOMPARE(entries(ports), QStringList({"COM1", "COM3", "COM12"}));
    QCOMPARE(ports->currentIndex(), 0); // nothing stored reads as 0: the first entry
    QCOMPARE(ports->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/tmp/some-link"));
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), PortMap().device(1));
    QCOMPARE(w.list("Combt")->currentText(), QStringLiteral("300"));
    QCOMPARE(w.list("StopBit")->currentText(), QStringLiteral("1"));
    QCOMPARE(w.list("Parity")->currentText(), QStringLiteral("None"));
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));
    QVERIFY(w.log.notices.isEmpty());
    QCOMPARE(w.sio.openPort, 0); // the probe closed every port again
}

void TestPortPanel::noPortFound()
{
    store({}, QStringLiteral("5"));
    Window w(QSet<int>{});
    w.make();
    QCOMPARE(w.log.notices.size(), 1);
    QCOMPARE(w.log.notices[0].text, QStringLiteral("未发现串口!"));
    QCOMPARE(w.log.notices[0].title, QStringLiteral("警告"));
    QCOMPARE(w.log.notices[0].icon, QMessageBox::Information);
    QCOMPARE(w.list("ComboPort")->count(), 0);
    QCOMPARE(w.list("Combt")->currentText(), QStringLiteral("9600")); // restored all the same
    w.click("cmdOpenPort");
    QCOMPARE(w.sio.lastOpened, 0);
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));
    QCOMPARE(w.log.notices.size(), 1);
}

void TestPortPanel::threeStates()
{
    Window w({1, 2});
    w.make();
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));

    w.open("9600");
    QVERIFY(w.window->oComm()->PortOpen());
    QCOMPARE(enabledNow(w), enabledIn(Panel::Open));

    w.click("cmdClosePort");
    QVERIFY(!w.window->oComm()->PortOpen());
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));

    // A rate the port object cannot set: no message, locked.
    w.open("43000");
    QVERIFY(!w.window->oComm()->PortOpen());
    QCOMPARE(enabledNow(w), enabledIn(Panel::Locked));
    QVERIFY(w.log.notices.isEmpty());

    // Another port, the same locked rate: still locked.
    w.list("ComboPort")->setCurrentIndex(1);
    w.click("cmdOpenPort");
    QCOMPARE(enabledNow(w), enabledIn(Panel::Locked));

    // A port that refuses to open locks the panel too.
    Window refusing({1});
    refusing.make();
    refusing.sio.ports.clear();
    refusing.open("9600");
    QCOMPARE(enabledNow(refusing), enabledIn(Panel::Locked));
}

void TestPortPanel::entryOpensItsPort_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("port");
    QTest::newRow("COM3") << 1 << 3;
    QTest::newRow("COM12") << 2 << 12;
    QTest::newRow("COM100") << 3 << 100;
}

void TestPortPanel::entryOpensItsPort()
{
    QFETCH(int, entry);
    QFETCH(int, port);
    Window w({1, 3, 12, 100});
    w.make();
    w.open("9600", entry);
    QCOMPARE(w.sio.openPort, port);
    QCOMPARE(frmMain::PortNumberOfEntry(QStringLiteral("COM%1").arg(port)), port);
}

void TestPortPanel::lineSettingsReachTheLibrary()
{
    Window w;
    w.make();
    w.list("StopBit")->setCurrentIndex(1);
    w.list("Parity")->setCurrentIndex(2);
    w.open("19200");
    QVERIFY(w.window->oComm()->PortOpen());
    QCOMPARE(w.sio.lastRateCode, 13); // 19200 in the library's rate table
    QCOMPARE(w.sio.lastMode, 31);     // even 24 | 8 data bits 3 | two stop bits 4
}

void TestPortPanel::settingsSurviveANewWindow()
{
    {
        Window w({1, 3, 12});
        w.make();
        w.open("19200", 2);
        QVERIFY(w.window->oComm()->PortOpen());
        w.click("cmdClosePort"); // closing writes nothing
    }
    QSettings settings = toolSettings();
    QCOMPARE(settings.value("Config/ComPort").toString(), QStringLiteral("2"));
    QCOMPARE(settings.value("Config/Baudrate").toString(), QStringLiteral("6"));

    Window again({1, 3, 12});
    again.make();
    // The port opened last is selected again.
    QCOMPARE(again.list("ComboPort")->currentText(), QStringLiteral("COM12"));
    QCOMPARE(again.list("Combt")->currentText(), QStringLiteral("19200"));
}

void TestPortPanel::failedOpenStillSaves()
{
    {
        Window w({1, 3});
        w.make();
        w.open("56000", 1);
        QCOMPARE(enabledNow(w), enabledIn(Panel::Locked));
    }
    Window again({1, 3});
    again.make();
    QCOMPARE(again.list("Combt")->currentText(), QStringLiteral("56000"));
    QCOMPARE(again.list("ComboPort")->currentText(), QStringLiteral("COM3"));
}

void TestPortPanel::storedValues_data()
{
    // Three ports listed; Combt has 12 entries.
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QString>("baudrate");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("rateIndex");
    QTest::newRow("absent") << QString() << QString() << 0 << 0;
    QTest::newRow("first entry") << "0" << "0" << 0 << 0;
    QTest::newRow("second entry") << "1" << "11" << 1 << 11;
    QTest::newRow("last entry") << "2" << "5" << 2 << 5;
    QTest::newRow("beyond the lists") << "3" << "12" << -1 << 0;
    QTest::newRow("negative") << "-2" << "-1" << -1 << 0;
    QTest::newRow("not numbers") << "COM3" << "fast" << -1 << 0;
    QTest::newRow("huge") << "99999999999" << "99999999999" << -1 << 0;
}

void TestPortPanel::storedValues()
{
    QFETCH(QString, comPort);
    QFETCH(QString, baudrate);
    QFETCH(int, portIndex);
    QFETCH(int, rateIndex);
    store(comPort, baudrate);
    Window w({1, 2, 3});
    w.make();
    QCOMPARE(w.list("ComboPort")->currentIndex(), portIndex);
    QCOMPARE(w.list("Combt")->currentIndex(), rateIndex);
}

void TestPortPanel::closingTheWindowClosesThePort()
{
    Window w({4});
    w.make();
    w.window->show();
    w.open();
    QCOMPARE(w.sio.openPort, 4);
    w.window->close();
    QCOMPARE(w.sio.openPort, 0);
}

QTEST_MAIN(TestPortPanel)
#include "tst_portpanel.moc"
