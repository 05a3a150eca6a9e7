#pragma once
// The scan's progress in a small window of its own over the main window: the port and rate being
// tried, the attempts done of those planned with an estimate of the time left, and "停止". It shows
// while a scan runs and hides at its end; closing it stops the scan as "停止" does.

#include "autodetect/cAutoComm.h"

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vx16t {

class ScanProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScanProgressWindow(QWidget* parent);

    void showProgress(const cAutoComm::Progress& progress);
    // Shows the window over the middle of `over`, above the monitor, without taking the focus
    // from it.
    void showOver(const QWidget& over);

    QString attemptText() const;
    QString timeLeftText() const;
    // The time the attempts not yet done take at the pace of those done in `elapsed`: "还需约 12
    // 秒"; empty before the first attempt is done or after the last.
    static QString TimeLeftText(std::chrono::milliseconds elapsed, int done, int planned);
    QPushButton* stopButton() const { return m_stop; }

signals:
    // "停止" was clicked, or the window closed by its title bar or Esc.
    void stopRequested();

protected:
    void reject() override;

private:
    QLabel* m_attempt = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_timeLeft = nullptr;
    QElapsedTimer m_sinceStart; // from the scan's first attempt
    QPushButton* m_stop = nullptr;
};

} // namespace vx16t
