// The line-setting tables and the rate lookup.

#include "serial/Global.h"

#include <QTest>

using namespace vx16t;

// Tests the static tables of Global, which all slots of this process share. Qt Test runs the slots
// in the order they are declared, and the first one needs the tables still unfilled, so new tests
// belong below it. A test that changes a table has to put it back.
class tst_Global : public QObject {
    Q_OBJECT

private slots:
    // Runs first: nothing in this process has filled the tables yet.
    void emptyUntilFilled()
    {
        QCOMPARE(Global::TablesReady, false);
        QVERIFY(Global::BaudRateList[12].isEmpty());
        Global::InitLineTables();
        QCOMPARE(Global::TablesReady, true);
        QCOMPARE(Global::BaudRateList[12], QString("9600"));
    }

    void fillingTwiceChangesNothing()
    {
        Global::InitLineTables();
        Global::BaudRateList[0] = "marker";
        // The marker survives only if this second call leaves filled tables alone.
        Global::InitLineTables();
        QCOMPARE(Global::BaudRateList[0], QString("marker"));
        // Restores the real entry for the tests that follow.
        Global::BaudRateList[0] = "50";
    }

    void lookupBaudCode_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("code");
        const int rates[] = {50,   75,   110,  134,   150,   300,   600,    1200,   1800,   2400,
                             4800, 7200, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
        // The code is the position in the list: 9600 stands at index 12, so its code is 12.
        for (int code = 0; code < 20; ++code)
            QTest::addRow("%d", rates[code]) << rates[code] << code;
        QTest::newRow("43000") << 43000 << -1;
        QTest::newRow("56000") << 56000 << -1;
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("-9600") << -9600 << -1;
        // One off a known rate: the lookup must match exactly, not pick the nearest.
        QTest::newRow("9601") << 9601 << -1;
    }
    void lookupBaudCode()
    {
        QFETCH(int, rate);
        QFETCH(int, code);
        QCOMPARE(Global::LookupBaudCode(rate), code);
        // Known rates must also survive the way back; -1 has no rate to return to.
        if (code >= 0)
            QCOMPARE(Global::BaudRateOfCode(code), rate);
    }

    void unknownCodeHasNoRate()
    {
        // The first code past the last valid one, 19.
        QCOMPARE(Global::BaudRateOfCode(20), -1);
        QCOMPARE(Global::BaudRateOfCode(-1), -1);
    }

    void modeWordTables()
    {
        Global::InitLineTables();
        const std::array<QString, 5> parityNames{"None", "Even", "Odd", "Mark", "Space"};
        QCOMPARE(Global::ParityNameList, parityNames);
        // Names and codes pair by index, Even with 24. The three code tables use separate bits, so
        // 8 data bits, Even and 1 stop bit add up to 3 + 24 + 0 = 27.
        QCOMPARE(Global::ParityCodeList, (std::array<std::int16_t, 5>{0, 24, 8, 40, 56}));
        const std::array<QString, 4> dataBitsNames{"5", "6", "7", "8"};
        QCOMPARE(Global::DataBitsNameList, dataBitsNames);
        QCOMPARE(Global::DataBitsCodeList, (std::array<std::int16_t, 4>{0, 1, 2, 3}));
        const std::array<QString, 2> stopBitsNames{"1", "2"};
        QCOMPARE(Global::StopBitsNameList, stopBitsNames);
        QCOMPARE(Global::StopBitsCodeList, (std::array<std::int16_t, 2>{0, 4}));
    }
};

QTEST_GUILESS_MAIN(tst_Global)
#include "tst_Global.moc"
