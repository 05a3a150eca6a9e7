/*
 * Samples the requested channels against a reference temperature, prints the offset proposed for
 * each and, when asked, writes the new offsets and samples again. What needs no device is checked
 * first, the certificate path and then the baud rate; after that the link is opened and measured.
 * The measured run holds the certificate that the printing, the applying and the saving all share.
 * Both sampling passes report through the same progress object, whose return value carries a stop
 * signal back to them. A stop ends the command without a certificate, while a link failure during
 * the apply step still lets one be saved.
 */
#include "cli/calibratecommand.h"

#include "cli/profilecommands.h"
#include "cli/stopsignals.h"
#include "profile/CalibrationRun.h"
#include "profile/Certificate.h"
#include "profile/profile.h"
#include "protocol/decoder.h"
#include "protocol/registers.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "report/pdfmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vx16t::cli {

namespace {

using profile::ChannelCalibration;
using profile::SampleSummary;
using std::chrono::milliseconds;

QString tenths(int value)
{
    return QString::fromStdString(TenthsText(value));
}

QString summaryText(const SampleSummary& s)
{
    if (s.count == 0)
        return QCoreApplication::translate("cli", "没有读数");
    // The mean has a formatter of its own because an average of whole tenths can fall between two
    // of them: 250 and 251 give 250.5.
    return QCoreApplication::translate("cli", "均值 %1 °C, 离散 %2 °C")
        .arg(profile::MeanText(s.mean), tenths(s.spread));
}

// Returns the reason for a failure, which the caller puts into its message; an empty string counts
// as success.
QString writeCertificate(const Options& options, const profile::Certificate& certificate)
{
    switch (options.reportFormat) {
    case Options::ReportFormat::Json:
        return record::SaveFile(
            options.output,
            QJsonDocument(profile::CertificateJson(certificate)).toJson(QJsonDocument::Indented));
    case Options::ReportFormat::Html:
        return record::SaveFile(options.output, profile::CertificateHtml(certificate).toUtf8());
    // The PDF is made from the same HTML as the Html case, so a change to that page changes both.
    case Options::ReportFormat::Pdf:
        return report::WritePdfByModule(profile::CertificateHtml(certificate), options.output);
    }
    return {};
}

// Asks about the process's own stderr, not the text stream, so the answer fits SampleLine only
// while its stream writes there.
bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// "CH1-8", "CH3", "CH1-3, CH5": the channels sampled, runs of neighbours joined.
QString channelsText(const std::vector<int>& channels)
{
    // For {1, 2, 3, 5}, j runs from 0 to 2 and gives "CH1-3", then i moves to 3 and gives "CH5".
    // Only rising neighbours join: {3, 2} stays "CH3, CH2". An empty list gives an empty string.
    QStringList runs;
    for (std::size_t i = 0; i < channels.size();) {
        std::size_t j = i;
        while (j + 1 < channels.size() && channels[j + 1] == channels[j] + 1)
            ++j;
        runs << (j == i ? QStringLiteral("CH%1").arg(channels[i])
                        : QStringLiteral("CH%1-%2").arg(channels[i]).arg(channels[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// The sampling's progress on stderr: one line rewritten in place on a terminal, a line a sample
// otherwise (a log or a pipe keeps every one). A stop signal ends the sampling.
class SampleLine {
public:
    SampleLine(QTextStream& err, QString channels)
        : m_err(err), m_channels(std::move(channels)), m_inPlace(stderrIsTerminal())
    {
    }
    // Clears a line still open when the scope is left early; after an explicit end() it does
    // nothing.
    ~SampleLine() { end(); }

    bool operator()(int done, int total)
    {
        const QString text = QCoreApplication::translate("cli", "%1 取样 %2/%3")
                                 .arg(m_channels)
                                 .arg(done)
                                 .arg(total);
        if (m_inPlace) {
            // The carriage return goes back to the first column and the escape sequence erases
            // what is left of the line, so a shorter text leaves no tail of a longer one.
            m_err << '\r' << text << "\x1b[K";
            m_open = true;
        } else {
            m_err << text << '\n';
        }
        // The line in place has no newline, so without the flush it could stay in the buffer.
        m_err.flush();
        return StopSignal() == 0;
    }

    // Clears the line in place, so that what follows starts on a line of its own.
    void end()
    {
        // Only the in-place branch sets m_open, so a log or a pipe gets no escape codes, and a
        // second call is harmless.
        if (!m_open)
            return;
        m_err << "\r\x1b[K";
        m_err.flush();
        m_open = false;
    }

private:
    QTextStream& m_err;
    QString m_channels;
    bool m_inPlace;
    bool m_open = false;
};

} // namespace

int RunCalibrate(const Options& options, Output& out, QTextStream& err)
{
    const auto complain = [&err](const QString& message) {
        err << message << '\n';
        err.flush();
    };
    // Checked before sampling, since a refusal found later would waste the whole run and, with
    // --apply, come after the module was changed.
    if (!options.output.isEmpty()) {
        QString problem = record::SaveRefusal(options.output);
        if (problem.isEmpty() && options.reportFormat == Options::ReportFormat::Pdf)
            problem = report::PdfModuleProblem();
        if (!problem.isEmpty()) {
            complain(QCoreApplication::translate("cli", "无法写入校准证书 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.output), problem));
            return kExitUsage;
        }
    }
    const auto start = AddressOf(options);
    if (!start) {
        complain(QCoreApplication::translate("cli", "--baud %1: 模块不支持此波特率。")
                     .arg(options.line.baud));
        return kExitUsage;
    }
    SessionLink link(options, err);
    // Prints the link's last fault and turns the status into an exit code; the caller decides
    // whether to return it or keep it.
    const auto failed = [&](profile::LinkStatus status) {
        complain(link.lastFault());
        return ExitCodeOf(status);
    };
    if (const profile::LinkStatus status = link.open(); status != profile::LinkStatus::Ok)
        return failed(status);

    profile::CalibrationPlan plan;
    plan.reference = options.referenceTenths;
    plan.channels = options.calibrateChannels;
    plan.samples = options.samples;
    plan.interval = milliseconds(options.intervalMs);
    // The due time is absolute and the remainder is worked out at the moment of waiting. If it
    // lies 1000 ms ahead and a read then takes 200 ms, 800 ms are left; once it has passed, the
    // remainder is zero or negative.
    plan.waitUntil = [](std::chrono::steady_clock::time_point due) {
        return !WaitUnlessStopped(
            std::chrono::duration_cast<milliseconds>(due - std::chrono::steady_clock::now()));
    };
    SampleLine progress(err, channelsText(plan.channels));
    out.text(QCoreApplication::translate("cli", "参考温度 %1 °C, 每个通道采样 %2 次 ...")
                 .arg(tenths(options.referenceTenths))
                 .arg(options.samples) +
             QLatin1Char('\n'));
    // Passed by reference because the object remembers whether a line is open; a copy would keep
    // that to itself and the end() below would clear nothing.
    profile::CalibrationRun run = profile::Measure(link, plan, std::ref(progress));
    progress.end();
    // A stop signal while sampling: nothing is written, no certificate claims a calibration.
    if (StopSignal() != 0) {
        complain(QCoreApplication::translate("cli", "取样被中断, 没有写入偏移值。"));
        return StoppedExitCode();
    }
    // Comes after the stop check, so an interrupted run is reported as stopped whatever status it
    // carries.
    if (run.status != profile::LinkStatus::Ok)
        return failed(run.status);
    // A reference into the run, so what ApplyOffsets changes there shows up in the later loops and
    // in the saved certificate.
    profile::Certificate& certificate = run.certificate;
    certificate.time = QDateTime::currentDateTime();
    certificate.port = link.where(*start);

    for (const ChannelCalibration& c : certificate.channels) {
        QString line =
            QStringLiteral("CH%1  ").arg(c.channel) + summaryText(c.before) +
            QCoreApplication::translate("cli", ", 偏移值 %1").arg(tenths(c.offsetBefore));
        if (c.proposal.verdict == profile::Verdict::Ok)
            line += QStringLiteral(" -> ") + tenths(c.proposal.newOffset);
        else
            line += QStringLiteral(": ") + profile::ResultText(c, false, plan.reference);
        out.text(line + QLatin1Char('\n'));
    }

    // Keeps a link failure from the apply step until the certificate has been saved.
    int code = kExitOk;
    if (options.applyOffsets && profile::AnyToWrite(run)) {
        profile::ApplyOffsets(link, plan, run, std::ref(progress));
        progress.end();
        if (StopSignal() != 0) {
            // The two messages differ because a stop after the write leaves new offsets in the
            // module that no finished second sampling has confirmed.
            complain(!run.written
                         ? QCoreApplication::translate("cli", "已被中断, 没有写入偏移值。")
                         : QCoreApplication::translate(
                               "cli", "新的偏移值已写入, 但复查取样被中断: 请再次校准检查。"));
            return StoppedExitCode();
        }
        if (run.status != profile::LinkStatus::Ok)
            code = failed(run.status);
        else
            out.text(QCoreApplication::translate("cli", "已写入新的偏移值并再次采样:") +
                     QLatin1Char('\n'));
        for (const ChannelCalibration& c : certificate.channels) {
            // Skips channels that had no offset to write and those without an offset afterwards; a
            // channel with an offset but no second sampling is still listed, as having no
            // readings.
            if (c.proposal.verdict != profile::Verdict::Ok || !c.offsetAfter)
                continue;
            out.text(
                QStringLiteral("CH%1  ").arg(c.channel) +
                (c.after ? summaryText(*c.after) : QCoreApplication::translate("cli", "没有读数")) +
                QCoreApplication::translate("cli", ", 偏移值 %1: %2")
                    .arg(tenths(*c.offsetAfter), profile::ResultText(c, true, plan.reference)) +
                QLatin1Char('\n'));
        }
    } else if (profile::AnyToWrite(run)) {
        out.text(QCoreApplication::translate("cli", "未写入: 加 --apply 写入新的偏移值并检查。") +
                 QLatin1Char('\n'));
    }

    if (!options.output.isEmpty()) {
        // A failed save returns at once, so its exit code replaces a link failure kept in code.
        if (const QString failure = writeCertificate(options, certificate); !failure.isEmpty()) {
            complain(QCoreApplication::translate("cli", "无法写入校准证书 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.output), failure));
            return kExitUsage;
        }
        out.text(QCoreApplication::translate("cli", "校准证书已写入 %1。")
                     .arg(QDir::toNativeSeparators(options.output)) +
                 QLatin1Char('\n'));
    }
    if (code != kExitOk)
        return code;
    // Also reached without --apply, so a channel that cannot be calibrated gives kExitIncomplete
    // even when nothing was to be written.
    if (!certificate.passed()) {
        QStringList channels;
        for (const ChannelCalibration& c : certificate.channels) {
            if (!c.passed(certificate.applied, plan.reference))
                channels << QStringLiteral("CH%1").arg(c.channel);
        }
        complain(QCoreApplication::translate("cli", "以下通道未能校准: %1。")
                     .arg(channels.join(QStringLiteral(", "))));
        return kExitIncomplete;
    }
    // Without a write, success means only that the channels can be calibrated, so the text
    // differs.
    out.text((certificate.applied ? QCoreApplication::translate("cli", "校准完成: 所有通道合格。")
                                  : QCoreApplication::translate("cli", "所有通道可以校准。")) +
             QLatin1Char('\n'));
    return kExitOk;
}

} // namespace vx16t::cli
