#pragma once
// The live trend and its recording, opened from the main window's menus: the trend window polls
// the eight temperatures of the station in the window's station field over the window's own line
// (its LineQueue), between the window's own requests; the recording writes every poll of it to a
// CSV file. Starting a recording starts the trend when it is not polling; closing the trend
// window ends the recording, and so does the end of the polling (the port closed, lost or taken
// by the bus search), told once with the file and its rows. A pause keeps the recording open.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vx16t {

class frmMain;
class LinePollSource;
class TrendRecorder;
class TrendWindow;

class frmMainTrend : public QObject {
    Q_OBJECT
public:
    explicit frmMainTrend(frmMain& window);
    ~frmMainTrend() override;

    // Shows the trend window (made at the first call) for the station in the station field and
    // starts it polling unless the port is closed; false, with a message, when the field holds no
    // station. A trend of several stations that is on screen is brought forward as it is.
    bool showTrend();
    // Shows one trend of several modules on the window's line (from the bus search): the station
    // field takes the first, a closed port is opened at the modules' rate, and the trend polls
    // every station each round. False, with the window's or a message of its own, when the port
    // cannot be had at that rate.
    bool showTrendOf(const std::vector<std::uint8_t>& stations, std::int32_t baud);
    // Starts a recording into `path`, and the trend with it; an empty text when recording, else
    // what kept it from starting (also shown to the technician).
    QString startRecording(const QString& path);
    void stopRecording();
    bool isRecording() const;
    QString recordingPath() const;
    // The trend polls the port now (started and neither paused nor stopped).
    bool isPolling() const;

    TrendWindow* trendWindow() const { return m_trend.get(); }
    TrendRecorder* recorder() const { return m_recorder.get(); }

signals:
    void recordingChanged(bool recording);
    void pollingChanged(bool polling);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint8_t> station();
    void ensureTrend();
    void warn(const QString& text);

    frmMain& m_window;
    // Declared in this order so that the window (which withdraws its pending poll when it goes)
    // and the recorder go before the source.
    std::unique_ptr<LinePollSource> m_source;
    std::unique_ptr<TrendRecorder> m_recorder;
    std::unique_ptr<TrendWindow> m_trend;
};

} // namespace vx16t
