// Every module of a bus search in one trend, against three simulated modules sharing one
// pseudo-terminal: "在实时曲线中显示" opens the main window's port at the modules' rate and polls
// every station each round; a module taken off the line is a gap of its own while the others go
// on; the recording writes every station's rows into one CSV.

#include "chartpoints.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedLine.h"
#include "trend/TrendRecorder.h"
#include "trend/TrendWindow.h"
#include "ui/BusSearchWindow.h"
#include "ui/MainWindow.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainTrend.h"
#include "uitest.h"

#include <QAction>
#include <QChartView>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTableWidget>
#include <cmath>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

Q_DECLARE_METATYPE(vx16t::BusSearchEnd)

namespace {

constexpr int kPatience = 30000; // ms, under the sanitizers and a busy machine
const std::vector<std::uint8_t> kStations{1, 5, 17};

} // namespace

class TestMultiTrend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threeModulesFromTheSearchInOneTrend();
    void selectedRowsOnly();
    void nothingToShow();

private:
    BusSearchWindow* searchAll();
    frmMainMenu* menu() const { return m_window->findChild<frmMainMenu*>(); }

    QTemporaryDir m_dir;
    std::unique_ptr<SimulatedLine> m_line;
    std::unique_ptr<QtSioLibrary> m_library;
    SteadyTickCounter m_ticks;
    NoticeLog m_log;
    std::unique_ptr<frmMain> m_window;
};

void TestMultiTrend::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_dir.isValid());
}

void TestMultiTrend::init()
{
    clearSettings();
    m_line = std::make_unique<SimulatedLine>(kStations);
    for (std::size_t i = 0; i < m_line->moduleCount(); ++i) {
        m_line->module(i).setDriftInterval(0ms);
        for (int c = 1; c <= 8; ++c)
            m_line->module(i).setRawTemperature(c, static_cast<std::int16_t>(200 + 10 * i + c));
    }
    QString error;
    QVERIFY2(m_line->start(&error), qPrintable(error));
    const QString link = m_dir.filePath(QStringLiteral("COM1"));
    QVERIFY2(m_line->link(link, &error), qPrintable(error));
    PortMap map;
    map.setDevice(1, link);
    m_library = std::make_unique<QtSioLibrary>(map);
    m_window = MakeMainWindow({*m_library, m_ticks, map, m_log.hook()});
    auto* ports = m_window->findChild<QComboBox*>("ComboPort");
    ports->setCurrentIndex(ports->findText(QStringLiteral("COM1")));
    QVERIFY(ports->currentIndex() >= 0);
    m_window->findChild<QComboBox*>("Combt")->setCurrentText(QStringLiteral("9600"));
    m_window->show();
}

void TestMultiTrend::cleanup()
{
    m_window.reset();
    m_library.reset();
    m_line.reset();
}

BusSearchWindow* TestMultiTrend::searchAll()
{
    menu()->busSearch()->trigger();
    BusSearchWindow* search = menu()->busSearchWindow();
    if (!search)
        return nullptr;
    search->findChild<QLineEdit*>("searchStations")->setText(QStringLiteral("1-20"));
    QSignalSpy finished(search, &BusSearchWindow::finished);
    if (!search->start() || !finished.wait(kPatience) || search->table()->rowCount() != 3)
        return nullptr;
    return search;
}

void TestMultiTrend::threeModulesFromTheSearchInOneTrend()
{
    BusSearchWindow* search = searchAll();
    QVERIFY(search);
    QVERIFY(!m_window->oComm()->PortOpen());
    auto* toTrend = search->findChild<QPushButton*>("searchToTrend");
    QVERIFY(toTrend && toTrend->isEnabled());
    QCOMPARE(toTrend->text(), QStringLiteral("在实时曲线中显示"));
    toTrend->click();

    // The main window's port is opened for the trend at the modules' rate.
    QVERIFY(m_window->oComm()->PortOpen());
    frmMainTrend& trend = menu()->trend();
    TrendWindow* window = trend.trendWindow();
    QVERIFY(window && window->isVisible() && window->isPolling());
    QCOMPARE(window->stations(), kStations);
    window->setIntervalIndex(0); // as fast as the line allows

    const QString path = m_dir.filePath(QStringLiteral("three.csv"));
    QCOMPARE(trend.startRecording(path), QString());
    QCOMPARE(window->stations(), kStations); // recording keeps the trend's stations
    const auto polls = [window](std::size_t s) {
        return window->store(s).counts().polls;
    };
    QTRY_VERIFY_WITH_TIMEOUT(polls(2) >= 3, kPatience);

    // Station 5 taken off the line: its polls go unanswered, the others read on.
    m_line->module(1).setConnected(false);
    const std::int64_t silentFrom = window->store(1).counts().noReplies;
    QTRY_VERIFY_WITH_TIMEOUT(window->store(1).counts().noReplies >= silentFrom + 3, kPatience);
    const std::int64_t okBefore0 = window->store(0).stats(0).readings;
    const std::int64_t okBefore2 = window->store(2).stats(0).readings;
    QTRY_VERIFY_WITH_TIMEOUT(window->store(1).counts().noReplies >= silentFrom + 5, kPatience);
    QVERIFY(window->store(0).stats(0).readings > okBefore0);
    QVERIFY(window->store(2).stats(0).readings > okBefore2);
    QCOMPARE(window->store(0).counts().noReplies, 0);
    QCOMPARE(window->store(2).counts().noReplies, 0);
    m_line->module(1).setConnected(true);
    const std::int64_t back = window->store(1).stats(0).readings;
    QTRY_VERIFY_WITH_TIMEOUT(window->store(1).stats(0).readings >= back + 2, kPatience);

    window->redrawNow();
    const QList<QAbstractSeries*> series =
        window->findChild<QChartView*>("chart")->chart()->series();
    QCOMPARE(series.size(), 3 * 8);
    QVERIFY(NanPoints(static_cast<QLineSeries*>(series.at(8))) >= 1); // station 5 CH1
    QCOMPARE(NanPoints(static_cast<QLineSeries*>(series.at(0))), 0);
    QCOMPARE(NanPoints(static_cast<QLineSeries*>(series.at(16))), 0);

    trend.stopRecording();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.front(), QString("time,seconds,station,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8"));
    QCOMPARE(lines.size() - 1, qsizetype(trend.recorder()->rows()));
    // Rows round by round, in the stations' order; station 5's silent rows without values, and
    // each module's own readings in its rows.
    QStringList order;
    int silentRows = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(',');
        QCOMPARE(fields.size(), 11);
        order << fields[2];
        if (fields[3].isEmpty()) {
            QCOMPARE(fields[2], QStringLiteral("5"));
            ++silentRows;
            continue;
        }
        const int module = static_cast<int>(
            std::find(kStations.begin(), kStations.end(), fields[2].toInt()) - kStations.begin());
        QCOMPARE(fields[3], QString::number((200 + 10 * module + 1) / 10.0, 'f', 1));
    }
    QVERIFY(silentRows >= 5);
    // The recording may begin within a round; from there each station follows the one before.
    const auto next = [](const QString& station) {
        const auto at = std::find(kStations.begin(), kStations.end(), station.toInt());
        return QString::number(at + 1 == kStations.end() ? kStations.front() : *(at + 1));
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QVERIFY2(order[i] == next(order[i - 1]), qPrintable(order.join(',')));
}

void TestMultiTrend::selectedRowsOnly()
{
    BusSearchWindow* search = searchAll();
    QVERIFY(search);
    search->table()->selectRow(0);
    search->table()->selectionModel()->select(search->table()->model()->index(2, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    QCOMPARE(search->trendPick().stations, (std::vector<std::uint8_t>{1, 17}));
    QVERIFY(search->showInTrendClicked());
    TrendWindow* window = menu()->trend().trendWindow();
    QVERIFY(window);
    QCOMPARE(window->stations(), (std::vector<std::uint8_t>{1, 17}));
    QCOMPARE(window->windowTitle(), QStringLiteral("实时曲线 - 站号 1、17"));
    // The menu's trend brings it forward without giving up its run; once it is closed, the
    // menu's trend is the station field's again.
    QTRY_VERIFY_WITH_TIMEOUT(window->store(1).counts().polls >= 1, kPatience);
    QVERIFY(menu()->trend().showTrend());
    QCOMPARE(window->stations(), (std::vector<std::uint8_t>{1, 17}));
    QVERIFY(window->store(1).counts().polls >= 1);
    window->close();
    QVERIFY(menu()->trend().showTrend());
    QCOMPARE(window->stations(), std::vector<std::uint8_t>{1});
}

void TestMultiTrend::nothingToShow()
{
    menu()->busSearch()->trigger();
    BusSearchWindow* search = menu()->busSearchWindow();
    QVERIFY(search);
    QVERIFY(!search->showInTrendClicked());
    QVERIFY2(search->statusText().contains("没有可放进实时曲线的模块"),
             qPrintable(search->statusText()));
    QVERIFY(!menu()->trend().trendWindow());
}

QTEST_MAIN(TestMultiTrend)
#include "tst_multitrend.moc"
