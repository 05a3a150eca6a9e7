/*
 * Turns the words of a command line into a checked set of options, or into help text, a version
 * line or a usage error. ParseArguments runs Qt's parser, has planCommand and planSet turn the
 * positional words into catalogue requests, then checks the options against the chosen command and
 * resolves the port. The helpers report bad input by throwing UsageError, which ParseArguments
 * catches and turns into an exit code and message. Requests are only planned here: the plan holds
 * pointers to catalogue operations, the reads, and the register words expected back. WritesPdf
 * answers its question by running the same parse.
 */
#include "cli/arguments.h"

#include "lang/language.h"
#include "lang/text.h"
#include "protocol/bussearch.h"
#include "protocol/modbus.h"
#include "protocol/probe.h"
#include "protocol/registers.h"
#include "serial/Global.h"
#include "serial/portlist.h"
#include "serial/portmap.h"
#include "serial/portname.h"
#include "serial/settingsfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace vx16t::cli {

namespace {

// QCommandLineParser would take "-1.5" for a cluster of short options; negative numbers are
// hidden behind this mark while it parses and restored afterwards.
constexpr QChar kNegativeMark(0xE000);

// Takes off at most one mark, and only from the front. Text without a mark comes back unchanged,
// so this may be applied to a word whether or not it was a negative number.
QString restored(QString text)
{
    if (text.startsWith(kNegativeMark))
        text.remove(0, 1);
    return text;
}

// Carries the finished, translated message from any depth of the helpers to the one catch in
// ParseArguments. It has no base class, so a handler for std::exception would not stop it; code
// that calls these helpers from elsewhere needs its own catch.
struct UsageError {
    QString message;
};

// Both bounds are inclusive. The base is fixed at 10, so "010" is ten and "0x10" is refused; empty
// text and a number too large for int clear ok and are refused as well.
std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

int numberOption(const QCommandLineParser& parser, const QString& name, int low, int high)
{
    // For an option that was not given, value() returns the default declared in ParseArguments, so
    // the default passes the same range check. An option declared without a default would give
    // empty text and be refused, so callers ask isSet first for those.
    const QString text = restored(parser.value(name));
    const auto value = wholeNumber(text, low, high);
    if (!value)
        throw UsageError{QCoreApplication::translate("cli", "--%1 %2: 应为 %3~%4 的整数。")
                             .arg(name, text)
                             .arg(low)
                             .arg(high)};
    return *value;
}

// The rates of the line table, "50|75|...|921600".
QString lineRatesText()
{
    Global::InitLineTables();
    QStringList rates;
    for (const QString& rate : Global::BaudRateList)
        rates << rate;
    return rates.join('|');
}

// A rate of the line table, or nullopt.
std::optional<qint32> lineRate(const QString& text)
{
    // Two tests must pass: the text is a whole number, blanks around it allowed, and
    // LookupBaudCode gives a code that is not negative. The rate itself is returned, not its code.
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok, 10);
    if (!ok || Global::LookupBaudCode(rate) < 0)
        return std::nullopt;
    return rate;
}

// Accepts "3", "ch3" and "CH3" alike and returns 3. The number counts from 1, so callers subtract
// 1 where a field index or a register offset is needed. "CH" alone leaves empty text and is
// refused.
int channelNumber(const QString& text)
{
    // The prefix is cut from a copy so that the error can quote the word as it was typed.
    QString t = text;
    if (t.startsWith(QLatin1String("CH"), Qt::CaseInsensitive))
        t.remove(0, 2);
    const auto channel = wholeNumber(t, 1, reg::kChannels);
    if (!channel)
        throw UsageError{QCoreApplication::translate("cli", "通道 %1: 应为 1~8。").arg(text)};
    return *channel;
}

// The index of `text` among `entries` (case-insensitive), or a usage error naming them.
template <typename Entries>
int codeOf(const Entries& entries, const QString& text, const QString& what, bool lowerCase)
{
    // Names are collected while the search passes them. On a miss the loop has run to its end, so
    // the message lists all entries. lowerCase changes only how that list is spelled, not what
    // matches.
    QStringList names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString name = ViewText(entries[i]);
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
        names << (lowerCase ? name.toLower() : name);
    }
    throw UsageError{QCoreApplication::translate("cli", "%1 %2: 应为 %3 之一。")
                         .arg(what, text, names.join('|'))};
}

// The position in kTypeEntries is the number planSet puts in the register, so reordering that
// table would change what is sent to the module.
int typeCode(const QString& text)
{
    return codeOf(kTypeEntries, text, QCoreApplication::translate("cli", "类型"), false);
}

int stopCode(const QString& text)
{
    // "1", "1.5" and "2" as typed, or the list's own "1.0", "1.5", "2.0".
    bool ok = false;
    // Comparing numbers instead of text lets "2" match the entry "2.0". Exact equality is sound
    // here because 1, 1.5 and 2 have exact binary forms.
    const double bits = text.toDouble(&ok);
    // Text that is no number leaves ok false, so the loop does not start and control falls through
    // to the error.
    for (std::size_t i = 0; ok && i < kStopCodeEntries.size(); ++i) {
        if (ViewText(kStopCodeEntries[i]).toDouble() == bits)
            return int(i);
    }
    throw UsageError{QCoreApplication::translate("cli", "停止位 %1: 应为 1、1.5 或 2。").arg(text)};
}

int parityCode(const QString& text)
{
    return codeOf(kParityCodeEntries, text, QCoreApplication::translate("cli", "校验"), true);
}

// Searches the codes the module stores, not the line table that lineRate asks about the computer's
// own port. The result is an index into kBaudCodeEntries and is the value written to the baud
// register. A skipped entry can neither match nor appear in the message, because the skip comes
// before both.
int baudCode(const QString& text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    QStringList rates;
    for (std::size_t i = 0; i < kBaudCodeEntries.size(); ++i) {
        // The module's list never keeps 43000; the window turns it into 9600, so it is not offered.
        if (kBaudCodeEntries[i].rate <= 0 || int(i) == kBaudCode43000)
            continue;
        if (ok && kBaudCodeEntries[i].rate == rate)
            return int(i);
        rates << QString::number(kBaudCodeEntries[i].rate);
    }
    throw UsageError{
        QCoreApplication::translate("cli", "波特率 %1: 模块支持 %2。").arg(text, rates.join('|'))};
}

// The catalogue's operation for a request the tool makes. Every one is in the catalogue; a miss
// is a fault of this program, told as such rather than sent as some other request.
const Operation& operation(std::uint8_t function, std::uint16_t firstRegister, std::uint16_t count)
{
    // Callers keep the address of what is returned here inside their plans. The reference must
    // therefore lead to the catalogue's own entry and not to a copy local to this function.
    if (const Operation* op = FindOperation(function, firstRegister, count))
        return *op;
    throw UsageError{QCoreApplication::translate(
                         "cli", "内部错误: 请求目录中没有功能码 %1、寄存器 %2、数量 %3 的操作。")
                         .arg(function)
                         .arg(firstRegister)
                         .arg(count)};
}

// Pairs a block of registers with the catalogue operation that reads exactly that start and count.
// A block without such an operation throws here, while the command line is still being parsed, so
// no half-usable read gets into a plan.
PlannedRead plannedRead(const ReadBlock& block)
{
    return {block, &operation(kFunctionReadHolding, block.firstRegister, block.count)};
}

QList<PlannedRead> plannedReads(const QList<ReadBlock>& blocks)
{
    QList<PlannedRead> reads;
    for (const ReadBlock& block : blocks)
        reads << plannedRead(block);
    return reads;
}

// The offset's tenths; outside the module's range only when forced.
std::uint16_t offsetTenths(const QString& text, bool force)
{
    // The value is handled as a signed count of tenths, so "1.5" is 15. Text that does not fit the
    // range named in the message gives nothing and is refused even with --force.
    const auto value = ReadTenths(text.toStdString());
    if (!value)
        throw UsageError{
            QCoreApplication::translate(
                "cli", "偏移值 %1: 应为 -3276.8~3276.7 的数 (模块的设置范围为 -12.8~12.7)。")
                .arg(text)};
    // --force lifts only this narrower limit. For instance 13.0 gives 130 tenths and is refused
    // without it, but goes through with it.
    if (!force && (*value < kOffsetLowTenths || *value > kOffsetHighTenths))
        throw UsageError{
            QCoreApplication::translate(
                "cli", "偏移值 %1: 超出模块的设置范围 -12.8~12.7; 确需写入请加 --force。")
                .arg(text)};
    // The register word is the two's complement of the signed tenths: -1.5 is -15, which becomes
    // 65521 (0xFFF1).
    return static_cast<std::uint16_t>(*value);
}

// The count includes the command word itself: "read temps" has 2 words and "set offset 3 1.5" has
// 4. This must run before the words are indexed, because indexing past the end of a QStringList is
// not allowed.
void expectArgs(const QStringList& words, qsizetype count, const QString& usage)
{
    if (words.size() != count)
        throw UsageError{QCoreApplication::translate("cli", "用法: vx16t-cli %1").arg(usage)};
}

// Each branch checks its words first, then describes one change in matching parts: the field
// contents, the write operation, the read that fetches the value back, and the register words that
// read should return. These parts must stay in step, since a wrong register or order in one of
// them would make a good write look failed. A throw discards the plan under construction.
SetPlan planSet(const QStringList& words, bool force)
{
    // words[0] is "set", words[1] what is set.
    SetPlan plan;
    // value(1) gives an empty string when nothing follows "set". That text matches no branch and
    // ends in the last else, whose message lists what can be set, where words[1] would have
    // indexed out of range.
    const QString what = words.value(1);
    auto& f = plan.fields;
    if (what == QLatin1String("offset")) {
        expectArgs(words, 4, QStringLiteral("set offset CH VALUE"));
        const int ch = channelNumber(words[2]);
        const std::uint16_t tenths = offsetTenths(words[3], force);
        // The field receives the text as typed, while the expected word further down comes from
        // the parsed tenths. Fields count channels from 0.
        f.setText(OffsetField(ch - 1), words[3].toStdString());
        // Channel 1 lies at the first offset register, so channel 3 is written at kOffsetFirst +
        // 2. The sum is cast back because the addition is done in int.
        plan.write = &operation(kFunctionWriteSingle, std::uint16_t(reg::kOffsetFirst + ch - 1), 1);
        // ChannelSpec is given the channel counted from 1, unlike OffsetField above.
        plan.readBack = plannedRead(ChannelSpec(ValueKind::Tenths, ch));
        plan.expected = {tenths};
    } else if (what == QLatin1String("offsets")) {
        expectArgs(words, 2 + reg::kChannels,
                   QStringLiteral("set offsets V1 V2 V3 V4 V5 V6 V7 V8"));
        // expected is filled in channel order, so V1 lands at index 0 and matches the first
        // register of the block. One bad value among the eight throws, and the whole command is
        // refused rather than written in part.
        for (int i = 0; i < reg::kChannels; ++i) {
            plan.expected.push_back(offsetTenths(words[2 + i], force));
            f.setText(OffsetField(i), words[2 + i].toStdString());
        }
        plan.write = &operation(kFunctionWriteMultiple, reg::kOffsetFirst, reg::kChannels);
        // front() requires that ReadSpecsFor knows the word and returns at least one block. The
        // other branches that look up their read-back by word depend on this too.
        plan.readBack = plannedRead(ReadSpecsFor(QStringLiteral("offsets")).front());
    } else if (what == QLatin1String("type")) {
        expectArgs(words, 4, QStringLiteral("set type CH K|J|R|S|T|E|B|N"));
        const int ch = channelNumber(words[2]);
        const int code = typeCode(words[3]);
        // A type is a choice from a list, so the field gets the selected index and not text. The
        // same index is the register word expected back.
        f.select(TypeField(ch - 1), code);
        plan.write = &operation(kFunctionWriteSingle, std::uint16_t(reg::kTypeFirst + ch - 1), 1);
        plan.readBack = plannedRead(ChannelSpec(ValueKind::TypeCode, ch));
        plan.expected = {std::uint16_t(code)};
    } else if (what == QLatin1String("types")) {
        expectArgs(words, 2 + reg::kChannels, QStringLiteral("set types T1 T2 T3 T4 T5 T6 T7 T8"));
        // As with the offsets, the order of the words is the order of the registers, and one
        // unknown type refuses the whole command.
        for (int i = 0; i < reg::kChannels; ++i) {
            const int code = typeCode(words[2 + i]);
            f.select(TypeField(i), code);
            plan.expected.push_back(std::uint16_t(code));
        }
        plan.write = &operation(kFunctionWriteMultiple, reg::kTypeFirst, reg::kChannels);
        plan.readBack = plannedRead(ReadSpecsFor(QStringLiteral("types")).front());
    } else if (what == QLatin1String("station")) {
        expectArgs(words, 3, QStringLiteral("set station N"));
        // A module needs an address of its own, so 0 is refused here, although --station accepts 0
        // for addressing requests.
        const auto address = wholeNumber(words[2], 1, 247);
        if (!address)
            throw UsageError{
                QCoreApplication::translate("cli", "站地址 %1: 应为 1~247 (0 是广播地址)。")
                    .arg(words[2])};
        f.setText(Field::fhGPRSaddr, std::to_string(*address));
        plan.write = &operation(kFunctionWriteSingle, reg::kStation, 1);
        plan.readBack = plannedRead(ReadSpecsFor(QStringLiteral("station")).front());
        plan.expected = {std::uint16_t(*address)};
        // Station, baud, stop and parity set this flag; offsets and types do not touch it. A
        // read-back that shows the new value therefore does not mean the module already
        // communicates with it.
        plan.takesEffectAtRestart = true;
    } else if (what == QLatin1String("baud") || what == QLatin1String("stop") ||
               what == QLatin1String("parity")) {
        expectArgs(words, 3,
                   QStringLiteral("set %1 %2")
                       .arg(what, what == QLatin1String("baud") ? QStringLiteral("RATE")
                                  : what == QLatin1String("stop")
                                      ? QStringLiteral("1|1.5|2")
                                      : QStringLiteral("none|odd|even")));
        // One branch serves three settings. The field picked here decides the register and the
        // value parser in the two chains below, each of which treats its last alternative as
        // parity. Another setting would need its own arm in all three chains, or it would be
        // written as a parity code.
        const Field list = what == QLatin1String("baud")   ? Field::bt
                           : what == QLatin1String("stop") ? Field::usart_stop
                                                           : Field::usart_PS;
        const std::uint16_t reg = list == Field::bt           ? reg::kBaudCode
                                  : list == Field::usart_stop ? reg::kStopCode
                                                              : reg::kParityCode;
        // Each parser returns an index into its own code table, so "set stop 2" sends the index of
        // the entry "2.0" and not the number 2 as typed.
        const int code = list == Field::bt           ? baudCode(words[2])
                         : list == Field::usart_stop ? stopCode(words[2])
                                                     : parityCode(words[2]);
        f.select(list, code);
        plan.write = &operation(kFunctionWriteSingle, reg, 1);
        // The word typed also serves as the name of the read, so the three words accepted by this
        // branch must be known to ReadSpecsFor.
        plan.readBack = plannedRead(ReadSpecsFor(what).front());
        plan.expected = {std::uint16_t(code)};
        plan.takesEffectAtRestart = true;
    } else {
        throw UsageError{
            QCoreApplication::translate(
                "cli", "set %1: 可设置 offset, offsets, type, types, station, baud, stop, parity。")
                .arg(what)};
    }
    return plan;
}

// Checks the positional words and nothing else, apart from --force. The requests of read, set,
// restart and watch are chosen here; the remaining commands get their verb, and ParseArguments
// fills in the rest from the options. Adding a command means a new branch here, an entry in both
// messages that list the commands, and one in the help text.
Command planCommand(const QStringList& words, bool force)
{
    if (words.isEmpty())
        throw UsageError{QCoreApplication::translate(
            "cli", "缺少命令: read, set, restart, watch, scan, "
                   "scan-bus, report, ports, profile, calibrate 或 commission。")};
    Command command;
    const QString& verb = words.front();
    if (verb == QLatin1String("read")) {
        expectArgs(words, 2, QStringLiteral("read %1").arg(ReadWords().join('|')));
        command.verb = Command::Verb::Read;
        // An unknown word is recognised by its empty list of blocks. The message then offers the
        // words from ReadWords, the same source as the usage line.
        const QList<ReadBlock> blocks = ReadSpecsFor(words[1]);
        if (blocks.isEmpty())
            throw UsageError{QCoreApplication::translate("cli", "read %1: 可读取 %2。")
                                 .arg(words[1], ReadWords().join(", "))};
        command.reads = plannedReads(blocks);
    } else if (verb == QLatin1String("set")) {
        command.verb = Command::Verb::Set;
        command.set = planSet(words, force);
    } else if (verb == QLatin1String("restart")) {
        expectArgs(words, 1, QStringLiteral("restart"));
        command.verb = Command::Verb::Set;
        // A restart is planned as a write without a read-back or expected words. Code that handles
        // a Set command must therefore test readBack before using it, as the check at the end of
        // this function does.
        command.set.write = &operation(kFunctionWriteSingle, reg::kRestart, 1);
    } else if (verb == QLatin1String("watch")) {
        expectArgs(words, 1, QStringLiteral("watch [--interval MS] [--count N] [--stations LIST]"));
        command.verb = Command::Verb::Watch;
        // The reads are chosen once, here; watch uses the same blocks as "read temps".
        command.reads = plannedReads(ReadSpecsFor(QStringLiteral("temps")));
    } else if (verb == QLatin1String("report")) {
        expectArgs(words, 1, QStringLiteral("report --format html|json|pdf --output FILE"));
        command.verb = Command::Verb::Report;
    } else if (verb == QLatin1String("scan")) {
        expectArgs(words, 1, QStringLiteral("scan [--ports 1-16] [--bauds 9600,19200]"));
        command.verb = Command::Verb::Scan;
    } else if (verb == QLatin1String("scan-bus")) {
        expectArgs(words, 1,
                   QStringLiteral("scan-bus [--stations 1-247] [--bauds 9600,19200|all]"));
        command.verb = Command::Verb::ScanBus;
    } else if (verb == QLatin1String("ports")) {
        expectArgs(words, 1, QStringLiteral("ports [--format text|json]"));
        command.verb = Command::Verb::Ports;
    } else if (verb == QLatin1String("calibrate")) {
        expectArgs(words, 1,
                   QStringLiteral("calibrate --reference T [--channels 1-8] [--samples N] "
                                  "[--apply] [--output CERTIFICATE]"));
        command.verb = Command::Verb::Calibrate;
    } else if (verb == QLatin1String("commission")) {
        expectArgs(words, 1,
                   QStringLiteral("commission --profile FILE --first-station N [--count K] "
                                  "[--log FILE]"));
        command.verb = Command::Verb::Commission;
    } else if (verb == QLatin1String("profile")) {
        // The count of three also covers words[2], which ParseArguments later takes as the file
        // path without a check of its own.
        expectArgs(words, 3, QStringLiteral("profile save|check|apply FILE"));
        command.verb = Command::Verb::Profile;
        const QString action = words[1];
        if (action == QLatin1String("save"))
            command.profileAction = Command::ProfileAction::Save;
        else if (action == QLatin1String("check"))
            command.profileAction = Command::ProfileAction::Check;
        else if (action == QLatin1String("apply"))
            command.profileAction = Command::ProfileAction::Apply;
        else
            throw UsageError{
                QCoreApplication::translate("cli", "profile %1: 应为 save、check 或 apply。")
                    .arg(action)};
    } else {
        throw UsageError{QCoreApplication::translate(
                             "cli", "未知命令 %1: 可用 read, set, restart, watch, scan, "
                                    "scan-bus, report, ports, profile, calibrate, commission。")
                             .arg(verb)};
    }
    // Offsets are recognised by the kind of value the plan reads back, which covers one channel
    // and all eight. readBack is tested first because a restart has none.
    const bool setsOffsets = command.verb == Command::Verb::Set && command.set.readBack &&
                             command.set.readBack->block.kind == ValueKind::Tenths;
    // A --force that would have no effect is an error, so nobody is left believing that it
    // overrode something.
    if (force && !setsOffsets)
        throw UsageError{
            QCoreApplication::translate("cli", "--force 只用于 set offset 和 set offsets。")};
    return command;
}

// A port number of a --ports item: "5" or "COM5".
std::optional<int> portNumber(const QString& text)
{
    if (const auto port = ParsePortName(text))
        return port;
    // The upper limit is left open here because scanTargets compares both ends of a range with its
    // own highest port.
    return wholeNumber(text, 1, std::numeric_limits<int>::max());
}

// Expands the list in the order typed and keeps repeats, so "5,1-2" gives ports 5, 1, 2 and "3,3"
// gives port 3 twice. A numbered port becomes a pair of its COM name and the device the port map
// gives; a device path is used for both halves.
QList<ScanTarget> scanTargets(const QString& text)
{
    constexpr int kHighestPort = 255;
    // Built ahead because two places below throw it. It quotes the whole list, not just the item
    // at fault.
    const UsageError malformed{
        QCoreApplication::translate("cli",
                                    "--ports %1: 端口号应为 1~255，如 1-16、1,3,5 或设备路径。")
            .arg(text)};
    QList<ScanTarget> targets;
    for (const QString& raw : text.split(',', Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype dash = item.indexOf('-');
        const QString firstText = dash < 0 ? item : item.left(dash);
        const auto first = portNumber(firstText);
        if (!first) {
            // Decides between a mistyped number and a device path. "5x" and "COMx" were meant as
            // port numbers and are refused. Other text is taken whole as a path, so
            // "/dev/serial/by-id" keeps its dash although the part before it was tried as the
            // start of a range. front() is valid since blank items were skipped above.
            if (item.front().isDigit() || ParsePortName(firstText).has_value() ||
                firstText.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                throw malformed;
            targets << ScanTarget{item, item}; // a device path
            continue;
        }
        // An item without a dash is a range of one. "COM3-COM5" gives 3, 4 and 5, while "5-3",
        // "1-300" and "3-5-7" are refused.
        const auto last = dash < 0 ? first : portNumber(item.mid(dash + 1));
        if (!last || *first > kHighestPort || *last > kHighestPort || *last < *first)
            throw malformed;
        // The label stays the COM name for display, and the device is what gets opened.
        // ParseArguments compares the two later to learn whether the port map changed anything.
        for (int n = *first; n <= *last; ++n)
            targets << ScanTarget{PortName(n), ResolvePortName(PortName(n))};
    }
    // Reached when the list held only commas and blanks, or nothing at all. Without this test the
    // scan would have no ports to try.
    if (targets.isEmpty())
        throw UsageError{
            QCoreApplication::translate("cli", "--ports \"%1\": 没有要检测的端口。").arg(text)};
    return targets;
}

// Keeps the order typed and any repeats, and passes over blank items, so "9600,,19200" gives two
// rates. The rates are checked against the line table of the computer's port, not against the
// module's own list.
QList<qint32> scanBauds(const QString& text)
{
    QList<qint32> bauds;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        if (item.trimmed().isEmpty())
            continue;
        const auto rate = lineRate(item);
        if (!rate)
            throw UsageError{
                QCoreApplication::translate("cli", "--bauds %1: 应为以逗号分隔的波特率，可用 %2。")
                    .arg(text, lineRatesText())};
        bauds << *rate;
    }
    if (bauds.isEmpty())
        throw UsageError{
            QCoreApplication::translate("cli", "--bauds \"%1\": 没有要检测的波特率。").arg(text)};
    return bauds;
}

// A search time-out shorter than the request and reply take on the line can never be met: the
// search would end every station before its reply could have come. Said with the shortest one
// that can, at the slowest rate searched.
void refuseTooShortSearchTimeout(int timeoutMs, const QList<qint32>& bauds, bool network)
{
    const Carrier carrier = network ? Carrier::Network : Carrier::SerialLine;
    for (const qint32 baud : bauds) {
        const auto shortest = ShortestSearchTimeout(carrier, baud);
        // A time-out equal to the shortest one passes. The first rate in the list that cannot meet
        // it ends the check with an error.
        if (timeoutMs < shortest.count())
            throw UsageError{
                QCoreApplication::translate(
                    "cli",
                    "应答超时 %1 ms 太短: %2 波特率下请求和应答在线上就要 %3 ms，最短可用 %3。")
                    .arg(timeoutMs)
                    .arg(baud)
                    .arg(shortest.count())};
    }
}

std::vector<std::uint8_t> busStations(const QString& text)
{
    // An unreadable list gives no value at all, so a partly valid list is refused as a whole
    // rather than searched in part.
    const auto stations = ParseStationList(text.toStdString());
    if (!stations)
        throw UsageError{
            QCoreApplication::translate("cli", "--stations %1: 站地址应为 1~247，如 1-247、1,5,17 "
                                               "或 1-10,20 (站地址 0 是广播地址，不询问)。")
                .arg(text)};
    return *stations;
}

// "1-8", "1,3,5", "2-4,8": channels 1..8, each once, in channel order.
std::vector<int> calibrateChannels(const QString& text)
{
    // Slot 0 stays unused so that a channel number is its own index. Marking slots removes repeats
    // and sorts: "3,1-2,3" gives 1, 2, 3.
    std::vector<bool> chosen(reg::kChannels + 1, false);
    for (const QString& raw : text.split(',', Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        const qsizetype dash = item.indexOf('-');
        // channelNumber throws for anything outside the channels, which keeps the indexing below
        // within the vector. It also lets "CH2-CH4" through as 2 to 4, and refuses a blank item
        // such as the middle one of "1, ,3", which the port and rate lists would skip.
        const int first = channelNumber(dash < 0 ? item : item.left(dash));
        const int last = dash < 0 ? first : channelNumber(item.mid(dash + 1));
        if (last < first)
            throw UsageError{
                QCoreApplication::translate("cli", "--channels %1: 应如 1-8 或 1,3,5。").arg(text)};
        for (int ch = first; ch <= last; ++ch)
            chosen[std::size_t(ch)] = true;
    }
    std::vector<int> channels;
    for (int ch = 1; ch <= reg::kChannels; ++ch) {
        if (chosen[std::size_t(ch)])
            channels.push_back(ch);
    }
    // Only a list of nothing but commas, or an empty one, gets this far without a channel, since
    // other bad items have thrown already.
    if (channels.empty())
        throw UsageError{
            QCoreApplication::translate("cli", "--channels \"%1\": 没有要校准的通道。").arg(text)};
    return channels;
}

// Joins the option list made by the parser with a command list kept by hand. The command syntax
// stands outside translate(), so it reads the same in each language, and only the explanations are
// translated. The parser knows nothing of the commands, so a change in planCommand has to be
// repeated here.
QString helpText(const QCommandLineParser& parser)
{
    return vx16t::HelpText(parser) + QLatin1Char('\n') +
           QCoreApplication::translate("cli", "命令:") +
           QStringLiteral(
               "\n"
               "  read temps|offsets|types|station|baud|stop|parity|id|module-temp|all\n"
               "  set offset CH VALUE          set offsets V1 ... V8\n"
               "  set type CH K|J|R|S|T|E|B|N  set types T1 ... T8\n"
               "  set station N                set baud RATE\n"
               "  set stop 1|1.5|2             set parity none|odd|even\n"
               "  restart\n"
               "  watch [--interval MS] [--count N] [--stations 1,5,17]\n"
               "  scan [--ports 1-16] [--bauds 300,600,...]\n"
               "  scan-bus [--stations 1-247] [--bauds 9600,...|all] [--reply-timeout MS]\n"
               "                               ") +
           QCoreApplication::translate("cli", "询问线上每个站地址") +
           QStringLiteral("\n"
                          "  report --format html|json|pdf --output FILE\n"
                          "  ports [--format text|json]   ") +
           QCoreApplication::translate("cli", "本机的串口及其状态") +
           QStringLiteral(
               "\n  calibrate --reference T [--channels 1-8] [--samples N] [--interval MS] "
               "[--apply] [--output FILE.html|json|pdf]\n    ") +
           QCoreApplication::translate("cli", "各通道在已知温度 T 下采样, 计算新的偏移值; --apply "
                                              "写入并检查, --output 写出校准证书") +
           QStringLiteral(
               "\n  commission --profile FILE --first-station N [--count K] [--log FILE]\n    ") +
           QCoreApplication::translate("cli", "逐个连接出厂设置 (--station, 默认 1, --baud ...) "
                                              "的新模块: 写入配置文件和下一个空闲站地址并读回") +
           QStringLiteral("\n  profile save|check|apply FILE  ") +
           QCoreApplication::translate(
               "cli", "将模块读入配置文件 (- 为标准输出), 与之比较, 或写入模块并读回") +
           QStringLiteral("\n\n") +
           QCoreApplication::translate(
               "cli", "退出码: 0 成功, 1 用法、串口或输出错误, 2 无应答, 3 应答错误或设置未保持, "
                      "4 异常应答, 5 报告已写入但其中有读取失败, 或配置文件已写入但读回不符, "
                      "6 profile check: 模块与配置文件不同; calibrate: 5 有通道未能校准") +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "cli", "Ctrl-C (SIGINT) 或 SIGTERM: 命令在当前请求完成后停止并关闭串口, 退出码 130 "
                      "(SIGINT) 或 143 (SIGTERM); watch 以此正常结束: 打印统计, 退出码按各次轮询的"
                      "结果 (0 表示每次都成功)。") +
           QLatin1Char('\n');
}

} // namespace

bool WritesPdf(const QStringList& arguments)
{
    // Most commands cannot write one: those are told apart without parsing.
    static const QStringList kWriters{QStringLiteral("report"), QStringLiteral("calibrate"),
                                      QStringLiteral("commission")};
    // A match proves little, since the word could also be an option's value or a file name. The
    // full parse below decides; this test only spares other command lines that work.
    if (std::none_of(arguments.begin(), arguments.end(),
                     [](const QString& word) { return kWriters.contains(word); }))
        return false;
    // A command line with errors, or one asking for help, has no options and so gives false. The
    // output is tested as well because calibrate and commission leave reportFormat at its default
    // when no --output is given, and then no document is written.
    const ParseResult parsed = ParseArguments(arguments);
    return parsed.options && !parsed.options->output.isEmpty() &&
           parsed.options->reportFormat == Options::ReportFormat::Pdf;
}

std::optional<QString> SettingsProblem()
{
    // Looks at the file that holds the port map and returns a message only if reading it failed.
    // The caller decides whether the fault matters to the command, so this is asked whether or not
    // a port map is used.
    QSettings file = settings::Open(QString::fromLatin1(settings::kDesktopTool));
    file.allKeys(); // the file is read when first asked for, and only then has a status
    switch (file.status()) {
    case QSettings::NoError:
        return std::nullopt;
    case QSettings::FormatError:
        return QCoreApplication::translate("cli",
                                           "设置文件 %1 格式错误, 其中的 [%2] 端口映射未被读取。")
            .arg(file.fileName(), QString::fromLatin1(settings::kPortsSection));
    case QSettings::AccessError:
        // Falls out of the switch to the message after it, which names a file that cannot be read,
        // as opposed to one that was read but is malformed.
        break;
    }
    return QCoreApplication::translate("cli",
                                       "设置文件 %1 无法读取, 其中的 [%2] 端口映射未被读取。")
        .arg(file.fileName(), QString::fromLatin1(settings::kPortsSection));
}

// Supplies the rates for "scan-bus --bauds all". They come from the module's own table, so no rate
// is tried there that a module could not be set to.
QList<qint32> ModuleScanBauds()
{
    QList<qint32> bauds;
    for (const std::int32_t rate : ModuleRates())
        bauds << rate;
    return bauds;
}

QList<qint32> DefaultScanBauds()
{
    QList<qint32> bauds;
    // toInt() gives 0 for an item that is no number, and nothing checks it here, so the constant
    // must hold plain numbers separated by commas.
    for (const QString& item : QString::fromLatin1(kScanBaudListText).split(','))
        bauds << item.toInt();
    return bauds;
}

namespace {

// "-1.5", "-3", "-.5", "-2.": a negative number, which the parser would take for options.
bool isNegativeNumber(QStringView word)
{
    // A lone "-" is too short to count as a number and stays as it is, which matters because it
    // names standard output in "profile save -".
    if (word.size() < 2 || word.front() != QLatin1Char('-'))
        return false;
    const QStringView number = word.mid(1);
    // Compares with '0' to '9' because QChar's own digit test also accepts the digits of other
    // scripts.
    const auto isDigit = [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    };
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? number : number.left(point);
    const QStringView fraction = point < 0 ? QStringView() : number.mid(point + 1);
    // all_of is true for an empty range, which lets "-.5" and "-2." through. The last condition
    // then rejects "-.", where both parts are empty. In "-1.5.2" the fraction is "5.2", whose
    // point is no digit, so that word is left for the parser.
    return std::all_of(whole.begin(), whole.end(), isDigit) &&
           std::all_of(fraction.begin(), fraction.end(), isDigit) &&
           (!whole.isEmpty() || !fraction.isEmpty());
}

} // namespace

// Works in a fixed order: hide negative numbers, parse, answer help and version, look at the
// settings file, then build the options. Options are set only when all checks have passed;
// otherwise the result carries an error with its exit code, or the help or version text. Warnings
// are added after the last check that can fail, so an error comes without them.
ParseResult ParseArguments(const QStringList& arguments)
{
    QStringList args;
    // With the mark in front, "-1.5" no longer begins with a dash and passes as an ordinary word
    // or option value. Values that may be negative must go through restored() when they are read
    // back.
    for (const QString& a : arguments)
        args << (isNegativeNumber(a) ? kNegativeMark + a : a);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("cli", "VX16-T 八通道热电偶模块的命令行工具"));
    // Lets options follow the command words, as in "set offset 3 -1.5 --port COM1".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("cli", "显示帮助"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QCoreApplication::translate("cli", "显示版本"));
    // The last text of an entry, where present, is its default. value() returns that default when
    // the option is missing, but isSet() stays false, and the checks below rely on this difference
    // to tell a given option from an assumed one.
    parser.addOptions({
        help,
        version,
        {QStringLiteral("port"),
         QCoreApplication::translate(
             "cli", "串口: COMn (经端口映射)、设备路径，或网关 tcp://HOST:PORT、mbtcp://HOST:PORT"),
         QStringLiteral("PORT")},
        {QStringLiteral("baud"), QCoreApplication::translate("cli", "波特率, 默认 9600"),
         QStringLiteral("RATE"), QStringLiteral("9600")},
        {QStringLiteral("stop"), QCoreApplication::translate("cli", "停止位 1|2, 默认 1"),
         QStringLiteral("BITS"), QStringLiteral("1")},
        {QStringLiteral("parity"),
         QCoreApplication::translate("cli", "校验 none|odd|even, 默认 none"),
         QStringLiteral("PARITY"), QStringLiteral("none")},
        {QStringLiteral("station"),
         QCoreApplication::translate("cli", "站地址, 每个请求都用它, 默认 0"), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("timeout"), QCoreApplication::translate("cli", "应答超时毫秒, 默认 500"),
         QStringLiteral("MS"), QStringLiteral("500")},
        {QStringLiteral("retries"),
         QCoreApplication::translate("cli", "无应答或校验错时重试次数, 默认 1"),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("format"),
         QCoreApplication::translate("cli", "输出格式 text|json|csv, 默认 text"),
         QStringLiteral("FORMAT"), QStringLiteral("text")},
        {QStringLiteral("verbose"), QCoreApplication::translate("cli", "在 stderr 上显示每一帧")},
        {QStringLiteral("force"),
         QCoreApplication::translate("cli",
                                     "set offset(s): 写入模块设置范围 -12.8~12.7 之外的偏移值")},
        {QStringLiteral("interval"),
         QCoreApplication::translate("cli", "watch: 读取间隔毫秒, 默认 1000"), QStringLiteral("MS"),
         QStringLiteral("1000")},
        {QStringLiteral("count"),
         QCoreApplication::translate(
             "cli", "watch: 输出的行数 (用 --stations 时为每站的行数), 0 为不停, 默认 0"),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("ports"), QCoreApplication::translate("cli", "scan: 端口范围, 默认 1-16"),
         QStringLiteral("LIST"), QStringLiteral("1-16")},
        {QStringLiteral("bauds"),
         QCoreApplication::translate(
             "cli", "scan, scan-bus: 波特率列表; scan-bus 默认 --baud, all 为模块的所有波特率"),
         QStringLiteral("LIST")},
        {QStringLiteral("stations"),
         QCoreApplication::translate(
             "cli", "scan-bus: 要询问的站地址, 默认 1-247; watch: 轮流读取的各站, 每站每轮一行"),
         QStringLiteral("LIST"), QStringLiteral("1-247")},
        {QStringLiteral("reply-timeout"),
         QCoreApplication::translate(
             "cli", "scan-bus: 每个站地址的应答超时毫秒; 默认按波特率, 容许模块在请求后 %1 ms "
                    "内应答 (9600 时约 %2 ms)")
             .arg(std::chrono::duration_cast<std::chrono::milliseconds>(kSearchTurnaround).count())
             .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                      SearchReplyTimeout(9600, kSearchMargin))
                      .count()),
         QStringLiteral("MS")},
        {QStringLiteral("profile"),
         QCoreApplication::translate("cli", "commission: 每个新模块要写入的配置文件"),
         QStringLiteral("FILE")},
        {QStringLiteral("first-station"),
         QCoreApplication::translate("cli", "commission: 分配的第一个站地址"), QStringLiteral("N")},
        {QStringLiteral("log"),
         QCoreApplication::translate("cli", "commission: 调试记录 (CSV), 每个模块一行"),
         QStringLiteral("FILE")},
        {QStringLiteral("reference"),
         QCoreApplication::translate("cli", "calibrate: 参考温度 (°C), 如冰水的 0"),
         QStringLiteral("T")},
        {QStringLiteral("channels"),
         QCoreApplication::translate("cli", "calibrate: 要校准的通道, 默认 1-8"),
         QStringLiteral("LIST"), QStringLiteral("1-8")},
        {QStringLiteral("samples"),
         QCoreApplication::translate("cli", "calibrate: 每个通道的采样数, 默认 10"),
         QStringLiteral("N"), QStringLiteral("10")},
        {QStringLiteral("apply"),
         QCoreApplication::translate("cli", "calibrate: 写入新的偏移值并再次采样检查")},
        {QStringLiteral("output"),
         QCoreApplication::translate("cli",
                                     "report: 报告文件, - 为标准输出; --format html|json|pdf, "
                                     "默认按文件后缀"),
         QStringLiteral("FILE")},
        LanguageOption(),
    });
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("cli", "read | set | restart | watch | scan | scan-bus | "
                                           "report | ports | profile | calibrate | "
                                           "commission, 见下"));

    ParseResult result;
    // parse() only reports failure, whereas process() would print a message and end the program
    // itself. The caller thus gets the exit code and the text to handle.
    if (!parser.parse(args)) {
        result.exitCode = kExitUsage;
        result.error = restored(parser.errorText()) +
                       QCoreApplication::translate("cli", "。请用 --help 查看用法。");
        return result;
    }
    // Help is declared as an ordinary option, so it has to be answered by hand. It comes before
    // the command is planned; otherwise "--help" without a command would end in the
    // missing-command error.
    if (parser.isSet(help)) {
        result.out = helpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.out = QStringLiteral("vx16t-cli %1\n").arg(QStringLiteral(VX16T_VERSION));
        return result;
    }

    // Asked before the port map is read: Qt reads a settings file once and keeps it, and only the
    // reading tells of a fault.
    const std::optional<QString> settingsProblem = SettingsProblem();
    // The options are built in a local object and moved into the result as the last step. A
    // UsageError thrown anywhere in between therefore leaves result.options empty.
    try {
        Options options;
        QStringList words;
        for (const QString& word : parser.positionalArguments())
            words << restored(word);
        // 0 reaches every module; above 247 no module answers, and a typo must not wrap to one.
        options.station =
            std::uint8_t(numberOption(parser, QStringLiteral("station"), 0, kHighestStation));
        // This comes before the option checks because they all depend on which command was chosen.
        options.command = planCommand(words, parser.isSet(QStringLiteral("force")));
        if (options.command.verb == Command::Verb::Profile) {
            // planCommand has already required exactly three words for profile, so the index is
            // valid.
            options.profilePath = words[2];
            if (parser.isSet(QStringLiteral("format")) &&
                parser.value(QStringLiteral("format")).toLower() != QLatin1String("text"))
                throw UsageError{QCoreApplication::translate(
                    "cli", "profile: 配置文件本身就是 JSON, 输出只有文本 (--format text)。")};
        }
        const bool calibrating = options.command.verb == Command::Verb::Calibrate;
        // An option that belongs to another command is refused rather than ignored. The test uses
        // isSet because --channels and --samples have defaults and would otherwise seem present on
        // each command line.
        for (const char* name : {"reference", "channels", "samples", "apply"}) {
            if (!calibrating && parser.isSet(QString::fromLatin1(name)))
                throw UsageError{QCoreApplication::translate("cli", "--%1 只用于 calibrate。")
                                     .arg(QString::fromLatin1(name))};
        }
        if (calibrating) {
            if (!parser.isSet(QStringLiteral("reference")))
                throw UsageError{QCoreApplication::translate(
                    "cli", "calibrate 需要 --reference T (参考温度, °C)。")};
            // A reference below zero arrives with the mark in front, so "-5" has to be restored
            // before it is read as -50 tenths.
            const QString reference = restored(parser.value(QStringLiteral("reference")));
            const auto tenths = ReadTenths(reference.toStdString());
            if (!tenths)
                throw UsageError{QCoreApplication::translate(
                                     "cli", "--reference %1: 应为 -3276.8~3276.7 的温度 (°C)。")
                                     .arg(reference)};
            options.referenceTenths = *tenths;
            options.calibrateChannels = calibrateChannels(parser.value(QStringLiteral("channels")));
            options.samples = numberOption(parser, QStringLiteral("samples"), 1, 1000);
            options.applyOffsets = parser.isSet(QStringLiteral("apply"));
        }
        const bool commissioning = options.command.verb == Command::Verb::Commission;
        // The same rule for the options of commission: given with another command, they are an
        // error.
        for (const char* name : {"profile", "first-station", "log"}) {
            if (!commissioning && parser.isSet(QString::fromLatin1(name)))
                throw UsageError{QCoreApplication::translate("cli", "--%1 只用于 commission。")
                                     .arg(QString::fromLatin1(name))};
        }
        if (commissioning) {
            if (!parser.isSet(QStringLiteral("profile")) ||
                !parser.isSet(QStringLiteral("first-station")))
                throw UsageError{QCoreApplication::translate(
                    "cli", "commission 需要 --profile FILE 和 --first-station N。")};
            options.profilePath = parser.value(QStringLiteral("profile"));
            options.firstStation =
                numberOption(parser, QStringLiteral("first-station"), 1, kHighestStation);
            options.logPath = parser.value(QStringLiteral("log"));
            // New modules come at the factory station: 1 unless given.
            if (!parser.isSet(QStringLiteral("station")))
                options.station = 1;
            // For commission the count is the number of modules and defaults to 1. The option's
            // declared default of 0, which means endless for watch, would make no sense here, so
            // the general reading of --count further down leaves commission out.
            options.count = parser.isSet(QStringLiteral("count"))
                                ? numberOption(parser, QStringLiteral("count"), 1, kHighestStation)
                                : 1;
        }
        const bool watching = options.command.verb == Command::Verb::Watch;
        const bool scanning = options.command.verb == Command::Verb::Scan;
        const bool searchingBus = options.command.verb == Command::Verb::ScanBus;
        for (const char* name : {"interval", "count"}) {
            // --interval serves watch and calibrate, --count serves watch and commission. The name
            // is wrapped in a string_view because comparing a const char* with a literal would
            // compare addresses and not text.
            const bool paced = watching || (calibrating && std::string_view(name) == "interval") ||
                               (commissioning && std::string_view(name) == "count");
            if (!paced && parser.isSet(QString::fromLatin1(name)))
                throw UsageError{QCoreApplication::translate("cli", "--%1 只用于 watch。")
                                     .arg(QString::fromLatin1(name))};
        }
        if (!scanning && parser.isSet(QStringLiteral("ports")))
            throw UsageError{QCoreApplication::translate("cli", "--ports 只用于 scan。")};
        if (!scanning && !searchingBus && parser.isSet(QStringLiteral("bauds")))
            throw UsageError{
                QCoreApplication::translate("cli", "--bauds 只用于 scan 和 scan-bus。")};
        if (!searchingBus && !watching && parser.isSet(QStringLiteral("stations")))
            throw UsageError{
                QCoreApplication::translate("cli", "--stations 只用于 scan-bus 和 watch。")};
        if (!searchingBus && parser.isSet(QStringLiteral("reply-timeout")))
            throw UsageError{
                QCoreApplication::translate("cli", "--reply-timeout 只用于 scan-bus。")};
        if (searchingBus && parser.isSet(QStringLiteral("station")))
            throw UsageError{QCoreApplication::translate(
                "cli", "scan-bus 询问 --stations 中的每个站地址, 不用 --station。")};
        // watch works with either option: --station for one module or --stations for several in
        // turn. Only the two together are refused, since they would name different targets.
        if (watching && parser.isSet(QStringLiteral("stations")) &&
            parser.isSet(QStringLiteral("station")))
            throw UsageError{QCoreApplication::translate(
                "cli", "watch 轮流读取 --stations 中的各站, 不用 --station。")};

        // Restored so that the error shows "-9600" as typed, without the mark.
        const QString baud = restored(parser.value(QStringLiteral("baud")));
        const auto rate = lineRate(baud);
        if (!rate)
            throw UsageError{QCoreApplication::translate("cli", "--baud %1: 应为 %2 之一。")
                                 .arg(baud, lineRatesText())};
        options.line.baud = *rate;
        // This sets the tool's own port and takes 1 or 2 only. The 1.5 that "set stop" accepts
        // concerns the value stored in the module and is handled by stopCode.
        const int stop = numberOption(parser, QStringLiteral("stop"), 1, 2);
        options.line.stopBits = stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
        const QString parity = parser.value(QStringLiteral("parity")).toLower();
        if (parity == QLatin1String("none"))
            options.line.parity = QSerialPort::NoParity;
        else if (parity == QLatin1String("odd"))
            options.line.parity = QSerialPort::OddParity;
        else if (parity == QLatin1String("even"))
            options.line.parity = QSerialPort::EvenParity;
        else
            throw UsageError{
                QCoreApplication::translate("cli", "--parity %1: 应为 none、odd 或 even。")
                    .arg(parity)};
        // The limit of 600000 ms is ten minutes.
        options.timeoutMs = numberOption(parser, QStringLiteral("timeout"), 1, 600'000);
        // Kept separately because an explicit "--timeout 500" looks the same as the default.
        // scan-bus uses --timeout for its replies only when it was really given.
        options.timeoutGiven = parser.isSet(QStringLiteral("timeout"));
        options.retries = numberOption(parser, QStringLiteral("retries"), 0, 100);
        const QString format = parser.value(QStringLiteral("format")).toLower();
        const bool reporting = options.command.verb == Command::Verb::Report;
        if ((reporting || calibrating || commissioning) && parser.isSet(QStringLiteral("output"))) {
            options.output = parser.value(QStringLiteral("output"));
        }
        // For calibrate and commission the output is optional and its suffix alone picks the
        // format: "c.PDF" gives PDF, and any suffix other than json or pdf, or none, gives HTML.
        // For the other commands the comparison in the else branch fails in two cases: report
        // without --output, and --output with a command other than report.
        if ((calibrating || commissioning) && parser.isSet(QStringLiteral("output"))) {
            const QString kind = QFileInfo(options.output).suffix().toLower();
            options.reportFormat = kind == QLatin1String("json")  ? Options::ReportFormat::Json
                                   : kind == QLatin1String("pdf") ? Options::ReportFormat::Pdf
                                                                  : Options::ReportFormat::Html;
        } else if (!calibrating && !commissioning &&
                   reporting != parser.isSet(QStringLiteral("output")))
            throw UsageError{reporting
                                 ? QCoreApplication::translate("cli", "report 需要 --output FILE。")
                                 : QCoreApplication::translate("cli", "--output 只用于 report。")};
        if (reporting) {
            options.output = parser.value(QStringLiteral("output"));
            // The format given, else the file's suffix.
            const QString kind = parser.isSet(QStringLiteral("format"))
                                     ? format
                                     : QFileInfo(options.output).suffix().toLower();
            // With "--output -" there is no suffix to go by, so report needs --format there and is
            // refused without it. The declared default "text" plays no part, since the format is
            // consulted only when given. For report, options.format keeps its initial value.
            if (kind == QLatin1String("html") || kind == QLatin1String("htm"))
                options.reportFormat = Options::ReportFormat::Html;
            else if (kind == QLatin1String("json"))
                options.reportFormat = Options::ReportFormat::Json;
            else if (kind == QLatin1String("pdf"))
                options.reportFormat = Options::ReportFormat::Pdf;
            else
                throw UsageError{QCoreApplication::translate(
                                     "cli", "report --format %1: 应为 html、json 或 pdf。")
                                     .arg(kind)};
        } else if (format == QLatin1String("text"))
            options.format = Format::Text;
        else if (format == QLatin1String("json"))
            options.format = Format::Json;
        else if (format == QLatin1String("csv"))
            options.format = Format::Csv;
        else
            throw UsageError{
                QCoreApplication::translate("cli", "--format %1: 应为 text、json 或 csv。")
                    .arg(format)};
        options.verbose = parser.isSet(QStringLiteral("verbose"));
        // The limit of 86400000 ms is one day. The default is read and checked for the other
        // commands too, which does no harm because they were refused above if the option was
        // given.
        options.intervalMs = numberOption(parser, QStringLiteral("interval"), 0, 86'400'000);
        if (!commissioning)
            options.count =
                numberOption(parser, QStringLiteral("count"), 0, std::numeric_limits<int>::max());

        options.port = restored(parser.value(QStringLiteral("port")));
        // A name that ParsePortName recognises is rewritten in PortName's spelling, so later
        // messages name the port in one way. Device paths and gateway addresses stay as typed.
        if (const auto number = ParsePortName(options.port))
            options.port = PortName(*number);
        // Records whether the port map had a part in this command. Only then is a fault in the
        // settings file worth a warning.
        bool usesPortMap = ParsePortName(options.port).has_value();
        if (options.command.verb == Command::Verb::Ports) {
            // This test has to come after options.format was set above; csv is a valid format in
            // general but not for this list.
            if (options.format == Format::Csv)
                throw UsageError{
                    QCoreApplication::translate("cli", "ports: --format 应为 text 或 json。")};
            if (!options.port.isEmpty())
                throw UsageError{
                    QCoreApplication::translate("cli", "ports 列出所有串口，不用 --port。")};
            // The list names no port to look at, so the flag is set by hand here.
            usesPortMap = true;
        } else if (scanning) {
            // An explicit --ports wins, then --port as a list of one, then the default range 1-16.
            // "scan --port COM5" thus tries one port instead of sixteen.
            const QString ports = !parser.isSet(QStringLiteral("ports")) && !options.port.isEmpty()
                                      ? options.port
                                      : parser.value(QStringLiteral("ports"));
            options.scanTargets = scanTargets(ports);
            // A label that differs from its device shows that the map replaced the name. One such
            // target is enough to set the flag.
            for (const ScanTarget& target : options.scanTargets)
                usesPortMap = usesPortMap || target.label != target.device;
            options.scanBauds = parser.isSet(QStringLiteral("bauds"))
                                    ? scanBauds(parser.value(QStringLiteral("bauds")))
                                    : DefaultScanBauds();
        } else {
            // The commands that reach this branch talk over one given port, so a missing --port is
            // an error here but not for ports or scan.
            if (options.port.isEmpty())
                throw UsageError{QCoreApplication::translate(
                    "cli", "请用 --port 指定串口，如 --port COM1 或 --port /dev/ttyUSB0。")};
            // options.port keeps the name the user knows, and options.device gets the one the port
            // map leads to.
            options.device = ResolvePortName(options.port);
        }
        // Asks isSet because --stations defaults to 1-247: without the test a plain watch would go
        // round 247 stations instead of reading the one from --station.
        if (watching && parser.isSet(QStringLiteral("stations"))) {
            options.busStationsText = parser.value(QStringLiteral("stations")).trimmed();
            options.busStations = busStations(options.busStationsText);
        }
        if (searchingBus) {
            options.busStationsText = parser.value(QStringLiteral("stations")).trimmed();
            options.busStations = busStations(options.busStationsText);
            // --reply-timeout comes first, then a --timeout that was really given. With neither,
            // the value stays unset and the time is left to follow from the rate, as the option's
            // help says.
            if (parser.isSet(QStringLiteral("reply-timeout")))
                options.busReplyTimeoutMs =
                    numberOption(parser, QStringLiteral("reply-timeout"), 1, 600'000);
            else if (options.timeoutGiven)
                options.busReplyTimeoutMs = options.timeoutMs;
            const QString bauds = parser.value(QStringLiteral("bauds")).trimmed();
            // Without --bauds the search uses only the rate of --baud, unlike scan, which has a
            // default list. "all" in any case stands for the module's rates, and anything else is
            // read as a list.
            options.scanBauds =
                !parser.isSet(QStringLiteral("bauds")) ? QList<qint32>{options.line.baud}
                : bauds.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0 ? ModuleScanBauds()
                                                                                : scanBauds(bauds);
            // Needs the rates and the resolved device, so it comes after both are known. Only a
            // time-out chosen by the user can be too short in this sense and is checked.
            if (options.busReplyTimeoutMs)
                refuseTooShortSearchTimeout(*options.busReplyTimeoutMs, options.scanBauds,
                                            Line::isNetworkName(options.device));
        }
        // A faulty settings file does not stop the command; the user is only told that the port
        // mappings were not read.
        if (usesPortMap)
            result.warning = settingsProblem.value_or(QString());
        QStringList lineOptions;
        // Collects only the line options that were typed. The defaults are present in any case and
        // would make the note below appear for each network port.
        for (const char* name : {"baud", "stop", "parity"}) {
            if (parser.isSet(QString::fromLatin1(name)))
                lineOptions << QStringLiteral("--") + QString::fromLatin1(name);
        }
        if (!scanning && !lineOptions.isEmpty() && Line::isNetworkName(options.device)) {
            const QString note =
                QCoreApplication::translate(
                    "cli", "注意: %1 是网络端口，%2 不起作用，线路设置由网关决定。")
                    .arg(options.device, lineOptions.join(QLatin1Char(' ')));
            // Appended on a line of its own, so a warning about the settings file is not lost.
            result.warning = result.warning.isEmpty() ? note : result.warning + '\n' + note;
        }
        result.options = std::move(options);
    } catch (const UsageError& error) {
        // Any text thrown by the helpers ends here as a usage failure, with the message passed on
        // unchanged.
        result.exitCode = kExitUsage;
        result.error = error.message;
    }
    return result;
}

} // namespace vx16t::cli
