#include "cli/session.h"

#include "cli/stopsignals.h"
#include "lang/language.h"
#include "lang/replyfault.h"
#include "lang/text.h"
#include "protocol/exchange.h"
#include "protocol/modbus.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <chrono>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

// Whole milliseconds of a wait, rounded up: a wait is never told shorter than it was.
qint64 waitedMs(microseconds waited)
{
    return (waited.count() + 999) / 1000;
}

} // namespace

std::optional<Bytes> RequestFrame(const Operation& op, FieldValues fields, std::uint8_t station)
{
    return FrameToStation(op, std::move(fields), station);
}

Session::Session(const Options& options, QTextStream& err)
    : m_options(options), m_err(err), m_station(options.station)
{
    m_client.setGuardLateReplies(true); // every reply here is a value someone trusts
    if (options.verbose) {
        m_client.setFrameLog([this](LineEvent event, const Bytes& frame) {
            const QString what =
                event == LineEvent::Sent       ? QCoreApplication::translate("cli", "发送: ")
                : event == LineEvent::Received ? QCoreApplication::translate("cli", "接收: ")
                                               : QCoreApplication::translate("cli", "丢弃: ");
            m_err << what << HexText(frame) << '\n';
            m_err.flush();
        });
    }
}

Session::~Session()
{
    m_client.settle();
}

int Session::open()
{
    if (m_options.device.isEmpty()) {
        complain(QCoreApplication::translate(
                     "cli", "%1 没有对应的设备: 请在 %2.ini 的 [%3] 中设置，或直接给出设备路径。")
                     .arg(m_options.port, QString::fromLatin1(settings::kDesktopTool),
                          QString::fromLatin1(settings::kPortsSection)));
        return kExitUsage;
    }
    QString reason;
    if (!m_client.open(m_options.device, m_options.line, &reason)) {
        if (m_client.openError() == LineError::MissingPart)
            // The program's own files are at fault, not the gateway.
            complain(
                QCoreApplication::translate("cli", "无法打开网络端口 %1: %2。请重新安装 vx16t。")
                    .arg(where(), reason));
        else if (Line::isNetworkName(m_options.device))
            complain(
                QCoreApplication::translate(
                    "cli",
                    "无法打开网络端口 %1: %2。请检查网关的地址和端口、网关是否开机以及网络连接。")
                    .arg(where(), reason));
        else
            complain(QCoreApplication::translate(
                         "cli", "无法打开串口 %1: "
                                "%2。请检查端口号、设备是否存在、是否被其他程序占用以及访问权限。")
                         .arg(where(), reason));
        return kExitUsage;
    }
    if (const QString refused = m_client.modemLinesRefused(); !refused.isEmpty())
        complain(QCoreApplication::translate(
                     "cli", "注意: %1 不接受 DTR/RTS 设置 (%2)，模块不用这两根线，照常通信。")
                     .arg(where(), refused));
    // Whatever is on its way from before (a reply that another program waited for no longer) is
    // dropped; a line that never falls quiet is given the reply time-out, then used as it is.
    m_client.settleAfterOpen(milliseconds(m_options.timeoutMs));
    return kExitOk;
}

int Session::request(const Operation& op, const FieldValues& fields, ReplyCheck& check)
{
    check = {};
    if (StopSignal() != 0)
        return StoppedExitCode();
    // The command line was checked against the same rules, so the catalogue builds every request.
    const auto frame = RequestFrame(op, fields, m_station);
    if (!frame) {
        complain(QCoreApplication::translate("cli", "内部错误: 无法生成请求 %1。")
                     .arg(ViewText(op.button)));
        return kExitUsage;
    }
    return exchange(*frame, check);
}

int Session::exchange(const Bytes& frame, ReplyCheck& check)
{
    int code = kExitNoReply;
    QString message;
    // From the first request to the last try's end: the quiet waited between tries included.
    const auto start = steady_clock::now();
    int attempts = 0;
    int earlyReplies = 0; // complete replies dropped as an older request's, over every try
    int tries = m_options.retries + 1;
    bool readAgain = false; // a doubtful reply is read once more under the longer time-out
    m_lastDoubtful = false;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const Exchange exchange = m_client.transact(frame, milliseconds(m_options.timeoutMs));
        ++attempts;
        earlyReplies += exchange.earlyReplies;
        if (exchange.lateBy && !m_toldLate) {
            m_toldLate = true;
            const auto beyond = *exchange.lateBy - milliseconds(m_options.timeoutMs);
            complain(
                QCoreApplication::translate("cli", "模块应答比超时晚约 %1 ms，超时已加大到 %2 ms。")
                    .arg(std::max<qint64>(0, duration_cast<milliseconds>(beyond).count()))
                    .arg(exchange.raisedTimeout.count()));
        }
        m_lastDoubtful = exchange.outcome == Exchange::Outcome::Doubtful;
        if (m_lastDoubtful && !readAgain) {
            readAgain = true;
            tries = std::max(tries, attempt + 2);
        }
        message.clear();
        code = judge(frame, exchange, check, message);
        if (code == kExitBadReply) {
            // A wrong reply may be followed by more of its kind: the line must fall quiet first.
            m_client.oweQuiet(milliseconds(m_options.timeoutMs));
        }
        if (code == kExitNoReply && message.isEmpty()) {
            const auto waited = duration_cast<microseconds>(steady_clock::now() - start);
            const QString advice =
                Line::isNetworkName(m_options.device)
                    ? QCoreApplication::translate(
                          "cli", "请检查网关、网关的线路设置 (波特率、停止位、校验)、站地址和接线")
                    : QCoreApplication::translate("cli",
                                                  "请检查端口、波特率、停止位、校验、站地址和接线");
            if (earlyReplies > 0)
                // Something came, only too soon to be taken: the module is not silent.
                message =
                    QCoreApplication::translate(
                        "cli", "站 %1 在 %2 ms 内收到 %3 个应答，早于本次请求所能得到的时间，"
                               "已丢弃 (%4 次请求)，%5。请检查线上是否有其他主站或重复的站地址。")
                        .arg(m_station)
                        .arg(waitedMs(waited))
                        .arg(earlyReplies)
                        .arg(attempts)
                        .arg(where());
            else
                message = QCoreApplication::translate(
                              "cli", "通讯超时: 站 %1 在 %2 ms 内没有应答 (%3 次请求)，%4。%5。")
                              .arg(m_station)
                              .arg(waitedMs(waited))
                              .arg(attempts)
                              .arg(where(), advice);
            if (exchange.droppedReplies > 0)
                message += QCoreApplication::translate(
                               "cli", " 收到 %1 个其他事务号的应答 (不是本次请求的)，已丢弃。")
                               .arg(exchange.droppedReplies);
        }
        // A fault that a second try can cure: silence, a cut reply, a damaged CRC, a doubtful one.
        const bool transient = code == kExitNoReply || m_lastDoubtful ||
                               (code == kExitBadReply && (check.fault == ReplyFault::Incomplete ||
                                                          check.fault == ReplyFault::BadCrc));
        if (!transient || exchange.outcome == Exchange::Outcome::PortLost)
            break;
        // A stop signal ends the run with this try's fault: no retry is started after it.
        if (StopSignal() != 0)
            break;
    }
    // Only the last try is told: a fault that a retry cured is no news.
    if (!message.isEmpty())
        complain(message);
    return code;
}

void Session::complain(const QString& message)
{
    m_err << message << '\n';
    m_err.flush();
}

QString Session::where() const
{
    const QString line = Line::isNetworkName(m_options.device)
                             ? QCoreApplication::translate("cli", "线路设置由网关决定")
                             : LineSettingsText(m_options.line);
    if (m_options.port == m_options.device)
        return QStringLiteral("%1 (%2)").arg(m_options.device, line);
    return QStringLiteral("%1 (%2, %3)").arg(m_options.port, m_options.device, line);
}

int Session::judge(const Bytes& frame, const Exchange& exchange, ReplyCheck& check,
                   QString& message)
{
    check = {};
    const int station = m_station;
    switch (exchange.outcome) {
    case Exchange::Outcome::PortLost:
        // A network port has no cable or adapter of ours: its gateway or the network went away.
        if (Line::isNetworkName(m_options.device))
            message = QCoreApplication::translate(
                          "cli", "网络端口 %1 的连接已断开。请检查网关是否开机以及网络连接。")
                          .arg(m_options.device);
        else
            message =
                QCoreApplication::translate("cli", "串口 %1 已断开。请检查串口线或 USB 转换器。")
                    .arg(m_options.device);
        return kExitUsage;
    case Exchange::Outcome::WriteFailed:
        message = QCoreApplication::translate("cli", "向 %1 写入失败。请检查串口。").arg(where());
        return kExitUsage;
    case Exchange::Outcome::TimedOut:
        if (!exchange.lineFault.isEmpty()) {
            message = QCoreApplication::translate("cli", "站 %1 的应答无效: %2, %3。请检查网关。")
                          .arg(station)
                          .arg(exchange.lineFault, where());
            return kExitBadReply;
        }
        if (exchange.reply.empty())
            return kExitNoReply; // the message tells the whole wait, once the tries are done
        break;
    case Exchange::Outcome::Doubtful:
        message = QCoreApplication::translate(
                      "cli", "站 %1 的应答之后又收到数据: 该应答可能属于较早的请求，未采用，%2。"
                             "模块应答比超时晚，请用 --timeout 给出更长的超时。")
                      .arg(station)
                      .arg(where());
        return kExitNoReply;
    case Exchange::Outcome::Complete:
        break;
    }
    check = CheckReply(frame, exchange.reply);
    if (check.fault == ReplyFault::None)
        return kExitOk;
    const bool gatewayGotNothing =
        check.fault == ReplyFault::Exception &&
        (check.exceptionCode == std::uint8_t(ModbusException::GatewayPathUnavailable) ||
         check.exceptionCode == std::uint8_t(ModbusException::GatewayTargetFailedToRespond));
    if (gatewayGotNothing) {
        // The module did not answer the gateway: to the technician that is a time-out.
        message =
            QCoreApplication::translate(
                "cli", "网关报告站 %1 没有应答 (异常 %2: %3)，%4。请检查站地址、网关的线路设置 "
                       "(波特率、停止位、校验) 和接线。")
                .arg(station)
                .arg(check.exceptionCode, 2, 16, QLatin1Char('0'))
                .arg(ProtocolText(ExceptionName(check.exceptionCode)), where());
        return kExitNoReply;
    }
    if (check.fault == ReplyFault::Exception) {
        message = QCoreApplication::translate(
                      "cli", "站 %1 返回异常 %2: %3。请检查该模块是否支持此操作以及写入的值。")
                      .arg(station)
                      .arg(check.exceptionCode, 2, 16, QLatin1Char('0'))
                      .arg(ProtocolText(ExceptionName(check.exceptionCode)));
        return kExitException;
    }
    QString detail;
    switch (check.fault) {
    case ReplyFault::Incomplete:
        detail = QCoreApplication::translate(
                     "cli", "只收到 %1 字节，应为 %2 字节。请检查波特率、校验和接线")
                     .arg(exchange.reply.size())
                     .arg(ReplyLengthSoFar(frame, exchange.reply));
        break;
    case ReplyFault::BadCrc:
        detail = QCoreApplication::translate("cli", "请检查波特率、停止位、校验和接线 (干扰)");
        break;
    case ReplyFault::WrongStation:
        detail = QCoreApplication::translate(
                     "cli", "请求站 %1，应答来自站 %2。请检查站地址，以及线上是否有多个模块")
                     .arg(station)
                     .arg(exchange.reply.front());
        break;
    default:
        detail = QCoreApplication::translate("cli", "请检查站地址以及线上是否有其他设备");
        break;
    }
    message = QCoreApplication::translate("cli", "%1: %2 (%3)。%4。")
                  .arg(ReplyFaultText(check.fault), HexText(exchange.reply), where(), detail);
    return kExitBadReply;
}

} // namespace vx16t::cli
