#include "commissioncommand.h"

#include "CommissionReport.h"
#include "ModuleReport.h"
#include "RtuModuleLink.h"
#include "csvwriter.h"
#include "modbus.h"
#include "profilecommands.h"
#include "profilefile.h"
#include "registers.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <chrono>
#include <thread>

namespace vx16t::cli {

namespace {

using profile::Address;
using profile::ApplyResult;
using profile::LinkStatus;

// Between two looks for a new module at the factory settings.
constexpr std::chrono::milliseconds kLookInterval{300};

bool answers(SessionLink& link, const Address& at)
{
    std::vector<std::uint16_t> values;
    return link.moveTo(at) == LinkStatus::Ok &&
           link.read(reg::kStation, 1, values) != LinkStatus::NoReply;
}

} // namespace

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
    QFile logFile(options.logPath);
    std::optional<record::CsvWriter> log;
    if (!options.logPath.isEmpty()) {
        // Appended to, so that one line's log can span several runs; a device, a FIFO or a
        // folder is refused as every file the tool writes.
        if (const QString refusal = record::SaveRefusal(options.logPath); !refusal.isEmpty()) {
            complain(QCoreApplication::translate("cli", "无法写入调试记录 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.logPath), refusal));
            return kExitUsage;
        }
        const bool fresh = !logFile.exists() || logFile.size() == 0;
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            complain(QCoreApplication::translate("cli", "无法写入调试记录 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.logPath), logFile.errorString()));
            return kExitUsage;
        }
        log.emplace(logFile);
        if (fresh)
            log->writeRow(profile::CommissionLogHeader());
    }
    const QString profileName = QFileInfo(options.profilePath).fileName();
    std::vector<profile::CommissionRow> rows;
    const auto record = [&](const profile::CommissionRow& row) {
        rows.push_back(row);
        if (log)
            log->writeRow(profile::CommissionLogFields(row));
    };

    SessionLink link(options, err);
    if (const LinkStatus status = link.open(); status == LinkStatus::Lost) {
        complain(link.lastFault());
        return kExitUsage;
    }
    // Where the modules answer once set: the profile's line settings over the factory ones.
    const profile::Settings& wanted = *parsed.settings;
    Address line = *factory;
    line.baudCode = wanted.baudCode.value_or(factory->baudCode);
    line.stopCode = wanted.stopCode.value_or(factory->stopCode);
    line.parityCode = wanted.parityCode.value_or(factory->parityCode);

    int next = options.firstStation;
    int done = 0;
    int failures = 0;
    for (int module = 1; module <= options.count; ++module) {
        out.text(QCoreApplication::translate("cli", "请连接第 %1 个新模块 (出厂设置: %2) ...")
                     .arg(module)
                     .arg(link.where(*factory)) +
                 QLatin1Char('\n'));
        // Wait for a module at the factory settings.
        LinkStatus seen = LinkStatus::NoReply;
        std::vector<std::uint16_t> id;
        while (true) {
            if (link.moveTo(*factory) == LinkStatus::Lost) {
                complain(link.lastFault());
                return kExitUsage;
            }
            seen = link.read(reg::kRandomId, 1, id);
            if (seen == LinkStatus::Lost) {
                complain(link.lastFault());
                return kExitUsage;
            }
            if (seen != LinkStatus::NoReply)
                break;
            std::this_thread::sleep_for(kLookInterval);
        }
        profile::CommissionRow row{QDateTime::currentDateTime(),
                                   std::nullopt,
                                   std::nullopt,
                                   profile::LineOf(line).baud,
                                   profileName,
                                   {},
                                   {}};
        if (seen == LinkStatus::BadReply) {
            // Two modules answering at once garble each other: nothing is written to either.
            row.result = QStringLiteral("collision");
            row.failed = QCoreApplication::translate("cli", "出厂站地址上有多个模块同时应答");
            out.text(QCoreApplication::translate(
                         "cli", "第 %1 个模块: 冲突: 出厂站地址上有多个模块同时应答, "
                                "没有写入。请只连接一个新模块。")
                         .arg(module) +
                     QLatin1Char('\n'));
        } else {
            row.id = id.empty() ? std::nullopt : std::optional<int>(id.front());
            // The next free station: one that nothing answers at the new line settings.
            while (next <= kHighestStation) {
                Address candidate = line;
                candidate.station = next;
                if (!answers(link, candidate))
                    break;
                out.text(
                    QCoreApplication::translate("cli", "站 %1 已有模块应答, 跳过。").arg(next) +
                    QLatin1Char('\n'));
                ++next;
            }
            if (next > kHighestStation) {
                complain(QCoreApplication::translate("cli", "没有空闲的站地址了 (最大 %1)。")
                             .arg(kHighestStation));
                return kExitIncomplete;
            }
            profile::Settings settings = wanted;
            settings.station = next;
            link.moveTo(*factory);
            const ApplyResult result = profile::Apply(link, *factory, settings);
            switch (result.outcome) {
            case ApplyResult::Outcome::Applied:
            case ApplyResult::Outcome::Same:
                row.result = QStringLiteral("ok");
                break;
            case ApplyResult::Outcome::NotHeld: {
                row.result = QStringLiteral("not-held");
                QStringList items;
                for (const profile::Difference& d : result.notHeld)
                    items << profile::ItemKey(d.item, d.channel);
                row.failed = QCoreApplication::translate("cli", "读回不符: %1")
                                 .arg(items.join(QLatin1Char(' ')));
                break;
            }
            case ApplyResult::Outcome::NoAnswer:
                row.result = QStringLiteral("failed");
                row.failed =
                    QCoreApplication::translate("cli", "写入后无法读回: %1").arg(link.lastFault());
                break;
            default:
                row.result = QStringLiteral("failed");
                row.failed = link.lastFault();
                break;
            }
            const QString where = result.answersAt ? link.where(*result.answersAt)
                                                   : QCoreApplication::translate("cli", "无应答");
            out.text(QCoreApplication::translate("cli", "第 %1 个模块: ID %2, %3: %4")
                         .arg(module)
                         .arg(row.id ? QString::number(*row.id) : QStringLiteral("-"), where,
                              row.result == QLatin1String("ok")
                                  ? QCoreApplication::translate("cli", "成功")
                                  : row.failed) +
                     QLatin1Char('\n'));
            if (row.result == QLatin1String("ok"))
                row.station = next++;
        }
        record(row);
        if (row.result == QLatin1String("ok")) {
            ++done;
            continue;
        }
        ++failures;
        // The module that failed is taken off before the next one comes.
        out.text(QCoreApplication::translate("cli", "请断开这个模块。") + QLatin1Char('\n'));
        while (answers(link, *factory))
            std::this_thread::sleep_for(kLookInterval);
    }
    if (!options.output.isEmpty()) {
        const QString html = profile::CommissionHtml(link.where(*factory), rows);
        const QString failure = options.reportFormat == Options::ReportFormat::Pdf
                                    ? (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                           ? report::WritePdf(html, options.output)
                                           : QStringLiteral("PDF needs a QGuiApplication"))
                                    : record::SaveFile(options.output, html.toUtf8());
        if (!failure.isEmpty())
            complain(QCoreApplication::translate("cli", "无法写入调试报告 %1: %2。")
                         .arg(QDir::toNativeSeparators(options.output), failure));
        else
            out.text(QCoreApplication::translate("cli", "调试报告已写入 %1。")
                         .arg(QDir::toNativeSeparators(options.output)) +
                     QLatin1Char('\n'));
    }
    out.text(QCoreApplication::translate("cli", "调试完成: %1 个模块成功, %2 个失败。")
                 .arg(done)
                 .arg(failures) +
             QLatin1Char('\n'));
    return failures == 0 ? int(kExitOk) : int(kExitIncomplete);
}

} // namespace vx16t::cli
