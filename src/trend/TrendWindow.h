#pragma once
// The live trend of the eight temperatures: a window of its own that polls a TrendSource on an
// interval of the user's choice, draws each channel as a line (an open channel, a poll without a
// reading, or a pause in the polling is a gap), and keeps per-channel statistics and the run's
// counts. The run can be saved as a PNG of the chart or as CSV.

#include "trend/TrendSource.h"
#include "trend/TrendStore.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QValueAxis;

namespace vx16t {

// The time axis of a view: its range widened to whole steps of a round length (1 s, 2 s, 5 s,
// ... 1 h, ... 1 day) in local time, at most kMaxTimeSteps of them, so that each tick falls on a
// round time; and the labels' format.
struct TimeAxis {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    std::int64_t stepMs = 0;
    int ticks = 0; // tick marks, both ends included
    QString format;
};
inline constexpr int kMaxTimeSteps = 8;
// `utcOffsetMs` is local time minus UTC.
TimeAxis RoundTimeAxis(std::int64_t fromMs, std::int64_t toMs, std::int64_t utcOffsetMs);

class TrendWindow : public QWidget {
    Q_OBJECT
public:
    // The poll intervals offered, in the list's order; 0 stands for "as fast as the line
    // allows": the next poll as soon as the previous one's result is in.
    struct IntervalChoice {
        const char* text;
        std::chrono::milliseconds interval;
    };
    static const std::array<IntervalChoice, 10> kIntervals;
    static constexpr int kDefaultInterval = 4; // 1 s
    // How much of the run the chart shows, newest at the right; 0 shows all of it.
    struct SpanChoice {
        const char* text;
        std::chrono::milliseconds span;
    };
    static const std::array<SpanChoice, 5> kSpans;
    // Results come in faster than anyone reads a chart: the chart and table follow at most
    // every 100 ms.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    // The source must outlive the window. Polling starts with start().
    explicit TrendWindow(TrendSource& source, QWidget* parent = nullptr,
                         std::size_t capacity = TrendStore::kDefaultCapacity);
    ~TrendWindow() override;

    // Starts (or resumes) polling: the first poll at once.
    void start();
    void pause();
    bool isPaused() const { return m_paused; }
    bool isPolling() const { return !m_paused && !m_stopped; }

    void setIntervalIndex(int index);
    int intervalIndex() const;
    void setSpanIndex(int index);

    // The station the source polls, for the CSV's station column, the title and the names the
    // save dialogs suggest.
    void setStation(int station);
    // The port and line it polls ("COM1 (/dev/ttyUSB0), 9600 8N1"), for the saved picture's title.
    void setPortText(const QString& port) { m_portText = port; }

    const TrendStore& store() const { return m_store; }

    // The chart as a PNG at `path`, titled with the station, the port and the time range shown,
    // saved the tool's one way (savefile.h): an empty text when written, else the refusal or what
    // failed.
    QString savePicture(const QString& path);
    // The run as CSV at `path` in the recording's columns (see TrendCsv.h), written whole or
    // not at all; an empty text when written, else the refusal or what failed.
    QString saveData(const QString& path);

    // Brings the chart, the table and the counts up to date now instead of at the next redraw.
    void redrawNow();

    // The text a channel's cell shows for a value, or for a state without one.
    static QString ValueText(double tenths);
    static QString StateText(ChannelState state);

signals:
    // Polling started, or stopped (paused, the port closed or lost, the window closed).
    void pollingChanged(bool polling);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A closed window polls no more; it shows its run again when opened, paused.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onPollTimer();
    void onPollResult(const PollResult& result);
    void onStopped(TrendStopReason reason);
    void onPauseClicked();
    void onSavePictureClicked();
    void onSaveDataClicked();
    void onIntervalChanged();
    void toggleChannel(int channel);
    void armTimer();
    void updateState();
    void updateTable();
    void updateCounts();
    void updateChart();
    std::chrono::milliseconds interval() const;

    TrendSource& m_source;
    TrendStore m_store;
    QTimer m_pollTimer;
    QTimer m_redrawTimer;
    bool m_pending = false;
    bool m_due = false;       // a tick came while a read was pending
    bool m_redrawDue = false; // the redraw timer came while a read was on the line
    bool m_paused = true;
    bool m_stopped = false;
    bool m_toldPolling = false; // what pollingChanged said last
    TrendStopReason m_stopReason = TrendStopReason::PortClosed;
    int m_station = 1;
    QString m_portText;

    QComboBox* m_interval = nullptr;
    QComboBox* m_span = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_savePicture = nullptr;
    QPushButton* m_saveData = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_counts = nullptr;
    QChart* m_chart = nullptr;
    QChartView* m_chartView = nullptr;
    QDateTimeAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    std::array<QLineSeries*, reg::kChannels> m_series{};
    QTableWidget* m_table = nullptr;
};

} // namespace vx16t
