#include "ScanProgressWindow.h"

#include "scanlog.h"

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
    setWindowTitle(QStringLiteral("自动查找"));
    setModal(false);
    // The desktop's own font, as the menu bar: this window is not part of the described one.
    setFont(QApplication::font());

    m_attempt = new QLabel(this);
    m_attempt->setObjectName("scanAttempt");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("scanAttempts");
    m_progress->setFormat(QStringLiteral("%v / %m 次"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName("cmdStopScan");
    m_stop->setAutoDefault(false);

    // Wide enough for the longest attempt, so that the window keeps its size as the scan goes.
    m_attempt->setMinimumWidth(m_attempt->fontMetrics().horizontalAdvance(
        QStringLiteral("正在检测: ") + ScanLog::AttemptText(100, 115200)));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_attempt);
    auto* row = new QHBoxLayout;
    row->addWidget(m_progress, 1);
    row->addWidget(m_stop);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_stop, &QPushButton::clicked, this, &ScanProgressWindow::stopRequested);
    showProgress({});
}

void ScanProgressWindow::showProgress(const cAutoComm::Progress& progress)
{
    m_attempt->setText(progress.port > 0 ? QStringLiteral("正在检测: ") +
                                               ScanLog::AttemptText(progress.port, progress.rate)
                                         : QStringLiteral("准备检测..."));
    // A range of 0..0 would make the bar a busy indicator; nothing planned still reads 0 / 0.
    m_progress->setRange(0, std::max(progress.planned, 1));
    m_progress->setValue(std::min(progress.done, m_progress->maximum()));
    m_progress->setFormat(QStringLiteral("%1 / %2 次").arg(progress.done).arg(progress.planned));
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
