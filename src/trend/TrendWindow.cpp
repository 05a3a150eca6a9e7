#include "trend/TrendWindow.h"

#include "lang/language.h"
#include "lang/replyfault.h"
#include "protocol/modbus.h"
#include "record/savedialog.h"
#include "record/savefile.h"
#include "report/fonts.h"
#include "trend/TrendCsv.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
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
// Columns of the statistics table.
enum StatsColumn { kCurrent, kMin, kMax, kMean, kStatsColumns };
// The least time the chart spans: the first few polls of a run do not stretch over its width.
constexpr std::int64_t kMinViewMs = 10'000;
constexpr int kFallbackPlotWidth = 600;
constexpr int kTableRowHeight = 26;

// The line of one channel over a down-sampled view: each column's min and max (one point when
// they agree), a NaN point after a column where a gap lies, which Qt Charts leaves undrawn. A
// stretch of a single point between gaps is drawn as a short dash, one column wide, so that it
// shows.
QList<QPointF> LineOf(const DownSampled& d, int channel)
{
    QList<QPointF> points;
    points.reserve(2 * d.width + 2);
    const double columnMs = static_cast<double>(d.toMs - d.fromMs) / d.width;
    qsizetype runStart = 0;
    auto closeRun = [&] {
        if (points.size() - runStart == 1) {
            const QPointF only = points.back();
            points.back() = QPointF(only.x() - columnMs / 2, only.y());
            points << QPointF(only.x() + columnMs / 2, only.y());
        }
    };
    for (int x = 0; x < d.width; ++x) {
        const ColumnSample& s = d.at(channel, x);
        const double mid = static_cast<double>(d.fromMs) + columnMs * (x + 0.5);
        if (s.hasValue) {
            points << QPointF(mid, s.minTenths / 10.0);
            if (s.maxTenths != s.minTenths)
                points << QPointF(mid, s.maxTenths / 10.0);
        }
        if (s.hasGap && points.size() > runStart) {
            closeRun();
            points << QPointF(mid, std::numeric_limits<double>::quiet_NaN());
            runStart = points.size();
        }
    }
    closeRun();
    return points;
}

} // namespace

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
    : QWidget(parent, Qt::Window), m_source(source), m_store(capacity)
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
    m_axisY->setTitleText(tr("温度 (°C)"));
    m_axisY->setTitleFont(SongtiFont(kWindowFontPt));
    m_axisY->setLabelsFont(SongtiFont(kTickLabelPt));
    m_axisY->setLabelsColor(QColor(kTickLabelColour));
    m_axisY->setLabelFormat("%.1f");
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    for (int c = 0; c < reg::kChannels; ++c) {
        auto* series = new QLineSeries;
        series->setName(QStringLiteral("CH%1").arg(c + 1));
        QPen pen(kChannelColours[static_cast<std::size_t>(c)]);
        pen.setWidthF(1.5);
        series->setPen(pen);
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
        m_series[static_cast<std::size_t>(c)] = series;
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            connect(marker, &QLegendMarker::clicked, this, [this, c] { toggleChannel(c); });
    }
    m_chartView = new QChartView(m_chart, this);
    m_chartView->setObjectName("chart");
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(400, 300);

    m_table = new QTableWidget(reg::kChannels, kStatsColumns, this);
    m_table->setObjectName("tblStats");
    m_table->setHorizontalHeaderLabels({tr("当前"), tr("最小"), tr("最大"), tr("平均")});
    QStringList rows;
    for (int c = 1; c <= reg::kChannels; ++c)
        rows << QStringLiteral("CH%1").arg(c);
    m_table->setVerticalHeaderLabels(rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    for (int r = 0; r < reg::kChannels; ++r) {
        for (int col = 0; col < kStatsColumns; ++col) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, col, item);
        }
        QPixmap swatch(10, 10);
        swatch.fill(kChannelColours[static_cast<std::size_t>(r)]);
        m_table->verticalHeaderItem(r)->setIcon(QIcon(swatch));
    }
    m_counts = new QLabel(this);
    m_counts->setObjectName("labCounts");
    m_counts->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(tr("各通道 (°C)"), this));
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
    // The read is on the line: it waits on the module now, not on the window.
    connect(&m_source, &TrendSource::pollWritten, this, [this] {
        if (m_redrawDue)
            redrawNow();
    });
    connect(&m_source, &TrendSource::stopped, this, &TrendWindow::onStopped);
    connect(m_pause, &QPushButton::clicked, this, &TrendWindow::onPauseClicked);
    connect(m_savePicture, &QPushButton::clicked, this, &TrendWindow::onSavePictureClicked);
    connect(m_saveData, &QPushButton::clicked, this, &TrendWindow::onSaveDataClicked);
    connect(m_interval, &QComboBox::currentIndexChanged, this, &TrendWindow::onIntervalChanged);
    connect(m_span, &QComboBox::currentIndexChanged, this, &TrendWindow::redrawNow);

    setStation(m_station);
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
    m_station = station;
    setWindowTitle(tr("实时曲线 - 站号 %1").arg(station));
}

void TrendWindow::start()
{
    // Whatever stopped the polling before (a pause, the port closed or lost, the window closed),
    // the line does not join what it did not see.
    m_store.markBreak();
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
    m_source.requestPoll();
}

void TrendWindow::onPollResult(const PollResult& result)
{
    m_pending = false;
    m_store.append(result);
    // A drawing held for this reply waits for the next read only when that read follows at once.
    if (m_redrawDue && !(isPolling() && interval() == 0ms))
        redrawNow();
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start();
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
    m_pause->setText(isPolling()                  ? tr("暂停")
                     : m_store.counts().polls > 0 ? tr("继续")
                                                  : tr("开始"));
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
    for (int c = 0; c < reg::kChannels; ++c) {
        const ChannelStats& st = m_store.stats(c);
        const bool read = st.readings > 0;
        const QString none = QStringLiteral("—");
        QTableWidgetItem* current = m_table->item(c, kCurrent);
        current->setText(st.current == ChannelState::Value ? ValueText(st.currentTenths)
                                                           : StateText(st.current));
        current->setForeground(st.current == ChannelState::Value || st.current == ChannelState::None
                                   ? palette().color(QPalette::Text)
                                   : QColor(0xc0, 0, 0));
        m_table->item(c, kMin)->setText(read ? ValueText(st.minTenths) : none);
        m_table->item(c, kMax)->setText(read ? ValueText(st.maxTenths) : none);
        m_table->item(c, kMean)->setText(read ? ValueText(*st.meanTenths()) : none);
    }
}

void TrendWindow::updateCounts()
{
    const TrendCounts& n = m_store.counts();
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
    if (m_store.dropped() > 0)
        text += tr("\n曲线与数据只保留最近 %1 次").arg(m_store.size());
    m_counts->setText(text);
}

void TrendWindow::updateChart()
{
    if (m_store.size() == 0) {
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
        return;
    }
    const std::int64_t last = m_store.at(m_store.size() - 1).timeMs;
    const auto span = kSpans[static_cast<std::size_t>(std::max(m_span->currentIndex(), 0))].span;
    const std::int64_t start = span > 0ms ? last - span.count() : m_store.at(0).timeMs;
    const TimeAxis time =
        RoundTimeAxis(start, std::max(last, start + kMinViewMs),
                      std::int64_t{QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc()} * 1000);
    const std::int64_t from = time.fromMs;
    const std::int64_t to = time.toMs;
    const int width = m_chart->plotArea().width() >= 1
                          ? static_cast<int>(m_chart->plotArea().width())
                          : kFallbackPlotWidth;
    const DownSampled d = m_store.downSample(from, to, width);

    std::array<QList<QPointF>, reg::kChannels> lines;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (int c = 0; c < reg::kChannels; ++c) {
        lines[static_cast<std::size_t>(c)] = LineOf(d, c);
        if (!m_series[static_cast<std::size_t>(c)]->isVisible())
            continue;
        for (int x = 0; x < d.width; ++x) {
            const ColumnSample& s = d.at(c, x);
            if (s.hasValue) {
                low = std::min(low, s.minTenths / 10.0);
                high = std::max(high, s.maxTenths / 10.0);
            }
        }
    }
    if (!std::isfinite(low)) {
        low = 0;
        high = 100;
    }
    // Qt Charts works out every series' geometry again on each change of an axis: the axes
    // change while the series are empty, so that each line is laid out once, by its replace().
    for (QLineSeries* series : m_series)
        series->clear();
    // A margin of a twentieth of the range, at least half a degree, so that a flat line does
    // not sit on the frame; then round numbers for the ticks.
    const double margin = std::max((high - low) / 20, 0.5);
    m_axisY->setRange(low - margin, high + margin);
    m_axisY->applyNiceNumbers();
    m_axisX->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    m_axisX->setTickCount(time.ticks);
    m_axisX->setFormat(time.format);
    for (std::size_t c = 0; c < m_series.size(); ++c)
        m_series[c]->replace(lines[c]);
}

void TrendWindow::redrawNow()
{
    m_redrawTimer.stop();
    m_redrawDue = false;
    updateChart();
    updateTable();
    updateCounts();
    updateState();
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
    const QString range =
        m_store.size() == 0
            ? tr("无数据")
            : tr("%1 至 %2").arg(m_axisX->min().toString(format), m_axisX->max().toString(format));
    QStringList parts{tr("站号 %1").arg(m_station)};
    if (!m_portText.isEmpty())
        parts << m_portText;
    parts << range;
    m_chart->setTitleFont(SongtiFont(kWindowFontPt));
    m_chart->setTitle(parts.join(QStringLiteral("  ")));
    const QPixmap picture = m_chartView->grab();
    m_chart->setTitle({});
    return record::SaveFile(path,
                            [&picture](QIODevice& device) { return picture.save(&device, "PNG"); });
}

QString TrendWindow::saveData(const QString& path)
{
    return record::SaveFile(path, TrendCsv(m_store, m_station));
}

void TrendWindow::onSavePictureClicked()
{
    const QString path = AskSavePath(
        this, {tr("保存图片"), QStringLiteral("trend"), m_station, {tr("PNG 图片 (*.png)")}});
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
        this, {tr("保存数据"), QStringLiteral("trend"), m_station, {tr("CSV 文件 (*.csv)")}});
    if (path.isEmpty())
        return;
    if (const QString failure = saveData(path); !failure.isEmpty())
        QMessageBox::warning(
            this, tr("保存数据"),
            tr("数据无法写入 %1：%2").arg(QDir::toNativeSeparators(path), failure));
}

} // namespace vx16t
