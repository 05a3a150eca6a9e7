#pragma once
// "工具 → 校准偏移...": with the chosen channels at a known temperature, samples each (at the
// trend's pace, with progress and a way to cancel), shows mean, spread and the new offset, and
// writes on "写入并检查", then reads back and samples again; the certificate is saved as HTML,
// PDF or JSON. The window has the line to itself (the main window's port is closed first), and
// the line work runs on a thread of its own.

#include "profile/CalibrationRun.h"
#include "ui/LinkRunner.h"
#include "ui/ProfileWindow.h"

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vx16t {

class CalibrationWindow : public QDialog {
    Q_OBJECT
public:
    // The trend's pace: one sample a second.
    static constexpr std::chrono::milliseconds kInterval{1000};

    CalibrationWindow(ProfileWindow::Target target, QWidget* parent);
    ~CalibrationWindow() override;

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    // Chooses where the certificate goes: the path, empty when declined (a file dialog unless set).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }

    QDoubleSpinBox* reference() const { return m_reference; }
    QSpinBox* samples() const { return m_samples; }
    QCheckBox* channel(int ch) const { return m_channels[std::size_t(ch - 1)]; }
    QPushButton* measureButton() const { return m_measure; }
    QPushButton* writeButton() const { return m_write; }
    QPushButton* certificateButton() const { return m_certificate; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString text() const;
    const profile::CalibrationRun& run() const { return m_run; }

signals:
    // A measurement, a write or a save ended.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void measure();
    void write();
    void saveCertificate();
    void start(std::function<void(profile::ModuleLink&, const profile::SampleProgress&)> work,
               std::function<void()> then);
    void setBusy(bool busy);
    void showRun();

    ProfileWindow::Target m_target;
    std::chrono::milliseconds m_interval = kInterval;
    std::function<QString()> m_chooser;
    profile::CalibrationPlan m_plan;
    profile::CalibrationRun m_run;
    QString m_fault;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);

    QDoubleSpinBox* m_reference = nullptr;
    QSpinBox* m_samples = nullptr;
    std::array<QCheckBox*, 8> m_channels{};
    QPushButton* m_measure = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_certificate = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_text = nullptr;
    LinkRunner m_runner; // last: it waits for its thread before the rest goes
};

} // namespace vx16t
