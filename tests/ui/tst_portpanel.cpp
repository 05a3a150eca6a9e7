// The port panel: the load steps with and without ports, open and close with the panel's two
// states, a failed open that leaves it as it was, the port number of an entry, and the two
// settings that carry port and rate to the next start, in the file of the program's own name.

#include "serial/portname.h"
#include "uitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace vx16t;
using namespace vx16t::test;

namespace {

enum class Panel { Closed, Open };

// Which controls are enabled in each state, in the order ComboPort, cmdOpenPort, cmdClosePort,
// Combt, StopBit, Parity, Command1.
QList<bool> enabledIn(Panel state)
{
    switch (state) {
    case Panel::Closed:
        return {true, true, false, true, true, true, true};
    case Panel::Open:
        return {false, false, true, false, false, false, false};
    }
    return {};
}

QList<bool> enabledNow(const Window& w)
{
    QList<bool> enabled;
    for (const char* name :
         {"ComboPort", "cmdOpenPort", "cmdClosePort", "Combt", "StopBit", "Parity", "Command1"})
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
    void failedOpenLeavesPanel_data();
    void failedOpenLeavesPanel();
    void failedOpenStillSaves();
    void settingsFollowTheProgramName();
    void unreadableSettingsReportedOnce();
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

    // A rate the port object cannot set: no message, and the panel stays closed.
    w.open("43000");
    QVERIFY(!w.window->oComm()->PortOpen());
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));
    QVERIFY(w.log.notices.isEmpty());
}

// A failed open leaves every control of the panel as it was, selections included, so that
// another rate or port can be chosen at once.
void TestPortPanel::failedOpenLeavesPanel_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("deviceMissing");
    QTest::newRow("43000, not a rate of the port object") << "43000" << false;
    QTest::newRow("56000, not a rate of the port object") << "56000" << false;
    QTest::newRow("device missing or in use") << "9600" << true;
}

void TestPortPanel::failedOpenLeavesPanel()
{
    QFETCH(QString, rate);
    QFETCH(bool, deviceMissing);
    Window w({1, 2});
    w.make();
    if (deviceMissing)
        w.sio.ports.remove(2); // listed at load, gone since
    w.list("StopBit")->setCurrentIndex(1);
    w.list("Parity")->setCurrentIndex(2);
    w.open(qPrintable(rate), 1);
    QVERIFY(!w.window->oComm()->PortOpen());
    QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));
    QCOMPARE(w.list("ComboPort")->currentText(), QStringLiteral("COM2"));
    QCOMPARE(w.list("Combt")->currentText(), rate);
    QCOMPARE(w.list("StopBit")->currentIndex(), 1);
    QCOMPARE(w.list("Parity")->currentIndex(), 2);
    QVERIFY(w.log.notices.isEmpty());

    // Another choice opens at once.
    w.open("19200", 0);
    QVERIFY(w.window->oComm()->PortOpen());
    QCOMPARE(w.sio.openPort, 1);
    QCOMPARE(enabledNow(w), enabledIn(Panel::Open));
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
    QCOMPARE(PortNumberOfEntry(QStringLiteral("COM%1").arg(port)), port);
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
        QCOMPARE(enabledNow(w), enabledIn(Panel::Closed));
    }
    Window again({1, 3});
    again.make();
    QCOMPARE(again.list("Combt")->currentText(), QStringLiteral("56000"));
    QCOMPARE(again.list("ComboPort")->currentText(), QStringLiteral("COM3"));
}

// A copy of the program under another name keeps settings of its own: the file is named after
// the program (main sets the executable's base name as the application name).
void TestPortPanel::settingsFollowTheProgramName()
{
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("vx16t-copy"));
    const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(ownName); });
    QSettings copy = settings::Open(QStringLiteral("vx16t-copy"));
    QSettings tool = settings::Open(QStringLiteral("vx16t"));
    QFile::remove(copy.fileName());
    QFile::remove(tool.fileName());
    QVERIFY(copy.fileName().endsWith(QStringLiteral("/vx16t-copy/vx16t-copy.ini")));
    {
        Window w({1, 3, 12});
        w.make();
        w.open("19200", 2);
        QVERIFY(w.window->oComm()->PortOpen());
    }
    copy.sync();
    QCOMPARE(copy.value("Config/ComPort").toString(), QStringLiteral("2"));
    QCOMPARE(copy.value("Config/Baudrate").toString(), QStringLiteral("6"));
    QVERIFY(!QFileInfo::exists(tool.fileName()));

    // And it reads its own file back.
    Window again({1, 3, 12});
    again.make();
    QCOMPARE(again.list("ComboPort")->currentText(), QStringLiteral("COM12"));
    QCOMPARE(again.list("Combt")->currentText(), QStringLiteral("19200"));
}

// A settings file that cannot be parsed is reported once, naming the file, and an open does not
// write over it.
void TestPortPanel::unreadableSettingsReportedOnce()
{
    const QString path = toolSettings().fileName();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray broken = "[Config\nComPort=1\n[Ports]\nCOM5=/dev/ttyUSB3\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
    }
    QCOMPARE(toolSettings().status(), QSettings::FormatError);

    Window w({1, 2});
    w.make();
    QCOMPARE(w.log.notices.size(), 1);
    QVERIFY2(w.log.notices[0].text.contains(path), qPrintable(w.log.notices[0].text));
    QCOMPARE(w.log.notices[0].title, QStringLiteral("警告"));
    w.open("9600");
    QVERIFY(w.window->oComm()->PortOpen());
    w.click("cmdClosePort");
    w.open("19200", 1);
    QCOMPARE(w.log.notices.size(), 1);
    w.window.reset();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), broken);
}

void TestPortPanel::storedValues_data()
{
    // Three ports listed; Combt has 12 entries.
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QString>("baudrate");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("rateIndex");
    QTest::newRow("absent") << QString() << QString() << 0 << 0;
    QTest::newRow("first entry") << "0"
                                 << "0" << 0 << 0;
    QTest::newRow("second entry") << "1"
                                  << "11" << 1 << 11;
    QTest::newRow("last entry") << "2"
                                << "5" << 2 << 5;
    QTest::newRow("beyond the lists") << "3"
                                      << "12" << -1 << 0;
    QTest::newRow("negative") << "-2"
                              << "-1" << -1 << 0;
    QTest::newRow("not numbers") << "COM3"
                                 << "fast" << -1 << 0;
    QTest::newRow("huge") << "99999999999"
                          << "99999999999" << -1 << 0;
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
