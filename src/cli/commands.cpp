#include "cli/commands.h"

#include "autodetect/BusSearchEngine.h"
#include "autodetect/RtuSearchLine.h"
#include "cli/calibratecommand.h"
#include "cli/commissioncommand.h"
#include "cli/output.h"
#include "cli/profilecommands.h"
#include "cli/session.h"
#include "cli/stopsignals.h"
#include "protocol/modbus.h"
#include "protocol/probe.h"
#include "record/savefile.h"
#include "record/temperaturerow.h"
#include "report/ModuleReport.h"
#include "report/pdfmodule.h"
#include "serial/portlist.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

int reportUnknownCodes(Session& session, const QList<Reading>& readings)
{
    const QStringList unknown = UnknownCodes(readings);
    if (unknown.isEmpty())
        return kExitOk;
    session.complain(QCoreApplication::translate("cli", "模块返回了列表之外的代码: %1。")
                         .arg(unknown.join(", ")));
    return kExitBadReply;
}

int runRead(const Options& options, Session& session, Output& out)
{
    QList<Reading> readings;
    int code = kExitOk;
    for (const PlannedRead& read : options.command.reads) {
        ReplyCheck check;
        code = session.request(*read.op, {}, check);
        if (code != kExitOk)
            break;
        readings << Reading{read.block, check.registers};
    }
    if (!readings.isEmpty())
        out.readings(readings);
    return code != kExitOk ? code : reportUnknownCodes(session, readings);
}

int runSet(const Options& options, Session& session, Output& out)
{
    const SetPlan& plan = options.command.set;
    ReplyCheck check;
    if (const int code = session.request(*plan.write, plan.fields, check); code != kExitOk)
        return code;
    if (!plan.readBack) {
        // The restart: the module has taken the command; there is nothing to read back.
        out.restartSent();
        return kExitOk;
    }
    if (const int code = session.request(*plan.readBack->op, {}, check); code != kExitOk) {
        session.complain(QCoreApplication::translate("cli", "写入已被应答，但无法读回。"));
        return code;
    }
    const Reading reading{plan.readBack->block, check.registers};
    out.readings({reading});
    if (reading.registers != plan.expected) {
        QStringList differences;
        for (std::size_t i = 0; i < plan.expected.size() && i < reading.registers.size(); ++i) {
            if (reading.registers[i] != plan.expected[i])
                differences << QCoreApplication::translate("cli", "%1 写入 %2, 读回 %3")
                                   .arg(ColumnName(reading.block, int(i)),
                                        ShowValue(reading.block.kind, plan.expected[i]).text,
                                        ShowValue(reading.block.kind, reading.registers[i]).text);
        }
        session.complain(QCoreApplication::translate(
                             "cli", "模块没有保持写入的值: %1。请检查值是否在模块的范围内。")
                             .arg(differences.join("; ")));
        return kExitBadReply;
    }
    if (plan.takesEffectAtRestart)
        session.complain(QCoreApplication::translate(
            "cli", "已保存。模块在重启后使用新的设置 (vx16t-cli restart)。"));
    return kExitOk;
}

// What one station's polls came to, for the summary when a signal ends the watch: polls answered
// by nothing and by a wrong reply (an exception reply among them).
struct PollTally {
    int polls = 0;
    int noReplies = 0;
    int badReplies = 0;
};

int runWatch(const Options& options, Session& session, Output& out)
{
    const PlannedRead& read = options.command.reads.front();
    const ReadBlock& block = read.block;
    // With --stations each round asks every station once, one request at a time on the line, and
    // each station's answer (or its silence) is a row of its own.
    const bool turns = !options.busStations.empty();
    const std::vector<std::uint8_t> stations =
        turns ? options.busStations : std::vector<std::uint8_t>{options.station};
    out.watchHeader(block, turns);

    int result = kExitOk;
    const auto start = steady_clock::now();
    auto slot = start;
    // --count: rows of the one station (a poll without a reading writes none in text and json),
    // or rounds, each a row per station.
    int written = 0;
    std::vector<PollTally> tallies(stations.size());
    bool stopped = false;
    for (int round = 0;
         !stopped && !out.failed() && (options.count == 0 || written < options.count); ++round) {
        if (round > 0 && options.intervalMs > 0) {
            // The next round one interval after the last; rounds missed while a module was silent
            // are not made up for in a burst.
            slot = std::max(slot + milliseconds(options.intervalMs), steady_clock::now());
            WaitUnlessStopped(duration_cast<milliseconds>(slot - steady_clock::now()));
        }
        bool wroteRow = false;
        for (std::size_t i = 0; i < stations.size() && !out.failed(); ++i) {
            if (StopSignal() != 0) {
                stopped = true;
                break;
            }
            session.setStation(stations[i]);
            ReplyCheck check;
            const int code = session.request(*read.op, {}, check);
            if (code == kExitUsage)
                return code; // the port is gone
            if (StopSignal() != 0 && code == StoppedExitCode()) {
                // The signal came before the request went out: no poll, no row.
                stopped = true;
                break;
            }
            PollTally& tally = tallies[i];
            ++tally.polls;
            record::TemperatureRow row{QDateTime::currentDateTime(),
                                       duration_cast<milliseconds>(steady_clock::now() - start),
                                       stations[i],
                                       {}};
            if (code != kExitOk) {
                result = code;
                (code == kExitNoReply ? tally.noReplies : tally.badReplies) += 1;
                if (out.watchFault(row, turns, code == kExitNoReply))
                    wroteRow = true; // a single station's count is of rows, its empty ones too
                continue;
            }
            out.watchReading(row, turns, check.registers);
            wroteRow = true;
        }
        if (turns ? !stopped : wroteRow)
            ++written;
    }
    // Ctrl-C is how a watch without --count ends: its code is the one the polls gave, and the
    // summary goes to stderr, which leaves csv and json on stdout whole. Over several stations
    // the total comes first, then each station's own.
    if (StopSignal() != 0) {
        PollTally total;
        for (const PollTally& tally : tallies) {
            total.polls += tally.polls;
            total.noReplies += tally.noReplies;
            total.badReplies += tally.badReplies;
        }
        session.complain(QCoreApplication::translate(
                             "cli", "监视结束 (%1): 轮询 %2 次, 无应答 %3 次, 应答错误 %4 次。")
                             .arg(QLatin1String(StopSignalName()))
                             .arg(total.polls)
                             .arg(total.noReplies)
                             .arg(total.badReplies));
        for (std::size_t i = 0; turns && i < stations.size(); ++i)
            session.complain(QCoreApplication::translate(
                                 "cli", "  站 %1: 轮询 %2 次, 无应答 %3 次, 应答错误 %4 次。")
                                 .arg(stations[i])
                                 .arg(tallies[i].polls)
                                 .arg(tallies[i].noReplies)
                                 .arg(tallies[i].badReplies));
    }
    return result;
}

int runScan(const Options& options, Session& session, Output& out)
{
    const Bytes probe = ScanProbeFrame();
    RtuClient& client = session.client();
    out.scanHeader();
    auto report = [&](const ScanTarget& target, qint32 baud, const char* result,
                      const QString& text, const Bytes& reply) {
        out.scanResult(target, baud, result, text, reply);
        return !out.failed();
    };

    for (const ScanTarget& target : options.scanTargets) {
        if (out.failed())
            return kExitUsage;
        if (StopSignal() != 0)
            return StoppedExitCode();
        if (target.device.isEmpty()) {
            report(target, options.scanBauds.front(), "no-device",
                   QCoreApplication::translate("cli", "没有对应的设备"), {});
            continue;
        }
        LineSettings line = options.line;
        line.baud = options.scanBauds.front();
        QString reason;
        if (!client.open(target.device, line, &reason)) {
            report(target, line.baud, "cannot-open",
                   QCoreApplication::translate("cli", "无法打开: %1").arg(reason), {});
            continue; // the rest of this port's rates are skipped, as the window's scan does
        }
        client.settleAfterOpen(ScanTimeout(options, line.baud));
        // A gateway keeps its own rate: one try tells all there is to tell.
        const QList<qint32> bauds =
            client.isNetwork() ? options.scanBauds.mid(0, 1) : options.scanBauds;
        for (qint32 baud : bauds) {
            if (out.failed() || StopSignal() != 0)
                break;
            if (!client.setBaudRate(baud)) {
                report(target, baud, "rate-refused",
                       QCoreApplication::translate("cli", "串口不支持该波特率"), {});
                continue;
            }
            const Exchange result = client.transact(probe, ScanTimeout(options, baud));
            // Only a reply whose CRC is right counts: noise at a wrong rate is reported and passed
            // over.
            if (result.outcome == Exchange::Outcome::Complete &&
                CheckCRC(result.reply, FrameCount(result.reply))) {
                report(target, baud, "found", QCoreApplication::translate("cli", "通讯正常"),
                       result.reply);
                client.close();
                out.scanFound(target, baud);
                return kExitOk;
            }
            if (result.outcome == Exchange::Outcome::PortLost) {
                report(target, baud, "port-lost", QCoreApplication::translate("cli", "串口已断开"),
                       result.reply);
                break;
            }
            if (result.reply.empty()) {
                report(target, baud, "timeout", QCoreApplication::translate("cli", "通讯超时"), {});
            } else {
                client.oweQuiet(ScanTimeout(options, baud));
                report(target, baud, "invalid", QCoreApplication::translate("cli", "收到无效数据"),
                       result.reply);
            }
        }
        client.close();
    }
    if (out.failed())
        return kExitUsage;
    out.note(QCoreApplication::translate("cli", "检测完成: 没有找到模块。"));
    session.complain(QCoreApplication::translate(
        "cli", "没有找到模块: 请检查接线、模块供电，以及端口范围和波特率列表。"));
    return kExitNoReply;
}

// A duration as a technician reads it: tenths of a second below ten seconds, whole ones above.
QString secondsText(microseconds duration)
{
    const double seconds = double(duration.count()) / 1e6;
    return QString::number(seconds, 'f', seconds < 10 ? 1 : 0);
}

// Every station of --stations at every rate of --bauds, each find written as it comes.
int runScanBus(const Options& options, Session& session, Output& out)
{
    if (const int code = session.open(); code != kExitOk)
        return code;
    BusSearchPlan plan;
    plan.stations = options.busStations;
    plan.bauds.assign(options.scanBauds.begin(), options.scanBauds.end());
    if (session.client().isNetwork() && plan.bauds.size() > 1) {
        // A gateway keeps its own rate: a second rate would ask the same modules again.
        plan.bauds.erase(plan.bauds.begin() + 1, plan.bauds.end());
        session.complain(QCoreApplication::translate(
                             "cli", "注意: %1 是网络端口，线路设置由网关决定，只搜索一次。")
                             .arg(options.device));
    }
    if (options.busReplyTimeoutMs)
        plan.timeout = milliseconds(*options.busReplyTimeoutMs);
    plan.carrier = session.client().isNetwork() ? Carrier::Network : Carrier::SerialLine;
    out.busHeader();

    RtuSearchLine line(session.client());
    BusSearch search(line, plan);
    std::atomic<bool> stop{false};
    int modules = 0;
    int others = 0;
    int collisions = 0;
    search.onFind([&](const BusSearchFind& find) {
        (find.answer == SearchAnswer::Module ? modules : others) += 1;
        collisions += find.answer == SearchAnswer::Collision ? 1 : 0;
        out.busFind(find);
        if (out.failed())
            stop = true;
    });
    search.onRateRefused([&](std::int32_t baud) {
        out.rateRefused(baud);
        if (out.failed())
            stop = true;
    });
    std::int32_t rateTold = 0;
    search.onProgress([&](const BusSearchProgress& progress) {
        if (StopSignal() != 0)
            stop = true; // before the next station is asked
        if (progress.station == 0 || progress.baud == rateTold)
            return;
        // A search takes seconds a rate: the technician is told what is under way, and how long
        // it takes at most.
        rateTold = progress.baud;
        LineSettings settings = options.line;
        settings.baud = progress.baud;
        const auto each = plan.timeout.value_or(SearchReplyTimeout(progress.baud, plan.margin));
        const auto most = SearchDuration(plan.stations.size(), progress.baud, each, plan.carrier);
        session.complain(
            QCoreApplication::translate(
                "cli", "正在搜索 %1 (%2): 站地址 %3 (%4 个), 每站最多等 %5 ms, 约 %6 秒。")
                .arg(options.device, LineSettingsText(settings), options.busStationsText)
                .arg(plan.stations.size())
                .arg(duration_cast<milliseconds>(each).count())
                .arg(secondsText(most)));
    });
    const BusSearchEnd end = search.run(stop);
    if (out.failed())
        return kExitUsage;
    if (end == BusSearchEnd::Cancelled && StopSignal() != 0)
        return StoppedExitCode();
    if (end == BusSearchEnd::PortLost) {
        session.complain(
            QCoreApplication::translate(
                "cli", "串口 %1 已断开或无法写入, 搜索中止。请检查串口线或 USB 转换器。")
                .arg(options.device));
        return kExitUsage;
    }
    out.note(modules > 0
                 ? QCoreApplication::translate("cli", "搜索完成: 找到 %1 个模块。").arg(modules)
                 : QCoreApplication::translate("cli", "搜索完成: 没有找到模块。"));
    if (modules > 0)
        return kExitOk;
    if (others > 0) {
        session.complain(
            collisions > 0
                ? QCoreApplication::translate(
                      "cli", "有站地址应答, 但没有一个可用的应答: 请检查站地址是否重复。")
                : QCoreApplication::translate(
                      "cli", "有站地址应答, 但没有一个可用的应答: 请检查接线、终端电阻和干扰源。"));
        return kExitBadReply;
    }
    session.complain(QCoreApplication::translate(
        "cli", "没有找到模块: 请检查接线、模块供电, 以及波特率、停止位、校验和站地址范围。"));
    return kExitNoReply;
}

QString writeReport(const Options& options, const report::Header& header,
                    const report::Registers& registers)
{
    switch (options.reportFormat) {
    case Options::ReportFormat::Json:
        return record::SaveFile(
            options.output,
            QJsonDocument(report::Json(header, registers)).toJson(QJsonDocument::Indented));
    case Options::ReportFormat::Html:
        return record::SaveFile(options.output, report::Html(header, registers).toUtf8());
    case Options::ReportFormat::Pdf:
        return report::WritePdfByModule(report::Html(header, registers), options.output);
    }
    return {};
}

// Every read of the report, then the file. The target is checked first, so that a path that
// cannot be written (a device, a pipe, a folder, a missing folder) costs no time on the line.
int runReport(const Options& options, Session& session)
{
    const auto cannotWrite = [&](const QString& reason) {
        session.complain(QCoreApplication::translate("cli", "无法写入报告 %1: %2。")
                             .arg(QDir::toNativeSeparators(options.output), reason));
        return int(kExitUsage);
    };
    if (const QString problem = record::SaveRefusal(options.output); !problem.isEmpty())
        return cannotWrite(problem);
    if (options.reportFormat == Options::ReportFormat::Pdf) {
        if (const QString problem = report::PdfModuleProblem(); !problem.isEmpty())
            return cannotWrite(problem);
    }
    if (const int code = session.open(); code != kExitOk)
        return code;

    const report::Header header{QDateTime::currentDateTime(), session.where(), options.station,
                                QStringLiteral(VX16T_VERSION)};
    report::Registers registers;
    for (const report::Read& read : report::Reads()) {
        ReplyCheck check;
        const int code = session.request(report::OperationOf(read), {}, check);
        switch (code) {
        case kExitOk:
        case kExitBadReply:
        case kExitException:
            registers.take(read, check);
            break;
        case kExitNoReply:
            registers.fail(read,
                           session.lastWasDoubtful() ? ReplyFault::Doubtful : ReplyFault::NoReply);
            break;
        default: // the port is gone or a signal stopped the run: part of the module is no report
            session.complain(QCoreApplication::translate("cli", "报告未完成, 未写入 %1。")
                                 .arg(QDir::toNativeSeparators(options.output)));
            return code;
        }
    }
    if (const QString failure = writeReport(options, header, registers); !failure.isEmpty())
        return cannotWrite(failure);
    if (registers.failures.empty())
        return kExitOk;
    QStringList failed;
    for (const report::Failure& failure : registers.failures)
        failed << report::FailureText(failure);
    session.complain(QCoreApplication::translate("cli", "报告已写入 %1, 其中 %2 项读取失败: %3。")
                         .arg(QDir::toNativeSeparators(options.output))
                         .arg(failed.size())
                         .arg(failed.join(QStringLiteral("; "))));
    return kExitIncomplete;
}

// The machine's ports as the window lists them, one a line (text) or one json object a line;
// why some cannot be opened, with the fix, on stderr.
int runPorts(Session& session, Output& out)
{
    QSettings file = settings::Open(QString::fromLatin1(settings::kDesktopTool));
    PortListSources sources;
    sources.map = PortMap::fromSettings(file);
    const QList<PortEntry> entries = ListPorts(sources);
    for (const PortEntry& entry : entries) {
        out.port(entry);
        if (out.failed())
            return kExitUsage;
    }
    if (entries.isEmpty())
        session.complain(QCoreApplication::translate("cli", "未发现串口。"));
    if (const QString denied = NoPermissionMessage(entries, MessageStyle::CommandLine);
        !denied.isEmpty())
        session.complain(denied);
    return kExitOk;
}

int runCommand(const Options& options, Session& session, Output& out, QTextStream& err)
{
    if (options.command.verb == Command::Verb::Profile)
        return RunProfile(options, out, err);
    if (options.command.verb == Command::Verb::Calibrate)
        return RunCalibrate(options, out, err);
    if (options.command.verb == Command::Verb::Commission)
        return RunCommission(options, out, err);
    if (options.command.verb == Command::Verb::Report)
        return runReport(options, session);
    if (options.command.verb == Command::Verb::Ports)
        return runPorts(session, out);
    if (options.command.verb == Command::Verb::Scan)
        return runScan(options, session, out);
    if (options.command.verb == Command::Verb::ScanBus)
        return runScanBus(options, session, out);
    if (const int code = session.open(); code != kExitOk)
        return code;
    switch (options.command.verb) {
    case Command::Verb::Read:
        return runRead(options, session, out);
    case Command::Verb::Set:
        return runSet(options, session, out);
    case Command::Verb::Watch:
        return runWatch(options, session, out);
    case Command::Verb::Scan:
    case Command::Verb::ScanBus:
    case Command::Verb::Report:
    case Command::Verb::Ports:
    case Command::Verb::Profile:
    case Command::Verb::Calibrate:
    case Command::Verb::Commission:
        break;
    }
    return kExitUsage;
}

} // namespace

Bytes ScanProbeFrame()
{
    return FrameFromCommandText(ProbeCommandText()).value();
}

milliseconds ScanTimeout(const Options& options, qint32 baud)
{
    if (options.timeoutGiven)
        return milliseconds(options.timeoutMs);
    return milliseconds(ScanReplyTimeoutMs(ScanProbeFrame().size(), baud));
}

int Run(const Options& options, record::RowFile& out, QTextStream& err)
{
    Output output(out, options.format);
    int code = kExitOk;
    {
        Session session(options, err);
        code = runCommand(options, session, output, err);
        // watch tells its own end; any other command that a signal cut short ends as a shell
        // reports a program the signal ended. One that got to its end says what it did.
        if (StopSignal() != 0 && code != kExitOk && options.command.verb != Command::Verb::Watch) {
            session.complain(QCoreApplication::translate("cli", "已被 %1 中断。")
                                 .arg(QLatin1String(StopSignalName())));
            code = StoppedExitCode();
        }
        if (output.failed())
            session.complain(
                QCoreApplication::translate("cli", "无法写出结果: %1。").arg(output.error()));
    }
    return output.failed() ? int(kExitUsage) : code;
}

int Main(const QStringList& arguments, record::RowFile& out, QTextStream& err)
{
    const ParseResult parsed = ParseArguments(arguments);
    if (!parsed.warning.isEmpty()) {
        err << parsed.warning << '\n';
        err.flush();
    }
    if (!parsed.out.isEmpty()) {
        Output output(out);
        if (!output.text(parsed.out)) {
            err << QCoreApplication::translate("cli", "无法写出结果: %1。").arg(output.error())
                << '\n';
            err.flush();
            return kExitUsage;
        }
    }
    if (!parsed.error.isEmpty()) {
        err << parsed.error << '\n';
        err.flush();
    }
    if (!parsed.options)
        return parsed.exitCode;
    return Run(*parsed.options, out, err);
}

} // namespace vx16t::cli
