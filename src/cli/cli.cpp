/*
 * Turns the words of a command line into a checked set of options, then talks to the module over a
 * serial line and prints what came back. Main calls ParseArguments, whose helpers throw UsageError
 * on bad input; a complete Options then goes to Run. Run builds one Session, which holds the port
 * and the error stream, and hands it to the runner for the verb. The read, set and watch runners
 * go through Session::request, which adds retries and turns a fault into an exit code; the scan
 * drives the client directly. Results go to the output stream and complaints to the error stream,
 * so a script can parse the former alone.
 */
#include "cli.h"

#include "exchange.h"
#include "frame.h"
#include "probe.h"
#include "registers.h"
#include "rtu.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

QString fromView(std::string_view text)
{
    // The length is passed explicitly because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString hexText(const Bytes& bytes)
{
    return QString::fromStdString(GetHEXString(bytes));
}

// ---------------------------------------------------------------------------------------------
// The command line

// QCommandLineParser would take "-1.5" for a cluster of short options; negative numbers are
// hidden behind this mark while it parses and restored afterwards.
constexpr QChar kNegativeMark(0xE000);

QString restored(QString text)
{
    // Takes off one leading mark and leaves other text as it is, so it can be applied to a word or
    // option value whether or not that was marked.
    if (text.startsWith(kNegativeMark))
        text.remove(0, 1);
    return text;
}

// Thrown by the parsing helpers and caught in ParseArguments, which turns it into kExitUsage and
// the message. It does not derive from std::exception, so a handler for that type would not catch
// it.
struct UsageError {
    QString message;
};

// Both ends of the range are allowed. Text that is no number, or too large for an int, gives
// nullopt just as a number outside the range does, so callers have one failure to handle. Base 10
// is fixed: "010" is ten and "0x10" is refused.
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
    // An option that was not given yields its default text, which passes through the same check.
    // Restoring first lets "--count -5" be reported as -5, without the mark in the message.
    const QString text = restored(parser.value(name));
    const auto value = wholeNumber(text, low, high);
    if (!value)
        throw UsageError{
            QStringLiteral("--%1 %2: 应为 %3~%4 的整数。(--%1 takes a whole number from %3 to %4)")
                .arg(name, text)
                .arg(low)
                .arg(high)};
    return *value;
}

// Accepts "3", "CH3" or "ch3" and returns 3. The result counts from 1; callers subtract 1 where a
// field or register offset is wanted.
int channelNumber(const QString& text)
{
    // The prefix is cut from a copy, so the error can quote the word as it was typed.
    QString t = text;
    if (t.startsWith(QLatin1String("CH"), Qt::CaseInsensitive))
        t.remove(0, 2);
    const auto channel = wholeNumber(t, 1, reg::kChannels);
    if (!channel)
        throw UsageError{QStringLiteral("通道 %1: 应为 1~8。(the channel is 1 to 8)").arg(text)};
    return *channel;
}

// The index of `text` among `entries` (case-insensitive), or a usage error naming them.
template <typename Entries>
int codeOf(const Entries& entries, const QString& text, const char* what, const char* english,
           bool lowerCase)
{
    // The index found is the code that planSet expects in the register, so the order of the
    // entries matters and not just their names. The names passed on the way are collected for the
    // error message, which is reached after the whole list has been walked. lowerCase changes that
    // message alone; the match ignores case either way.
    QStringList names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString name = fromView(entries[i]);
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
        names << (lowerCase ? name.toLower() : name);
    }
    throw UsageError{
        QStringLiteral("%1 %2: 应为 %3 之一。(%4 is one of %3)")
            .arg(QString::fromUtf8(what), text, names.join('|'), QString::fromUtf8(english))};
}

int typeCode(const QString& text)
{
    return codeOf(kTypeEntries, text, "类型", "the type", false);
}

int stopCode(const QString& text)
{
    // "1", "1.5" and "2" as typed, or the list's own "1.0", "1.5", "2.0".
    bool ok = false;
    // Compared as numbers, so "1" matches an entry written "1.0". Exact equality works here
    // because 1, 1.5 and 2 have exact binary forms.
    const double bits = text.toDouble(&ok);
    for (std::size_t i = 0; ok && i < kStopCodeEntries.size(); ++i) {
        if (fromView(kStopCodeEntries[i]).toDouble() == bits)
            return int(i);
    }
    throw UsageError{
        QStringLiteral("停止位 %1: 应为 1、1.5 或 2。(stop bits are 1, 1.5 or 2)").arg(text)};
}

int parityCode(const QString& text)
{
    return codeOf(kParityCodeEntries, text, "校验", "the parity", true);
}

// The code is the position in the full list. Entries that are passed over still count, so leaving
// one out of the offer does not shift the codes after it. Removing an entry from the table would.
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
        QStringLiteral("波特率 %1: 模块支持 %2。(the module takes %2)").arg(text, rates.join('|'))};
}

// Looks for an exact match of function, first register and count. The reference points into the
// list that Operations() gives, and planSet and planCommand keep its address in the plan, so that
// list must outlive the plan.
const Operation& findOperation(std::uint8_t function, std::uint16_t firstRegister,
                               std::uint16_t count)
{
    for (const Operation& op : Operations()) {
        if (op.function == function && op.firstRegister == firstRegister &&
            op.registerCount == count)
            return op;
    }
    // Every request the tool makes is in the catalogue; reaching here is a programming error.
    std::abort();
}

// The block has to match a catalogue entry as a whole; reads are neither split nor merged. A new
// ReadBlock therefore needs its own entry, or findOperation aborts.
const Operation& readOperation(const ReadBlock& block)
{
    return findOperation(kFunctionReadHolding, block.firstRegister, block.count);
}

// Gives the offset in two forms: the text as typed, for the form field, and the register value
// through tenths. A negative number keeps its 16-bit pattern: -1.5 degrees is -15 tenths, stored
// as 65521. A number beyond the module's own setting range is not refused here; runSet finds out
// from the read-back whether the module kept it.
QString offsetText(const QString& text, std::uint16_t& tenths)
{
    const auto value = ReadTenths(text.toStdString());
    if (!value)
        throw UsageError{
            QStringLiteral("偏移值 %1: 应为 -3276.8~3276.7 的数 (模块的设置范围为 -12.8~12.7)。"
                           "(an offset is a number of degrees)")
                .arg(text)};
    tenths = static_cast<std::uint16_t>(*value);
    return text;
}

// The count includes the command words themselves: "set offset CH VALUE" is 4. Extra words are
// refused as well as missing ones, so a stray argument cannot pass unnoticed.
void expectArgs(const QStringList& words, qsizetype count, const QString& usage)
{
    if (words.size() != count)
        throw UsageError{QStringLiteral("用法: vx16t-cli %1 (usage)").arg(usage)};
}

// Fills two parallel accounts of the same setting. plan.fields is what the catalogue's handler
// builds the request from, while plan.expected holds the register values that runSet compares with
// the read-back. A new branch has to set both from the same input, along with write and readBack;
// without readBack, runSet would treat the setting as a restart.
SetPlan planSet(const QStringList& words)
{
    // words[0] is "set", words[1] what is set.
    SetPlan plan;
    // value(1) gives an empty string for a bare "set", which then falls through to the
    // unknown-setting error; words[1] would be out of range.
    const QString what = words.value(1);
    auto& f = plan.fields;
    if (what == QLatin1String("offset")) {
        expectArgs(words, 4, QStringLiteral("set offset CH VALUE"));
        // Channels count from 1 and fields and registers from 0: channel 3 uses OffsetField(2) and
        // register kOffsetFirst + 2, while ChannelSpec takes the 3 itself.
        const int ch = channelNumber(words[2]);
        std::uint16_t tenths = 0;
        f.setText(OffsetField(ch - 1), offsetText(words[3], tenths).toStdString());
        plan.write =
            &findOperation(kFunctionWriteSingle, std::uint16_t(reg::kOffsetFirst + ch - 1), 1);
        plan.readBack = ChannelSpec(ValueKind::Tenths, ch);
        plan.expected = {tenths};
    } else if (what == QLatin1String("offsets")) {
        // A value for each channel is required, since the request writes the whole block of
        // registers at once and has no way to leave one out.
        expectArgs(words, 2 + reg::kChannels,
                   QStringLiteral("set offsets V1 V2 V3 V4 V5 V6 V7 V8"));
        for (int i = 0; i < reg::kChannels; ++i) {
            std::uint16_t tenths = 0;
            f.setText(OffsetField(i), offsetText(words[2 + i], tenths).toStdString());
            plan.expected.push_back(tenths);
        }
        // Values were appended in channel order, the order in which the block is read back, so the
        // two lists can be compared element by element.
        plan.write = &findOperation(kFunctionWriteMultiple, reg::kOffsetFirst, reg::kChannels);
        plan.readBack = ReadSpecsFor(QStringLiteral("offsets")).front();
    } else if (what == QLatin1String("type")) {
        expectArgs(words, 4, QStringLiteral("set type CH K|J|R|S|T|E|B|N"));
        const int ch = channelNumber(words[2]);
        const int code = typeCode(words[3]);
        // select stores the index in the list, where setText stores text; the same index is the
        // value expected in the register.
        f.select(TypeField(ch - 1), code);
        plan.write =
            &findOperation(kFunctionWriteSingle, std::uint16_t(reg::kTypeFirst + ch - 1), 1);
        plan.readBack = ChannelSpec(ValueKind::TypeCode, ch);
        plan.expected = {std::uint16_t(code)};
    } else if (what == QLatin1String("types")) {
        expectArgs(words, 2 + reg::kChannels, QStringLiteral("set types T1 T2 T3 T4 T5 T6 T7 T8"));
        for (int i = 0; i < reg::kChannels; ++i) {
            const int code = typeCode(words[2 + i]);
            f.select(TypeField(i), code);
            plan.expected.push_back(std::uint16_t(code));
        }
        plan.write = &findOperation(kFunctionWriteMultiple, reg::kTypeFirst, reg::kChannels);
        plan.readBack = ReadSpecsFor(QStringLiteral("types")).front();
    } else if (what == QLatin1String("station")) {
        expectArgs(words, 3, QStringLiteral("set station N"));
        // The new address is held to 1 to 247, a narrower range than the 0 to 255 that --station
        // accepts for addressing a request.
        const auto address = wholeNumber(words[2], 1, 247);
        if (!address)
            throw UsageError{
                QStringLiteral(
                    "站地址 %1: 应为 1~247 (0 是广播地址)。(a station address is 1 to 247)")
                    .arg(words[2])};
        // This field carries the new address. The address the request is sent to is a different
        // field, Slaveaddr, which RequestFrame fills in from --station.
        f.setText(Field::fhGPRSaddr, std::to_string(*address));
        plan.write = &findOperation(kFunctionWriteSingle, reg::kStation, 1);
        plan.readBack = ReadSpecsFor(QStringLiteral("station")).front();
        plan.expected = {std::uint16_t(*address)};
        // Because the old address stays in use until the restart, runSet can read the value back
        // from the same station it wrote to. The line settings below rely on the same delay.
        plan.takesEffectAtRestart = true;
    } else if (what == QLatin1String("baud") || what == QLatin1String("stop") ||
               what == QLatin1String("parity")) {
        expectArgs(words, 3,
                   QStringLiteral("set %1 %2")
                       .arg(what, what == QLatin1String("baud") ? QStringLiteral("RATE")
                                  : what == QLatin1String("stop")
                                      ? QStringLiteral("1|1.5|2")
                                      : QStringLiteral("none|odd|even")));
        // The three line settings differ just in list, register and code, so the list is chosen
        // from the word and the other two follow from the list.
        const Field list = what == QLatin1String("baud")   ? Field::bt
                           : what == QLatin1String("stop") ? Field::usart_stop
                                                           : Field::usart_PS;
        // The variable shares its name with the namespace. reg:: in its own initialiser still
        // finds the namespace, since lookup before :: ignores variables.
        const std::uint16_t reg = list == Field::bt           ? reg::kBaudCode
                                  : list == Field::usart_stop ? reg::kStopCode
                                                              : reg::kParityCode;
        const int code = list == Field::bt           ? baudCode(words[2])
                         : list == Field::usart_stop ? stopCode(words[2])
                                                     : parityCode(words[2]);
        f.select(list, code);
        plan.write = &findOperation(kFunctionWriteSingle, reg, 1);
        // The word being set is reused as the word to read, so each of the three has to be known
        // to ReadSpecsFor as well; front() on an empty list would be undefined.
        plan.readBack = ReadSpecsFor(what).front();
        plan.expected = {std::uint16_t(code)};
        plan.takesEffectAtRestart = true;
    } else {
        throw UsageError{
            QStringLiteral(
                "set %1: 可设置 offset, offsets, type, types, station, baud, stop, parity。"
                "(unknown value to set)")
                .arg(what)};
    }
    return plan;
}

// Sorts out the verb and checks the number of words, without touching the port. What it leaves in
// the command decides what the runner may use: reads for read and watch, set for set and restart,
// neither for scan, whose ports and rates come from options.
Command planCommand(const QStringList& words)
{
    if (words.isEmpty())
        throw UsageError{QStringLiteral(
            "缺少命令: read, set, restart, watch 或 scan。(no command; see --help)")};
    Command command;
    const QString& verb = words.front();
    if (verb == QLatin1String("read")) {
        expectArgs(words, 2, QStringLiteral("read %1").arg(ReadWords().join('|')));
        command.verb = Command::Verb::Read;
        // An empty list is how an unknown word shows itself; runRead would otherwise send nothing
        // and report success.
        command.reads = ReadSpecsFor(words[1]);
        if (command.reads.isEmpty())
            throw UsageError{QStringLiteral("read %1: 可读取 %2。(unknown value to read)")
                                 .arg(words[1], ReadWords().join(", "))};
    } else if (verb == QLatin1String("set")) {
        command.verb = Command::Verb::Set;
        command.set = planSet(words);
    } else if (verb == QLatin1String("restart")) {
        expectArgs(words, 1, QStringLiteral("restart"));
        // A restart is carried as a set without a read-back. runSet sees the empty readBack and
        // stops after the module's answer.
        command.verb = Command::Verb::Set;
        command.set.write = &findOperation(kFunctionWriteSingle, reg::kRestart, 1);
    } else if (verb == QLatin1String("watch")) {
        expectArgs(words, 1, QStringLiteral("watch [--interval MS] [--count N]"));
        command.verb = Command::Verb::Watch;
        // runWatch takes the first block of this list without checking for emptiness, so "temps"
        // has to yield at least one.
        command.reads = ReadSpecsFor(QStringLiteral("temps"));
    } else if (verb == QLatin1String("scan")) {
        expectArgs(words, 1, QStringLiteral("scan [--ports 1-16] [--bauds 9600,19200]"));
        command.verb = Command::Verb::Scan;
    } else {
        throw UsageError{
            QStringLiteral("未知命令 %1: 可用 read, set, restart, watch, scan。(unknown command)")
                .arg(verb)};
    }
    return command;
}

// Expands a comma-separated list in the order typed, which is also the order of the scan:
// "1-3,/dev/ttyUSB0" gives COM1, COM2, COM3 and then the path. Repeated ports stay in the list. A
// port for which ResolvePort gives an empty device is kept too, and runScan reports it.
QList<ScanTarget> scanTargets(const QString& text)
{
    QList<ScanTarget> targets;
    auto addPort = [&](int n) {
        targets << ScanTarget{QStringLiteral("COM%1").arg(n),
                              ResolvePort(QStringLiteral("COM%1").arg(n))};
    };
    // Group 1 is the first port and group 2 the last, absent for a single port. The anchors make
    // the whole item match, so a path that merely ends in digits, such as /dev/ttyS1, is taken as
    // a device.
    static const QRegularExpression range(QStringLiteral("^(?:COM)?(\\d+)(?:-(?:COM)?(\\d+))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const auto match = range.match(item.trimmed());
        if (!match.hasMatch()) {
            targets << ScanTarget{item.trimmed(), item.trimmed()}; // a device path
            continue;
        }
        const auto first = wholeNumber(match.captured(1), 1, 255);
        // A single port is treated as a range of one: "5" runs from 5 to 5. A backward range such
        // as "5-3" is refused below instead of silently giving no ports.
        const auto last =
            match.captured(2).isEmpty() ? first : wholeNumber(match.captured(2), 1, 255);
        if (!first || !last || *last < *first)
            throw UsageError{
                QStringLiteral(
                    "--ports %1: 端口号应为 1~255，如 1-16 或 1,3,5。(ports are like 1-16)")
                    .arg(text)};
        for (int n = *first; n <= *last; ++n)
            addPort(n);
    }
    return targets;
}

// Keeps the order typed, which is the order in which rates are tried; the first is also the rate a
// port is opened with. Text made of commas alone gives an empty list, which runScan has to allow
// for.
QList<qint32> scanBauds(const QString& text)
{
    QList<qint32> bauds;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const auto rate = wholeNumber(item.trimmed(), 1, 4'000'000);
        if (!rate)
            throw UsageError{
                QStringLiteral(
                    "--bauds %1: 应为以逗号分隔的波特率，如 9600,19200。(comma-separated rates)")
                    .arg(text)};
        bauds << *rate;
    }
    return bauds;
}

// QCommandLineParser knows the options but not the verbs and their words, so these are spelled out
// by hand and have to be kept in step with planCommand and planSet.
QString helpText(const QCommandLineParser& parser)
{
    return parser.helpText() +
           QStringLiteral("\n命令 (commands):\n"
                          "  read temps|offsets|types|station|baud|stop|parity|id|module-temp|all\n"
                          "  set offset CH VALUE          set offsets V1 ... V8\n"
                          "  set type CH K|J|R|S|T|E|B|N  set types T1 ... T8\n"
                          "  set station N                set baud RATE\n"
                          "  set stop 1|1.5|2             set parity none|odd|even\n"
                          "  restart\n"
                          "  watch [--interval MS] [--count N]\n"
                          "  scan [--ports 1-16] [--bauds 300,600,...]\n"
                          "\n退出码 (exit codes): 0 成功, 1 用法或串口错误, 2 无应答, 3 "
                          "应答错误或设置未保持, 4 异常应答\n");
}

// ---------------------------------------------------------------------------------------------
// Running

QString faultText(ReplyFault fault)
{
    // There is no default case, which lets the compiler warn when a new fault is added without a
    // text. The return after the switch serves a value outside the enumeration.
    switch (fault) {
    case ReplyFault::None:
        return {};
    case ReplyFault::Incomplete:
        return QStringLiteral("应答不完整");
    case ReplyFault::BadCrc:
        return QStringLiteral("应答 CRC 校验错误");
    case ReplyFault::WrongStation:
        return QStringLiteral("应答来自另一个站");
    case ReplyFault::WrongFunction:
        return QStringLiteral("应答功能码不符");
    case ReplyFault::WrongByteCount:
        return QStringLiteral("应答字节数不符");
    case ReplyFault::WrongEcho:
        return QStringLiteral("写入应答与请求不符");
    case ReplyFault::Exception:
        return QStringLiteral("异常应答");
    }
    return {};
}

// Owns the serial client and keeps references to the options and the error stream, so both must
// outlive it. The frame log captures this, so a Session has to stay where it was built and must
// not be copied.
class Session {
public:
    Session(const Options& options, QTextStream& err) : m_options(options), m_err(err)
    {
        if (options.verbose) {
            // Frames go to the error stream so that the readings on the output stream stay
            // parsable. Flushing after each one shows the request while the reply is still
            // awaited.
            m_client.setFrameLog([this](bool sent, const Bytes& frame) {
                m_err << (sent ? "发送: " : "接收: ") << hexText(frame) << '\n';
                m_err.flush();
            });
        }
    }

    int open()
    {
        // An empty device means that ResolvePort found none for the name. It is caught before the
        // client is asked, so the message can point to the port map instead of a failed open.
        if (m_options.device.isEmpty()) {
            complain(QStringLiteral(
                         "%1 没有对应的设备: 请在 vx16t.ini 的 [Ports] 中设置，或直接给出设备路径。"
                         "(no device for this port)")
                         .arg(m_options.port));
            return kExitUsage;
        }
        QString reason;
        if (!m_client.open(m_options.device, m_options.line, &reason)) {
            complain(
                QStringLiteral("无法打开串口 %1: "
                               "%2。请检查端口号、设备是否存在、是否被其他程序占用以及访问权限。"
                               "(cannot open the port)")
                    .arg(where(), reason));
            return kExitUsage;
        }
        return kExitOk;
    }

    // One request with its retries; on success `check` holds the verdict of a good reply.
    int request(const Operation& op, FieldValues fields, std::uint8_t station, ReplyCheck& check)
    {
        // The command line was checked against the same rules, so the catalogue builds every
        // request.
        const auto frame = RequestFrame(op, std::move(fields), station);
        // No frame means that the handler gave something other than a request, or that its text
        // made no frame. Nothing has been sent at this point.
        if (!frame) {
            complain(QStringLiteral("无法生成请求 %1。(cannot build the request)")
                         .arg(fromView(op.button)));
            return kExitUsage;
        }
        return exchange(*frame, station, check);
    }

    // Sends the same frame until a try gives a lasting verdict or the retries run out: retries
    // counts the extra tries, so 1 allows two sends and 0 a single one. A write whose reply was
    // lost is sent again, so a request passed here must bear being carried out twice. check
    // describes the last try.
    int exchange(const Bytes& frame, std::uint8_t station, ReplyCheck& check)
    {
        // Stands only if the loop never runs, which needs a negative retries; ParseArguments keeps
        // it from 0 to 100.
        int code = kExitNoReply;
        QString message;
        for (int attempt = 0; attempt <= m_options.retries; ++attempt) {
            const Exchange exchange = m_client.transact(frame, milliseconds(m_options.timeoutMs));
            // Without this, the complaint from a failed first try would still be printed after the
            // second succeeded.
            message.clear();
            code = judge(frame, station, exchange, check, message);
            // A fault that a second try can cure: silence, a cut reply, a damaged CRC.
            const bool transient =
                code == kExitNoReply ||
                (code == kExitBadReply &&
                 (check.fault == ReplyFault::Incomplete || check.fault == ReplyFault::BadCrc));
            // With one retry, a silent first try goes round again; a good second reply is not
            // transient, so the loop ends with kExitOk and an empty message.
            if (!transient || exchange.outcome == Exchange::Outcome::PortLost)
                break;
        }
        // Only the last try is told: a fault that a retry cured is no news.
        if (!message.isEmpty())
            complain(message);
        return code;
    }

    void complain(const QString& message)
    {
        m_err << message << '\n';
        m_err.flush();
    }

    // "COM3 (/dev/ttyUSB2, 9600 8N1)", or "/dev/ttyUSB2 (9600 8N1)" for a port given as a path.
    QString where() const
    {
        const QString line = LineSettingsText(m_options.line);
        if (m_options.port == m_options.device)
            return QStringLiteral("%1 (%2)").arg(m_options.device, line);
        return QStringLiteral("%1 (%2, %3)").arg(m_options.port, m_options.device, line);
    }

    // Lets runScan open ports, change rates and send probes itself, without the retries and the
    // complaints that exchange would add to each silent rate.
    RtuClient& client() { return m_client; }

private:
    // The exit code of one try, with what to tell the technician in message.
    int judge(const Bytes& frame, std::uint8_t station, const Exchange& exchange, ReplyCheck& check,
              QString& message)
    {
        // Cleared first because the early returns below never reach CheckReply; exchange and the
        // runners would otherwise see the fault or registers of an earlier request.
        check = {};
        switch (exchange.outcome) {
        case Exchange::Outcome::PortLost:
            message =
                QStringLiteral("串口 %1 已断开。请检查串口线或 USB 转换器。(the port was lost)")
                    .arg(m_options.device);
            return kExitUsage;
        case Exchange::Outcome::WriteFailed:
            message = QStringLiteral("向 %1 写入失败。请检查串口。(write failed)").arg(where());
            return kExitUsage;
        case Exchange::Outcome::TimedOut:
            // Silence is a fault of its own. A time-out after some bytes goes on to CheckReply,
            // which judges them like any other reply.
            if (exchange.reply.empty()) {
                // The adjacent pieces "%" and "3" are joined by the compiler into the marker %3,
                // so they have to stay next to each other.
                message =
                    QStringLiteral("通讯超时: 站 %1 在 %2 ms "
                                   "内没有应答，%"
                                   "3。请检查端口、波特率、停止位、校验、站地址和接线。(no reply)")
                        .arg(station)
                        .arg(m_options.timeoutMs)
                        .arg(where());
                return kExitNoReply;
            }
            break;
        case Exchange::Outcome::Complete:
            break;
        }
        // The request is needed beside the reply: the station, the function, the byte count and
        // the echo can only be judged against what was asked.
        check = CheckReply(frame, exchange.reply);
        if (check.fault == ReplyFault::None)
            return kExitOk;
        // An exception is a proper answer from the module, not a line fault. It has its own exit
        // code and is not retried, since asking again would bring the same refusal.
        if (check.fault == ReplyFault::Exception) {
            message =
                QStringLiteral("站 %1 返回异常 %2: "
                               "%3。请检查该模块是否支持此操作以及写入的值。(exception reply)")
                    .arg(station)
                    .arg(check.exceptionCode, 2, 16, QLatin1Char('0'))
                    .arg(fromView(ExceptionName(check.exceptionCode)));
            return kExitException;
        }
        QString detail;
        switch (check.fault) {
        case ReplyFault::Incomplete:
            // The expected size is worked out from the request and the bytes that did arrive, as
            // the reply itself was cut short.
            detail = QStringLiteral("只收到 %1 字节，应为 %2 字节。请检查波特率、校验和接线")
                         .arg(exchange.reply.size())
                         .arg(ReplyLengthSoFar(frame, exchange.reply));
            break;
        case ReplyFault::BadCrc:
            detail = QStringLiteral("请检查波特率、停止位、校验和接线 (干扰)");
            break;
        case ReplyFault::WrongStation:
            // The first byte of an RTU frame is the station address, so the front of the reply
            // tells who answered.
            detail =
                QStringLiteral("请求站 %1，应答来自站 %2。请检查站地址，以及线上是否有多个模块")
                    .arg(station)
                    .arg(exchange.reply.front());
            break;
        // Left for a wrong function, byte count or echo; None and Exception have already returned
        // above.
        default:
            detail = QStringLiteral("请检查站地址以及线上是否有其他设备");
            break;
        }
        // The four texts are put in by a single arg call, so a percent sign inside a device path
        // or a detail is not taken for a marker. Chained calls would scan the inserted text again.
        message = QStringLiteral("%1: %2 (%3)。%4。(wrong reply)")
                      .arg(faultText(check.fault), hexText(exchange.reply), where(), detail);
        return kExitBadReply;
    }

    const Options& m_options;
    QTextStream& m_err;
    RtuClient m_client;
};

// Called after the readings have been printed: a code outside the lists does not hide the values,
// but it makes the exit code kExitBadReply so that a script notices.
int reportUnknownCodes(Session& session, const QList<Reading>& readings)
{
    const QStringList unknown = UnknownCodes(readings);
    if (unknown.isEmpty())
        return kExitOk;
    session.complain(
        QStringLiteral("模块返回了列表之外的代码: %1。(codes outside the module's lists)")
            .arg(unknown.join(", ")));
    return kExitBadReply;
}

// Reads the blocks in order and stops at the first that fails. Those read before it are still
// printed, and the failure decides the exit code: if the third block of "read all" fails, the
// first two appear and its fault is returned.
int runRead(const Options& options, Session& session, QTextStream& out)
{
    QList<Reading> readings;
    int code = kExitOk;
    for (const ReadBlock& block : options.command.reads) {
        ReplyCheck check;
        // A read needs no form values of its own; RequestFrame adds the station to the empty set.
        code = session.request(readOperation(block), {}, options.station, check);
        if (code != kExitOk)
            break;
        readings << Reading{block, check.registers};
    }
    if (!readings.isEmpty())
        out << FormatReadings(readings, options.format);
    out.flush();
    // A failed request takes precedence, and unknown codes in the blocks already read are then not
    // reported.
    return code != kExitOk ? code : reportUnknownCodes(session, readings);
}

// Writes, reads back and compares. The module's answer to a write shows that the request arrived;
// only the read-back shows what the register now holds.
int runSet(const Options& options, Session& session, QTextStream& out)
{
    const SetPlan& plan = options.command.set;
    ReplyCheck check;
    if (const int code = session.request(*plan.write, plan.fields, options.station, check);
        code != kExitOk)
        return code;
    if (!plan.readBack) {
        // The restart: the module has taken the command; there is nothing to read back.
        switch (options.format) {
        case Format::Text:
            out << "restart     已发送重启命令\n";
            break;
        case Format::Csv:
            out << "restart\nsent\n";
            break;
        case Format::Json:
            out << "{\"restart\":\"sent\"}\n";
            break;
        }
        out.flush();
        return kExitOk;
    }
    // By now the write has been acknowledged. If this read fails, request has already named the
    // fault, and the extra line tells the user that the module may hold the new value all the
    // same. The exit code is that of the read.
    if (const int code = session.request(readOperation(*plan.readBack), {}, options.station, check);
        code != kExitOk) {
        session.complain(
            QStringLiteral("写入已被应答，但无法读回。(written, but the read-back failed)"));
        return code;
    }
    const Reading reading{*plan.readBack, check.registers};
    // Printed before the comparison, so the output shows what the module really holds even when
    // that is not what was asked for.
    out << FormatReadings({reading}, options.format);
    out.flush();
    // Compares the whole lists, so a different length also counts as a mismatch. The loop below
    // stops at the shorter one and names just the registers that differ: if 200 tenths were
    // written and 127 came back, that one channel is listed with both values.
    if (reading.registers != plan.expected) {
        const Reading wanted{*plan.readBack, plan.expected};
        QStringList differences;
        for (std::size_t i = 0; i < plan.expected.size() && i < reading.registers.size(); ++i) {
            if (reading.registers[i] != plan.expected[i])
                differences << QStringLiteral("%1 写入 %2, 读回 %3")
                                   .arg(ColumnName(reading.block, int(i)),
                                        ShowValue(reading.block.kind, plan.expected[i]).text,
                                        ShowValue(reading.block.kind, reading.registers[i]).text);
        }
        session.complain(
            QStringLiteral("模块没有保持写入的值: %1。请检查值是否在模块的范围内。(the module did "
                           "not hold the value)")
                .arg(differences.join("; ")));
        return kExitBadReply;
    }
    // A reminder, not a fault: it goes to the error stream to keep the output to the reading
    // alone, and the exit code stays kExitOk.
    if (plan.takesEffectAtRestart)
        session.complain(QStringLiteral("已保存。模块在重启后使用新的设置 (vx16t-cli "
                                        "restart)。(stored; takes effect at the next restart)"));
    return kExitOk;
}

// Makes one complete line per poll in each format, so a reader can take the output line by line
// while the watch is running. The order of the columns has to match the header written by
// runWatch.
QString watchRow(const Options& options, const QString& time,
                 const std::vector<std::uint16_t>& temps)
{
    QStringList values;
    for (std::uint16_t raw : temps) {
        const ShownValue shown = ShowValue(ValueKind::Temperature, raw);
        values << (options.format == Format::Json  ? shown.json
                   : options.format == Format::Csv ? shown.csv
                                                   : shown.text);
    }
    switch (options.format) {
    case Format::Json:
        return QStringLiteral("{\"time\":%1,\"temps\":[%2]}\n")
            .arg(JsonString(time), values.join(','));
    case Format::Csv:
        return time + ',' + values.join(',') + '\n';
    case Format::Text:
        break;
    }
    // A row per line: an open channel shows as the window's "错误", set right by its width.
    QString row = time;
    // Columns are 8 wide, as in the header. The two characters of "错误" take two terminal cells
    // each, so four spaces bring them to 8; rightJustified counts characters and would add six,
    // making 10.
    for (std::size_t i = 0; i < temps.size(); ++i) {
        // The register is unsigned. Without the cast it would be promoted to a positive int and
        // could never equal a negative mark.
        const bool open = static_cast<std::int16_t>(temps[i]) == kNoReading;
        row += open ? QStringLiteral("    错误") : values[qsizetype(i)].rightJustified(8);
    }
    return row + '\n';
}

// Polls one block until the count is reached or the port fails. A failed poll prints no row but
// still counts as one, so "--count 10" makes ten polls and may print fewer rows.
int runWatch(const Options& options, Session& session, QTextStream& out)
{
    const ReadBlock& block = options.command.reads.front();
    if (options.format == Format::Csv) {
        QStringList names{QStringLiteral("time")};
        for (int i = 0; i < block.count; ++i)
            names << ColumnName(block, i);
        out << names.join(',') << '\n';
    } else if (options.format == Format::Text) {
        // 24 is the length of a UTC time with milliseconds, as in 2000-01-01T00:00:00.000Z, so the
        // names stand over their values. JSON gets no header because each row names its own parts.
        QString header = QStringLiteral("time").leftJustified(24);
        for (int i = 0; i < block.count; ++i)
            header += ColumnName(block, i).rightJustified(8);
        out << header << '\n';
    }
    out.flush();

    int result = kExitOk;
    // The steady clock is not moved when the system time is set, so the pace holds; the time
    // printed in a row comes from the system clock.
    auto next = steady_clock::now();
    for (int row = 0; options.count == 0 || row < options.count; ++row) {
        if (row > 0 && options.intervalMs > 0) {
            // Advances from the last due time and not from now, so the time a poll takes does not
            // add up: with 1000 ms and a poll of 120 ms the sleep is 880 ms. If a poll outlasts
            // the interval, the due time has passed and the next one starts at once until the
            // schedule is caught up.
            next += milliseconds(options.intervalMs);
            std::this_thread::sleep_until(next);
        }
        ReplyCheck check;
        const int code = session.request(readOperation(block), {}, options.station, check);
        // A lost port, a failed write and a request that could not be built all arrive as
        // kExitUsage; none of them is left to another poll.
        if (code == kExitUsage)
            return code; // the port is gone
        if (code != kExitOk) {
            // The latest fault is kept, and good rows after it do not reset it, so a long watch
            // with one missed reply still ends with a code other than kExitOk.
            result = code;
            continue;
        }
        // Taken once the reply is in, so it marks the end of the exchange, retries included.
        const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        out << watchRow(options, time, check.registers);
        out.flush();
        if (const int unknown = reportUnknownCodes(session, {Reading{block, check.registers}});
            unknown != kExitOk)
            result = unknown;
    }
    return result;
}

// 4.5 times the probe's time on the line, at least 100 ms, as the window's scan waits; plus the
// reply's own time on the line.
milliseconds scanTimeout(const Options& options, const Bytes& probe, qint32 baud)
{
    // timeoutGiven tells a typed "--timeout 500" from the default of 500; only a typed value
    // replaces the computed wait.
    if (options.timeoutGiven)
        return milliseconds(options.timeoutMs);
    // Dividing by 1000 turns microseconds into milliseconds. A probe that takes 20000 µs on the
    // line gives 90 ms, raised to the floor of 100; one that takes 40000 µs gives 180 ms.
    const auto probeMs = double(WireTimeMicros(probe.size(), baud)) * 4.5 / 1000.0;
    return milliseconds(std::max<qint64>(100, qint64(std::nearbyint(probeMs))));
}

// "COM3 (/dev/ttyUSB2)", "COM2 (-)" for a port without a device, or the path given.
QString targetText(const ScanTarget& target)
{
    if (target.label == target.device)
        return target.label;
    return QStringLiteral("%1 (%2)").arg(target.label, target.device.isEmpty() ? QStringLiteral("-")
                                                                               : target.device);
}

// Tries each port at each rate in turn and stops at the first valid reply. Every attempt is one
// row on the output stream, with no retry. A port that cannot be opened is just another row, so a
// scan without a find ends with kExitNoReply whatever the reasons were.
int runScan(const Options& options, Session& session, QTextStream& out)
{
    const Bytes probe = ScanProbeFrame();
    RtuClient& client = session.client();
    if (options.format == Format::Csv)
        out << "port,device,baud,result,reply\n";
    out.flush();

    // Takes the outcome twice: result is a fixed word for the CSV and JSON rows, text a phrase for
    // people in the text format. Scripts may depend on the former. The flush after each row shows
    // progress during long waits.
    auto report = [&](const ScanTarget& target, qint32 baud, const char* result,
                      const QString& text, const Bytes& reply) {
        switch (options.format) {
        case Format::Text:
            out << QStringLiteral("%1 %2: %3").arg(targetText(target)).arg(baud).arg(text);
            if (!reply.empty())
                out << ": " << hexText(reply);
            out << '\n';
            break;
        case Format::Csv:
            out << target.label << ',' << target.device << ',' << baud << ',' << result << ','
                << hexText(reply) << '\n';
            break;
        case Format::Json:
            out << QStringLiteral(
                       "{\"port\":%1,\"device\":%2,\"baud\":%3,\"result\":%4,\"reply\":%5}\n")
                       .arg(JsonString(target.label), JsonString(target.device))
                       .arg(baud)
                       .arg(JsonString(QString::fromLatin1(result)), JsonString(hexText(reply)));
            break;
        }
        out.flush();
    };

    for (const ScanTarget& target : options.scanTargets) {
        // The code below calls front() on the rates, which is undefined for an empty list;
        // "--bauds ," produces one. Leaving the loop leads to the ordinary not-found ending.
        if (options.scanBauds.isEmpty())
            break;
        // One row is enough for a port without a device. The first rate merely fills the column,
        // as none is tried.
        if (target.device.isEmpty()) {
            report(target, options.scanBauds.front(), "no-device",
                   QStringLiteral("没有对应的设备 (no device)"), {});
            continue;
        }
        // Stop bits and parity come from the options and hold for the whole scan; the rate from
        // --baud is replaced by those of the list.
        LineSettings line = options.line;
        line.baud = options.scanBauds.front();
        QString reason;
        if (!client.open(target.device, line, &reason)) {
            report(target, line.baud, "cannot-open",
                   QStringLiteral("无法打开: %1 (cannot open)").arg(reason), {});
            continue; // the rest of this port's rates are skipped, as the window's scan does
        }
        for (qint32 baud : options.scanBauds) {
            // The port is opened once and only its rate changes. A refused rate is skipped with
            // the port still open, so the rest of the list is tried.
            if (!client.setBaudRate(baud)) {
                report(target, baud, "rate-refused",
                       QStringLiteral("串口不支持该波特率 (rate refused)"), {});
                continue;
            }
            const Exchange result = client.transact(probe, scanTimeout(options, probe, baud));
            // Only a reply whose CRC is right counts: noise at a wrong rate is reported and passed
            // over.
            if (result.outcome == Exchange::Outcome::Complete &&
                CheckCRC(result.reply, FrameCount(result.reply))) {
                // judge and CheckReply take no part in a scan, so the station and function of the
                // reply are not compared here. The reply is printed in full for the user to look
                // at.
                report(target, baud, "found", QStringLiteral("通讯正常 (found)"), result.reply);
                client.close();
                if (options.format == Format::Text)
                    out << QStringLiteral("检测完成: 在 %1 %2 波特找到模块。(module found)\n")
                               .arg(targetText(target))
                               .arg(baud);
                out.flush();
                return kExitOk;
            }
            if (result.outcome == Exchange::Outcome::PortLost) {
                report(target, baud, "port-lost", QStringLiteral("串口已断开 (port lost)"),
                       result.reply);
                // Leaves the rates of this port, as none can work any more; the close after the
                // loop still runs before the next port is opened.
                break;
            }
            // An empty reply is reported as silence. Any bytes that did not make a valid reply are
            // shown in the row, since they mean that something was received at that rate.
            if (result.reply.empty())
                report(target, baud, "timeout", QStringLiteral("通讯超时 (timeout)"), {});
            else
                report(target, baud, "invalid", QStringLiteral("收到无效数据 (invalid reply)"),
                       result.reply);
        }
        client.close();
    }
    // The closing sentence belongs to the text format alone, leaving CSV and JSON with nothing but
    // rows. The complaint on the error stream follows in each format.
    if (options.format == Format::Text)
        out << QStringLiteral("检测完成: 没有找到模块。(no module found)\n");
    out.flush();
    session.complain(QStringLiteral(
        "没有找到模块: 请检查接线、模块供电，以及端口范围和波特率列表。(no module answered)"));
    return kExitNoReply;
}

} // namespace

// Runs the catalogue's handler for the operation on the given form values and turns the command
// text it produces into a frame for the station. fields is a copy, so filling in the station does
// not alter the caller's plan, and a station already set there is overwritten.
std::optional<Bytes> RequestFrame(const Operation& op, FieldValues fields, std::uint8_t station)
{
    fields.setText(Field::Slaveaddr, std::to_string(station));
    const HandlerResult built = RunHandler(op, fields);
    // get_if gives null when the handler's result holds something other than a Request; that
    // becomes nullopt, which Session::request reports.
    const auto* request = std::get_if<Request>(&built);
    return request ? FrameForStation(request->commandText, station) : std::nullopt;
}

Bytes ScanProbeFrame()
{
    // The probe text does not depend on what the user typed, so a missing frame is not a usage
    // error; value() throws instead.
    return FrameFromCommandText(ProbeCommandText()).value();
}

QList<qint32> DefaultScanBauds()
{
    // Uses the parser for --bauds, so the built-in list has to keep to the same comma-separated
    // form or it raises a UsageError.
    return scanBauds(QString::fromLatin1(kScanBaudListText));
}

// Marks negative numbers, lets Qt split options from words, answers help and version, and then
// checks the rest. The first argument has to be the program name, which QCommandLineParser skips.
// options is set only if every check passed; otherwise the result carries text to print or an
// error with its exit code.
ParseResult ParseArguments(const QStringList& arguments)
{
    QStringList args;
    // Matches a whole argument such as "-5", "-1.5" or "-.5", but not "-h". In "set offset 3 -1.5"
    // the last word is marked here, passes the parser as a plain word and is restored before
    // planCommand sees it.
    static const QRegularExpression negative(QStringLiteral("^-(\\d+\\.?\\d*|\\.\\d+)$"));
    for (const QString& a : arguments)
        args << (negative.match(a).hasMatch() ? kNegativeMark + a : a);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "VX16-T 八通道热电偶模块的命令行工具 (command-line tool for the VX16-T module)"));
    // Lets options follow the command, as in "watch --count 3".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示帮助 (show this help)"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("显示版本 (show the version)"));
    // The names here must agree with those given to value() and isSet() below: Qt warns about an
    // unknown name at run time and returns an empty value, it does not fail to compile. Defaults
    // are text and go through the same checks as typed values.
    parser.addOptions({
        help,
        version,
        {QStringLiteral("port"),
         QStringLiteral(
             "串口: COMn (经端口映射) 或设备路径 (COMn through the port map, or a device path)"),
         QStringLiteral("PORT")},
        {QStringLiteral("baud"), QStringLiteral("波特率 (line rate), 默认 9600"),
         QStringLiteral("RATE"), QStringLiteral("9600")},
        {QStringLiteral("stop"), QStringLiteral("停止位 1|2 (stop bits), 默认 1"),
         QStringLiteral("BITS"), QStringLiteral("1")},
        {QStringLiteral("parity"), QStringLiteral("校验 none|odd|even (parity), 默认 none"),
         QStringLiteral("PARITY"), QStringLiteral("none")},
        {QStringLiteral("station"),
         QStringLiteral("站地址, 每个请求都用它 (station address for every request), 默认 0"),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("timeout"), QStringLiteral("应答超时毫秒 (reply time-out in ms), 默认 500"),
         QStringLiteral("MS"), QStringLiteral("500")},
        {QStringLiteral("retries"), QStringLiteral("无应答或校验错时重试次数 (retries), 默认 1"),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("format"),
         QStringLiteral("输出格式 text|json|csv (output format), 默认 text"),
         QStringLiteral("FORMAT"), QStringLiteral("text")},
        {QStringLiteral("verbose"),
         QStringLiteral("在 stderr 上显示每一帧 (every frame as hex on stderr)")},
        {QStringLiteral("interval"),
         QStringLiteral("watch: 读取间隔毫秒 (poll interval in ms), 默认 1000"),
         QStringLiteral("MS"), QStringLiteral("1000")},
        {QStringLiteral("count"),
         QStringLiteral("watch: 读取次数, 0 为不停 (rows to take, 0 for no end), 默认 0"),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("ports"), QStringLiteral("scan: 端口范围 (ports to try), 默认 1-16"),
         QStringLiteral("LIST"), QStringLiteral("1-16")},
        {QStringLiteral("bauds"), QStringLiteral("scan: 波特率列表 (rates to try)"),
         QStringLiteral("LIST")},
    });
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("read | set | restart | watch | scan, 见下 (see below)"));

    ParseResult result;
    // parse() returns its errors, where process() would print them and end the program. That
    // leaves the output and the exit code to Main.
    if (!parser.parse(args)) {
        result.exitCode = kExitUsage;
        result.error =
            restored(parser.errorText()) + QStringLiteral("。请用 --help 查看用法。(see --help)");
        return result;
    }
    // Answered before the command is checked, so "--help" works without a command or a port.
    if (parser.isSet(help)) {
        result.out = helpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.out = QStringLiteral("vx16t-cli %1\n").arg(QStringLiteral(VX16T_VERSION));
        return result;
    }

    try {
        Options options;
        QStringList words;
        for (const QString& word : parser.positionalArguments())
            words << restored(word);
        // The range of 0 to 255 is what makes the narrowing to one byte lossless.
        options.station = std::uint8_t(numberOption(parser, QStringLiteral("station"), 0, 255));
        options.command = planCommand(words);
        const bool watching = options.command.verb == Command::Verb::Watch;
        const bool scanning = options.command.verb == Command::Verb::Scan;
        // An option that does not fit the verb is refused instead of ignored. isSet is asked and
        // not the value, because the defaults give these options a value even when they were not
        // typed.
        for (const char* name : {"interval", "count"}) {
            if (!watching && parser.isSet(QString::fromLatin1(name)))
                throw UsageError{QStringLiteral("--%1 只用于 watch。(--%1 is for watch only)")
                                     .arg(QString::fromLatin1(name))};
        }
        for (const char* name : {"ports", "bauds"}) {
            if (!scanning && parser.isSet(QString::fromLatin1(name)))
                throw UsageError{QStringLiteral("--%1 只用于 scan。(--%1 is for scan only)")
                                     .arg(QString::fromLatin1(name))};
        }

        options.line.baud = numberOption(parser, QStringLiteral("baud"), 1, 4'000'000);
        // The tool's own line takes 1 or 2 stop bits. 1.5 is no whole number and is refused here,
        // although "set stop 1.5" can store it in the module.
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
                QStringLiteral("--parity %1: 应为 none、odd 或 even。(parity is none, odd or even)")
                    .arg(parity)};
        options.timeoutMs = numberOption(parser, QStringLiteral("timeout"), 1, 600'000);
        options.timeoutGiven = parser.isSet(QStringLiteral("timeout"));
        options.retries = numberOption(parser, QStringLiteral("retries"), 0, 100);
        const QString format = parser.value(QStringLiteral("format")).toLower();
        if (format == QLatin1String("text"))
            options.format = Format::Text;
        else if (format == QLatin1String("json"))
            options.format = Format::Json;
        else if (format == QLatin1String("csv"))
            options.format = Format::Csv;
        else
            throw UsageError{
                QStringLiteral("--format %1: 应为 text、json 或 csv。(format is text, json or csv)")
                    .arg(format)};
        options.verbose = parser.isSet(QStringLiteral("verbose"));
        options.intervalMs = numberOption(parser, QStringLiteral("interval"), 0, 86'400'000);
        options.count =
            numberOption(parser, QStringLiteral("count"), 0, std::numeric_limits<int>::max());

        // COM names are raised to upper case, so "com3" is looked up as COM3. Anything else is
        // left as typed, since device paths can be case-sensitive.
        options.port = restored(parser.value(QStringLiteral("port")));
        static const QRegularExpression comName(QStringLiteral("^com\\d+$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (comName.match(options.port).hasMatch())
            options.port = options.port.toUpper();
        if (scanning) {
            // An explicit --ports wins, then --port, then the default range. "scan --port COM3"
            // thus tries that port alone.
            const QString ports = !parser.isSet(QStringLiteral("ports")) && !options.port.isEmpty()
                                      ? options.port
                                      : parser.value(QStringLiteral("ports"));
            options.scanTargets = scanTargets(ports);
            options.scanBauds = parser.isSet(QStringLiteral("bauds"))
                                    ? scanBauds(parser.value(QStringLiteral("bauds")))
                                    : DefaultScanBauds();
        } else {
            // Checked last, so a mistake in the command or another option is reported before a
            // missing port. A scan never gets here and needs no --port.
            if (options.port.isEmpty())
                throw UsageError{QStringLiteral("请用 --port 指定串口，如 --port COM1 或 --port "
                                                "/dev/ttyUSB0。(--port is needed)")};
            // The result may be empty for a name without a device; that is not an error here but
            // is reported by Session::open.
            options.device = ResolvePort(options.port);
        }
        // Stored after the last check that can throw, so a caller never receives half-filled
        // options.
        result.options = std::move(options);
    } catch (const UsageError& error) {
        result.exitCode = kExitUsage;
        result.error = error.message;
    }
    return result;
}

// The scan is sent off before open(), because it opens and closes its ports itself and
// options.device is empty for it. Its case in the switch just keeps the enumeration complete.
int Run(const Options& options, QTextStream& out, QTextStream& err)
{
    Session session(options, err);
    if (options.command.verb == Command::Verb::Scan)
        return runScan(options, session, out);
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
        break;
    }
    return kExitUsage;
}

// Prints what parsing left behind, help or version on the output stream and errors on the error
// stream. Without options there is nothing to run, and the parser's exit code is the program's.
int Main(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = ParseArguments(arguments);
    if (!parsed.out.isEmpty()) {
        out << parsed.out;
        out.flush();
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
