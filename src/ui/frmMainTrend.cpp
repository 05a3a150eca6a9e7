/*
 * Runs the live trend and its recording on the main window's line queue. showTrend() reads the
 * station, builds source, recorder and trend window on first use, and starts polling if the port
 * is open. startRecording() goes through showTrend() first, so the recorder gets the station the
 * source was just given. Closing the trend window stops the recording, while the objects stay for
 * the next call. Problems are told through warn(), which does not block.
 */
#include "ui/frmMainTrend.h"

#include "protocol/catalogue.h"
#include "protocol/modbus.h"
#include "trend/LinePollSource.h"
#include "trend/TrendRecorder.h"
#include "trend/TrendWindow.h"
#include "ui/frmMain.h"

#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>

namespace vx16t {

frmMainTrend::frmMainTrend(frmMain& window) : QObject(&window), m_window(window) {}

// Defaulted here because the unique_ptr members need the complete types, which the header only
// declares.
frmMainTrend::~frmMainTrend() = default;

void frmMainTrend::warn(const QString& text)
{
    // Window-modal and not waited for: the trend and the window's requests go on meanwhile.
    auto* box = new QMessageBox(
        QMessageBox::Warning, tr("实时曲线"), text, QMessageBox::Ok,
        m_trend && m_trend->isVisible() ? static_cast<QWidget*>(m_trend.get()) : &m_window);
    box->setObjectName("trendMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

std::optional<std::uint8_t> frmMainTrend::station()
{
    const auto* field = m_window.findChild<QLineEdit*>(QStringLiteral("Slaveaddr"));
    const std::optional<std::int32_t> number =
        field ? ReadWholeNumber(field->text().toStdString()) : std::nullopt;
    // The range is checked before the cast to eight bits, which would otherwise turn 300 into
    // station 44. A missing field is treated like unreadable text.
    if (!number || *number < 0 || *number > kHighestStation) {
        // The window's own message for a station it cannot read.
        warn(frmMain::tr("%1 的内容不是可用的数值，").arg(frmMain::tr("站地址")) +
             QStringLiteral("\r\n") +
             frmMain::tr("请输入 %1 之间的数。")
                 .arg(QStringLiteral("0~%1").arg(int{kHighestStation})));
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*number);
}

// Needs a line queue, which showTrend() checks beforehand. The source is made first because the
// recorder and the trend window are both built on it.
void frmMainTrend::ensureTrend()
{
    if (m_trend)
        return;
    m_source = std::make_unique<LinePollSource>(*m_window.lineQueue());
    m_recorder = std::make_unique<TrendRecorder>(*m_source);
    connect(m_recorder.get(), &TrendRecorder::recordingChanged, this,
            &frmMainTrend::recordingChanged);
    connect(m_recorder.get(), &TrendRecorder::failed, this,
            [this](const QString& path, const QString& reason) {
                warn(tr("记录已停止，无法写入 %1：%2").arg(QDir::toNativeSeparators(path), reason) +
                     QStringLiteral("\r\n") +
                     tr("文件中保留 %1 行完整的记录。").arg(m_recorder->rows()) +
                     QStringLiteral("\r\n") + tr("实时曲线继续采集。"));
            });
    connect(m_recorder.get(), &TrendRecorder::ended, this,
            [this](const QString& path, std::int64_t rows, TrendStopReason reason) {
                const QString why =
                    reason == TrendStopReason::PortLost ? tr("端口已丢失") : tr("端口已关闭");
                warn(tr("实时曲线已停止（%1），记录已结束：%2，共 %3 行。")
                         .arg(why, QDir::toNativeSeparators(path))
                         .arg(rows));
            });
    // Asked at each call rather than stored, so an oAC() that appears after the trend was made
    // counts as well.
    m_source->setLineTaken([this] { return m_window.oAC() != nullptr; });
    m_trend = std::make_unique<TrendWindow>(*m_source, &m_window);
    connect(m_trend.get(), &TrendWindow::pollingChanged, this, &frmMainTrend::pollingChanged);
    // A closed trend window polls no more: its recording ends with it rather than stay open
    // without rows.
    m_trend->installEventFilter(this);
}

bool frmMainTrend::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: passing it on lets the window close as usual.
    if (watched == m_trend.get() && event->type() == QEvent::Close)
        stopRecording();
    return QObject::eventFilter(watched, event);
}

bool frmMainTrend::showTrend()
{
    if (!m_window.oComm() || !m_window.lineQueue())
        return false; // the window has closed
    const std::optional<std::uint8_t> polled = station();
    if (!polled)
        return false;
    ensureTrend();
    // All three get the same number, so that polling, recording and display agree on the station.
    m_source->setStation(*polled);
    m_recorder->setStation(*polled);
    m_trend->setStation(*polled);
    m_trend->setPortText(m_window.portChoice().text());
    m_trend->show();
    m_trend->raise();
    m_trend->activateWindow();
    const cComm* comm = m_window.oComm();
    // A poll already running is not started again. With the port closed the window is still shown,
    // and the result is true.
    if (!m_trend->isPolling() && comm && comm->PortOpen())
        m_trend->start();
    return true;
}

QString frmMainTrend::startRecording(const QString& path)
{
    const cComm* comm = m_window.oComm();
    // Checked before showTrend(), which would accept a closed port and show a trend without
    // polling.
    if (!comm || !comm->PortOpen()) {
        const QString text = tr("串口未打开!");
        warn(text);
        return text;
    }
    // station() has already shown its message for an unreadable address, so the short text is only
    // returned.
    if (!showTrend())
        return tr("站地址");
    if (const QString failure = m_recorder->start(path, m_source->station()); !failure.isEmpty()) {
        // Both values go into one arg() call, so a "%2" inside the path is not taken for a place
        // marker. The trend stays open after this failure.
        const QString text = tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), failure);
        warn(text);
        return text;
    }
    return {};
}

void frmMainTrend::stopRecording()
{
    if (m_recorder)
        m_recorder->stop();
}

bool frmMainTrend::isRecording() const
{
    // The recorder is null until the trend is first shown.
    return m_recorder && m_recorder->isRecording();
}

QString frmMainTrend::recordingPath() const
{
    return isRecording() ? m_recorder->path() : QString();
}

bool frmMainTrend::isPolling() const
{
    return m_trend && m_trend->isPolling();
}

} // namespace vx16t
