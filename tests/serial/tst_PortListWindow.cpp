// The window's port list over by-id links in a directory of the test's own, pointing at the
// simulated module and at pseudo-terminals: a port listed with its adapter's name, chosen and
// read; links that go and come while the window runs; the saved adapter selected again after it
// came back under another device; and a module that vanishes while its port is open.

#include "ptypeer.h"
#include "serial/QtSioLibrary.h"
#include "serial/portname.h"
#include "serial/settingsfile.h"
#include "sim/SimulatedModule.h"
#include "ui/MainWindow.h"
#include "ui/frmMain.h"
#include "ui/portlistbox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kPatience = 8000; // ms: generous, for a busy machine under the sanitizers
// The watcher polls once a second, and the list must follow within 2 s; a loaded machine gets
// more, and the time taken is printed.
constexpr int kFollowBound = 6000;

const QString kAdapter = QStringLiteral("usb-VX16T_Simulated_Module_0001-if00-port0");

QSettings toolSettings()
{
    return settings::Open(QCoreApplication::applicationName());
}

} // namespace

class tst_PortListWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_byId;
    PortMap m_map;
    std::unique_ptr<QtSioLibrary> m_library;
    SteadyTickCounter m_ticks;
    QList<Notice> m_notices;
    std::unique_ptr<frmMain> m_window;

    QString link(const QString& name, const QString& target) const
    {
        const QString path = m_byId + QLatin1Char('/') + name;
        QFile::remove(path);
        return QFile::link(target, path) ? path : QString();
    }
    // A new run of the tool: a fresh map and library, and the window over them.
    void start()
    {
        m_window.reset();
        m_map = PortMap();
        m_library = std::make_unique<QtSioLibrary>(m_map);
        PortListSources sources;
        sources.map = m_map;
        sources.byIdDir = m_byId;
        sources.systemPorts = [] {
            return QList<SystemPort>{};
        }; // the machine's own stay out
        m_window = MakeMainWindow(
            {*m_library, m_ticks, m_map, [this](const Notice& n) { m_notices << n; }, sources});
    }
    QComboBox* ports() const
    {
        return m_window->findChild<QComboBox*>(QStringLiteral("ComboPort"));
    }
    PortListBox* box() const { return ports()->findChild<PortListBox*>(); }
    QString selectedIdentity() const
    {
        return ports()->currentData(PortListBox::kIdentityRole).toString();
    }
    void click(const char* name) const
    {
        m_window->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    void openAt9600() const
    {
        m_window->findChild<QComboBox*>(QStringLiteral("Combt"))
            ->setCurrentText(QStringLiteral("9600"));
        click("cmdOpenPort");
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_byId = m_dir->filePath(QStringLiteral("by-id"));
        QVERIFY(QDir().mkpath(m_byId));
        QSettings s = toolSettings();
        s.clear();
        m_notices.clear();
    }
    void cleanup()
    {
        m_window.reset();
        m_library.reset();
    }

    void listedChosenRead()
    {
        SimulatedModule module(3);
        module.setDriftInterval(0ms);
        module.setRawTemperature(1, 253);
        module.setOffset(1, 0);
        QString error;
        QVERIFY2(module.start(&error), qPrintable(error));
        const QString adapter = link(kAdapter, module.portPath());
        start();
        QVERIFY(m_notices.isEmpty());

        QComboBox* list = ports();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->itemText(0), QStringLiteral("COM65")); // what is saved and opened
        const QString whole = list->itemData(0, PortListBox::kEntryTextRole).toString();
        QCOMPARE(whole, QStringLiteral("COM65  %1  %2").arg(module.portPath(), kAdapter));
        QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), module.portPath());
        // The dropped-down list shows the entry whole.
        QVERIFY(list->view()->minimumWidth() >
                list->view()->fontMetrics().horizontalAdvance(whole));

        list->setCurrentIndex(0);
        openAt9600();
        QVERIFY(m_window->oComm()->PortOpen());
        QCOMPARE(toolSettings().value(QStringLiteral("Config/ComPortById")).toString(), adapter);
        m_window->findChild<QLineEdit*>(QStringLiteral("Slaveaddr"))->setText(QStringLiteral("1"));
        click("Command8");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<QLineEdit*>(QStringLiteral("CH1"))->text(),
                                  QStringLiteral("25.3"), kPatience);
    }

    void linksGoAndComeWhileTheWindowRuns()
    {
        PtyPeer first;
        PtyPeer second;
        QVERIFY(first.isValid() && second.isValid());
        const QString b = link(QStringLiteral("usb-b"), first.slavePath());
        start();
        QCOMPARE(ports()->count(), 1);
        QCOMPARE(selectedIdentity(), b);

        // Another adapter comes: listed, and the selection stays.
        QElapsedTimer clock;
        clock.start();
        const QString a = link(QStringLiteral("usb-a"), second.slavePath());
        QTRY_COMPARE_WITH_TIMEOUT(ports()->count(), 2, kFollowBound);
        qInfo("a link appeared in the list after %lld ms", clock.elapsed());
        QCOMPARE(selectedIdentity(), b);

        // The selected one goes: gone from the list, nothing else selected in its place.
        QVERIFY(QFile::remove(b));
        QTRY_COMPARE_WITH_TIMEOUT(ports()->count(), 1, kFollowBound);
        QCOMPARE(ports()->currentIndex(), -1);
        QCOMPARE(ports()->itemData(0, PortListBox::kIdentityRole).toString(), a);

        // Back again, without a restart: selected again, under the number it had.
        clock.restart();
        link(QStringLiteral("usb-b"), first.slavePath());
        QTRY_COMPARE_WITH_TIMEOUT(ports()->count(), 2, kFollowBound);
        qInfo("a link re-created appeared in the list after %lld ms", clock.elapsed());
        QCOMPARE(selectedIdentity(), b);
        QCOMPARE(ports()->currentText(), QStringLiteral("COM65"));
    }

    void noAdapterAtStartThenOnePlugged()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        start();
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices[0].text, QStringLiteral("未发现串口!"));
        QCOMPARE(ports()->count(), 0);
        const QString plugged = link(QStringLiteral("usb-plugged"), peer.slavePath());
        QTRY_COMPARE_WITH_TIMEOUT(ports()->count(), 1, kFollowBound);
        QCOMPARE(selectedIdentity(), plugged); // ready to open, as at a first start
        QCOMPARE(m_notices.size(), 1);
    }

    void droppingDownMakesTheListAgain()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        start();
        QSignalSpy made(box(), &PortListBox::refreshed);
        link(QStringLiteral("usb-new"), peer.slavePath());
        QTest::mouseClick(ports(), Qt::LeftButton); // before the watcher's next poll
        QCOMPARE(made.size(), 1);
        QCOMPARE(ports()->count(), 1);
        ports()->hidePopup();
    }

    void savedAdapterSelectedUnderItsNewDevice()
    {
        PtyPeer p1;
        PtyPeer p2;
        PtyPeer p3;
        PtyPeer p4;
        QVERIFY(p1.isValid() && p2.isValid() && p3.isValid() && p4.isValid());
        link(QStringLiteral("usb-B"), p1.slavePath());
        const QString c = link(QStringLiteral("usb-C"), p2.slavePath());
        start();
        QCOMPARE(ports()->count(), 2);
        ports()->setCurrentIndex(1);
        QCOMPARE(selectedIdentity(), c);
        openAt9600();
        QVERIFY(m_window->oComm()->PortOpen());
        click("cmdClosePort");
        QCOMPARE(toolSettings().value(QStringLiteral("Config/ComPort")).toString(),
                 QStringLiteral("1"));

        // Next start: a new adapter sorts first, and C came back on another device.
        m_window.reset();
        QVERIFY(QFile::remove(c));
        link(QStringLiteral("usb-A"), p3.slavePath());
        link(QStringLiteral("usb-C"), p4.slavePath());
        start();
        QCOMPARE(ports()->count(), 3);
        QCOMPARE(selectedIdentity(), c); // not index 1, which is B now
        QCOMPARE(ports()->currentData(Qt::ToolTipRole).toString(), p4.slavePath());
        QCOMPARE(m_library->portMap().device(PortNumberOfEntry(ports()->currentText())), c);
        openAt9600();
        QVERIFY(m_window->oComm()->PortOpen());
        // The port opened is C's new device: a request reaches it.
        m_window->findChild<QLineEdit*>(QStringLiteral("Slaveaddr"))->setText(QStringLiteral("1"));
        click("Command8");
        QCOMPARE(p4.read(8).size(), 8);
    }

    void theListWaitsWhileThePortIsOpen()
    {
        SimulatedModule module(5);
        QString error;
        QVERIFY2(module.start(&error), qPrintable(error));
        link(kAdapter, module.portPath());
        PtyPeer other;
        QVERIFY(other.isValid());
        start();
        openAt9600();
        QVERIFY(m_window->oComm()->PortOpen());

        // A port that comes while one is open waits for the close.
        link(QStringLiteral("usb-other"), other.slavePath());
        QTest::qWait(2500);
        QCOMPARE(ports()->count(), 1);

        // The module vanishes: the lost-port path names the port that was open, then the list
        // follows the system again.
        module.stop();
        auto* monitor = m_window->findChild<QPlainTextEdit*>(QStringLiteral("txtMonitor"));
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor->toPlainText().contains(QStringLiteral("串口已断开: COM65")), kPatience);
        QVERIFY(!m_window->oComm()->PortOpen());
        QTRY_COMPARE_WITH_TIMEOUT(ports()->count(), 1, kFollowBound);
        QTRY_COMPARE_WITH_TIMEOUT(ports()->itemData(0, PortListBox::kIdentityRole).toString(),
                                  m_byId + QStringLiteral("/usb-other"), kFollowBound);
    }
};

QTEST_MAIN(tst_PortListWindow)
#include "tst_PortListWindow.moc"
