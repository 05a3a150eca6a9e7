#pragma once
// "搜索总线上的模块": a window of its own that asks every station of a range, at the chosen rate
// or at every rate a module can run at, for its identifier, and lists every module that answers
// as it is found, with progress and a way to stop. Picking a row hands its station and rate to
// the main window. The search runs on a thread of its own over a line it opens itself; a port
// that the main window holds open is closed there first, and the window says so.

#include "autodetect/BusSearchEngine.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

namespace vx16t {

class BusSearchWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the search's line on the search thread; null with the reason in `error` when the
    // port cannot be opened.
    using LineOpener = std::function<std::unique_ptr<SearchLine>(QString* error)>;
    // What the main window's port panel holds when the search starts: the line's name as the
    // technician reads it ("COM1 9600 8N1"), the rate, and an opener for it. Empty opener: the
    // search cannot start, and `refusal` says why. `release` is set while the main window holds
    // the port open: it closes the port there, before the search opens it, and gives back false
    // when the technician keeps the port (a trend or a recording runs on it): no search then.
    struct Line {
        QString label;
        std::int32_t baud = 0;
        LineOpener opener;
        QString refusal;
        std::function<bool()> release;
        // A gateway (a network line) keeps its own rate, and its line's timing: "所有波特率" would
        // ask the same modules again, and no serial silence is kept between stations.
        bool ownRate = false;
        // The device the line is opened on, as the port map names it.
        QString device;
    };
    using LineSource = std::function<Line()>;

    explicit BusSearchWindow(LineSource source, QWidget* parent = nullptr);
    ~BusSearchWindow() override; // stops a search under way and waits for its thread
    BusSearchWindow(const BusSearchWindow&) = delete;
    BusSearchWindow& operator=(const BusSearchWindow&) = delete;

    // Starts a search over the stations typed (1-247 by default); false with a message in the
    // status line when it cannot start.
    bool start();
    void stop();
    bool running() const { return m_thread != nullptr; }

    QTableWidget* table() const { return m_table; }
    QString statusText() const;
    // What the search did to the main window's port, or will do when it starts.
    QString portNoteText() const;
    // What the last search found: modules that answered alone, and stations at which several
    // answered at once; and the device it searched.
    struct Tally {
        int modules = 0;
        int collisions = 0;
        // Two modules, or one station that several share.
        bool several() const { return modules + 2 * collisions > 1; }
    };
    Tally tally() const { return m_tally; }
    QString searchedDevice() const { return m_searchedDevice; }

signals:
    // A row was picked: the main window's target station and rate.
    void picked(int station, std::int32_t baud);
    // The search has ended, however it ended.
    void finished(vx16t::BusSearchEnd end);

protected:
    // Closing the window stops the search and waits for its thread.
    void closeEvent(QCloseEvent* event) override;

private:
    void joinThread();
    void showLine(const Line& line);
    void addFind(const BusSearchFind& find);
    void showProgress(const BusSearchProgress& progress);
    void onEnded(BusSearchEnd end, const QString& openError);
    void pickRow(int row);
    void setRunning(bool running);

    LineSource m_source;
    QLabel* m_line = nullptr;
    QLineEdit* m_stations = nullptr;
    QCheckBox* m_allRates = nullptr;
    QSpinBox* m_replyTimeout = nullptr; // ms; 0 is the search's own, by the rate
    QString m_estimate;                 // how long the search under way takes, said with progress
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_portNote = nullptr;
    QTableWidget* m_table = nullptr;

    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    Tally m_tally;
    QString m_searchedDevice;
    // "找到 n 个模块。", with the stations that several share.
    QString foundText() const;
};

} // namespace vx16t
