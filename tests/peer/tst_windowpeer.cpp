// The window against modules that answer at once: pymodbus on a socat pair and our simulator
// without wire time, beside our simulator with wire time holding the same registers. The reads,
// a write read back and the trend must show the same values on each, at 9600 and at 115200.

#include "modulepeer.h"
#include "trend/TrendStore.h"
#include "trend/TrendWindow.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainTrend.h"
#include "uitest.h"

#include <QAction>

using namespace vx16t;
using namespace vx16t::test;
using Kind = ModulePeer::Kind;

namespace {

constexpr int kPatience = 10000; // ms: generous, for a busy machine under the sanitizers

} // namespace

class TestWindowPeer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reads_data() { peerRows(); }
    void reads();
    void writeIsReadBack_data() { peerRows(); }
    void writeIsReadBack();
    void trend_data() { peerRows(); }
    void trend();

private:
    static void peerRows();
    QString field(const char* name) const { return m_ui.text(name)->text(); }
    // Clicks the button and waits until the field shows `shown`; no message box, no fault told.
    void readInto(const char* button, const char* name, const QString& shown);

    ModuleContent m_content;
    std::unique_ptr<ModulePeer> m_module;
    LineWindow m_ui;
};

void TestWindowPeer::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

void TestWindowPeer::peerRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint32>("rate");
    for (const Kind kind : {Kind::WireTimedSimulator, Kind::Simulator, Kind::Pymodbus}) {
        for (const qint32 rate : {9600, 115200})
            QTest::addRow("%s %d", ModulePeer::name(kind), rate) << kind << rate;
    }
}

void TestWindowPeer::init()
{
    QFETCH(Kind, kind);
    QFETCH(qint32, rate);
    clearSettings();
    m_content = ModuleContent{};
    m_content.baudCode = BaudCodeOf(rate);
    m_module = std::make_unique<ModulePeer>();
    const QString error = m_module->start(kind, m_content, rate);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    PortMap map;
    map.setDevice(1, m_module->device());
    m_ui.make(map);
    const QString opened = m_ui.open(QByteArray::number(rate).constData(), "7");
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
}

void TestWindowPeer::cleanup()
{
    m_ui.reset();
    m_module.reset();
}

void TestWindowPeer::readInto(const char* button, const char* name, const QString& shown)
{
    m_ui.text(name)->setText(QStringLiteral("x"));
    m_ui.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(field(name), shown, kPatience);
    QVERIFY2(m_ui.log.notices.isEmpty(), qPrintable(m_ui.log.texts().join('\n')));
    QVERIFY2(!m_ui.monitor().contains(QStringLiteral("超时")), qPrintable(m_ui.monitor()));
    QVERIFY2(!m_ui.monitor().contains(QStringLiteral("无效数据")), qPrintable(m_ui.monitor()));
}

void TestWindowPeer::reads()
{
    // The eight temperatures at once (the window asks station 0 for them), then one by one.
    m_ui.click("Command12");
    const QStringList temps{"25.3", "25", "-0.5", "错误", "100", "3276.7", "-3276.8", "0.1"};
    for (int ch = 1; ch <= 8; ++ch) {
        const QByteArray name = "CH" + QByteArray::number(ch);
        QTRY_COMPARE_WITH_TIMEOUT(field(name.constData()), temps[ch - 1], kPatience);
    }
    readInto("Command8", "CH1", "25.3");
    readInto("Command28", "CH8", "0.1");
    readInto("Command22", "just1", "-1.5"); // all eight offsets
    QCOMPARE(field("just5"), QStringLiteral("1"));
    QCOMPARE(field("just8"), QStringLiteral("-0.1"));
    readInto("Command25", "NtcTemp", "31.5");
    readInto("Command58", "random_ID", "4660");
    readInto("Command20", "fhGPRSaddr", "7");
}

void TestWindowPeer::writeIsReadBack()
{
    m_ui.text("just1")->setText(QStringLiteral("-2.5"));
    const auto before = m_ui.monitor().count(QStringLiteral("接收: "));
    m_ui.click("Command3");
    QTRY_COMPARE_WITH_TIMEOUT(m_ui.monitor().count(QStringLiteral("接收: ")), before + 1,
                              kPatience);
    readInto("Command2", "just1", "-2.5");
}

void TestWindowPeer::trend()
{
    frmMainTrend& trend = m_ui.window->findChild<frmMainMenu*>()->trend();
    m_ui.window->findChild<QAction*>("actTrend")->trigger();
    TrendWindow* window = trend.trendWindow();
    QVERIFY(window && window->isPolling());
    window->setIntervalIndex(0); // as fast as the line allows
    const TrendStore& store = window->store();
    QTRY_VERIFY_WITH_TIMEOUT(store.counts().polls >= 5, kPatience);
    window->pause();
    const TrendCounts& counts = store.counts();
    QCOMPARE(counts.noReplies + counts.badCrc + counts.exceptions, 0);
    QVERIFY(store.size() > 0);
    for (std::size_t i = 0; i < store.size(); ++i) {
        QCOMPARE(store.at(i).kind, PollKind::Ok);
        for (std::size_t c = 0; c < 8; ++c)
            QCOMPARE(store.at(i).tenths[c], m_content.reported[c]);
    }
}

QTEST_MAIN(TestWindowPeer)
#include "tst_windowpeer.moc"
