/*
 * Searches one serial or network line for stations that answer, and hands the finds on to the main
 * window or to a trend. start() checks the input, builds a plan and runs the search engine on a
 * worker thread; everything the engine reports returns to the window's thread as queued calls that
 * fill the table, the progress bar and the status. The threads share only a cancel flag, which
 * stop() sets and the engine is given to watch. The table is also the store of results: its cells
 * carry the raw numbers that picking a row or building a trend reads back. A search is over for
 * the window once the thread has been joined, on the engine's end message, on closing or on
 * destruction.
 */
#include "ui/BusSearchWindow.h"

#include "lang/text.h"
#include "protocol/decoder.h"
#include "protocol/registers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace vx16t {

namespace {

// Column indexes of the finds table, in the order of the header labels set in the constructor.
// kState has to stay the last one before the count, since the resizing loop stops at it and the
// stretched last section is meant for its long text.
enum Column { kStation, kRate, kIdentifier, kFirstTemperature, kState, kColumns };

// The state column's text. A late reply is mentioned for a Module answer only; any other answer
// keeps its own text even when a late reply was measured. Silent has no text and gives an empty
// string.
QString answerText(const BusSearchFind& find)
{
    if (find.lateReply && find.answer == SearchAnswer::Module)
        return BusSearchWindow::tr("正常（应答晚到：约 %1 ms，此后超时 %2 ms）")
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(*find.lateReply).count())
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(find.timeout).count());
    switch (find.answer) {
    case SearchAnswer::Module:
        return BusSearchWindow::tr("正常");
    case SearchAnswer::Collision:
        return BusSearchWindow::tr("冲突：一次接收中有两个发送者的数据");
    case SearchAnswer::Exception:
        return BusSearchWindow::tr("异常应答 %1").arg(HexNumber(find.exceptionCode, 2));
    case SearchAnswer::BadCrc:
        return BusSearchWindow::tr("应答校验错误（CRC 不对）");
    case SearchAnswer::Noise:
        return BusSearchWindow::tr("无法识别的数据（噪声或不完整的应答）");
    case SearchAnswer::Flood:
        return BusSearchWindow::tr("线路上数据不停");
    case SearchAnswer::WrongStation:
        return BusSearchWindow::tr("应答的站地址不对：回的是站 %1").arg(find.namedStation);
    case SearchAnswer::Silent:
        break;
    }
    return {};
}

QString temperatureText(const std::optional<std::int16_t>& tenths)
{
    // No value leaves the cell empty, while the kNoReading mark is shown as an open channel. The
    // mark has to be tested before formatting, or it would appear as a temperature.
    if (!tenths)
        return {};
    if (*tenths == kNoReading)
        return BusSearchWindow::tr("断线");
    return QString::fromStdString(OneDecimalText(*tenths));
}

} // namespace

// The cancel flag exists from the start, so that stop() has something to set before any search has
// run. The line source is asked once here, only to show the line; start() asks it again.
BusSearchWindow::BusSearchWindow(LineSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)),
      m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName("BusSearchWindow");
    setWindowTitle(tr("搜索总线上的模块"));

    m_line = new QLabel(this);
    m_line->setObjectName("searchLine");
    m_stations = new QLineEdit(QStringLiteral("1-247"), this);
    m_stations->setObjectName("searchStations");
    m_stations->setToolTip(tr("站地址 1~247，例如 1-247 或 1,5,17；站地址 0 不询问"));
    // Room for a whole range and a short list in the field's own font, so that a squeezed row
    // (larger text, a longer English caption beside it) does not cut the stations off.
    m_stations->setMinimumWidth(
        m_stations->fontMetrics().horizontalAdvance(QStringLiteral("1-247,5,17")) +
        m_stations->fontMetrics().averageCharWidth() * 2);
    m_allRates = new QCheckBox(tr("所有波特率"), this);
    m_allRates->setObjectName("searchAllRates");
    m_replyTimeout = new QSpinBox(this);
    m_replyTimeout->setObjectName("searchReplyTimeout");
    // 0 is the minimum, and a spin box shows its special text at the minimum, so 0 reads as
    // automatic. start() accordingly leaves the plan's timeout unset at 0.
    m_replyTimeout->setRange(0, 10'000);
    m_replyTimeout->setSingleStep(10);
    m_replyTimeout->setSuffix(QStringLiteral(" ms"));
    m_replyTimeout->setSpecialValueText(tr("自动"));
    m_replyTimeout->setToolTip(
        tr("每个站地址等待应答的时间。自动：按波特率，容许模块在请求后 %1 ms 内应答"
           "（9600 时约 %2 ms）。应答更慢的模块请加大。")
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(kSearchTurnaround).count())
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                     SearchReplyTimeout(9600, kSearchMargin))
                     .count()));
    m_start = new QPushButton(tr("开始"), this);
    m_start->setObjectName("searchStart");
    m_stop = new QPushButton(tr("停止"), this);
    m_stop->setObjectName("searchStop");
    m_toTrend = new QPushButton(tr("在实时曲线中显示"), this);
    m_toTrend->setObjectName("searchToTrend");
    m_toTrend->setToolTip(tr("把找到的模块（或选中的行）放进同一个实时曲线"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("searchProgress");
    m_status = new QLabel(this);
    m_status->setObjectName("searchStatus");
    m_portNote = new QLabel(this);
    m_portNote->setObjectName("searchPortNote");
    m_portNote->setWordWrap(true);
    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName("searchFinds");
    m_table->setHorizontalHeaderLabels(
        {tr("站地址"), tr("波特率"), QStringLiteral("ID"), QStringLiteral("CH1(℃)"), tr("状态")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int column = kStation; column < kState; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setToolTip(tr("双击一行：把它的站地址和波特率用于主窗口"));

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(tr("站地址:"), this));
    options->addWidget(m_stations);
    options->addWidget(m_allRates);
    options->addWidget(new QLabel(tr("应答超时:"), this));
    options->addWidget(m_replyTimeout);
    options->addStretch();
    options->addWidget(m_start);
    options->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_line);
    layout->addWidget(m_portNote);
    layout->addLayout(options);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_table);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_toTrend);
    layout->addLayout(actions);
    resize(560, 420);

    connect(m_start, &QPushButton::clicked, this, &BusSearchWindow::start);
    connect(m_stop, &QPushButton::clicked, this, &BusSearchWindow::stop);
    connect(m_toTrend, &QPushButton::clicked, this, &BusSearchWindow::showInTrendClicked);
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { pickRow(row); });
    setRunning(false);
    showLine(m_source());
}

// The cancel flag has to be set before the wait, or destruction would last as long as the rest of
// the search. Joining here keeps the worker from outliving the window.
BusSearchWindow::~BusSearchWindow()
{
    stop();
    joinThread();
}

// Waits for the worker and frees it; without a thread it does nothing, so closing the window and a
// later end message may both call it. It blocks the window's thread until the worker's function
// has returned, by which time the worker's line object is destroyed too. A null m_thread is what
// lets start() run again.
void BusSearchWindow::joinThread()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

// A set `release` means that the main window holds this port and has to let go of it first; the
// note announces that before the search begins, and is cleared otherwise.
void BusSearchWindow::showLine(const Line& line)
{
    m_line->setText(line.label);
    m_portNote->setText(
        line.release ? tr("主窗口正在使用此串口：开始搜索时，主窗口将关闭它，搜索独占该串口。")
                     : QString());
}

QString BusSearchWindow::statusText() const
{
    return m_status->text();
}

QString BusSearchWindow::portNoteText() const
{
    return m_portNote->text();
}

void BusSearchWindow::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    m_stations->setEnabled(!running);
    m_allRates->setEnabled(!running);
    m_replyTimeout->setEnabled(!running);
    // The search has the port while it runs.
    m_toTrend->setEnabled(!running);
}

// Starts a search, or returns false with the reason in the status line; while a thread exists it
// returns false and changes nothing. The order of the checks matters: the main window is asked to
// release the port only after the opener and the station list have proved usable, so that a typing
// error does not cost it its connection.
bool BusSearchWindow::start()
{
    if (m_thread)
        return false;
    // Asked afresh at each start, because the port or its settings may have changed since the line
    // was last shown.
    const Line line = m_source();
    showLine(line);
    if (!line.opener) {
        m_status->setText(line.refusal);
        return false;
    }
    const auto stations = ParseStationList(m_stations->text().toStdString());
    if (!stations) {
        m_status->setText(tr("站地址应为 1~247 之间的数或范围，例如 1-247 或 1,5,17。"));
        return false;
    }
    // One opener of a device at a time: the main window lets go of it for the search, unless
    // the technician keeps it for what runs on it.
    if (line.release && !line.release()) {
        m_status->setText(tr("未开始搜索：主窗口继续使用 %1。").arg(line.label));
        return false;
    }
    BusSearchPlan plan;
    plan.stations = *stations;
    // All the module rates are tried only where the rate can be set from here. A line with its own
    // rate is searched once, at the rate it reports, whatever the check box says.
    plan.bauds = m_allRates->isChecked() && !line.ownRate ? ModuleRates()
                                                          : std::vector<std::int32_t>{line.baud};
    if (m_replyTimeout->value() > 0)
        plan.timeout = std::chrono::milliseconds(m_replyTimeout->value());
    plan.carrier = line.ownRate ? Carrier::Network : Carrier::SerialLine;
    // The estimate adds up one pass over the stations for each rate, using the timeout the user
    // set or else the automatic one for that rate, since a slower rate needs more time per
    // station.
    std::chrono::microseconds most{0};
    for (const std::int32_t baud : plan.bauds)
        most += SearchDuration(plan.stations.size(), baud,
                               plan.timeout.value_or(SearchReplyTimeout(baud, plan.margin)),
                               plan.carrier);
    const double seconds = double(most.count()) / 1e6;
    // One decimal below ten seconds, none from there on: 7.53 is shown as 7.5, and 42.6 as 43.
    m_estimate = tr("全部约 %1 秒").arg(seconds, 0, 'f', seconds < 10 ? 1 : 0);

    m_table->setRowCount(0);
    m_tally = {};
    m_searchedDevice = line.device;
    // One step for each station at each rate: 10 stations at 3 rates make 30 steps.
    m_progress->setRange(0, static_cast<int>(plan.stations.size() * plan.bauds.size()));
    m_progress->setValue(0);
    m_status->setText(tr("正在打开 %1 ...").arg(line.label));
    // A new flag for each run, since the previous one may still be true from a stop(). The
    // worker's lambda is given its own shared pointer to it, so the flag lives as long as the
    // worker needs it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    setRunning(true);
    if (m_allRates->isChecked() && line.ownRate)
        m_portNote->setText(tr("%1 是网络端口，线路设置由网关决定：只搜索一次。").arg(line.label));
    // Set after the network note, so it replaces that one when both apply: that the port must be
    // reopened in the main window is what remains to be done after the search.
    if (line.release) {
        m_portNote->setText(
            tr("主窗口已关闭 %1，供搜索使用。搜索结束后，请在主窗口中重新打开串口。")
                .arg(line.label));
    }

    // The thread owns the line and the engine; results come back as queued calls.
    const auto cancel = m_cancel;
    QPointer<BusSearchWindow> self(this);
    // The opener runs on the worker too, so a slow open does not freeze the window. The lambda is
    // mutable because the plan is moved out of it into the engine.
    m_thread = QThread::create([self, cancel, plan, opener = line.opener]() mutable {
        QString error;
        const std::unique_ptr<SearchLine> searchLine = opener(&error);
        // Queued calls run on the window's thread in the order they were posted, so the finds are
        // in the table before the end message arrives. The worker does not wait for them, which
        // lets the window's thread block in joinThread() without a deadlock.
        const auto post = [self](auto call) {
            QMetaObject::invokeMethod(self, std::move(call), Qt::QueuedConnection);
        };
        if (!searchLine) {
            post([self, error] {
                if (self)
                    self->onEnded(BusSearchEnd::PortLost, error);
            });
            return;
        }
        BusSearch search(*searchLine, std::move(plan));
        // The find is copied into the posted call, because the reference belongs to the engine's
        // callback and the call runs later.
        search.onFind([&](const BusSearchFind& find) {
            post([self, find] {
                if (self)
                    self->addFind(find);
            });
        });
        search.onProgress([&](const BusSearchProgress& p) {
            post([self, p] {
                if (self)
                    self->showProgress(p);
            });
        });
        const BusSearchEnd end = search.run(*cancel);
        post([self, end] {
            if (self)
                self->onEnded(end, {});
        });
    });
    m_thread->start();
    return true;
}

// Only sets the flag and returns at once. The buttons stay in their running state until onEnded()
// or closeEvent() has joined the thread.
void BusSearchWindow::stop()
{
    if (m_cancel)
        *m_cancel = true;
}

void BusSearchWindow::addFind(const BusSearchFind& find)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const auto cell = [&](Column column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        m_table->setItem(row, column, item);
        return item;
    };
    // The raw number goes into the user role beside the shown text, so that pickRow() and
    // trendPick() need not parse or depend on translated text. The rate and state cells do the
    // same.
    cell(kStation, QString::number(find.station))->setData(Qt::UserRole, find.station);
    cell(kRate, QString::number(find.baud))->setData(Qt::UserRole, find.baud);
    cell(kIdentifier,
         find.answer == SearchAnswer::Module ? QString::number(find.identifier) : QString());
    cell(kFirstTemperature, temperatureText(find.firstTemperature));
    QTableWidgetItem* state = cell(kState, answerText(find));
    state->setData(Qt::UserRole, static_cast<int>(find.answer));
    state->setToolTip(state->text());
    // Only modules and collisions are counted; rows with noise, bad checksums or exceptions appear
    // in the table but not in the summary.
    if (find.answer == SearchAnswer::Module)
        ++m_tally.modules;
    else if (find.answer == SearchAnswer::Collision)
        ++m_tally.collisions;
}

QString BusSearchWindow::foundText() const
{
    QString text = tr("找到 %n 个模块", nullptr, m_tally.modules);
    if (m_tally.collisions > 0)
        text += tr("，另有 %n 个站地址上有多个模块同时应答", nullptr, m_tally.collisions);
    return text + tr("。");
}

// `done` counts finished steps, so the one being asked is done + 1: with 4 of 247 finished the
// text reads 5/247. A report with station 0 names no station; it moves the bar and leaves the
// status text alone.
void BusSearchWindow::showProgress(const BusSearchProgress& progress)
{
    m_progress->setValue(progress.done);
    if (progress.station != 0)
        m_status->setText(tr("正在询问 站地址 %1，波特率 %2 (%3/%4，%5)")
                              .arg(progress.station)
                              .arg(progress.baud)
                              .arg(progress.done + 1)
                              .arg(progress.planned)
                              .arg(m_estimate));
}

// Joining comes first, so that the worker has let go of the line and start() is possible again by
// the time `finished` is emitted. PortLost stands for two cases: with an error text the line never
// opened and no count is shown, without one it was lost during the search and the finds so far are
// summed up.
void BusSearchWindow::onEnded(BusSearchEnd end, const QString& openError)
{
    joinThread();
    setRunning(false);
    const QString found = foundText();
    switch (end) {
    case BusSearchEnd::Finished:
        m_status->setText(tr("搜索完成，") + found);
        break;
    case BusSearchEnd::Cancelled:
        m_status->setText(tr("搜索已停止，") + found);
        break;
    case BusSearchEnd::PortLost:
        m_status->setText(openError.isEmpty() ? tr("串口已断开，搜索中止。") + found
                                              : tr("无法打开串口：%1").arg(openError));
        break;
    }
    emit finished(end);
}

// Offers a row's station and rate to the main window. An exception reply is accepted like a normal
// one, since a station did answer at that address; a collision is refused with advice of its own,
// and the remaining answers with their state text.
void BusSearchWindow::pickRow(int row)
{
    const QTableWidgetItem* station = m_table->item(row, kStation);
    const QTableWidgetItem* rate = m_table->item(row, kRate);
    const QTableWidgetItem* state = m_table->item(row, kState);
    if (!station || !rate || !state)
        return;
    const auto answer = static_cast<SearchAnswer>(state->data(Qt::UserRole).toInt());
    if (answer == SearchAnswer::Collision) {
        m_status->setText(
            tr("站地址 %1 "
               "上有多个模块同时应答，不能用于主窗口：请只接一个模块，改好它的站地址后再搜索。")
                .arg(station->data(Qt::UserRole).toInt()));
        return;
    }
    if (answer != SearchAnswer::Module && answer != SearchAnswer::Exception) {
        // Bytes that named no module there: nothing for the main window to talk to.
        m_status->setText(tr("站地址 %1 没有可用的应答（%2），不能用于主窗口。")
                              .arg(station->data(Qt::UserRole).toInt())
                              .arg(state->text()));
        return;
    }
    const int stationNumber = station->data(Qt::UserRole).toInt();
    const int baud = rate->data(Qt::UserRole).toInt();
    m_status->setText(tr("已把站地址 %1、波特率 %2 用于主窗口。").arg(stationNumber).arg(baud));
    emit picked(stationNumber, baud);
}

// Collects the stations and the rate for a trend from the selected rows, or from the whole table
// when nothing is selected. A selection holding only unusable rows does not fall back to the whole
// table. A pick without stations means refusal, with the reason already in the status line.
BusSearchWindow::TrendPick BusSearchWindow::trendPick()
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty()) {
        for (int row = 0; row < m_table->rowCount(); ++row)
            rows.push_back(row);
    }
    // The selection model's order need not be the table's; sorting makes the trend's stations
    // follow the order in which they were found.
    std::sort(rows.begin(), rows.end());
    TrendPick pick;
    std::vector<std::int32_t> rates;
    for (const int row : rows) {
        const auto answer =
            static_cast<SearchAnswer>(m_table->item(row, kState)->data(Qt::UserRole).toInt());
        if (answer != SearchAnswer::Module && answer != SearchAnswer::Exception)
            continue;
        const auto station =
            static_cast<std::uint8_t>(m_table->item(row, kStation)->data(Qt::UserRole).toInt());
        const std::int32_t baud = m_table->item(row, kRate)->data(Qt::UserRole).toInt();
        // Rates and stations are both kept without duplicates. Station 5 found at 9600 and again
        // at 19200 gives one station but two rates, and is therefore refused below.
        if (std::find(rates.begin(), rates.end(), baud) == rates.end())
            rates.push_back(baud);
        if (std::find(pick.stations.begin(), pick.stations.end(), station) == pick.stations.end())
            pick.stations.push_back(station);
        // Overwritten by each usable row, which does no harm: a pick is returned only when all of
        // them share one rate.
        pick.baud = baud;
    }
    if (pick.stations.empty()) {
        m_status->setText(tr("没有可放进实时曲线的模块：请先搜索，或选中找到模块的行。"));
        return {};
    }
    if (rates.size() > 1) {
        // One line runs at one rate: the modules of a trend must share it.
        m_status->setText(tr("所选模块的波特率不同：实时曲线只能在一个波特率上运行，"
                             "请只选中同一波特率的行。"));
        return {};
    }
    return pick;
}

// Emits the pick for a trend; false means that trendPick() refused and has already told the user
// why.
bool BusSearchWindow::showInTrendClicked()
{
    const TrendPick pick = trendPick();
    if (pick.stations.empty())
        return false;
    emit showInTrend(pick.stations, pick.baud);
    return true;
}

// Closing ends a running search and waits for its thread. Calls the worker had already posted are
// still queued at that point: if the window lives on, late finds are added and onEnded() then
// runs, finds no thread left to join, renews the status with the final count and emits `finished`.
void BusSearchWindow::closeEvent(QCloseEvent* event)
{
    if (m_thread) {
        stop();
        joinThread(); // the request under way ends; no further one starts
        setRunning(false);
        m_status->setText(tr("搜索已停止，") + foundText());
    }
    QWidget::closeEvent(event);
}

} // namespace vx16t
