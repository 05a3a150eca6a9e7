#pragma once
// The live trend of the eight temperatures of one station or of several on one line: a window of
// its own that polls a TrendSource on an interval of the user's choice, each round asking every
// station once, one after another; draws each station's channels as lines (an open channel, a
// poll without a reading, or a pause in the polling is a gap, and a station that does not answer
// is a gap in its own lines only), and keeps per-channel statistics and each station's counts.
// The run can be saved as a PNG of the chart or as CSV.

#include "trend/TrendSource.h"
#include "trend/TrendStore.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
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

// How long after a redraw the next one comes, between TrendWindow::kRedrawInterval and
// kSlowestRedraw: long enough that drawing (the chart, the table and the painting, `drawing` each
// time) keeps a small share of the time, and holding the line's replies up a smaller one still.
std::chrono::milliseconds RedrawPause(std::chrono::nanoseconds drawing,
                                      std::chrono::nanoseconds repliesHeldUp);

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
    // every 100 ms, and less often when drawing them takes long (many lines on a slow machine),
    // or holds up the replies of a fast line; but at least once a second.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};
    static constexpr std::chrono::milliseconds kSlowestRedraw{1000};
    // A chart whose lines were brought up to date as a read was written is painted as the next
    // read is written, or after this long when no read follows.
    static constexpr std::chrono::milliseconds kLongestHeldPaint{100};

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
    // The stations polled, in the order each round asks them (one at least; 0..247). A list that
    // differs from the present one in more than one station's number starts a new run, paused:
    // its lines, statistics and counts are the new stations'.
    void setStations(const std::vector<std::uint8_t>& stations);
    const std::vector<std::uint8_t>& stations() const { return m_stations; }
    // The port and line it polls ("COM1 (/dev/ttyUSB0), 9600 8N1"), for the saved picture's title.
    void setPortText(const QString& port) { m_portText = port; }

    // The run of the `index`th station of stations().
    const TrendStore& store(std::size_t index = 0) const { return m_stores.at(index); }

    // Which stations and channels are drawn (a trend of several stations): a station's channel
    // is drawn when both are picked. All are at first.
    void pickStation(std::size_t index, bool drawn);
    void pickChannel(int channel, bool drawn);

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
    void askNext();
    void onPollResult(const PollResult& result);
    void buildRun();
    void applyPicks();
    bool several() const { return m_stations.size() > 1; }
    QString stationsText() const;
    std::optional<int> namedStation() const;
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
    enum class PaintHeld : std::uint8_t { No, UntilNextWrite };
    void redraw(PaintHeld held);
    void releasePaint();
    std::chrono::milliseconds interval() const;

    TrendSource& m_source;
    std::size_t m_capacity;
    std::vector<std::uint8_t> m_stations{1};
    std::vector<TrendStore> m_stores; // one per station, in m_stations' order
    std::size_t m_roundNext = 0;      // the station of the round under way asked last
    bool m_inRequest = false;         // within the source's requestPoll()
    QTimer m_pollTimer;
    QTimer m_redrawTimer;
    QTimer m_heldPaintTimer; // runs while the chart's painting is held
    // From the latest read's writing to its result; whether the window drew meanwhile.
    QElapsedTimer m_sinceWrite;
    bool m_drawnAtWrite = false;
    std::uint64_t m_paintsAtWrite = 0;
    std::optional<std::chrono::nanoseconds> m_answerTime; // the line's own, nothing drawn
    std::chrono::nanoseconds m_repliesHeldUp{0};          // by the drawing since the last redraw
    bool m_pending = false;
    bool m_due = false;       // a tick came while a read was pending
    bool m_redrawDue = false; // the redraw timer came while a read was on the line
    bool m_paused = true;
    bool m_stopped = false;
    bool m_toldPolling = false; // what pollingChanged said last
    TrendStopReason m_stopReason = TrendStopReason::PortClosed;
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
    // What the axes were set to last: the value range before its round numbers, the time range.
    struct AxesShown {
        double low = 0;
        double high = 0;
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        int ticks = 0;
        QString format;
        bool operator==(const AxesShown&) const = default;
    };
    std::optional<AxesShown> m_axesShown;
    // Station-major: station s's channel c is m_series[s * kChannels + c].
    std::vector<QLineSeries*> m_series;
    QTableWidget* m_table = nullptr;
    QWidget* m_picks = nullptr; // the station and channel check boxes of a trend of several
    std::vector<QCheckBox*> m_stationPicks;
    std::array<QCheckBox*, reg::kChannels> m_channelPicks{};
};

} // namespace vx16t
