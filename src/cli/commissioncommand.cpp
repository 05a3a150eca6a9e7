#include "cli/commissioncommand.h"

#include "cli/profilecommands.h"
#include "profile/CommissionRun.h"
#include "profile/profilefile.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "report/pdfmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vx16t::cli {

using profile::LinkStatus;

int RunCommission(const Options& options, Output& out, QTextStream& err)
{
    const auto complain = [&err](const QString& message) {
        err << message << '\n';
        err.flush();
    };
    const profile::ParsedProfile parsed = profile::ReadProfile(options.profilePath);
    if (!parsed.settings) {
        complain(parsed.error);
        return kExitUsage;
    }
    const auto factory = AddressOf(options);
    if (!factory) {
        complain(QCoreApplication::translate("cli", "--baud %1: 模块不支持此波特率。")
                     .arg(options.line.baud));
        return kExitUsage;
    }
    profile::CommissionLog log;
    if (!options.logPath.isEmpty()) {
        if (const QString refusal = log.open(options.logPath); !refusal.isEmpty()) {
            complain(QCoreApplication::translate("cli", "无法写入调试记录 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.logPath), refusal));
            return kExitUsage;
        }
    }

    // A report that could not be written at the end is found out before the first module.
    if (!options.output.isEmpty() && options.reportFormat == Options::ReportFormat::Pdf) {
        if (const QString problem = report::PdfModuleProblem(); !problem.isEmpty()) {
            complain(QCoreApplication::translate("cli", "无法写入调试报告 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.output), problem));
            return kExitUsage;
        }
    }

    SessionLink link(options, err);
    if (const LinkStatus status = link.open(); status == LinkStatus::Lost) {
        complain(link.lastFault());
        return kExitUsage;
    }
    profile::CommissionPlan plan;
    plan.factory = *factory;
    plan.wanted = *parsed.settings;
    plan.profileName = QFileInfo(options.profilePath).fileName();
    plan.firstStation = options.firstStation;
    plan.count = options.count;
    profile::CommissionEvents events;
    events.say = [&out](const QString& line) {
        out.text(line + QLatin1Char('\n'));
    };
    events.recorded = [&](const profile::CommissionRow& row) {
        if (!log.isOpen())
            return;
        if (const QString failure = log.append(row); !failure.isEmpty())
            complain(QCoreApplication::translate("cli", "无法写入调试记录 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.logPath), failure));
    };
    events.where = [&link](const profile::Address& at) {
        return link.where(at);
    };
    events.lastFault = [&link] {
        return link.lastFault();
    };
    const profile::CommissionOutcome outcome = profile::Commission(link, plan, events);
    if (outcome.end == profile::CommissionOutcome::End::LineLost) {
        complain(link.lastFault());
        return kExitUsage;
    }
    if (outcome.end == profile::CommissionOutcome::End::NoStationLeft)
        return kExitIncomplete;
    const std::vector<profile::CommissionRow>& rows = outcome.rows;
    if (!options.output.isEmpty()) {
        const QString html = profile::CommissionHtml(link.where(*factory), rows);
        const QString failure = options.reportFormat == Options::ReportFormat::Pdf
                                    ? report::WritePdfByModule(html, options.output)
                                    : record::SaveFile(options.output, html.toUtf8());
        if (!failure.isEmpty())
            complain(QCoreApplication::translate("cli", "无法写入调试报告 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.output), failure));
        else
            out.text(QCoreApplication::translate("cli", "调试报告已写入 %1。")
                         .arg(QDir::toNativeSeparators(options.output)) +
                     QLatin1Char('\n'));
    }
    out.text(profile::CommissionSummary(outcome) + QLatin1Char('\n'));
    return outcome.failures == 0 ? int(kExitOk) : int(kExitIncomplete);
}

} // namespace vx16t::cli
