#include "ui/frmMainReport.h"

#include "protocol/rtu.h"
#include "record/savefile.h"
#include "report/pdf.h"
#include "serial/LineQueue.h"
#include "ui/frmMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>

namespace vx16t {

namespace {

QString title()
{
    return frmMainReport::tr("保存模块报告");
}

} // namespace

QString frmMainReport::HtmlFilter()
{
    return tr("HTML 文件 (*.html *.htm)");
}
QString frmMainReport::PdfFilter()
{
    return tr("PDF 文件 (*.pdf)");
}

frmMainReport::frmMainReport(frmMain& window)
    : QObject(&window), m_window(window), m_chooser(AskSavePath)
{
}

frmMainReport::Target frmMainReport::TargetOf(const QString& path, const QString& selectedFilter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return {path, true};
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return {path, false};
    const bool pdf = selectedFilter == PdfFilter();
    return {path + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".html")), pdf};
}

bool frmMainReport::portOpen() const
{
    const LineQueue* line = m_window.lineQueue();
    return line && line->portCondition() == LineQueue::PortCondition::Open;
}

void frmMainReport::start()
{
    if (running()) {
        if (m_progress)
            m_progress->raise();
        return;
    }
    if (m_window.oAC()) { // the scan owns the port until it ends
        m_window.notify({tr("正在检测串口，请在检测结束后再保存模块报告。"), title(),
                         QMessageBox::Information});
        emit ended(End::NotStarted);
        return;
    }
    if (!portOpen()) {
        m_window.notify({tr("串口未打开!"), {}, QMessageBox::Information});
        emit ended(End::NotStarted);
        return;
    }
    const std::optional<std::uint8_t> station = m_window.targetStation();
    if (!station) {
        emit ended(End::NotStarted);
        return;
    }
    m_station = *station;
    m_registers = {};
    m_savedPath.clear();
    m_next = 0;

    // The file first, as the command line checks it first: a declined or unwritable file costs
    // no time on the line.
    QString filter = HtmlFilter();
    const QString chosen = m_chooser(
        &m_window, {title(), QStringLiteral("report"), m_station, {HtmlFilter(), PdfFilter()}},
        &filter);
    if (chosen.isEmpty()) {
        emit ended(End::NotSaved);
        return;
    }
    m_target = TargetOf(chosen, filter);
    if (const QString refusal = record::SaveRefusal(m_target.path); !refusal.isEmpty()) {
        m_window.notify(
            {tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(m_target.path), refusal), title(),
             QMessageBox::Warning});
        emit ended(End::NotSaved);
        return;
    }
    // The port may have gone, or the panel changed, while the dialog was open.
    if (!portOpen()) {
        m_window.notify({tr("串口未打开!"), {}, QMessageBox::Information});
        emit ended(End::NotStarted);
        return;
    }
    m_header = {QDateTime::currentDateTime(), m_window.portChoice().text(), m_station,
                QCoreApplication::applicationVersion()};
    m_client = new QObject(this);

    if (!m_progress) {
        m_progress = new QProgressDialog(&m_window);
        m_progress->setObjectName("reportProgress");
        // The fields would take what the technician types while it reads (the station most of
        // all, which the reads have already taken): the main window waits for it.
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setWindowTitle(title());
        m_progress->setCancelButtonText(tr("取消"));
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        connect(m_progress, &QProgressDialog::canceled, this, &frmMainReport::cancel);
    }
    m_progress->setRange(0, static_cast<int>(report::Reads().size()));
    m_progress->setValue(0);
    m_progress->show();
    submitNext();
}

void frmMainReport::cancel()
{
    if (running())
        stop(End::Cancelled);
}

void frmMainReport::submitNext()
{
    const std::span<const report::Read> reads = report::Reads();
    if (m_next == reads.size()) {
        stop(End::Saved); // every read made; the file comes next
        return;
    }
    const report::Read& read = reads[m_next];
    m_progress->setValue(static_cast<int>(m_next));
    m_progress->setLabelText(tr("正在读取 %1 (%2/%3) ...")
                                 .arg(QCoreApplication::translate("report", read.what))
                                 .arg(m_next + 1)
                                 .arg(reads.size()));

    LineQueue::Request request;
    request.frame = report::RequestFrame(read, m_station);
    request.framing = LineQueue::Framing::ExpectedLength;
    request.client = m_client;
    request.done = [this, &read, frame = request.frame](const LineQueue::Reply& reply) {
        bool good = true;
        switch (reply.outcome) {
        case LineQueue::Outcome::Reply: {
            const ReplyCheck check = CheckReply(frame, reply.bytes);
            m_registers.take(read, check);
            // A well-formed exception is an answer: only a damaged reply needs a quiet line.
            good = check.fault == ReplyFault::None || check.fault == ReplyFault::Exception;
            break;
        }
        case LineQueue::Outcome::NoReply:
            m_registers.fail(read, ReplyFault::NoReply);
            break;
        case LineQueue::Outcome::Stale:
            m_registers.fail(read, ReplyFault::TooEarly);
            break;
        case LineQueue::Outcome::Doubtful:
            m_registers.fail(read, ReplyFault::Doubtful);
            break;
        case LineQueue::Outcome::NotSent:
            stop(End::WriteFailed);
            return true;
        case LineQueue::Outcome::PortClosed:
            stop(End::PortClosed);
            return true;
        case LineQueue::Outcome::Cancelled:
            stop(End::PortTaken);
            return true;
        }
        ++m_next;
        submitNext(); // queued behind any press made meanwhile
        return good;
    };
    m_window.lineQueue()->submit(std::move(request));
}

void frmMainReport::stop(End end)
{
    // The queue drops a request of ours still waiting; one on the line ends unheard. At once, so
    // that a reading started next never gets this one's answers.
    delete m_client;
    m_client = nullptr;
    // A lost port is told once, by the window, whose message says what it cut short; it comes
    // after this (the loss reaches the line queue at once and the window through its queue).
    if (end == End::PortClosed)
        m_window.setLossNote(lostProgress());
    if (m_progress)
        m_progress->hide();
    // Out of the line queue's callback: the file dialog and message boxes run their own loops.
    QTimer::singleShot(0, this, [this, end] { conclude(end); });
}

QString frmMainReport::lostProgress() const
{
    return tr("模块报告未完成（已读取 %1/%2 项）。").arg(m_next).arg(report::Reads().size());
}

void frmMainReport::conclude(End end)
{
    const QString done = tr("已读取 %1/%2 项").arg(m_next).arg(report::Reads().size());
    switch (end) {
    case End::Saved:
        if (const QString failure = save(); !failure.isEmpty()) {
            m_window.notify({failure, title(), QMessageBox::Warning});
            end = End::NotSaved;
        } else {
            confirm();
        }
        break;
    case End::PortClosed:
        if (m_window.portLost())
            break; // the window's message on the loss has said it
        m_window.setLossNote({});
        m_window.notify({tr("串口已断开或已关闭，模块报告未完成（%1）。").arg(done), title(),
                         QMessageBox::Warning});
        break;
    case End::WriteFailed:
        m_window.notify({tr("向串口写入失败，模块报告未完成（%1）。").arg(done), title(),
                         QMessageBox::Warning});
        break;
    case End::PortTaken:
        m_window.notify({tr("检测占用了串口，模块报告未完成（%1）。").arg(done), title(),
                         QMessageBox::Warning});
        break;
    case End::Cancelled: // the technician knows
    case End::NotSaved:
    case End::NotStarted:
        break;
    }
    emit ended(end);
}

QString frmMainReport::save()
{
    const QString html = report::Html(m_header, m_registers);
    const QString failure = m_target.pdf ? report::WritePdf(html, m_target.path)
                                         : record::SaveFile(m_target.path, html.toUtf8());
    if (!failure.isEmpty())
        return tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(m_target.path), failure);
    m_savedPath = m_target.path;
    return {};
}

void frmMainReport::confirm()
{
    const QString newLine = QStringLiteral("\r\n");
    QString text = tr("模块报告已保存到 %1。").arg(QDir::toNativeSeparators(m_savedPath));
    if (!m_registers.failures.empty()) {
        QStringList lines;
        for (const report::Failure& f : m_registers.failures)
            lines << report::FailureText(f);
        text += newLine + tr("以下读取失败:") + newLine + lines.join(newLine);
    } else {
        text += newLine + QCoreApplication::translate("report", "所有读取均成功。");
    }
    m_window.notify({text, title(),
                     m_registers.failures.empty() ? QMessageBox::Information : QMessageBox::Warning,
                     m_savedPath});
}

} // namespace vx16t
