/*
 * Takes new modules one after another from their factory settings to the wanted ones, and keeps a
 * row for each in a table, a log and a report. begin() copies the input fields into a plan, opens
 * the log and hands profile::Commission() to m_runner. The run talks back through events: those
 * that touch widgets are posted and end in onAsked() and onRecorded(), while onEnded() closes the
 * log and frees the window. m_outcome collects the rows as they arrive and is what saveReport()
 * prints. m_cancelled is the one flag that the run reads directly.
 */
#include "ui/CommissionWindow.h"

#include "profile/RtuModuleLink.h"
#include "protocol/modbus.h"
#include "record/savedialog.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "report/pdf.h"
#include "ui/workparts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx16t {

namespace {

using profile::CommissionOutcome;
using profile::CommissionRow;
using profile::LinkStatus;

// Turns the result codes of a row into table text. A code that is not listed falls through to the
// general failure text, so a new one is never shown as a success.
QString resultText(const QString& result)
{
    if (result == QLatin1String("ok"))
        return CommissionWindow::tr("成功");
    if (result == QLatin1String("collision"))
        return CommissionWindow::tr("冲突");
    if (result == QLatin1String("not-held"))
        return CommissionWindow::tr("读回不符");
    return CommissionWindow::tr("失败");
}

} // namespace

CommissionWindow::CommissionWindow(ProfileWindow::Target factory, QString profilePath,
                                   profile::Settings wanted, QWidget* parent)
    : QDialog(parent), m_factory(std::move(factory)), m_profilePath(std::move(profilePath)),
      m_wanted(std::move(wanted))
{
    setObjectName("commissionWindow");
    setWindowTitle(tr("调试向导"));
    m_first = new QSpinBox(this);
    m_first->setObjectName("commissionFirstStation");
    m_first->setRange(1, kHighestStation);
    // A station given in the profile becomes the first one; without it numbering starts at 1.
    // m_wanted is read because the parameter has already been moved from.
    m_first->setValue(m_wanted.station.value_or(1));
    m_count = new QSpinBox(this);
    m_count->setObjectName("commissionCount");
    m_count->setRange(1, kHighestStation);
    m_count->setValue(1);
    m_log = new QLineEdit(this);
    m_log->setObjectName("commissionLog");
    // The name carries the day the window was made, so runs started with the default path on one
    // day share a file.
    m_log->setText(QDir::toNativeSeparators(QDir::home().filePath(
        QStringLiteral("vx16t-commission-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"))))));
    m_log->setToolTip(tr("每个模块一行, 追加写入; 留空则不写记录"));
    auto* browse = MakeButton(tr("浏览..."), "commissionBrowse", this);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_log);
    logRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(tr("配置文件:"), new QLabel(QDir::toNativeSeparators(m_profilePath), this));
    form->addRow(tr("出厂设置:"),
                 new QLabel(ProfileWindow::where(m_factory, m_factory.address), this));
    form->addRow(tr("起始站地址:"), m_first);
    form->addRow(tr("模块数量:"), m_count);
    form->addRow(tr("调试记录:"), logRow);

    m_status = MakeStatusLine(tr("按 \"开始\" 后逐个连接新模块。"), "commissionStatus", this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("commissionProgress");
    m_progress->setValue(0);
    m_table = new QTableWidget(0, 7, this);
    m_table->setObjectName("commissionTable");
    m_table->setHorizontalHeaderLabels({tr("时间"), tr("随机 ID"), tr("站地址"), tr("波特率"),
                                        tr("配置文件"), tr("结果"), tr("失败原因")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_text = MakeReadOnlyText("commissionText", this);
    // Caps the message text of a long session: beyond 2000 lines the oldest are dropped. The table
    // and the log are not affected.
    m_text->setMaximumBlockCount(2000);

    m_start = MakeButton(tr("开始"), "commissionStart", this);
    m_cancel = MakeButton(tr("取消"), "commissionCancel", this, false);
    m_report = MakeButton(tr("保存报告..."), "commissionReport", this, false);
    m_close = MakeButton(tr("关闭"), "commissionClose", this);
    auto* buttons = MakeButtonRow({m_start, m_cancel, m_report}, {m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_table, 3);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(820, 560);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("调试记录"), m_log->text(), tr("CSV 文件 (*.csv)"), nullptr,
            QFileDialog::DontConfirmOverwrite); // appended to, never replaced
        // A declined dialog returns an empty path, which would otherwise clear the field and turn
        // logging off.
        if (!path.isEmpty())
            m_log->setText(QDir::toNativeSeparators(path));
    });
    connect(m_start, &QPushButton::clicked, this, &CommissionWindow::begin);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        *m_cancelled = true;
        // Only announces the cancel. The run ends when it next asks the flag, and onEnded() then
        // replaces this text.
        m_status->setText(tr("正在取消 ..."));
    });
    connect(m_report, &QPushButton::clicked, this, &CommissionWindow::saveReport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

// Raised before m_runner is destroyed, which waits for its thread; without it the wait could last
// for modules nobody will connect.
CommissionWindow::~CommissionWindow()
{
    *m_cancelled = true;
}

QString CommissionWindow::status() const
{
    return m_status->text();
}

QString CommissionWindow::text() const
{
    return m_status->text() + QLatin1Char('\n') + m_text->toPlainText();
}

// The input fields are locked along with the buttons, so what they show stays what the run was
// started with.
void CommissionWindow::setBusy(bool busy)
{
    m_start->setEnabled(!busy);
    m_first->setEnabled(!busy);
    m_count->setEnabled(!busy);
    m_log->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    // A cancelled or broken run can be reported too, as long as it recorded at least one row.
    m_report->setEnabled(!busy && !m_outcome.rows.empty());
    m_close->setEnabled(!busy);
}

void CommissionWindow::begin()
{
    // The field shows native separators; Qt's file functions work with forward slashes. A field of
    // blanks counts as empty.
    const QString logPath = QDir::fromNativeSeparators(m_log->text().trimmed());
    // With an empty path the log stays closed, and onRecorded() skips it by asking isOpen().
    m_logFile.close();
    if (!logPath.isEmpty()) {
        // open() returns the reason when it fails. The run is refused before anything is cleared,
        // so the previous table and its report remain available.
        if (const QString refusal = m_logFile.open(logPath); !refusal.isEmpty()) {
            m_status->setText(
                tr("无法写入调试记录 %1: %2。").arg(QDir::toNativeSeparators(logPath), refusal));
            return;
        }
    }
    // The rows are emptied together with the table, since the report is made from the one and the
    // user sees the other.
    m_outcome = {};
    m_table->setRowCount(0);
    m_text->clear();
    *m_cancelled = false;
    m_progress->setRange(0, m_count->value());
    m_progress->setValue(0);
    setBusy(true);

    // Collected here, on the window's thread, so the run works from a copy and never reads a
    // widget.
    profile::CommissionPlan plan;
    plan.factory = m_factory.address;
    plan.wanted = m_wanted;
    plan.profileName = QFileInfo(m_profilePath).fileName();
    plan.firstStation = m_first->value();
    plan.count = m_count->value();
    plan.lookInterval = m_lookInterval;

    auto outcome = std::make_shared<CommissionOutcome>();
    // If the line does not open, the work below is never called and onEnded() receives this value
    // with the fault, so the preset has to be the failure.
    outcome->end = CommissionOutcome::End::LineLost; // unless the line opens
    // Every event is handed to the window's thread; the run only waits on the line.
    profile::CommissionEvents events;
    // The line is captured by value: the reference given to the event may be gone by the time the
    // posted call runs.
    events.say = [this](const QString& line) {
        m_runner.post([this, line] { m_text->appendPlainText(line); });
    };
    events.asked = [this](int module, int count) {
        m_runner.post([this, module, count] { onAsked(module, count); });
    };
    events.recorded = [this](const CommissionRow& row) {
        m_runner.post([this, row] { onRecorded(row); });
    };
    // Not posted like the others, because the run needs the answer at once. An atomic flag can be
    // read from its thread.
    events.cancelled = [cancelled = m_cancelled] {
        return bool(*cancelled);
    };
    // Works on a copy of the target, since it returns text to the run and may be called outside
    // the window's thread.
    events.where = [target = m_factory](const profile::Address& at) {
        return ProfileWindow::where(target, at);
    };
    m_runner.run(
        m_factory.device, m_factory.address,
        [outcome, events, plan](profile::RtuModuleLink& link, QString&) mutable {
            // The link exists only inside the job, so this event is added here, to the job's own
            // copy of events; that is why the lambda is mutable.
            events.lastFault = [&link] {
                return link.lastFault();
            };
            *outcome = profile::Commission(link, plan, events);
        },
        [this, outcome](const QString& fault) { onEnded(*outcome, fault); });
}

// Shows which module is due and at which factory settings it is expected. The signal follows the
// text, so a listener can already read the new status.
void CommissionWindow::onAsked(int module, int count)
{
    m_status->setText(tr("请连接第 %1 个新模块 (共 %2 个), 出厂设置: %3 ...")
                          .arg(module)
                          .arg(count)
                          .arg(ProfileWindow::where(m_factory, m_factory.address)));
    emit asked(module, count);
}

void CommissionWindow::onRecorded(const CommissionRow& row)
{
    m_outcome.rows.push_back(row);
    // Taken before the insertion, so it is the index of the new row: with two rows present it is
    // 2, and the progress below becomes 3.
    const int at = m_table->rowCount();
    m_table->insertRow(at);
    // The order must follow the header labels set in the constructor. A missing ID or station
    // leaves its cell empty, so it cannot be mistaken for a 0.
    const QStringList fields{row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             row.id ? QString::number(*row.id) : QString(),
                             row.station ? QString::number(*row.station) : QString(),
                             QString::number(row.baud),
                             row.profile,
                             resultText(row.result),
                             row.failed};
    // The table takes ownership of each item, so nothing is deleted here.
    for (int column = 0; column < fields.size(); ++column)
        m_table->setItem(at, column, new QTableWidgetItem(fields[column]));
    m_table->resizeColumnToContents(0); // the time on one line, not wrapped
    m_table->scrollToBottom();
    m_progress->setValue(at + 1);
    if (m_logFile.isOpen()) {
        // A failed append is reported but does not stop the run; the row is still in the table and
        // in the report.
        if (const QString failure = m_logFile.append(row); !failure.isEmpty())
            m_text->appendPlainText(tr("无法写入调试记录 %1: %2。").arg(m_log->text(), failure));
    }
    // After "ok" the status is left alone until the next module is asked for or the run ends.
    if (row.result != QLatin1String("ok"))
        m_status->setText(tr("请断开这个模块。"));
    emit recorded(row.result);
}

// Rows must have been handled before this is called, because the log is closed first and a later
// one would not be written to it.
void CommissionWindow::onEnded(const CommissionOutcome& outcome, const QString& fault)
{
    m_logFile.close();
    // The rows came one by one as they were recorded; the totals are the run's.
    m_outcome.end = outcome.end;
    // Only the totals are copied; assigning the whole outcome would replace the rows that
    // onRecorded() gathered.
    m_outcome.done = outcome.done;
    m_outcome.failures = outcome.failures;
    const QString summary = profile::CommissionSummary(outcome);
    switch (outcome.end) {
    case CommissionOutcome::End::Done:
        m_status->setText(summary);
        break;
    case CommissionOutcome::End::Cancelled:
        m_status->setText(tr("已取消。") + summary);
        break;
    case CommissionOutcome::End::LineLost:
        // Shows the fault instead of the summary, since the reason the port failed is what the
        // user has to act on.
        m_status->setText(tr("串口无法使用: %1").arg(fault));
        break;
    case CommissionOutcome::End::NoStationLeft:
        m_status->setText(tr("没有空闲的站地址了 (最大 %1)。").arg(kHighestStation));
        break;
    }
    // Keeps the closing message in the text, as saving a report later overwrites the status line.
    m_text->appendPlainText(m_status->text());
    // Needs m_outcome complete, because the report button depends on its rows.
    setBusy(false);
    emit finished();
}

void CommissionWindow::saveReport()
{
    QString path;
    if (m_chooser) {
        path = m_chooser();
    } else {
        // A report of the whole line: no one station goes into its name.
        path = AskSavePath(this, SaveQuestion{tr("保存调试报告"),
                                              QStringLiteral("commission"),
                                              std::nullopt,
                                              {tr("HTML 文件 (*.html)"), tr("PDF 文件 (*.pdf)")}});
    }
    // Declining leaves the status untouched and emits nothing.
    if (path.isEmpty())
        return;
    const QString html = profile::CommissionHtml(m_factory.label, m_outcome.rows);
    // Upper or lower case does not matter, so "A.PDF" is a PDF; any other suffix, or none, is
    // written as HTML. An empty result means success.
    const QString failure =
        QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
            ? report::WritePdf(html, path)
            : record::SaveFile(path, html.toUtf8());
    m_status->setText(failure.isEmpty()
                          ? tr("调试报告已保存到 %1。").arg(QDir::toNativeSeparators(path))
                          : tr("无法写入 %1: %2").arg(QDir::toNativeSeparators(path), failure));
    // Emitted for a failed save too, and the same signal marks the end of a run, so listeners need
    // the status to tell them apart.
    emit finished();
}

void CommissionWindow::closeEvent(QCloseEvent* event)
{
    // A module being written is not left half done: cancel first, close once the run has ended.
    if (m_runner.busy()) {
        *m_cancelled = true;
        m_status->setText(tr("正在取消 ..."));
        // Keeps the window in place, because the run's posted events and onEnded() still use its
        // widgets and the open log.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vx16t
