#include "cli/profilecommands.h"

#include "cli/session.h"
#include "profile/RtuModuleLink.h"
#include "profile/profilefile.h"
#include "protocol/catalogue.h"
#include "protocol/decoder.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"

#include <QCoreApplication>
#include <QDir>

namespace vx16t::cli {

namespace {

using profile::Address;
using profile::ApplyResult;
using profile::Difference;
using profile::Item;
using profile::LineOf;
using profile::LinkStatus;

// The name of a whole item: "types", "offsets", "stop", "parity", "baud", "station".
QString itemName(Item item)
{
    switch (item) {
    case Item::Types:
        return QStringLiteral("types");
    case Item::Offsets:
        return QStringLiteral("offsets");
    case Item::Stop:
    case Item::Parity:
    case Item::Baud:
    case Item::Station:
        break;
    }
    return profile::ItemKey(item);
}

QString heldText(const Difference& d)
{
    return d.held ? profile::ValueText(d.item, *d.held) : QStringLiteral("-");
}

// "baud        模块 9600, 配置文件 19200".
QString differenceLine(const Difference& d)
{
    return profile::ItemKey(d.item, d.channel).leftJustified(12) +
           QCoreApplication::translate("cli", "模块 %1, 配置文件 %2")
               .arg(heldText(d), profile::ValueText(d.item, d.wanted)) +
           QLatin1Char('\n');
}

void writeDifferences(Output& out, const std::vector<Difference>& differences)
{
    for (const Difference& d : differences)
        out.text(differenceLine(d));
}

// The last line of every apply: where the module now answers.
QString answersLine(const SessionLink& link, const std::optional<Address>& at,
                    const std::vector<Address>& tried)
{
    if (at)
        return QCoreApplication::translate("cli", "模块现在应答于: %1。").arg(link.where(*at)) +
               QLatin1Char('\n');
    QStringList places;
    for (const Address& address : tried)
        places << link.where(address);
    return QCoreApplication::translate(
               "cli", "模块没有应答, 试过: %1。请检查接线和模块供电, 必要时用 scan-bus 查找模块。")
               .arg(places.join(QStringLiteral("; "))) +
           QLatin1Char('\n');
}

int runSave(const Options& options, SessionLink& link, Output& out, QTextStream& err)
{
    const bool toStandardOutput = options.profilePath == QLatin1String("-");
    if (!toStandardOutput) {
        if (const QString problem = record::SaveRefusal(options.profilePath); !problem.isEmpty()) {
            err << QCoreApplication::translate("cli", "无法写入配置文件 %1: %2。")
                       .arg(QDir::toNativeSeparators(options.profilePath), problem)
                << '\n';
            return kExitUsage;
        }
    }
    if (const LinkStatus status = link.open(); status != LinkStatus::Ok) {
        err << link.lastFault() << '\n';
        return ExitCodeOf(status);
    }
    profile::Settings held;
    if (const LinkStatus status = profile::ReadAll(link, held); status != LinkStatus::Ok) {
        err << link.lastFault() << '\n'
            << QCoreApplication::translate("cli", "未写入配置文件。") << '\n';
        return ExitCodeOf(status);
    }
    // A refusal of the module's reply, as read's of a code outside its lists.
    if (const QString reason = profile::UnsavableReason(held); !reason.isEmpty()) {
        err << reason << '\n' << QCoreApplication::translate("cli", "未写入配置文件。") << '\n';
        return kExitBadReply;
    }
    const QByteArray json = profile::ProfileJson(held);
    if (toStandardOutput) {
        out.text(QString::fromUtf8(json));
        return kExitOk;
    }
    if (const QString failure = record::SaveFile(options.profilePath, json); !failure.isEmpty()) {
        err << QCoreApplication::translate("cli", "无法写入配置文件 %1: %2。")
                   .arg(QDir::toNativeSeparators(options.profilePath), failure)
            << '\n';
        return kExitUsage;
    }
    out.text(QCoreApplication::translate("cli", "已将模块的设置保存到 %1。")
                 .arg(QDir::toNativeSeparators(options.profilePath)) +
             QLatin1Char('\n'));
    return kExitOk;
}

int runCheck(const profile::Settings& wanted, SessionLink& link, Output& out, QTextStream& err)
{
    if (const LinkStatus status = link.open(); status != LinkStatus::Ok) {
        err << link.lastFault() << '\n';
        return ExitCodeOf(status);
    }
    profile::Settings held;
    if (const LinkStatus status = profile::ReadAll(link, held); status != LinkStatus::Ok) {
        err << link.lastFault() << '\n';
        return ExitCodeOf(status);
    }
    const std::vector<Difference> differences = profile::Diff(wanted, held);
    writeDifferences(out, differences);
    if (differences.empty()) {
        out.text(QCoreApplication::translate("cli", "模块与配置文件一致。") + QLatin1Char('\n'));
        return kExitOk;
    }
    out.text(
        QCoreApplication::translate("cli", "有 %1 处与配置文件不同。").arg(differences.size()) +
        QLatin1Char('\n'));
    return kExitDifferent;
}

int runApply(const profile::Settings& wanted, const Address& start, SessionLink& link, Output& out,
             QTextStream& err)
{
    if (const LinkStatus status = link.open(); status != LinkStatus::Ok) {
        err << link.lastFault() << '\n';
        out.text(answersLine(link, std::nullopt, {start}));
        return ExitCodeOf(status);
    }
    const ApplyResult result = profile::Apply(link, start, wanted);
    using Outcome = ApplyResult::Outcome;
    writeDifferences(out, result.differences);
    std::vector<Address> tried{start};
    int code = kExitOk;
    switch (result.outcome) {
    case Outcome::Same:
        out.text(QCoreApplication::translate("cli", "模块与配置文件一致, 没有写入。") +
                 QLatin1Char('\n'));
        break;
    case Outcome::ReadFailed:
        err << link.lastFault() << '\n'
            << QCoreApplication::translate("cli", "无法读取模块, 没有写入。") << '\n';
        code = ExitCodeOf(result.lastStatus);
        break;
    case Outcome::WriteFailed:
        err << link.lastFault() << '\n'
            << (result.failedItem
                    ? QCoreApplication::translate("cli",
                                                  "写入 %1 失败; 之前的项已写入, 之后的项未写入。")
                          .arg(itemName(*result.failedItem))
                    : QCoreApplication::translate(
                          "cli", "重启命令未被接受; 新的线路设置已保存, 但尚未生效。"))
            << '\n';
        code = ExitCodeOf(result.lastStatus);
        break;
    case Outcome::NoAnswer:
    case Outcome::NotHeld:
    case Outcome::Applied:
        break;
    }
    if (result.outcome == Outcome::Applied || result.outcome == Outcome::NotHeld ||
        result.outcome == Outcome::NoAnswer) {
        switch (result.taken) {
        case ApplyResult::Taken::AtOnce:
            out.text(QCoreApplication::translate("cli", "模块立即使用了新的线路设置。") +
                     QLatin1Char('\n'));
            break;
        case ApplyResult::Taken::AtRestart:
            out.text(QCoreApplication::translate(
                         "cli", "模块保存了新的线路设置, 重启后才使用: 已在原设置下重启模块。") +
                     QLatin1Char('\n'));
            break;
        case ApplyResult::Taken::NoLineChange:
            break;
        }
    }
    if (result.outcome == Outcome::NoAnswer) {
        err << link.lastFault() << '\n'
            << QCoreApplication::translate("cli", "已写入, 但无法读回。") << '\n';
        code = kExitIncomplete;
    }
    if (result.outcome == Outcome::NotHeld) {
        QStringList items;
        for (const Difference& d : result.notHeld)
            items << QCoreApplication::translate("cli", "%1 写入 %2, 读回 %3")
                         .arg(profile::ItemKey(d.item, d.channel),
                              profile::ValueText(d.item, d.wanted), heldText(d));
        err << QCoreApplication::translate("cli", "读回与写入不符: %1。")
                   .arg(items.join(QStringLiteral("; ")))
            << '\n';
        code = kExitIncomplete;
    }
    if (result.outcome == Outcome::Applied)
        out.text(QCoreApplication::translate("cli", "已写入 %1 处不同, 全部读回无误。")
                     .arg(result.differences.size()) +
                 QLatin1Char('\n'));
    if (!result.answersAt) {
        // Where it was tried: the new settings, then the old ones.
        const Address after{
            wanted.station.value_or(start.station), wanted.baudCode.value_or(start.baudCode),
            wanted.stopCode.value_or(start.stopCode), wanted.parityCode.value_or(start.parityCode)};
        if (after != start)
            tried.insert(tried.begin(), after);
    }
    out.text(answersLine(link, result.answersAt, tried));
    return code;
}

} // namespace

int ExitCodeOf(LinkStatus status)
{
    switch (status) {
    case LinkStatus::Ok:
        return kExitOk;
    case LinkStatus::NoReply:
        return kExitNoReply;
    case LinkStatus::BadReply:
        return kExitBadReply;
    case LinkStatus::Lost:
        break;
    }
    return kExitUsage;
}

std::optional<Address> AddressOf(const Options& options)
{
    Address address;
    address.station = options.station;
    address.baudCode = -1;
    for (std::size_t code = 0; code < kBaudCodeEntries.size(); ++code) {
        if (profile::Allowed(Item::Baud, int(code)) &&
            kBaudCodeEntries[code].rate == options.line.baud)
            address.baudCode = int(code);
    }
    if (address.baudCode < 0)
        return std::nullopt;
    address.stopCode = options.line.stopBits == QSerialPort::TwoStop          ? 2
                       : options.line.stopBits == QSerialPort::OneAndHalfStop ? 1
                                                                              : 0;
    address.parityCode = options.line.parity == QSerialPort::OddParity    ? 1
                         : options.line.parity == QSerialPort::EvenParity ? 2
                                                                          : 0;
    return address;
}

SessionLink::SessionLink(const Options& options, QTextStream& err) : m_options(options), m_err(err)
{
}

SessionLink::~SessionLink() = default;

LinkStatus SessionLink::finish(int code)
{
    m_faultStream.flush();
    if (!m_faults.isEmpty()) {
        m_lastFault = m_faults.trimmed();
        if (m_options.verbose) {
            m_err << m_faults;
            m_err.flush();
        }
        m_faults.clear();
    }
    switch (code) {
    case kExitOk:
        return LinkStatus::Ok;
    case kExitNoReply:
        return LinkStatus::NoReply;
    case kExitBadReply:
    case kExitException:
        return LinkStatus::BadReply;
    default:
        break;
    }
    return LinkStatus::Lost;
}

LinkStatus SessionLink::open()
{
    m_searchLine.reset();
    m_session.reset();
    // Frames are told as they go when asked for (--verbose); the faults wait to be told.
    m_session = std::make_unique<Session>(m_options, m_options.verbose ? m_err : m_faultStream);
    return finish(m_session->open());
}

LinkStatus SessionLink::request(const Operation& op, const FieldValues& fields,
                                std::vector<std::uint16_t>* registers)
{
    if (!m_session)
        return LinkStatus::Lost;
    ReplyCheck check;
    const LinkStatus status = finish(m_session->request(op, fields, check));
    if (registers)
        *registers = check.registers;
    return status;
}

LinkStatus SessionLink::moveTo(const Address& address)
{
    m_options.station = std::uint8_t(address.station);
    m_options.line = LineOf(address);
    return open();
}

SearchLine* SessionLink::searchLine()
{
    if (!m_session || !m_session->client().isOpen())
        return nullptr;
    if (!m_searchLine)
        m_searchLine = std::make_unique<RtuSearchLine>(m_session->client());
    return m_searchLine.get();
}

QString SessionLink::where(const Address& address) const
{
    Options options = m_options;
    options.station = std::uint8_t(address.station);
    options.line = LineOf(address);
    QString none;
    QTextStream quiet(&none);
    return QCoreApplication::translate("cli", "站 %1, %2")
        .arg(address.station)
        .arg(Session(options, quiet).where());
}

int RunProfile(const Options& options, Output& out, QTextStream& err)
{
    const auto start = AddressOf(options);
    if (!start) {
        err << QCoreApplication::translate("cli", "--baud %1: 模块不支持此波特率。")
                   .arg(options.line.baud)
            << '\n';
        return kExitUsage;
    }
    SessionLink link(options, err);
    if (options.command.profileAction == Command::ProfileAction::Save)
        return runSave(options, link, out, err);
    const profile::ParsedProfile parsed = profile::ReadProfile(options.profilePath);
    if (!parsed.settings) {
        err << parsed.error << '\n';
        return kExitUsage;
    }
    if (options.command.profileAction == Command::ProfileAction::Check)
        return runCheck(*parsed.settings, link, out, err);
    return runApply(*parsed.settings, *start, link, out, err);
}

} // namespace vx16t::cli
