#include "ui/ScanProgressWindow.h"

#include "autodetect/scanlog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx16t {

ScanProgressWindow::ScanProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName("scanProgress");
    setWindowTitle(tr("自动查找"));
    setModal(false);
    // The desktop's own font, as the menu bar: this window is not part of the described one.
    setFont(QApplication::font());

    m_attempt = new QLabel(this);
    m_attempt->setObjectName("scanAttempt");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("scanAttempts");
    m_progress->setFormat(tr("%v / %m 次"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName("scanTimeLeft");
    m_stop = new QPushButton(tr("停止"), this);
    m_stop->setObjectName("cmdStopScan");
    m_stop->setAutoDefault(false);

    // Wide enough for the longest attempt, so that the window keeps its size as the scan goes.
    m_attempt->setMinimumWidth(m_attempt->fontMetrics().horizontalAdvance(
        tr("正在检测: ") + ScanLog::AttemptText(100, 115200)));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_attempt);
    auto* row = new QHBoxLayout;
    row->addWidget(m_progress, 1);
    row->addWidget(m_stop);
    layout->addLayout(row);
    layout->addWidget(m_timeLeft);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_stop, &QPushButton::clicked, this, &ScanProgressWindow::stopRequested);
    showProgress({});
}

void ScanProgressWindow::showProgress(const cAutoComm::Progress& progress)
{
    m_attempt->setText(progress.port > 0
                           ? tr("正在检测: ") + ScanLog::AttemptText(progress.port, progress.rate)
                           : tr("准备检测..."));
    // A range of 0..0 would make the bar a busy indicator; nothing planned still reads 0 / 0.
    m_progress->setRange(0, std::max(progress.planned, 1));
    m_progress->setValue(std::min(progress.done, m_progress->maximum()));
    m_progress->setFormat(tr("%1 / %2 次").arg(progress.done).arg(progress.planned));
    if (progress.done == 0 || !m_sinceStart.isValid())
        m_sinceStart.start();
    m_timeLeft->setText(TimeLeftText(std::chrono::milliseconds(m_sinceStart.elapsed()),
                                     progress.done, progress.planned));
}

QString ScanProgressWindow::TimeLeftText(std::chrono::milliseconds elapsed, int done, int planned)
{
    if (done <= 0 || done >= planned)
        return {};
    // The attempts take about as long as those done so far (a rate's reply time-out dominates
    // each); rounded up to whole seconds, so that the last seconds do not read 0.
    const std::int64_t leftMs = elapsed.count() * (planned - done) / done;
    const std::int64_t seconds = (leftMs + 999) / 1000;
    if (seconds < 60)
        return tr("还需约 %n 秒", nullptr, static_cast<int>(seconds));
    return tr("还需约 %1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
}

QString ScanProgressWindow::timeLeftText() const
{
    return m_timeLeft->text();
}

void ScanProgressWindow::showOver(const QWidget& over)
{
    adjustSize();
    QRect place = frameGeometry();
    const QRect area = over.frameGeometry();
    place.moveCenter(QPoint(area.center().x(), area.top() + area.height() * 2 / 5));
    move(place.topLeft());
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
}

QString ScanProgressWindow::attemptText() const
{
    return m_attempt->text();
}

void ScanProgressWindow::reject()
{
    // Esc or the title bar's close: the scan stops; its end hides the window.
    emit stopRequested();
}

} // namespace vx16t
