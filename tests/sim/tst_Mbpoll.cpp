// mbpoll, a Modbus client we did not write, reads the simulated module's temperatures and writes
// an offset that the module then reports.
#include "PtyClient.h"
#include "sim/SimulatedModule.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace vx16t;
using namespace std::chrono_literals;

class TestMbpoll : public QObject {
    Q_OBJECT

    SimulatedModule m_module{9};
    QString m_mbpoll;

    // Runs mbpoll once against the module at station 1, 9600 8N1, holding registers; gives the
    // values it printed by register number (mbpoll numbers registers from 1).
    QMap<int, int> mbpoll(const QStringList& arguments, const QStringList& values = {})
    {
        QProcess process;
        // -o: 2 s time-out, so a module that failed to answer ends the run quickly.
        process.start(m_mbpoll, QStringList{"-m", "rtu", "-a", "1", "-b", "9600", "-P", "none",
                                            "-t", "4", "-1", "-o", "2"} +
                                    arguments + QStringList{m_module.portPath()} + values);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning().noquote() << output << process.readAllStandardError();
        QMap<int, int> registers;
        static const QRegularExpression line(QStringLiteral(R"(^\[(\d+)\]:\s+(-?\d+))"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(output); it.hasNext();) {
            const auto match = it.next();
            registers.insert(match.captured(1).toInt(), match.captured(2).toInt());
        }
        return registers;
    }

private slots:
    void initTestCase()
    {
        m_mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
        if (m_mbpoll.isEmpty())
            QSKIP("mbpoll is not installed (scripts/deps.sh installs it)");
        m_module.setDriftInterval(0ms);
        for (int ch = 1; ch <= 8; ++ch)
            m_module.setRawTemperature(ch, static_cast<std::int16_t>(200 + 10 * ch));
        QString error;
        QVERIFY2(m_module.start(&error), qPrintable(error));
    }

    void readsTheEightTemperatures()
    {
        // Register 0x0028 is mbpoll's 41.
        const auto registers = mbpoll({"-r", "41", "-c", "8"});
        QMap<int, int> expected;
        for (int ch = 1; ch <= 8; ++ch)
            expected.insert(40 + ch, 200 + 10 * ch);
        QCOMPARE(registers, expected);
    }

    void writtenOffsetIsReported()
    {
        // Offset of CH3 (0x01F6, mbpoll's 503) +1.5 °C.
        QVERIFY(mbpoll({"-r", "503"}, {"15"}).isEmpty());
        QCOMPARE(m_module.offset(3), std::int16_t{15});
        QCOMPARE(mbpoll({"-r", "503"}), (QMap<int, int>{{503, 15}}));
        QCOMPARE(mbpoll({"-r", "43"}), (QMap<int, int>{{43, 230 + 15}}));
    }

    void readsTheModuleTypesAndIdentifier()
    {
        m_module.setRandomId(31337);
        m_module.setThermocoupleType(2, 5);
        QCOMPARE(mbpoll({"-r", "34"}), (QMap<int, int>{{34, 31337}}));
        QCOMPARE(mbpoll({"-r", "601", "-c", "2"}), (QMap<int, int>{{601, 0}, {602, 5}}));
    }
};

QTEST_GUILESS_MAIN(TestMbpoll)
#include "tst_Mbpoll.moc"
