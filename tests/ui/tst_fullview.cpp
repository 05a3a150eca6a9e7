// All functions shown ("工具 → 全部功能") against the simulated module on a pseudo-terminal as
// COM1: the thermocouple type panel sets and reads the eight types, one by one and all at once, and
// the module temperature panel reads, through buttons that are on the window where they show.

#include "sim/SimulatedModule.h"
#include "ui/frmMainMenu.h"
#include "uitest.h"

#include <QAction>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kReplyPatience = 8000; // ms

struct TypeRow {
    const char* set;
    const char* list;
    const char* read;
};
// The type panel's rows, CH1 first.
constexpr TypeRow kTypeRows[] = {
    {"Command26", "Array_type_CH1", "Command27"}, {"Command41", "Array_type_CH2", "Command40"},
    {"Command43", "Array_type_CH3", "Command42"}, {"Command45", "Array_type_CH4", "Command44"},
    {"Command47", "Array_type_CH5", "Command46"}, {"Command49", "Array_type_CH6", "Command48"},
    {"Command51", "Array_type_CH7", "Command50"}, {"Command53", "Array_type_CH8", "Command52"},
};

} // namespace

class TestFullView : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedModule> m_module;
    LineWindow m_w;

    // Clicks a button where it shows on the window, as the technician would.
    void clickOnWindow(const char* name)
    {
        auto* button = m_w.control<QPushButton>(name);
        QVERIFY2(button->isVisible(), name);
        const QPoint centre = button->mapTo(m_w.window.get(), button->rect().center());
        QVERIFY2(m_w.window->rect().contains(centre), name);
        QCOMPARE(m_w.window->childAt(centre), button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QList<int> moduleTypes() const
    {
        QList<int> types;
        for (int ch = 1; ch <= 8; ++ch)
            types << m_module->thermocoupleType(ch);
        return types;
    }

    QList<int> listedTypes() const
    {
        QList<int> types;
        for (const TypeRow& row : kTypeRows)
            types << m_w.list(row.list)->currentIndex();
        return types;
    }

private slots:
    void initTestCase()
    {
        privateConfigHome();
        QVERIFY(m_w.dir.isValid());
    }

    void init()
    {
        clearSettings();
        m_module = std::make_unique<SimulatedModule>(3);
        m_module->setDriftInterval(0ms);
        QString error = m_w.makeOver(*m_module);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_w.window->findChild<frmMainMenu*>()->allFunctions()->setChecked(true);
        m_w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.window.get()));
        error = m_w.open("9600", "1");
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanup()
    {
        m_w.reset();
        m_module.reset();
    }

    // Each channel's "设置" writes its own type register only, and its "读取" shows the module's.
    void typesOneByOne_data()
    {
        QTest::addColumn<int>("channel");
        for (int ch = 1; ch <= 8; ++ch)
            QTest::addRow("CH%d", ch) << ch;
    }

    void typesOneByOne()
    {
        QFETCH(int, channel);
        const TypeRow& row = kTypeRows[channel - 1];
        const int code = 8 - channel; // CH1 N ... CH8 K
        QList<int> expected = moduleTypes();
        expected[channel - 1] = code;

        m_w.list(row.list)->setCurrentIndex(code);
        const auto heard = m_module->receivedFrames().size();
        clickOnWindow(row.set);
        // The write must have reached the module before its value is changed below: CH8's code
        // is the one the module starts with, so its types alone cannot show that.
        QTRY_COMPARE_WITH_TIMEOUT(m_module->receivedFrames().size(), heard + 1, kReplyPatience);
        QTRY_COMPARE_WITH_TIMEOUT(moduleTypes(), expected, kReplyPatience);

        const int changed = (code + 3) % 8;
        QVERIFY(m_module->setThermocoupleType(channel, static_cast<std::uint16_t>(changed)));
        clickOnWindow(row.read);
        QTRY_COMPARE_WITH_TIMEOUT(m_w.list(row.list)->currentIndex(), changed, kReplyPatience);
        QCOMPARE(m_w.list(row.list)->currentText(),
                 QString(QStringList{"K", "J", "R", "S", "T", "E", "B", "N"}[changed]));
        QVERIFY(m_w.log.notices.isEmpty());
    }

    // "设置所有" writes the eight types at once; Reset only shows K everywhere; "读取所有" shows
    // the module's eight.
    void typesAllAtOnce()
    {
        for (int i = 0; i < 8; ++i)
            m_w.list(kTypeRows[i].list)->setCurrentIndex(7 - i);
        clickOnWindow("Command55");
        QTRY_COMPARE_WITH_TIMEOUT(moduleTypes(), (QList<int>{7, 6, 5, 4, 3, 2, 1, 0}),
                                  kReplyPatience);

        const QList<int> onModule{1, 3, 5, 7, 0, 2, 4, 6};
        for (int ch = 1; ch <= 8; ++ch)
            QVERIFY(
                m_module->setThermocoupleType(ch, static_cast<std::uint16_t>(onModule[ch - 1])));
        const auto heard = m_module->receivedFrames().size();
        clickOnWindow("Command56");
        QCOMPARE(listedTypes(), QList<int>(8, 0));
        clickOnWindow("Command54");
        QTRY_COMPARE_WITH_TIMEOUT(listedTypes(), onModule, kReplyPatience);
        QCOMPARE(m_module->receivedFrames().size(), heard + 1); // Reset sent nothing
        QVERIFY(m_w.log.notices.isEmpty());
    }

    void moduleTemperature_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("shown");
        QTest::newRow("25.3") << 253 << "25.3";
        QTest::newRow("below zero") << -105 << "-10.5";
        QTest::newRow("no valid reading") << -2048 << "错误";
    }

    void moduleTemperature()
    {
        QFETCH(int, tenths);
        QFETCH(QString, shown);
        m_module->setModuleTemperature(static_cast<std::int16_t>(tenths));
        clickOnWindow("Command25");
        QTRY_COMPARE_WITH_TIMEOUT(m_w.text("NtcTemp")->text(), shown, kReplyPatience);
        QVERIFY(m_w.log.notices.isEmpty());
    }
};

QTEST_MAIN(TestFullView)
#include "tst_fullview.moc"
