/*
 * Puts new modules on a line one after another: each is awaited at the factory address, given the
 * next free station and the wanted settings, and recorded as a row. Commission first searches the
 * stations it expects to hand out, then loops over the modules with waitUntil, search and applyTo,
 * all sharing one link that each must move to the address it needs. Progress, questions and
 * cancelling go through the caller's events. CommissionLog appends the rows to a CSV file and
 * reports errors as text, where an empty string means success.
 */
#include "profile/CommissionRun.h"

#include "autodetect/BusSearchEngine.h"
#include "profile/RtuModuleLink.h"
#include "profile/profilefile.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "record/csvwriter.h"
#include "record/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace vx16t::profile {

namespace {

// The run's events with every empty member filled, so the loop need not ask.
CommissionEvents complete(CommissionEvents events)
{
    if (!events.say)
        events.say = [](const QString&) {
        };
    if (!events.asked)
        events.asked = [](int, int) {
        };
    if (!events.recorded)
        events.recorded = [](const CommissionRow&) {
        };
    if (!events.cancelled)
        events.cancelled = [] {
            return false;
        };
    if (!events.where)
        events.where = [](const Address& at) {
            return QCoreApplication::translate("commission", "站 %1").arg(at.station);
        };
    if (!events.lastFault)
        events.lastFault = [] {
            return QString();
        };
    return events;
}

// Asks for one register and looks only at whether something came back. An exception or a garbled
// reply still shows that the address is occupied, so anything but NoReply counts; a link that
// cannot be moved there counts as no answer.
bool answers(ModuleLink& link, const Address& at)
{
    std::vector<std::uint16_t> values;
    return link.moveTo(at) == LinkStatus::Ok &&
           link.read(reg::kStation, 1, values) != LinkStatus::NoReply;
}

enum class SearchEnd { Finished, Cancelled, Lost };

// One bus search of `stations` at `line`, each asked with the line's shortest honest reply
// time-out; any answer at all (a module, an exception, garble) takes a station. Without a search
// line each station is asked over the link as every other request.
SearchEnd search(ModuleLink& link, const Address& line, const std::vector<std::uint8_t>& stations,
                 const CommissionEvents& events, std::set<int>& found)
{
    // Sets the link to the line's rate and framing before the search line is used, as the plan
    // below carries only stations and a rate.
    if (link.moveTo(line) == LinkStatus::Lost)
        return SearchEnd::Lost;
    SearchLine* searchLine = link.searchLine();
    if (!searchLine) {
        // Slower way for a link without a search line. Cancelling is looked at before each
        // station, so it takes effect after at most one request.
        for (const std::uint8_t station : stations) {
            if (events.cancelled())
                return SearchEnd::Cancelled;
            Address at = line;
            at.station = station;
            if (answers(link, at))
                found.insert(station);
        }
        return SearchEnd::Finished;
    }
    BusSearchPlan plan;
    plan.stations = stations;
    plan.bauds = {LineOf(line).baud};
    // The search watches this flag while it runs; the progress callback raises it once the caller
    // wants to stop. Both callbacks refer to locals of this function, which is fine because run()
    // returns before they go out of scope.
    std::atomic<bool> cancel{false};
    BusSearch bus(*searchLine, plan);
    bus.onFind([&found](const BusSearchFind& find) { found.insert(find.station); });
    bus.onProgress([&](const BusSearchProgress&) {
        if (events.cancelled())
            cancel = true;
    });
    switch (bus.run(cancel)) {
    case BusSearchEnd::PortLost:
        return SearchEnd::Lost;
    case BusSearchEnd::Cancelled:
        return SearchEnd::Cancelled;
    case BusSearchEnd::Finished:
        break;
    }
    return SearchEnd::Finished;
}

// The search up front, over the stations the run gives when none is taken: first..first +
// count - 1. Stations beyond, given when some of these are taken, are asked when their turn comes.
SearchEnd searchUpFront(ModuleLink& link, const CommissionPlan& plan,
                        const CommissionEvents& events, const Address& line,
                        CommissionOutcome& outcome)
{
    // Starting at 10 with a count of 5 this gives 10 to 14, cut off at the highest station a
    // module can have.
    const int last = std::min(int(kHighestStation), plan.firstStation + plan.count - 1);
    std::vector<std::uint8_t> stations;
    for (int station = plan.firstStation; station <= last; ++station)
        stations.push_back(std::uint8_t(station));
    events.say(QCoreApplication::translate("commission", "搜索站 %1-%2 上已有的模块 ...")
                   .arg(plan.firstStation)
                   .arg(last));
    std::set<int> found;
    const auto began = std::chrono::steady_clock::now();
    const SearchEnd end = search(link, line, stations, events, found);
    // Taken before the result is looked at, so the caller learns the duration of a cancelled or
    // lost search too. The stations found are passed on only when the search finished, since a
    // partial list would make unasked stations look free.
    outcome.searchTook = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    if (end != SearchEnd::Finished)
        return end;
    // The set hands the stations over in ascending order and without duplicates.
    outcome.answering.assign(found.begin(), found.end());
    QStringList taken;
    for (const int station : outcome.answering)
        taken << QString::number(station);
    const QString took = QString::number(double(outcome.searchTook.count()) / 1000.0, 'f', 1);
    events.say(taken.isEmpty() ? QCoreApplication::translate("commission",
                                                             "搜索完成, 用时 %1 秒: 没有模块应答。")
                                     .arg(took)
                               : QCoreApplication::translate(
                                     "commission", "搜索完成, 用时 %1 秒: 站 %2 已有模块应答。")
                                     .arg(took, taken.join(QStringLiteral(", "))));
    return SearchEnd::Finished;
}

enum class Wait { Heard, Cancelled, Lost };

// Until `done` says so, one look an interval; cancellable between looks.
template <typename Done>
Wait waitUntil(const CommissionPlan& plan, const CommissionEvents& events, Done done)
{
    // There is no time limit: a person has to plug or unplug a module, so only the condition, a
    // lost line or the caller ends the wait. The first look comes at once, without an interval
    // before it.
    while (true) {
        if (events.cancelled())
            return Wait::Cancelled;
        switch (done()) {
        case Wait::Heard:
            return Wait::Heard;
        case Wait::Lost:
            return Wait::Lost;
        // From `done`, Cancelled means "not yet" and leads to another look. The function itself
        // returns Cancelled only when the caller's event asks for it.
        case Wait::Cancelled:
            break; // not yet
        }
        std::this_thread::sleep_for(plan.lookInterval);
    }
}

void applyTo(ModuleLink& link, const CommissionPlan& plan, const CommissionEvents& events,
             int module, int station, CommissionRow& row)
{
    // Works on a copy, because the plan's settings serve every module while the station differs
    // for each.
    Settings settings = plan.wanted;
    settings.station = station;
    // The search for a free station left the link at the new line settings, but the module still
    // answers at the factory ones.
    link.moveTo(plan.factory);
    const ApplyResult result = Apply(link, plan.factory, settings);
    switch (result.outcome) {
    // Same counts as success as well: the module already held what was wanted, so there was
    // nothing to change.
    case ApplyResult::Outcome::Applied:
    case ApplyResult::Outcome::Same:
        row.result = QStringLiteral("ok");
        // Set on success only. The caller reads it as the sign that this station is used up and
        // moves on to the next.
        row.station = station;
        break;
    case ApplyResult::Outcome::NotHeld: {
        row.result = QStringLiteral("not-held");
        QStringList items;
        // Lists the key of each setting that read back differently, separated by spaces, so the
        // row tells which ones to look at.
        for (const Difference& d : result.notHeld)
            items << ItemKey(d.item, d.channel);
        row.failed = QCoreApplication::translate("commission", "读回不符: %1")
                         .arg(items.join(QLatin1Char(' ')));
        break;
    }
    case ApplyResult::Outcome::NoAnswer:
        row.result = QStringLiteral("failed");
        row.failed =
            QCoreApplication::translate("commission", "写入后无法读回: %1").arg(events.lastFault());
        break;
    default:
        row.result = QStringLiteral("failed");
        row.failed = events.lastFault();
        break;
    }
    // Tells where the module can be reached now, which after a partly failed change need not be
    // the address intended for it.
    const QString where = result.answersAt ? events.where(*result.answersAt)
                                           : QCoreApplication::translate("commission", "无应答");
    events.say(QCoreApplication::translate("commission", "第 %1 个模块: ID %2, %3: %4")
                   .arg(module)
                   .arg(row.id ? QString::number(*row.id) : QStringLiteral("-"), where,
                        row.result == QLatin1String("ok")
                            ? QCoreApplication::translate("commission", "成功")
                            : row.failed));
}

} // namespace

CommissionOutcome Commission(ModuleLink& link, const CommissionPlan& plan,
                             const CommissionEvents& told)
{
    const CommissionEvents events = complete(told);
    CommissionOutcome outcome;
    // Where the modules answer once set: the profile's line settings over the factory ones.
    Address line = plan.factory;
    // Each code falls back on its own: a profile that sets only the rate keeps the factory stop
    // bits and parity. The station in `line` is still the factory one and is replaced for every
    // search.
    line.baudCode = plan.wanted.baudCode.value_or(plan.factory.baudCode);
    line.stopCode = plan.wanted.stopCode.value_or(plan.factory.stopCode);
    line.parityCode = plan.wanted.parityCode.value_or(plan.factory.parityCode);
    // Every exit goes through here, so the rows and counts gathered so far reach the caller even
    // when the run stops early.
    const auto end = [&outcome](CommissionOutcome::End how) {
        outcome.end = how;
        return outcome;
    };

    switch (searchUpFront(link, plan, events, line, outcome)) {
    case SearchEnd::Lost:
        return end(CommissionOutcome::End::LineLost);
    case SearchEnd::Cancelled:
        return end(CommissionOutcome::End::Cancelled);
    case SearchEnd::Finished:
        break;
    }
    // Knows only the search made up front; modules set later in this run are kept apart by `next`,
    // which moves past each station given.
    const auto taken = [&outcome](int station) {
        return std::find(outcome.answering.begin(), outcome.answering.end(), station) !=
               outcome.answering.end();
    };

    int next = plan.firstStation;
    for (int module = 1; module <= plan.count; ++module) {
        events.asked(module, plan.count);
        events.say(
            QCoreApplication::translate("commission", "请连接第 %1 个新模块 (出厂设置: %2) ...")
                .arg(module)
                .arg(events.where(plan.factory)));
        LinkStatus seen = LinkStatus::NoReply;
        std::vector<std::uint16_t> id;
        // The link is moved on every look, since the search and the previous module left it
        // elsewhere. `seen` and `id` keep the last reply for the code after the wait, sparing a
        // second request.
        const Wait waited = waitUntil(plan, events, [&] {
            if (link.moveTo(plan.factory) == LinkStatus::Lost)
                return Wait::Lost;
            seen = link.read(reg::kRandomId, 1, id);
            if (seen == LinkStatus::Lost)
                return Wait::Lost;
            // Any reply ends the wait, an exception or garble too; which of them it was is sorted
            // out below.
            return seen == LinkStatus::NoReply ? Wait::Cancelled : Wait::Heard;
        });
        if (waited == Wait::Lost)
            return end(CommissionOutcome::End::LineLost);
        if (waited == Wait::Cancelled)
            return end(CommissionOutcome::End::Cancelled);

        // The fields follow the order of CommissionRow. The rate is the one intended for the
        // module, so a failed row shows it as well.
        CommissionRow row{QDateTime::currentDateTime(),
                          std::nullopt,
                          std::nullopt,
                          LineOf(line).baud,
                          plan.profileName,
                          {},
                          {}};
        // A collision uses up this turn of the count but no station: `next` stays where it is for
        // the following module.
        if (seen == LinkStatus::BadReply) {
            // Two modules answering at once garble each other: nothing is written to either.
            row.result = QStringLiteral("collision");
            row.failed =
                QCoreApplication::translate("commission", "出厂站地址上有多个模块同时应答");
            events.say(QCoreApplication::translate(
                           "commission", "第 %1 个模块: 冲突: 出厂站地址上有多个模块同时应答, "
                                         "没有写入。请只连接一个新模块。")
                           .arg(module));
        } else {
            // A module that answers with an exception gives no identifier but is still set up; its
            // row then has an empty one.
            row.id = id.empty() ? std::nullopt : std::optional<int>(id.front());
            // The next free station: one that the search did not find taken and that nothing
            // answers now at the new line settings. The factory address itself is never given:
            // the next new module would answer there too.
            while (next <= kHighestStation) {
                Address candidate = line;
                candidate.station = next;
                std::set<int> now;
                // The two tests that need no request come first, and only a station that passes
                // both is asked on the line. If 1 is the factory address and 2 and 3 answered up
                // front, 4 is the first one asked. The whole address is compared, not just the
                // station number.
                if (candidate == plan.factory) {
                    events.say(QCoreApplication::translate("commission",
                                                           "站 %1 是新模块的出厂站地址, 跳过。")
                                   .arg(next));
                } else if (taken(next)) {
                    events.say(
                        QCoreApplication::translate("commission", "站 %1 已有模块应答, 跳过。")
                            .arg(next));
                } else if (const SearchEnd checked =
                               search(link, line, {std::uint8_t(next)}, events, now);
                           checked != SearchEnd::Finished) {
                    return end(checked == SearchEnd::Lost ? CommissionOutcome::End::LineLost
                                                          : CommissionOutcome::End::Cancelled);
                } else if (now.empty()) {
                    // Leaves with `next` on the free station, not past it, because it is given to
                    // the module below.
                    break;
                } else {
                    events.say(
                        QCoreApplication::translate("commission", "站 %1 已有模块应答, 跳过。")
                            .arg(next));
                }
                ++next;
            }
            // The run ends before the row is stored, so the module waiting now appears neither in
            // the rows nor in the counts.
            if (next > kHighestStation) {
                events.say(
                    QCoreApplication::translate("commission", "没有空闲的站地址了 (最大 %1)。")
                        .arg(kHighestStation));
                return end(CommissionOutcome::End::NoStationLeft);
            }
            applyTo(link, plan, events, module, next, row);
            // After a failure the station is kept and offered to the next module, but only once a
            // new search has found it silent.
            if (row.station)
                ++next;
        }
        outcome.rows.push_back(row);
        events.recorded(row);
        // A module set up well can stay connected: it has left the factory address, so the next
        // new one can answer there alone.
        if (row.result == QLatin1String("ok")) {
            ++outcome.done;
            continue;
        }
        ++outcome.failures;
        // The module that failed is taken off before the next one comes.
        events.say(QCoreApplication::translate("commission", "请断开这个模块。"));
        // Waits for silence at the factory address; otherwise the failed module would be taken for
        // the next new one at the following look.
        const Wait off = waitUntil(plan, events, [&] {
            return answers(link, plan.factory) ? Wait::Cancelled : Wait::Heard;
        });
        if (off == Wait::Cancelled)
            return end(CommissionOutcome::End::Cancelled);
    }
    return end(CommissionOutcome::End::Done);
}

QString CommissionSummary(const CommissionOutcome& outcome)
{
    return QCoreApplication::translate("commission", "调试完成: %1 个模块成功, %2 个失败。")
        .arg(outcome.done)
        .arg(outcome.failures);
}

QString CommissionLog::open(const QString& path)
{
    // Refused paths are turned down before the file is touched, and the reason is handed back as
    // the result.
    if (const QString refusal = record::SaveRefusal(path); !refusal.isEmpty())
        return refusal;
    m_file.setFileName(path);
    // An existing but empty file counts as fresh too. A file with content is appended to without a
    // second header, so several runs can share one log.
    const bool fresh = !m_file.exists() || m_file.size() == 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return m_file.errorString();
    // A header that cannot be written makes open() fail, so the caller hears of it before the
    // first module is set.
    return fresh ? write(CommissionLogHeader()) : QString();
}

QString CommissionLog::append(const CommissionRow& row)
{
    return write(CommissionLogFields(row));
}

QString CommissionLog::write(const QStringList& fields)
{
    // Shared by the header and the rows, so both are written under the same CSV rules and report
    // errors in the same way.
    const record::WriteResult written = record::CsvWriter(m_file).writeRow(fields);
    return written ? QString() : written.error;
}

} // namespace vx16t::profile
