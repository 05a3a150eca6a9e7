#pragma once
// "工具 → 调试向导...": new modules connected one at a time at the factory settings (the main
// window's station and line settings) each get the profile and the next free station. Every
// module is a row (time, random ID, station, rate, profile, result, what failed), appended to the
// CSV log as it comes; the window asks for the next module, can be cancelled between modules,
// and saves the report of the whole line at the end. The window has the line to itself and the
// line work runs on a thread of its own.

#include "profile/CommissionRun.h"
#include "ui/LinkRunner.h"
#include "ui/ProfileWindow.h"

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vx16t {

class CommissionWindow : public QDialog {
    Q_OBJECT
public:
    // `wanted` is the profile read from `profilePath`.
    CommissionWindow(ProfileWindow::Target factory, QString profilePath, profile::Settings wanted,
                     QWidget* parent);
    ~CommissionWindow() override;

    void setLookInterval(std::chrono::milliseconds interval) { m_lookInterval = interval; }
    // Chooses where the report goes: the path, empty when declined (a file dialog unless set).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }

    QSpinBox* firstStation() const { return m_first; }
    QSpinBox* count() const { return m_count; }
    QLineEdit* logPath() const { return m_log; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* reportButton() const { return m_report; }
    QTableWidget* table() const { return m_table; }
    QString status() const;
    QString text() const;
    bool busy() const { return m_runner.busy(); }
    const profile::CommissionOutcome& outcome() const { return m_outcome; }

signals:
    // A module is asked for (1-based, of count).
    void asked(int module, int count);
    // A module's row is in: its result ("ok", "collision", "not-held", "failed").
    void recorded(const QString& result);
    // The run ended (done, cancelled or stopped) or a report was saved.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void begin();
    void onAsked(int module, int count);
    void onRecorded(const profile::CommissionRow& row);
    void onEnded(const profile::CommissionOutcome& outcome, const QString& fault);
    void saveReport();
    void setBusy(bool busy);

    ProfileWindow::Target m_factory;
    QString m_profilePath;
    profile::Settings m_wanted;
    std::chrono::milliseconds m_lookInterval{300};
    std::function<QString()> m_chooser;
    profile::CommissionLog m_logFile;
    profile::CommissionOutcome m_outcome;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);

    QSpinBox* m_first = nullptr;
    QSpinBox* m_count = nullptr;
    QLineEdit* m_log = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableWidget* m_table = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_close = nullptr;
    LinkRunner m_runner; // last: it waits for its thread before the rest goes
};

} // namespace vx16t
