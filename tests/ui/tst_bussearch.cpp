// "工具 → 搜索总线上的模块" against simulated modules sharing one pseudo-terminal: the menu opens
// the search window for the main window's port, which the main window lets go of for the search;
// finds come in as rows, a shared station as a collision that cannot be picked, a picked row sets
// the target station and the rate; closing the window stops the search and waits for it.

#include "serial/QtSioLibrary.h"
#include "sim/SimulatedLine.h"
#include "ui/BusSearchWindow.h"
#include "ui/MainWindow.h"
#include "ui/frmMainMenu.h"
#include "uitest.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

Q_DECLARE_METATYPE(vx16t::BusSearchEnd)

namespace {

constexpr int kPatience =
    30000; // ms: a search of a few stations at every rate, under the sanitizers
constexpr int kBaudCode19200 = 6;

} // namespace

class TestBusSearchWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuOpensTheSearchForTheChosenPort();
    void findsTheModulesAndAPickSetsTheStation();
    void stopButtonStopsTheSearch();
    void replyTimeoutChosenInTheWindow();
    void aRowWithoutAModuleIsNotTaken();
    void closingStopsTheSearch();
    void noPortChosen();
    void stationZeroIsExplainedOnce();

private:
    BusSearchWindow* openSearch();
    frmMainMenu* menu() const { return m_window->findChild<frmMainMenu*>(); }
    template <typename T> T* control(QObject* in, const char* name) const
    {
        T* found = in->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SimulatedLine> m_line;
    std::unique_ptr<QtSioLibrary> m_library;
    SteadyTickCounter m_ticks;
    NoticeLog m_log;
    std::unique_ptr<frmMain> m_window;
};

void TestBusSearchWindow::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_dir.isValid());
}

void TestBusSearchWindow::init()
{
    clearSettings();
    // Station 1 at 9600, two modules sharing station 3, station 5 at 19200.
    m_line = std::make_unique<SimulatedLine>(std::vector<std::uint8_t>{1, 3, 3, 5});
    for (std::size_t i = 0; i < m_line->moduleCount(); ++i) {
        m_line->module(i).setDriftInterval(0ms);
        m_line->module(i).setRandomId(static_cast<std::uint16_t>(1000 + i));
    }
    SimulatedLine::LineConfig fast = m_line->module(3).activeConfig();
    fast.baudCode = kBaudCode19200;
    QVERIFY(m_line->module(3).setConfig(fast));
    QString error;
    QVERIFY2(m_line->start(&error), qPrintable(error));
    const QString link = m_dir.filePath(QStringLiteral("COM1"));
    QVERIFY2(m_line->link(link, &error), qPrintable(error));

    PortMap map;
    map.setDevice(1, link);
    m_library = std::make_unique<QtSioLibrary>(map);
    m_window = MakeMainWindow({*m_library, m_ticks, map, m_log.hook()});
    auto* ports = control<QComboBox>(m_window.get(), "ComboPort");
    ports->setCurrentIndex(ports->findText(QStringLiteral("COM1")));
    QVERIFY(ports->currentIndex() >= 0);
    control<QComboBox>(m_window.get(), "Combt")->setCurrentText(QStringLiteral("9600"));
    m_window->show();
}

void TestBusSearchWindow::cleanup()
{
    m_window.reset();
    m_library.reset();
    m_line.reset();
}

BusSearchWindow* TestBusSearchWindow::openSearch()
{
    menu()->busSearch()->trigger();
    return menu()->busSearchWindow();
}

void TestBusSearchWindow::menuOpensTheSearchForTheChosenPort()
{
    QAction* action = menu()->busSearch();
    QCOMPARE(action->text(), QStringLiteral("搜索总线上的模块..."));
    QVERIFY(menu()->toolsMenu()->actions().contains(action));
    BusSearchWindow* search = openSearch();
    QVERIFY(search);
    QVERIFY(search->isVisible());
    QCOMPARE(search->windowTitle(), QStringLiteral("搜索总线上的模块"));
    QVERIFY2(control<QLabel>(search, "searchLine")->text().startsWith("COM1 ("),
             qPrintable(control<QLabel>(search, "searchLine")->text()));
    QVERIFY(control<QLabel>(search, "searchLine")->text().endsWith("9600 8N1"));
    QCOMPARE(control<QLineEdit>(search, "searchStations")->text(), QStringLiteral("1-247"));
    QVERIFY(search->portNoteText().isEmpty()); // the main window's port is closed
    // A second trigger brings the same window forward.
    QCOMPARE(openSearch(), search);
    QCOMPARE(m_window->findChildren<BusSearchWindow*>().size(), 1);
}

void TestBusSearchWindow::findsTheModulesAndAPickSetsTheStation()
{
    control<QPushButton>(m_window.get(), "cmdOpenPort")->click();
    QVERIFY(m_window->oComm()->PortOpen());
    BusSearchWindow* search = openSearch();
    QVERIFY2(search->portNoteText().contains("开始搜索时"), qPrintable(search->portNoteText()));

    control<QLineEdit>(search, "searchStations")->setText(QStringLiteral("1-5"));
    control<QCheckBox>(search, "searchAllRates")->setChecked(true);
    QSignalSpy finished(search, &BusSearchWindow::finished);
    QVERIFY(search->start());
    // The search has the port for itself: the main window's panel is as after a close.
    QVERIFY(!m_window->oComm()->PortOpen());
    QVERIFY(control<QPushButton>(m_window.get(), "cmdOpenPort")->isEnabled());
    QVERIFY(!control<QPushButton>(m_window.get(), "cmdClosePort")->isEnabled());
    QVERIFY2(search->portNoteText().contains("主窗口已关闭"), qPrintable(search->portNoteText()));
    QVERIFY(control<QPushButton>(search, "searchStop")->isEnabled());

    QVERIFY(finished.wait(kPatience));
    QCOMPARE(finished.front().front().value<BusSearchEnd>(), BusSearchEnd::Finished);
    QTableWidget* table = search->table();
    QCOMPARE(table->rowCount(), 3);
    const auto row = [table](int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return cells.join('|');
    };
    QCOMPARE(row(0).section('|', 0, 2), QStringLiteral("1|9600|1000"));
    QVERIFY2(row(1).startsWith("3|9600||") && row(1).contains("冲突"), qPrintable(row(1)));
    QCOMPARE(row(2).section('|', 0, 2), QStringLiteral("5|19200|1003"));
    QVERIFY2(search->statusText().contains("找到 2 个模块，另有 1 个站地址上有多个模块同时应答"),
             qPrintable(search->statusText()));
    auto* progress = control<QProgressBar>(search, "searchProgress");
    QCOMPARE(progress->maximum(), 5 * 9); // five stations at each of the module's nine rates
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(control<QPushButton>(search, "searchStart")->isEnabled());

    // A collision names no single module: it is not taken.
    QLineEdit* station = control<QLineEdit>(m_window.get(), "Slaveaddr");
    const QString before = station->text();
    emit table->cellDoubleClicked(1, 0);
    QCOMPARE(station->text(), before);
    QVERIFY(search->statusText().contains("多个模块"));

    emit table->cellDoubleClicked(2, 0);
    QCOMPARE(station->text(), QStringLiteral("5"));
    QCOMPARE(control<QComboBox>(m_window.get(), "Combt")->currentText(), QStringLiteral("19200"));
    // The main window opens the port again at the rate picked and talks to that module.
    control<QPushButton>(m_window.get(), "cmdOpenPort")->click();
    QVERIFY(m_window->oComm()->PortOpen());
}

void TestBusSearchWindow::stopButtonStopsTheSearch()
{
    BusSearchWindow* search = openSearch();
    QSignalSpy finished(search, &BusSearchWindow::finished);
    QVERIFY(search->start());
    auto* progress = control<QProgressBar>(search, "searchProgress");
    QTRY_VERIFY(progress->value() > 0);
    // 247 stations at 9600, each its 151 ms and the 4 ms silence before the next request.
    QVERIFY2(search->statusText().contains("全部约 38 秒"), qPrintable(search->statusText()));
    control<QPushButton>(search, "searchStop")->click();
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.front().front().value<BusSearchEnd>(), BusSearchEnd::Cancelled);
    QVERIFY(progress->value() < progress->maximum());
    QVERIFY2(search->statusText().contains("搜索已停止"), qPrintable(search->statusText()));
    QVERIFY(!search->running());
    QVERIFY(control<QPushButton>(search, "searchStart")->isEnabled());
    QVERIFY(!control<QPushButton>(search, "searchStop")->isEnabled());
}

void TestBusSearchWindow::replyTimeoutChosenInTheWindow()
{
    SimulatedLine::Misbehaviour late;
    late.lateBy = 90ms;
    m_line->setMisbehaviour(late);
    BusSearchWindow* search = openSearch();
    auto* timeout = control<QSpinBox>(search, "searchReplyTimeout");
    QCOMPARE(timeout->text(), QStringLiteral("自动"));
    timeout->setValue(70);
    control<QLineEdit>(search, "searchStations")->setText(QStringLiteral("1-2"));
    QSignalSpy finished(search, &BusSearchWindow::finished);
    QVERIFY(search->start());
    QVERIFY(!timeout->isEnabled());
    QVERIFY(finished.wait(kPatience));
    // Station 1's reply ends about 92 ms after its request, mid-way through station 2's time
    // (74..148 ms) under the 70 ms chosen: found at 1 all the same.
    QTableWidget* table = search->table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1000"));
    QVERIFY2(table->item(0, 4)->text().contains("应答晚到"), qPrintable(table->item(0, 4)->text()));
    QVERIFY(timeout->isEnabled());
}

void TestBusSearchWindow::aRowWithoutAModuleIsNotTaken()
{
    SimulatedLine::Misbehaviour badCrc;
    badCrc.badCrc = true;
    m_line->setMisbehaviour(badCrc);
    BusSearchWindow* search = openSearch();
    control<QLineEdit>(search, "searchStations")->setText(QStringLiteral("1-2"));
    QSignalSpy finished(search, &BusSearchWindow::finished);
    QVERIFY(search->start());
    QVERIFY(finished.wait(kPatience));
    QTableWidget* table = search->table();
    QCOMPARE(table->rowCount(), 1);
    QVERIFY2(table->item(0, 4)->text().contains("CRC"), qPrintable(table->item(0, 4)->text()));
    QVERIFY(!table->item(0, 4)->text().contains("冲突"));
    QLineEdit* station = control<QLineEdit>(m_window.get(), "Slaveaddr");
    const QString before = station->text();
    emit table->cellDoubleClicked(0, 0);
    QCOMPARE(station->text(), before);
    QVERIFY2(search->statusText().contains("没有可用的应答"), qPrintable(search->statusText()));
}

void TestBusSearchWindow::closingStopsTheSearch()
{
    BusSearchWindow* search = openSearch();
    QPointer<BusSearchWindow> guard(search);
    QVERIFY(search->start());
    QTest::qWait(300);
    QVERIFY(search->running());
    m_line->clearReceivedFrames();
    QElapsedTimer clock;
    clock.start();
    search->close();
    // The request under way ends, none follows, and the thread is gone by the time close returns.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    const qsizetype asked = m_line->receivedFrames().size();
    QVERIFY(asked <= 2);
    QTest::qWait(200);
    QCOMPARE(m_line->receivedFrames().size(), asked);
    QTRY_VERIFY(guard.isNull()); // the window goes once closed
    QVERIFY(!menu()->busSearchWindow());
}

void TestBusSearchWindow::noPortChosen()
{
    control<QComboBox>(m_window.get(), "ComboPort")->setCurrentIndex(-1);
    BusSearchWindow* search = openSearch();
    QVERIFY(!search->start());
    QVERIFY2(search->statusText().contains("请先在主窗口中选择串口"),
             qPrintable(search->statusText()));
    QVERIFY(!search->running());
}

void TestBusSearchWindow::stationZeroIsExplainedOnce()
{
    BusSearchWindow* search = openSearch();
    control<QLineEdit>(search, "searchStations")->setText(QStringLiteral("1-5"));
    QSignalSpy finished(search, &BusSearchWindow::finished);
    QVERIFY(search->start());
    QVERIFY(finished.wait(kPatience));
    QVERIFY(search->tally().several());
    search->close();

    const auto notes = [this] {
        return control<QPlainTextEdit>(m_window.get(), "txtMonitor")
            ->toPlainText()
            .count(QStringLiteral("总线搜索在此串口上找到多个模块"));
    };
    control<QPushButton>(m_window.get(), "cmdOpenPort")->click();
    QVERIFY(m_window->oComm()->PortOpen());
    // A request to one module says nothing.
    control<QLineEdit>(m_window.get(), "Slaveaddr")->setText(QStringLiteral("1"));
    control<QPushButton>(m_window.get(), "Command8")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!control<QLineEdit>(m_window.get(), "CH1")->text().isEmpty(),
                             kPatience);
    QCOMPARE(notes(), 0);
    // "读取所有" goes to station 0, which every module answers: said at the first press only.
    control<QLineEdit>(m_window.get(), "Slaveaddr")->setText(QStringLiteral("0"));
    control<QPushButton>(m_window.get(), "Command12")->click();
    QCOMPARE(notes(), 1);
    control<QPushButton>(m_window.get(), "Command12")->click();
    QCOMPARE(notes(), 1);
}

QTEST_MAIN(TestBusSearchWindow)
#include "tst_bussearch.moc"
