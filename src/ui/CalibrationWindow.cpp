/*
 * Samples chosen channels against a known temperature, writes the new offsets on request, samples
 * again to check them and saves a certificate. measure() fills m_plan and m_run, write() carries
 * on from both, and showRun() and saveCertificate() read only what m_run then holds. Both line
 * jobs go through start(), which hands the work to m_runner and leaves the window a callback that
 * takes over the result. The job fills a CalibrationRun of its own, so m_run is touched only by
 * the window. The shared state is m_cancelled, which a job sees when it reports a sample.
 */
#include "ui/CalibrationWindow.h"

#include "protocol/decoder.h"
#include "record/savedialog.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "report/pdf.h"
#include "ui/workparts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace vx16t {

namespace {

using profile::ChannelCalibration;
using profile::LinkStatus;

// Temperatures and offsets are whole tenths of a degree here, so a typed 25.3 arrives as 253.
QString tenths(int value)
{
    return QString::fromStdString(TenthsText(value));
}

// Serves the samples taken before and after a write. With a count of 0 there is no mean to show,
// so that case is answered first.
QString summaryText(const profile::SampleSummary& s)
{
    if (s.count == 0)
        return CalibrationWindow::tr("没有读数");
    return CalibrationWindow::tr("均值 %1 °C, 离散 %2 °C")
        .arg(profile::MeanText(s.mean), tenths(s.spread));
}

} // namespace

CalibrationWindow::CalibrationWindow(ProfileWindow::Target target, QWidget* parent)
    : QDialog(parent), m_target(std::move(target))
{
    setObjectName("calibrationWindow");
    setWindowTitle(tr("校准偏移"));
    m_reference = new QDoubleSpinBox(this);
    m_reference->setObjectName("calibrationReference");
    m_reference->setRange(-200, 1800);
    // One decimal matches the plan, which holds tenths: nothing finer can be typed and then
    // silently rounded away.
    m_reference->setDecimals(1);
    m_reference->setSuffix(QStringLiteral(" °C"));
    m_reference->setToolTip(tr("各通道所处的已知温度: 冰水为 0 °C, 或校准器、参考温度计的读数"));
    m_samples = new QSpinBox(this);
    m_samples->setObjectName("calibrationSamples");
    m_samples->setRange(1, 1000);
    m_samples->setValue(10);
    auto* channels = new QGridLayout;
    for (int ch = 1; ch <= 8; ++ch) {
        auto* box = new QCheckBox(QStringLiteral("CH%1").arg(ch), this);
        box->setObjectName(QStringLiteral("calibrationCH%1").arg(ch));
        box->setChecked(true);
        m_channels[std::size_t(ch - 1)] = box;
        // Two rows of four: CH6 gives 5 / 4 = row 1 and 5 % 4 = column 1.
        channels->addWidget(box, (ch - 1) / 4, (ch - 1) % 4);
    }
    auto* form = new QFormLayout;
    form->addRow(tr("参考温度:"), m_reference);
    form->addRow(tr("每通道采样数:"), m_samples);
    form->addRow(tr("通道:"), channels);

    m_status = MakeStatusLine(tr("%1, 站 %2").arg(m_target.label).arg(m_target.address.station),
                              "calibrationStatus", this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("calibrationProgress");
    m_progress->setValue(0);
    m_text = MakeReadOnlyText("calibrationText", this);

    m_measure = MakeButton(tr("测量"), "calibrationMeasure", this);
    // setBusy() has not run yet, so the buttons that need a result or a running job start out
    // disabled here.
    m_write = MakeButton(tr("写入并检查"), "calibrationWrite", this, false);
    m_certificate = MakeButton(tr("保存证书..."), "calibrationCertificate", this, false);
    m_cancel = MakeButton(tr("取消"), "calibrationCancel", this, false);
    m_close = MakeButton(tr("关闭"), "calibrationClose", this);
    auto* buttons = MakeButtonRow({m_measure, m_write, m_certificate, m_cancel}, {m_close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(560, 440);

    connect(m_measure, &QPushButton::clicked, this, &CalibrationWindow::measure);
    connect(m_write, &QPushButton::clicked, this, &CalibrationWindow::write);
    connect(m_certificate, &QPushButton::clicked, this, &CalibrationWindow::saveCertificate);
    // Only raises the flag. The window stays busy until the job has noticed it and its closing
    // callback has run.
    connect(m_cancel, &QPushButton::clicked, this, [this] { *m_cancelled = true; });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

// The flag must be raised before the members go: m_runner is destroyed first and waits for its
// thread, which would otherwise sample on to the end.
CalibrationWindow::~CalibrationWindow()
{
    *m_cancelled = true;
}

QString CalibrationWindow::text() const
{
    return m_status->text() + QLatin1Char('\n') + m_text->toPlainText();
}

// Derives the buttons from m_run, so callers store the new result before calling it with false.
void CalibrationWindow::setBusy(bool busy)
{
    m_measure->setEnabled(!busy);
    // One measurement can be written once: after applied is set, a new measurement is needed. A
    // failed or cancelled run is not written even when it holds proposals.
    m_write->setEnabled(!busy && !m_run.certificate.applied && profile::AnyToWrite(m_run) &&
                        m_run.status == LinkStatus::Ok && !m_run.cancelled);
    // Writing is not required for a certificate; channels that were only measured can be saved
    // too.
    m_certificate->setEnabled(!busy && !m_run.certificate.channels.empty());
    m_cancel->setEnabled(busy);
    m_close->setEnabled(!busy);
}

// Common path of measure() and write(): work gets the link and the progress callback, and then
// runs after it to show the result. The flag is lowered first, or a cancel from an earlier job
// would stop this one at its first sample.
void CalibrationWindow::start(
    std::function<void(profile::ModuleLink&, const profile::SampleProgress&)> work,
    std::function<void()> then)
{
    *m_cancelled = false;
    setBusy(true);
    m_progress->setRange(0, m_plan.samples);
    m_progress->setValue(0);
    // The progress bar is the window's: each sample is posted to it.
    const profile::SampleProgress progress = [this, cancelled = m_cancelled](int done, int) {
        // The callback is called from the job, and widgets belong to the window's thread, so the
        // value is posted rather than set directly.
        m_runner.post([this, done] { m_progress->setValue(done); });
        // False asks the job to stop. The lambda holds its own reference to the flag.
        return !*cancelled;
    };
    m_runner.run(
        m_target.device, m_target.address,
        [work = std::move(work), progress](profile::RtuModuleLink& link, QString&) {
            work(link, progress);
        },
        [this, then = std::move(then)](const QString& fault) {
            // Stored before then() runs, because the callbacks put m_fault into their failure
            // messages.
            m_fault = fault;
            then();
        });
}

void CalibrationWindow::measure()
{
    m_plan = {};
    // Rounded, not cut: 25.3 * 10 may land just below 253 in floating point, and a plain cast
    // would then give 252.
    m_plan.reference = int(std::lround(m_reference->value() * 10));
    m_plan.samples = m_samples->value();
    m_plan.interval = m_interval;
    m_plan.channels.clear();
    for (int ch = 1; ch <= 8; ++ch) {
        if (channel(ch)->isChecked())
            m_plan.channels.push_back(ch);
    }
    if (m_plan.channels.empty()) {
        m_status->setText(tr("请至少选择一个通道。"));
        return;
    }
    // Cleared before start(), so the old certificate and its proposals are gone if the new run
    // fails.
    m_run = {};
    m_text->clear();
    m_status->setText(tr("正在采样 (参考温度 %1 °C) ...").arg(tenths(m_plan.reference)));
    // Owned jointly by the job and its callback; the job writes it and the callback copies it once
    // the job is over.
    auto run = std::make_shared<profile::CalibrationRun>();
    start(
        [run, plan = m_plan](profile::ModuleLink& link, const profile::SampleProgress& progress) {
            *run = profile::Measure(link, plan, progress);
        },
        [this, run] {
            m_run = *run;
            // Filled in after the copy, which replaces the whole certificate and would wipe
            // anything set earlier.
            m_run.certificate.time = QDateTime::currentDateTime();
            m_run.certificate.port = m_target.label;
            // The link fault is tested first, since a run that broke off has no result worth
            // offering for writing.
            if (m_run.status != LinkStatus::Ok)
                m_status->setText(tr("读取失败: %1").arg(m_fault));
            else if (m_run.cancelled)
                m_status->setText(tr("已取消, 没有写入。"));
            else
                m_status->setText(profile::AnyToWrite(m_run)
                                      ? tr("按 \"写入并检查\" 写入新的偏移值。")
                                      : tr("没有可以写入的偏移值。"));
            showRun();
            // Comes before finished(), so a listener finds the buttons in their final state.
            setBusy(false);
            emit finished();
        });
}

void CalibrationWindow::write()
{
    m_status->setText(tr("正在写入并再次采样 ..."));
    // Starts from a copy of the measured run, because ApplyOffsets() needs its proposals and adds
    // its results to it.
    auto run = std::make_shared<profile::CalibrationRun>(m_run);
    start(
        [run, plan = m_plan](profile::ModuleLink& link, const profile::SampleProgress& progress) {
            // The plan is m_plan, not the input fields, so a reference typed after the measurement
            // does not alter the write or the check.
            profile::ApplyOffsets(link, plan, *run, progress);
        },
        [this, run] {
            m_run = *run;
            // Cancelling means something else here than in measure(): the offsets are already in
            // the module and only the second sampling was cut short.
            if (m_run.status != LinkStatus::Ok)
                m_status->setText(tr("写入或读回失败: %1").arg(m_fault));
            else if (m_run.cancelled)
                m_status->setText(tr("新的偏移值已写入, 检查已取消。"));
            else
                m_status->setText(m_run.certificate.passed() ? tr("校准完成: 所有通道合格。")
                                                             : tr("有通道未能校准。"));
            showRun();
            setBusy(false);
            emit finished();
        });
}

// Rebuilds the text from m_run each time, so after a write the lines replace those of the
// measurement instead of following them.
void CalibrationWindow::showRun()
{
    m_text->clear();
    const profile::Certificate& cert = m_run.certificate;
    for (const ChannelCalibration& c : cert.channels) {
        QString line = QStringLiteral("CH%1  ").arg(c.channel) + summaryText(c.before) +
                       tr(", 偏移值 %1").arg(tenths(c.offsetBefore));
        // The arrow and new offset appear only for an accepted proposal; otherwise the result text
        // at the end of the line has to tell why.
        if (c.proposal.verdict == profile::Verdict::Ok)
            line += QStringLiteral(" -> ") + tenths(c.proposal.newOffset);
        // Needs both conditions: a channel can lack a second summary even though offsets were
        // applied.
        if (cert.applied && c.after)
            line += tr("; 校准后 ") + summaryText(*c.after);
        line += QStringLiteral(": ") + profile::ResultText(c, cert.applied, cert.reference);
        m_text->appendPlainText(line);
    }
}

void CalibrationWindow::saveCertificate()
{
    QString path;
    if (m_chooser) {
        path = m_chooser();
    } else {
        path = AskSavePath(
            this, {tr("保存校准证书"),
                   QStringLiteral("calibration"),
                   m_target.address.station,
                   {tr("HTML 文件 (*.html)"), tr("PDF 文件 (*.pdf)"), tr("JSON 文件 (*.json)")}});
    }
    // An empty path means the user declined; the status stays as it was and finished() is not
    // emitted.
    if (path.isEmpty())
        return;
    // The suffix picks the format, not the filter chosen in the dialog. Lower case makes "A.PDF" a
    // PDF, and an unknown or absent suffix gives HTML.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString html = profile::CertificateHtml(m_run.certificate);
    // Each writer returns an empty string on success and the reason otherwise.
    const QString failure =
        suffix == QLatin1String("pdf") ? report::WritePdf(html, path)
        : suffix == QLatin1String("json")
            ? record::SaveFile(path,
                               QJsonDocument(profile::CertificateJson(m_run.certificate)).toJson())
            : record::SaveFile(path, html.toUtf8());
    m_status->setText(failure.isEmpty()
                          ? tr("校准证书已保存到 %1。").arg(QDir::toNativeSeparators(path))
                          : tr("无法写入 %1: %2").arg(QDir::toNativeSeparators(path), failure));
    // Emitted after a failed save as well; the status line tells the two apart.
    emit finished();
}

void CalibrationWindow::closeEvent(QCloseEvent* event)
{
    // A write under way is not left half done; a measurement is cancelled first.
    if (m_runner.busy()) {
        *m_cancelled = true;
        // The dialog must outlive the job, whose callbacks still write to its widgets.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vx16t
