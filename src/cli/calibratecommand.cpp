#include "cli/calibratecommand.h"

#include "cli/commands.h"
#include "cli/profilecommands.h"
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
    return QCoreApplication::translate("cli", "均值 %1 °C, 离散 %2 °C")
        .arg(profile::MeanText(s.mean), tenths(s.spread));
}

QString writeCertificate(const Options& options, const profile::Certificate& certificate)
{
    switch (options.reportFormat) {
    case Options::ReportFormat::Json:
        return record::SaveFile(
            options.output,
            QJsonDocument(profile::CertificateJson(certificate)).toJson(QJsonDocument::Indented));
    case Options::ReportFormat::Html:
        return record::SaveFile(options.output, profile::CertificateHtml(certificate).toUtf8());
    case Options::ReportFormat::Pdf:
        return report::WritePdfByModule(profile::CertificateHtml(certificate), options.output);
    }
    return {};
}

} // namespace

int RunCalibrate(const Options& options, Output& out, QTextStream& err)
{
    const auto complain = [&err](const QString& message) {
        err << message << '\n';
        err.flush();
    };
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
    out.text(QCoreApplication::translate("cli", "参考温度 %1 °C, 每个通道采样 %2 次 ...")
                 .arg(tenths(options.referenceTenths))
                 .arg(options.samples) +
             QLatin1Char('\n'));
    profile::CalibrationRun run = profile::Measure(link, plan);
    if (run.status != profile::LinkStatus::Ok)
        return failed(run.status);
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

    int code = kExitOk;
    if (options.applyOffsets && profile::AnyToWrite(run)) {
        profile::ApplyOffsets(link, plan, run);
        if (run.status != profile::LinkStatus::Ok)
            code = failed(run.status);
        else
            out.text(QCoreApplication::translate("cli", "已写入新的偏移值并再次采样:") +
                     QLatin1Char('\n'));
        for (const ChannelCalibration& c : certificate.channels) {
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
    out.text((certificate.applied ? QCoreApplication::translate("cli", "校准完成: 所有通道合格。")
                                  : QCoreApplication::translate("cli", "所有通道可以校准。")) +
             QLatin1Char('\n'));
    return kExitOk;
}

} // namespace vx16t::cli
