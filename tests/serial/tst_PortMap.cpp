// Which device is behind port n: the system's defaults and the [Ports] entries that win over them.

#include "serial/portmap.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;

// Checks how PortMap turns a port number into a device path, from plain defaults up to entries
// read out of an INI file. The mapping tests build their maps in memory, while the settings tests
// go through one QSettings file kept in a temporary directory. That directory must be in place
// before the first QSettings is made, which initTestCase sees to.
class tst_PortMap : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config;

    static QSettings settings()
    {
        // Each call makes a new object on the same user-scope INI file, so one can write and
        // another read back.
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "vx16t", "vx16t");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void defaults_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
        QTest::newRow("COM1") << 1 << "\\\\.\\COM1";
        QTest::newRow("COM12") << 12 << "\\\\.\\COM12";
        QTest::newRow("COM100") << 100 << "\\\\.\\COM100";
#else
        // Three ranges, each counting from 0: 1 to 16 give ttyUSB(n-1), 17 to 32 ttyACM(n-17), 33
        // to 64 ttyS(n-33). So 64 gives ttyS31, and 65 has no default. The rows sit on both sides
        // of each boundary.
        QTest::newRow("COM1") << 1 << "/dev/ttyUSB0";
        QTest::newRow("COM16") << 16 << "/dev/ttyUSB15";
        QTest::newRow("COM17") << 17 << "/dev/ttyACM0";
        QTest::newRow("COM32") << 32 << "/dev/ttyACM15";
        QTest::newRow("COM33") << 33 << "/dev/ttyS0";
        QTest::newRow("COM64") << 64 << "/dev/ttyS31";
        QTest::newRow("COM65") << 65 << "";
        QTest::newRow("COM100") << 100 << "";
#endif
        QTest::newRow("COM0") << 0 << "";
        QTest::newRow("COM-1") << -1 << "";
    }
    void defaults()
    {
        QFETCH(int, port);
        QFETCH(QString, device);
        QCOMPARE(PortMap().device(port), device);
    }

    void anEntryWins()
    {
        PortMap map;
        map.setDevice(5, "/tmp/link-to-pty");
        map.setDevice(70, "/dev/ttyUSB3");
        map.setDevice(1, "");
        QCOMPARE(map.device(5), QString("/tmp/link-to-pty"));
        QCOMPARE(map.device(70), QString("/dev/ttyUSB3"));
        QCOMPARE(map.device(1), QString()); // an empty entry takes the default out of use
        // Compared with a fresh map, not a literal path, so the check holds on each platform.
        QCOMPARE(map.device(2), PortMap().device(2));
    }

    void listedNumbersReachEveryCopy()
    {
        // The serial library holds a copy made at start; the port list gives numbers later.
        PortMap map;
        map.setDevice(66, "/tmp/entry");
        // Copied before the list is set: the checks below pass only if copies share the listed
        // devices.
        const PortMap libraryCopy = map;
        map.setListedDevices(
            {{65, "/dev/serial/by-id/usb-a"}, {66, "/dev/serial/by-id/usb-b"}, {1, "/dev/pts/4"}});
        QCOMPARE(libraryCopy.device(65), QString("/dev/serial/by-id/usb-a"));
        QCOMPARE(libraryCopy.device(66), QString("/tmp/entry")); // an entry still wins
        QCOMPARE(libraryCopy.device(1), QString("/dev/pts/4"));
        QCOMPARE(PortMap().device(65), QString()); // another map knows nothing of them
        // A new list replaces the old one whole, so an empty list withdraws port 65; entries()
        // never held the listed devices.
        map.setListedDevices({});
        QCOMPARE(libraryCopy.device(65), QString());
        QCOMPARE(map.entries(), (QMap<int, QString>{{66, "/tmp/entry"}}));
    }

    void withoutSettingsOnlyDefaults()
    {
        // Test slots run in declaration order, so fromSettings() has not yet written a [Ports]
        // group.
        QSettings file = settings();
        QCOMPARE(PortMap::fromSettings(file).device(5), PortMap().device(5));
        QCOMPARE(PortMap::fromSettings(file).device(70), QString());
    }

    void fromSettings()
    {
        {
            // The inner scope ends this object, and its destructor writes the values out before
            // the file is read.
            QSettings s = settings();
            s.setValue("Ports/COM5", "/dev/ttyUSB3");
            // The spaces around the path must be gone when it is read back.
            s.setValue("Ports/COM70", " /tmp/some-pty-link ");
            s.setValue("Ports/COMx", "/dev/not-a-port");
            s.setValue("Ports/COM0", "/dev/zero-port");
            s.setValue("Ports/Printer", "/dev/lp0");
            // Outside [Ports], so port 3 must keep its default.
            s.setValue("Config/ComPort", "3");
        }
        QSettings file = settings();
        const PortMap map = PortMap::fromSettings(file);
        QCOMPARE(map.device(5), QString("/dev/ttyUSB3"));
        QCOMPARE(map.device(70), QString("/tmp/some-pty-link"));
        QCOMPARE(map.device(0), QString());
        QCOMPARE(map.device(3), PortMap().device(3));
        settings().remove("Ports");
    }
};

QTEST_GUILESS_MAIN(tst_PortMap)
#include "tst_PortMap.moc"
