#include "trend/TrendWindow.h"

#include "lang/language.h"
#include "lang/replyfault.h"
#include "protocol/modbus.h"
#include "record/savedialog.h"
#include "record/savefile.h"
#include "report/fonts.h"
#include "trend/ChartLine.h"
#include "trend/TrendCsv.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx16t {

using namespace std::chrono_literals;

const std::array<TrendWindow::IntervalChoice, 10> TrendWindow::kIntervals{{
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "尽快"), 0ms},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "0.1 秒"), 100ms},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "0.2 秒"), 200ms},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "0.5 秒"), 500ms},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "1 秒"), 1s},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "2 秒"), 2s},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "5 秒"), 5s},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "10 秒"), 10s},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "30 秒"), 30s},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "60 秒"), 60s},
}};

const std::array<TrendWindow::SpanChoice, 5> TrendWindow::kSpans{{
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "全部"), 0ms},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "最近 1 分钟"), 1min},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "最近 10 分钟"), 10min},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "最近 1 小时"), 1h},
    {QT_TRANSLATE_NOOP("vx16t::TrendWindow", "最近 8 小时"), 8h},
}};

namespace {

constexpr double kWindowFontPt = 9;
// The axes' tick labels stand back behind the lines: smaller, and light grey.
constexpr double kTickLabelPt = 7.5;
constexpr QRgb kTickLabelColour = 0x909090;
// Eight colours that stay apart on white and from each other.
const std::array<QColor, reg::kChannels> kChannelColours{
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
};
// The stations of a trend of several tell themselves apart by the shade of their channels'
// colours above: as they are, darker, lighter, and so on, round again past the sixth. Solid lines
// all: Qt Charts draws a dashed line as one path, which runs on across the gaps.
constexpr std::array<int, 6> kStationShades{100, 160, -45, 230, -25, 125}; // darker by, or -% white
QPen SeriesPen(std::size_t station, int channel)
{
    const QColor base = kChannelColours[static_cast<std::size_t>(channel)];
    const int shade = kStationShades[station % kStationShades.size()];
    QColor colour = base.darker(std::max(shade, 100));
    if (shade < 0) {
        const double white = -shade / 100.0;
        colour = QColor::fromRgbF(static_cast<float>(base.redF() + (1 - base.redF()) * white),
                                  static_cast<float>(base.greenF() + (1 - base.greenF()) * white),
                                  static_cast<float>(base.blueF() + (1 - base.blueF()) * white));
    }
    QPen pen(colour);
    pen.setWidthF(1.5);
    return pen;
}
// The chart, knowing how long its last painting took and how often it was painted.
class TimedChartView final : public QChartView {
public:
    using QChartView::QChartView;
    std::chrono::nanoseconds lastPaint{0};
    std::uint64_t paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QElapsedTimer clock;
        clock.start();
        QChartView::paintEvent(event);
        lastPaint = std::chrono::nanoseconds(clock.nsecsElapsed());
        ++paints;
    }
};
TimedChartView& Timed(QChartView* view)
{
    return *static_cast<TimedChartView*>(view);
}
// The chart and table are drawn on the thread that handles the line's replies: drawing keeps at
// most a twentieth of its time, so that many lines (several stations) do not slow the polling,
// and holds the replies up at most a hundredth of it.
constexpr int kDrawShare = 20;
constexpr int kHoldShare = 100;
// Check boxes of the picks a row.
constexpr int kPicksPerRow = 4;
// Columns of the statistics table.
enum StatsColumn { kCurrent, kMin, kMax, kMean, kStatsColumns };
// The least time the chart spans: the first few polls of a run do not stretch over its width.
constexpr std::int64_t kMinViewMs = 10'000;
constexpr int kFallbackPlotWidth = 600;
constexpr int kTableRowHeight = 26;

} // namespace

std::chrono::milliseconds RedrawPause(std::chrono::nanoseconds drawing,
                                      std::chrono::nanoseconds repliesHeldUp)
{
    const auto pause = std::max(drawing * kDrawShare, repliesHeldUp * kHoldShare);
    return std::clamp(std::chrono::ceil<std::chrono::milliseconds>(pause),
                      TrendWindow::kRedrawInterval, TrendWindow::kSlowestRedraw);
}

TimeAxis RoundTimeAxis(std::int64_t fromMs, std::int64_t toMs, std::int64_t utcOffsetMs)
{
    constexpr std::int64_t kSecond = 1000;
    constexpr std::int64_t kMinute = 60 * kSecond;
    constexpr std::int64_t kHour = 60 * kMinute;
    constexpr std::int64_t kDay = 24 * kHour;
    static constexpr std::array<std::int64_t, 18> kSteps{
        kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
        kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
        kHour,   2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay};
    toMs = std::max(toMs, fromMs + 1);
    // Whole steps of local time: floor and ceiling of (t + offset) / step.
    auto down = [utcOffsetMs](std::int64_t t, std::int64_t step) {
        const std::int64_t local = t + utcOffsetMs;
        return local / step * step - (local % step < 0 ? step : 0) - utcOffsetMs;
    };
    auto up = [&](std::int64_t t, std::int64_t step) {
        const std::int64_t d = down(t, step);
        return d == t ? t : d + step;
    };
    TimeAxis axis;
    axis.stepMs = kSteps.back();
    for (std::int64_t step : kSteps) {
        if ((up(toMs, step) - down(fromMs, step)) / step <= kMaxTimeSteps) {
            axis.stepMs = step;
            break;
        }
    }
    // Longer than kMaxTimeSteps days: whole days.
    while ((up(toMs, axis.stepMs) - down(fromMs, axis.stepMs)) / axis.stepMs > kMaxTimeSteps)
        axis.stepMs += kDay;
    axis.fromMs = down(fromMs, axis.stepMs);
    axis.toMs = up(toMs, axis.stepMs);
    axis.ticks = static_cast<int>((axis.toMs - axis.fromMs) / axis.stepMs) + 1;
    axis.format = axis.stepMs >= kDay              ? QStringLiteral("MM-dd")
                  : axis.toMs - axis.fromMs > kDay ? QStringLiteral("MM-dd HH:mm")
                  : axis.stepMs >= kMinute         ? QStringLiteral("HH:mm")
                                                   : QStringLiteral("HH:mm:ss");
    return axis;
}

TrendWindow::TrendWindow(TrendSource& source, QWidget* parent, std::size_t capacity)
    : QWidget(parent, Qt::Window), m_source(source), m_capacity(capacity)
{
    setObjectName("TrendWindow");
    setFont(SongtiFont(kWindowFontPt));

    m_interval = new QComboBox(this);
    m_interval->setObjectName("cboInterval");
    for (const IntervalChoice& choice : kIntervals)
        m_interval->addItem(tr(choice.text));
    m_interval->setCurrentIndex(kDefaultInterval);
    m_span = new QComboBox(this);
    m_span->setObjectName("cboSpan");
    for (const SpanChoice& choice : kSpans)
        m_span->addItem(tr(choice.text));
    m_pause = new QPushButton(tr("开始"), this);
    m_pause->setObjectName("cmdPause");
    m_savePicture = new QPushButton(tr("保存图片"), this);
    m_savePicture->setObjectName("cmdSavePicture");
    m_saveData = new QPushButton(tr("保存数据"), this);
    m_saveData->setObjectName("cmdSaveData");
    m_state = new QLabel(this);
    m_state->setObjectName("labState");

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("采样间隔"), this));
    bar->addWidget(m_interval);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(tr("显示"), this));
    bar->addWidget(m_span);
    bar->addSpacing(12);
    bar->addWidget(m_pause);
    bar->addWidget(m_savePicture);
    bar->addWidget(m_saveData);
    bar->addSpacing(12);
    bar->addWidget(m_state, 1);

    m_chart = new QChart;
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setFont(SongtiFont(kWindowFontPt));
    m_axisX = new QDateTimeAxis;
    m_axisX->setLabelsFont(SongtiFont(kTickLabelPt));
    m_axisX->setLabelsColor(QColor(kTickLabelColour));
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(tr("温度 (℃)"));
    m_axisY->setTitleFont(SongtiFont(kWindowFontPt));
    m_axisY->setLabelsFont(SongtiFont(kTickLabelPt));
    m_axisY->setLabelsColor(QColor(kTickLabelColour));
    m_axisY->setLabelFormat("%.1f");
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_chartView = new TimedChartView(m_chart, this);
    m_chartView->setObjectName("chart");
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(400, 300);

    m_table = new QTableWidget(0, kStatsColumns, this);
    m_table->setObjectName("tblStats");
    m_table->setHorizontalHeaderLabels({tr("当前"), tr("最小"), tr("最大"), tr("平均")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picks = new QWidget(this);
    m_picks->setObjectName("picks");
    m_counts = new QLabel(this);
    m_counts->setObjectName("labCounts");
    m_counts->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(m_picks);
    side->addWidget(new QLabel(tr("各通道 (℃)"), this));
    side->addWidget(m_table);
    side->addSpacing(8);
    side->addWidget(m_counts);
    side->addStretch(1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(300);
    side->setContentsMargins(0, 0, 0, 0);

    auto* body = new QHBoxLayout;
    body->addWidget(m_chartView, 1);
    body->addWidget(sideBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setInterval(kRedrawInterval);
    m_heldPaintTimer.setSingleShot(true);
    m_heldPaintTimer.setInterval(kLongestHeldPaint);
    connect(&m_heldPaintTimer, &QTimer::timeout, this, &TrendWindow::releasePaint);
    connect(&m_pollTimer, &QTimer::timeout, this, &TrendWindow::onPollTimer);
    // A hidden window is drawn when it shows again. While a read is out the drawing waits for
    // the next read to be written (pollWritten): drawn as the reply comes, it would hold the
    // reply up, and the line's silence counts from the moment the reply is taken.
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        if (m_pending)
            m_redrawDue = true;
        else
            redrawNow();
    });
    connect(&m_source, &TrendSource::pollResult, this, &TrendWindow::onPollResult);
    // The read is on the line: it waits on the module now, not on the window. Laying out the
    // lines and painting them together can take longer than a fast line's reply: the chart is
    // painted at the read after the one whose writing brought its lines up to date.
    connect(&m_source, &TrendSource::pollWritten, this, [this] {
        m_sinceWrite.start();
        m_paintsAtWrite = Timed(m_chartView).paints;
        m_drawnAtWrite = m_heldPaintTimer.isActive() || m_redrawDue;
        if (m_heldPaintTimer.isActive())
            releasePaint();
        else if (m_redrawDue)
            redraw(PaintHeld::UntilNextWrite);
    });
    connect(&m_source, &TrendSource::stopped, this, &TrendWindow::onStopped);
    connect(m_pause, &QPushButton::clicked, this, &TrendWindow::onPauseClicked);
    connect(m_savePicture, &QPushButton::clicked, this, &TrendWindow::onSavePictureClicked);
    connect(m_saveData, &QPushButton::clicked, this, &TrendWindow::onSaveDataClicked);
    connect(m_interval, &QComboBox::currentIndexChanged, this, &TrendWindow::onIntervalChanged);
    connect(m_span, &QComboBox::currentIndexChanged, this, &TrendWindow::redrawNow);

    buildRun();
    resize(1100, 620);
    updateState();
    redrawNow();
}

TrendWindow::~TrendWindow()
{
    if (m_pending)
        m_source.cancelPoll();
}

std::chrono::milliseconds TrendWindow::interval() const
{
    return kIntervals[static_cast<std::size_t>(std::max(m_interval->currentIndex(), 0))].interval;
}

int TrendWindow::intervalIndex() const
{
    return m_interval->currentIndex();
}

void TrendWindow::setIntervalIndex(int index)
{
    m_interval->setCurrentIndex(index);
}

void TrendWindow::setSpanIndex(int index)
{
    m_span->setCurrentIndex(index);
}

void TrendWindow::setStation(int station)
{
    setStations({static_cast<std::uint8_t>(station)});
}

void TrendWindow::setStations(const std::vector<std::uint8_t>& stations)
{
    if (stations.empty() || stations == m_stations)
        return;
    // One station for another: the run goes on under its new number, as the station field
    // says.
    if (stations.size() == 1 && m_stations.size() == 1) {
        m_stations = stations;
        setWindowTitle(tr("实时曲线 - 站号 %1").arg(stationsText()));
        return;
    }
    pause();
    m_pending = false; // a reply still on the line belongs to the old run
    m_stations = stations;
    buildRun();
    redrawNow();
}

QString TrendWindow::stationsText() const
{
    QStringList numbers;
    for (const std::uint8_t station : m_stations)
        numbers << QString::number(station);
    return numbers.join(tr("、"));
}

void TrendWindow::buildRun()
{
    setWindowTitle(tr("实时曲线 - 站号 %1").arg(stationsText()));
    m_stores.assign(m_stations.size(), TrendStore(m_capacity));
    m_roundNext = 0;

    for (QLineSeries* series : m_series) {
        m_chart->removeSeries(series);
        delete series;
    }
    m_series.clear();
    // Several stations: the table beside the chart is the legend, a row a line with its colour
    // and name, grouped by station (a legend of up to 8 x 8 lines would not fit the chart); the
    // check boxes pick what is drawn. A saved picture carries the legend of the lines drawn.
    m_chart->legend()->setAlignment(several() ? Qt::AlignRight : Qt::AlignTop);
    m_chart->legend()->setVisible(!several());
    for (std::size_t s = 0; s < m_stations.size(); ++s) {
        for (int c = 0; c < reg::kChannels; ++c) {
            auto* series = new QLineSeries;
            series->setName(several() ? tr("站%1 CH%2").arg(m_stations[s]).arg(c + 1)
                                      : QStringLiteral("CH%1").arg(c + 1));
            series->setPen(SeriesPen(s, c));
            m_chart->addSeries(series);
            series->attachAxis(m_axisX);
            series->attachAxis(m_axisY);
            m_series.push_back(series);
            if (!several()) {
                for (QLegendMarker* marker : m_chart->legend()->markers(series))
                    connect(marker, &QLegendMarker::clicked, this, [this, c] { toggleChannel(c); });
            }
        }
    }

    const int rows = static_cast<int>(m_series.size());
    m_table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const auto s = static_cast<std::size_t>(r / reg::kChannels);
        const int c = r % reg::kChannels;
        for (int col = 0; col < kStatsColumns; ++col) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, col, item);
        }
        auto* header = new QTableWidgetItem(m_series[static_cast<std::size_t>(r)]->name());
        if (several()) {
            // The line as it is drawn: its channel's colour in its station's shade.
            QPixmap swatch(18, 10);
            swatch.fill(Qt::transparent);
            QPainter painter(&swatch);
            QPen pen = SeriesPen(s, c);
            pen.setWidthF(2);
            painter.setPen(pen);
            painter.drawLine(0, 5, 18, 5);
            painter.end();
            header->setIcon(QIcon(swatch));
        } else {
            QPixmap swatch(10, 10);
            swatch.fill(kChannelColours[static_cast<std::size_t>(c)]);
            header->setIcon(QIcon(swatch));
        }
        m_table->setVerticalHeaderItem(r, header);
    }
    // One station's eight rows stand whole; the rows of several scroll in the side's height.
    m_table->setVerticalScrollBarPolicy(several() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(several() ? QAbstractScrollArea::AdjustIgnored
                                           : QAbstractScrollArea::AdjustToContents);
    if (auto* side = qobject_cast<QVBoxLayout*>(m_table->parentWidget()->layout()))
        side->setStretchFactor(m_table, several() ? 4 : 0);

    delete m_picks->layout();
    qDeleteAll(m_picks->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_stationPicks.clear();
    m_channelPicks = {};
    m_picks->setVisible(several());
    if (several()) {
        auto* grid = new QGridLayout(m_picks);
        grid->setContentsMargins(0, 0, 0, 4);
        grid->setVerticalSpacing(2);
        int row = 0;
        grid->addWidget(new QLabel(tr("显示的站:"), m_picks), row++, 0, 1, kPicksPerRow);
        for (std::size_t s = 0; s < m_stations.size(); ++s) {
            auto* box = new QCheckBox(tr("站%1").arg(m_stations[s]), m_picks);
            box->setObjectName(QStringLiteral("pickStation%1").arg(m_stations[s]));
            box->setChecked(true);
            connect(box, &QCheckBox::toggled, this, &TrendWindow::applyPicks);
            grid->addWidget(box, row + static_cast<int>(s) / kPicksPerRow,
                            static_cast<int>(s) % kPicksPerRow);
            m_stationPicks.push_back(box);
        }
        row += (static_cast<int>(m_stations.size()) + kPicksPerRow - 1) / kPicksPerRow;
        grid->addWidget(new QLabel(tr("显示的通道:"), m_picks), row++, 0, 1, kPicksPerRow);
        for (int c = 0; c < reg::kChannels; ++c) {
            auto* box = new QCheckBox(QStringLiteral("CH%1").arg(c + 1), m_picks);
            box->setObjectName(QStringLiteral("pickChannel%1").arg(c + 1));
            box->setChecked(true);
            connect(box, &QCheckBox::toggled, this, &TrendWindow::applyPicks);
            grid->addWidget(box, row + c / kPicksPerRow, c % kPicksPerRow);
            m_channelPicks[static_cast<std::size_t>(c)] = box;
        }
    }
}

void TrendWindow::pickStation(std::size_t index, bool drawn)
{
    if (index < m_stationPicks.size())
        m_stationPicks[index]->setChecked(drawn);
}

void TrendWindow::pickChannel(int channel, bool drawn)
{
    if (several())
        m_channelPicks.at(static_cast<std::size_t>(channel))->setChecked(drawn);
    else if (m_series.at(static_cast<std::size_t>(channel))->isVisible() != drawn)
        toggleChannel(channel);
}

void TrendWindow::applyPicks()
{
    for (std::size_t s = 0; s < m_stationPicks.size(); ++s) {
        for (int c = 0; c < reg::kChannels; ++c) {
            const bool drawn = m_stationPicks[s]->isChecked() &&
                               m_channelPicks[static_cast<std::size_t>(c)]->isChecked();
            m_series[s * reg::kChannels + static_cast<std::size_t>(c)]->setVisible(drawn);
        }
    }
    redrawNow();
}

void TrendWindow::start()
{
    // Whatever stopped the polling before (a pause, the port closed or lost, the window closed),
    // the line does not join what it did not see.
    for (TrendStore& store : m_stores)
        store.markBreak();
    m_paused = false;
    m_stopped = false;
    updateState();
    armTimer();
    onPollTimer();
}

void TrendWindow::pause()
{
    m_paused = true;
    m_due = false;
    m_pollTimer.stop();
    // A read withdrawn before it reached the line never answers; one on the line still does.
    if (m_pending && m_source.cancelPoll())
        m_pending = false;
    if (m_redrawDue && !m_pending)
        redrawNow();
    releasePaint();
    updateState();
}

void TrendWindow::armTimer()
{
    m_pollTimer.stop();
    if (!isPolling())
        return;
    // "As fast as the line allows" polls from the result's arrival, through the event loop so
    // that a source answering at once cannot recurse.
    m_pollTimer.setSingleShot(interval() == 0ms);
    m_pollTimer.setInterval(interval());
    if (interval() > 0ms || !m_pending)
        m_pollTimer.start();
}

void TrendWindow::onIntervalChanged()
{
    armTimer();
}

void TrendWindow::onPollTimer()
{
    if (!isPolling())
        return;
    // On a fixed interval a tick that finds the previous read still waiting is kept for its
    // result: a line slower than the interval is polled as fast as it answers, never more.
    if (m_pending) {
        m_due = true;
        return;
    }
    m_due = false;
    m_pending = true;
    m_roundNext = 0;
    askNext();
}

void TrendWindow::askNext()
{
    if (!isPolling() || !m_pending)
        return;
    m_inRequest = true;
    m_source.requestPoll(m_stations[m_roundNext]);
    m_inRequest = false;
}

void TrendWindow::onPollResult(const PollResult& result)
{
    // How long the line took from writing the read to its result: the line's own time when
    // nothing was drawn meanwhile; when something was, what it took more held the reply up.
    if (m_sinceWrite.isValid()) {
        const std::chrono::nanoseconds took{m_sinceWrite.nsecsElapsed()};
        if (!m_drawnAtWrite && Timed(m_chartView).paints == m_paintsAtWrite)
            m_answerTime = took;
        else if (m_answerTime)
            m_repliesHeldUp += std::max(took - *m_answerTime, std::chrono::nanoseconds{0});
        m_sinceWrite.invalidate();
    }
    // The answer to the station asked last; one that comes after the round was given up (a
    // pause whose read was on the line) still counts for it.
    const std::size_t asked = std::min(m_roundNext, m_stores.size() - 1);
    m_stores[asked].append(result);
    const bool roundGoesOn = m_pending && m_roundNext + 1 < m_stations.size() && isPolling();
    // A drawing held for this reply waits for the next read only when that read follows at once:
    // the next station of the round, or the next round as fast as the line allows.
    if (m_redrawDue && !(isPolling() && (roundGoesOn || interval() == 0ms)))
        redrawNow();
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start();
    // The round goes on with the next station, one request at a time.
    if (roundGoesOn) {
        ++m_roundNext;
        if (m_inRequest)
            QTimer::singleShot(0, this, &TrendWindow::askNext);
        else
            askNext();
        return;
    }
    m_pending = false;
    if (!isPolling())
        return;
    // Through the event loop, so that a source answering from within requestPoll() cannot
    // recurse.
    if (interval() == 0ms)
        m_pollTimer.start(0);
    else if (m_due)
        QTimer::singleShot(0, this, &TrendWindow::onPollTimer);
}

void TrendWindow::onStopped(TrendStopReason reason)
{
    m_stopped = true;
    m_stopReason = reason;
    m_pending = false;
    m_due = false;
    m_pollTimer.stop();
    if (m_redrawDue)
        redrawNow();
    releasePaint();
    updateState();
}

void TrendWindow::onPauseClicked()
{
    if (isPolling())
        pause();
    else
        start();
}

void TrendWindow::updateState()
{
    const bool polled = std::any_of(m_stores.begin(), m_stores.end(), [](const TrendStore& store) {
        return store.counts().polls > 0;
    });
    m_pause->setText(isPolling() ? tr("暂停") : polled ? tr("继续") : tr("开始"));
    QString text;
    QString style;
    if (m_stopped) {
        text = m_stopReason == TrendStopReason::PortLost ? tr("已停止：端口已丢失")
                                                         : tr("已停止：端口已关闭");
        style = "color: #c00000;";
    } else if (m_paused) {
        text = tr("已暂停");
    } else {
        text = tr("采集中");
    }
    m_state->setText(text);
    m_state->setStyleSheet(style);
    if (isPolling() != m_toldPolling) {
        m_toldPolling = isPolling();
        emit pollingChanged(m_toldPolling);
    }
}

QString TrendWindow::ValueText(double tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

QString TrendWindow::StateText(ChannelState state)
{
    switch (state) {
    case ChannelState::None:
    case ChannelState::Value:
        return QStringLiteral("—");
    case ChannelState::Open:
        return tr("断线");
    case ChannelState::NoReply:
        return ReplyFaultLine(ReplyFault::NoReply);
    case ChannelState::Exception:
        return ReplyFaultLine(ReplyFault::Exception);
    case ChannelState::BadCrc:
        return tr("校验错误");
    }
    return QString();
}

void TrendWindow::updateTable()
{
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const int c = r % reg::kChannels;
        const ChannelStats& st = m_stores[static_cast<std::size_t>(r / reg::kChannels)].stats(c);
        const bool read = st.readings > 0;
        const QString none = QStringLiteral("—");
        QTableWidgetItem* current = m_table->item(r, kCurrent);
        current->setText(st.current == ChannelState::Value ? ValueText(st.currentTenths)
                                                           : StateText(st.current));
        current->setForeground(st.current == ChannelState::Value || st.current == ChannelState::None
                                   ? palette().color(QPalette::Text)
                                   : QColor(0xc0, 0, 0));
        m_table->item(r, kMin)->setText(read ? ValueText(st.minTenths) : none);
        m_table->item(r, kMax)->setText(read ? ValueText(st.maxTenths) : none);
        m_table->item(r, kMean)->setText(read ? ValueText(*st.meanTenths()) : none);
    }
}

void TrendWindow::updateCounts()
{
    if (several()) {
        // A line a station: what a technician looks for is the station that stopped answering.
        QStringList lines;
        for (std::size_t s = 0; s < m_stores.size(); ++s) {
            const TrendCounts& n = m_stores[s].counts();
            lines << tr("站%1：轮询 %2 次，无应答 %3 次，异常应答 %4 次，校验错误 %5 次")
                         .arg(m_stations[s])
                         .arg(n.polls)
                         .arg(n.noReplies)
                         .arg(n.exceptions)
                         .arg(n.badCrc);
        }
        if (m_stores.front().dropped() > 0)
            lines << tr("曲线与数据只保留最近 %1 次").arg(m_stores.front().size());
        m_counts->setText(lines.join(QLatin1Char('\n')));
        return;
    }
    const TrendStore& store = m_stores.front();
    const TrendCounts& n = store.counts();
    QString exceptions = tr("%1 次").arg(n.exceptions);
    if (n.lastExceptionCode) {
        exceptions += tr("（最近一次：%1 %2）")
                          .arg(*n.lastExceptionCode, 2, 16, QLatin1Char('0'))
                          .arg(ProtocolText(ExceptionName(*n.lastExceptionCode)));
    }
    QString text = tr("轮询：%1 次\n无应答：%2 次\n异常应答：%3\n校验错误：%4 次")
                       .arg(n.polls)
                       .arg(n.noReplies)
                       .arg(exceptions)
                       .arg(n.badCrc);
    if (store.dropped() > 0)
        text += tr("\n曲线与数据只保留最近 %1 次").arg(store.size());
    m_counts->setText(text);
}

void TrendWindow::updateChart()
{
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    for (const TrendStore& store : m_stores) {
        if (store.size() == 0)
            continue;
        first = std::min(first.value_or(store.at(0).timeMs), store.at(0).timeMs);
        last = std::max(last.value_or(store.at(store.size() - 1).timeMs),
                        store.at(store.size() - 1).timeMs);
    }
    if (!last) {
        for (QLineSeries* series : m_series)
            series->clear();
        const QDateTime now = QDateTime::currentDateTime();
        const TimeAxis time =
            RoundTimeAxis(now.toMSecsSinceEpoch(), now.toMSecsSinceEpoch() + kMinViewMs,
                          std::int64_t{now.offsetFromUtc()} * 1000);
        m_axisX->setRange(QDateTime::fromMSecsSinceEpoch(time.fromMs),
                          QDateTime::fromMSecsSinceEpoch(time.toMs));
        m_axisX->setTickCount(time.ticks);
        m_axisX->setFormat(time.format);
        m_axisY->setRange(0, 100);
        m_axesShown.reset();
        return;
    }
    const auto span = kSpans[static_cast<std::size_t>(std::max(m_span->currentIndex(), 0))].span;
    const std::int64_t start = span > 0ms ? *last - span.count() : *first;
    const TimeAxis time =
        RoundTimeAxis(start, std::max(*last, start + kMinViewMs),
                      std::int64_t{QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc()} * 1000);
    const std::int64_t from = time.fromMs;
    const std::int64_t to = time.toMs;
    const int width = m_chart->plotArea().width() >= 1
                          ? static_cast<int>(m_chart->plotArea().width())
                          : kFallbackPlotWidth;
    std::vector<QList<QPointF>> lines(m_series.size());
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (std::size_t station = 0; station < m_stores.size(); ++station) {
        const DownSampled d = m_stores[station].downSample(from, to, width);
        for (int c = 0; c < reg::kChannels; ++c) {
            const std::size_t n = station * reg::kChannels + static_cast<std::size_t>(c);
            lines[n] = ChartLine(d, c);
            if (!m_series[n]->isVisible())
                continue;
            for (int x = 0; x < d.width; ++x) {
                const ColumnSample& s = d.at(c, x);
                if (s.hasValue) {
                    low = std::min(low, s.minTenths / 10.0);
                    high = std::max(high, s.maxTenths / 10.0);
                }
            }
        }
    }
    if (!std::isfinite(low)) {
        low = 0;
        high = 100;
    }
    // A margin of a twentieth of the range, at least half a degree, so that a flat line does
    // not sit on the frame; then round numbers for the ticks.
    const double margin = std::max((high - low) / 20, 0.5);
    const AxesShown axes{low - margin, high + margin, from, to, time.ticks, time.format};
    // Qt Charts lays out the axes and works out every series' geometry again on each change of an
    // axis, even to the range it had: the axes are set only when they change, and then while the
    // series are empty, so that each line is laid out once, by its replace().
    if (axes != m_axesShown) {
        for (QLineSeries* series : m_series)
            series->clear();
        m_axisY->setRange(axes.low, axes.high);
        m_axisY->applyNiceNumbers();
        m_axisX->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
        m_axisX->setTickCount(time.ticks);
        m_axisX->setFormat(time.format);
        m_axesShown = axes;
    }
    for (std::size_t c = 0; c < m_series.size(); ++c)
        m_series[c]->replace(lines[c]);
}

void TrendWindow::redrawNow()
{
    redraw(PaintHeld::No);
}

void TrendWindow::redraw(PaintHeld held)
{
    QElapsedTimer clock;
    clock.start();
    m_redrawTimer.stop();
    m_redrawDue = false;
    // Held before the lines change, so that nothing of the chart is painted in between.
    if (held == PaintHeld::UntilNextWrite) {
        m_chartView->setUpdatesEnabled(false);
        m_heldPaintTimer.start();
    }
    updateChart();
    updateTable();
    updateCounts();
    updateState();
    if (held == PaintHeld::No)
        releasePaint();
    // The last painting and the replies the last redraw held up stand for this one's.
    m_redrawTimer.setInterval(
        RedrawPause(std::chrono::nanoseconds(clock.nsecsElapsed()) + Timed(m_chartView).lastPaint,
                    m_repliesHeldUp));
    m_repliesHeldUp = {};
}

void TrendWindow::releasePaint()
{
    m_heldPaintTimer.stop();
    // Enabled again, the chart view is painted whole.
    if (!m_chartView->updatesEnabled())
        m_chartView->setUpdatesEnabled(true);
}

void TrendWindow::toggleChannel(int channel)
{
    QLineSeries* series = m_series[static_cast<std::size_t>(channel)];
    series->setVisible(!series->isVisible());
    // Qt Charts hides a hidden series' marker too: keep it, dimmed, so that it can be clicked
    // back on.
    for (QLegendMarker* marker : m_chart->legend()->markers(series)) {
        marker->setVisible(true);
        const qreal alpha = series->isVisible() ? 1.0 : 0.35;
        QColor label = marker->labelBrush().color();
        label.setAlphaF(alpha);
        marker->setLabelBrush(label);
        QColor fill = kChannelColours[static_cast<std::size_t>(channel)];
        fill.setAlphaF(alpha);
        marker->setBrush(fill);
        QPen pen = marker->pen();
        QColor edge = pen.color();
        edge.setAlphaF(alpha);
        pen.setColor(edge);
        marker->setPen(pen);
    }
    redrawNow();
}

void TrendWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start();
}

void TrendWindow::closeEvent(QCloseEvent* event)
{
    pause();
    QWidget::closeEvent(event);
}

void TrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redrawNow();
}

QString TrendWindow::savePicture(const QString& path)
{
    redrawNow();
    // The picture says where it came from on its own: the chart's title while it is grabbed.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const bool empty = std::all_of(m_stores.begin(), m_stores.end(),
                                   [](const TrendStore& store) { return store.size() == 0; });
    const QString range =
        empty
            ? tr("无数据")
            : tr("%1 至 %2").arg(m_axisX->min().toString(format), m_axisX->max().toString(format));
    QStringList parts{tr("站号 %1").arg(stationsText())};
    if (!m_portText.isEmpty())
        parts << m_portText;
    parts << range;
    m_chart->setTitleFont(SongtiFont(kWindowFontPt));
    m_chart->setTitle(parts.join(QStringLiteral("  ")));
    m_chart->legend()->setVisible(true);
    const QPixmap picture = m_chartView->grab();
    m_chart->legend()->setVisible(!several());
    m_chart->setTitle({});
    return record::SaveFile(path,
                            [&picture](QIODevice& device) { return picture.save(&device, "PNG"); });
}

QString TrendWindow::saveData(const QString& path)
{
    std::vector<StationRun> runs;
    for (std::size_t s = 0; s < m_stations.size(); ++s)
        runs.push_back({m_stations[s], &m_stores[s]});
    return record::SaveFile(path, TrendCsv(runs));
}

std::optional<int> TrendWindow::namedStation() const
{
    // The name of a file of several stations' polls leaves the station out rather than name one.
    return several() ? std::nullopt : std::optional<int>(m_stations.front());
}

void TrendWindow::onSavePictureClicked()
{
    const QString path = AskSavePath(
        this, {tr("保存图片"), QStringLiteral("trend"), namedStation(), {tr("PNG 图片 (*.png)")}});
    if (path.isEmpty())
        return;
    if (const QString failure = savePicture(path); !failure.isEmpty())
        QMessageBox::warning(
            this, tr("保存图片"),
            tr("图片无法写入 %1：%2").arg(QDir::toNativeSeparators(path), failure));
}

void TrendWindow::onSaveDataClicked()
{
    const QString path = AskSavePath(
        this, {tr("保存数据"), QStringLiteral("trend"), namedStation(), {tr("CSV 文件 (*.csv)")}});
    if (path.isEmpty())
        return;
    if (const QString failure = saveData(path); !failure.isEmpty())
        QMessageBox::warning(
            this, tr("保存数据"),
            tr("数据无法写入 %1：%2").arg(QDir::toNativeSeparators(path), failure));
}

} // namespace vx16t
