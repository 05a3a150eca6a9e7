// vx16t-sim: simulated VX16-T modules on a pseudo-terminal, and over TCP if asked. Prints the
// slave device (first line), then each TCP address it serves, and answers until SIGINT or SIGTERM.
#include "lang/language.h"
#include "sim/SimulatedLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

// Builds one simulated line from the command line, starts it, prints where it can be reached and
// then sits in the event loop until this flag is set. Option values are read and applied while the
// line is still stopped, so a value that fails its check ends the process before a device exists.
// Once start() has succeeded, a failing link or TCP listener must stop the line before fail(). The
// addresses are printed only when everything asked for is up. After that the main thread merely
// polls the flag, and stop() runs when the loop has ended.
volatile std::sig_atomic_t g_stopSignal = 0;

// Has C linkage, as a portable handler for std::signal should. The signal number is ignored
// because both installed signals ask for the same orderly stop.
extern "C" void onStopSignal(int)
{
    g_stopSignal = 1;
}

// Never returns, so intOption() may go on to use its value and baudCodeOf() may end without a
// return. std::exit() does not destroy the locals of main(), so a caller that has already started
// the line has to stop it first.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "vx16t-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// Both bounds are inclusive. Callers cast the result to narrower types, so the bounds they pass
// must fit: 1 to 247 for a station byte, 0 to 65535 for a port.
int intOption(const QCommandLineParser& parser, const QString& name, int low, int high)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // toInt() clears ok for empty text, for trailing letters as in "12x" and for numbers beyond
    // int, so these end here just like a value out of range.
    if (!ok || value < low || value > high)
        fail(QCoreApplication::translate("sim", "--%1 应为 %2~%3 的整数")
                 .arg(name)
                 .arg(low)
                 .arg(high));
    return value;
}

// Returns the position in kBaudCodeEntries, which is the code the line configuration takes, not
// the rate itself.
int baudCodeOf(const QString& text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    // Text that is no number skips the search and gets the same message as an unknown rate.
    // Entries without a positive rate are passed over, so "0" cannot select one of them.
    for (std::size_t code = 0; ok && code < vx16t::kBaudCodeEntries.size(); ++code)
        if (vx16t::kBaudCodeEntries[code].rate > 0 && vx16t::kBaudCodeEntries[code].rate == rate)
            return static_cast<int>(code);
    // The accepted rates are collected from the same table as the search uses, so the message
    // follows any change to the table.
    QStringList rates;
    for (const auto& entry : vx16t::kBaudCodeEntries)
        if (entry.rate > 0)
            rates << QString::number(entry.rate);
    fail(QCoreApplication::translate("sim", "--baud 应为 %1 之一")
             .arg(rates.join(QStringLiteral(", "))));
}

// "1,5,17": stations 1..247, in that order; a station may repeat (two modules answer at once).
std::vector<std::uint8_t> stationsOf(const QString& text)
{
    std::vector<std::uint8_t> stations;
    // Empty items are kept by split(), so "1,,5" or a trailing comma fails the number check. Even
    // an empty text yields one empty item, hence the returned list always has at least one
    // station. " 1, 5" is accepted as 1 and 5 because each item is trimmed.
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int station = item.trimmed().toInt(&ok);
        if (!ok || station < 1 || station > 247)
            fail(QCoreApplication::translate("sim", "--stations 应为以逗号分隔的站地址 1~247"));
        stations.push_back(static_cast<std::uint8_t>(station));
    }
    return stations;
}

// Bytes 0x01, 0x0A, 0xFF become "01 0A FF".
QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The language first: the help and the messages speak it.
    if (const QString error = vx16t::SetUpLanguage(app.arguments()); !error.isEmpty())
        fail(error);
    // Name and version have to be set before parser.process(), which prints the version for
    // --version and exits.
    QCoreApplication::setApplicationName(QStringLiteral("vx16t-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VX16T_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "sim", "伪终端上模拟的 VX16-T 热电偶模块。先输出要打开的设备 (第一行)，再输出所服务的每个 "
               "TCP 地址 (mbtcp://... 为 Modbus TCP，tcp://... 为 TCP 上的 "
               "RTU，每行一个)，然后一直应答，直到 SIGINT 或 SIGTERM。"));
    parser.addHelpOption();
    parser.addVersionOption();
    // An option with a value name takes a value; the others are switches that are only tested with
    // isSet(). A fourth argument is the default that value() returns when the option is absent, so
    // defaults pass through the same checks as typed input. An option that takes a value but has
    // no default needs an isSet() test before value(), or values() as for --open.
    const QList<QCommandLineOption> options{
        {QStringLiteral("link"),
         QCoreApplication::translate("sim", "另在 <path> "
                                            "建立指向设备的符号链接；那里已有不属于本程序的文件时拒"
                                            "绝；退出时若仍指向该设备则删除。"),
         QStringLiteral("path")},
        {QStringLiteral("listen-tcp"),
         QCoreApplication::translate(
             "sim", "另在 127.0.0.1:<port> 上提供 Modbus TCP (0: 任一空闲端口)，单元号 = 站地址。"),
         QStringLiteral("port")},
        {QStringLiteral("listen-rtu-tcp"),
         QCoreApplication::translate(
             "sim", "另在 127.0.0.1:<port> 上通过 TCP 收发 RTU 帧 (0: 任一空闲端口)。"),
         QStringLiteral("port")},
        {QStringLiteral("station"), QCoreApplication::translate("sim", "站地址, 1..247 (默认 1)。"),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("stations"),
         QCoreApplication::translate("sim",
                                     "线上的多个模块，站地址为 <list> (例如 "
                                     "1,5,17；重复的站地址是同时应答的两个模块)。代替 --station。"),
         QStringLiteral("list")},
        {QStringLiteral("baud"), QCoreApplication::translate("sim", "波特率, 位/秒 (默认 9600)。"),
         QStringLiteral("rate"), QStringLiteral("9600")},
        {QStringLiteral("stop"),
         QCoreApplication::translate("sim", "停止位: 1、1.5 或 2 (默认 1)。"),
         QStringLiteral("bits"), QStringLiteral("1")},
        {QStringLiteral("parity"),
         QCoreApplication::translate("sim",
                                     "校验: none、odd 或 even (默认 none；伪终端上不检查)。"),
         QStringLiteral("parity"), QStringLiteral("none")},
        {QStringLiteral("seed"),
         QCoreApplication::translate("sim", "温度、ID 和干扰的随机种子 (默认 1)。"),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("id"),
         QCoreApplication::translate("sim", "随机 ID, 0..65535 (默认由种子得出)；只用于一个模块。"),
         QStringLiteral("n")},
        {QStringLiteral("drift"),
         QCoreApplication::translate("sim", "温度变化的间隔毫秒；0 为不变 (默认 1000)。"),
         QStringLiteral("ms"), QStringLiteral("1000")},
        {QStringLiteral("open"),
         QCoreApplication::translate("sim",
                                     "使每个模块的通道 <ch> (1..8) 断线: 读数为 -2048。可重复。"),
         QStringLiteral("ch")},
        {QStringLiteral("turnaround"),
         QCoreApplication::translate("sim", "请求与应答之间的毫秒数 (默认 2)。"),
         QStringLiteral("ms"), QStringLiteral("2")},
        {QStringLiteral("settings-at-once"),
         QCoreApplication::translate(
             "sim", "写入的站地址和线路设置在应答后立即生效 (默认: 重启模块后才生效)。")},
        {QStringLiteral("temperature"),
         QCoreApplication::translate("sim",
                                     "每个通道的温度 (°C), 例如冰水中的 0; 与 --drift 0 同用。"),
         QStringLiteral("celsius")},
        {QStringLiteral("reading-noise"),
         QCoreApplication::translate("sim", "每次读数在温度上下 <celsius> 之内随机变化。"),
         QStringLiteral("celsius")},
        {QStringLiteral("forget-writes"),
         QCoreApplication::translate("sim", "故障: 应答每个写入, 但什么也不保存。")},
        {QStringLiteral("no-wire-time"),
         QCoreApplication::translate("sim", "不加上字节在线上传输的时间。")},
        {QStringLiteral("late"),
         QCoreApplication::translate("sim", "故障: 每个应答推迟 <ms> 毫秒。"),
         QStringLiteral("ms")},
        {QStringLiteral("split"),
         QCoreApplication::translate("sim", "故障: 每个应答分成两半，相隔 <ms> 毫秒。"),
         QStringLiteral("ms")},
        {QStringLiteral("bad-crc"), QCoreApplication::translate("sim", "故障: 应答带错误的 CRC。")},
        {QStringLiteral("silent"), QCoreApplication::translate("sim", "故障: 从不应答。")},
        {QStringLiteral("noise"),
         QCoreApplication::translate("sim", "故障: 以随机字节代替每个应答。")},
        {QStringLiteral("noise-wrong-rate"),
         QCoreApplication::translate("sim", "故障: 收到其他波特率的请求后发出随机字节。")},
        {QStringLiteral("flood"),
         QCoreApplication::translate("sim", "故障: 不停地、无间隔地发送随机字节。")},
        {QStringLiteral("exception"),
         QCoreApplication::translate("sim", "故障: 对每个请求回以异常 <code>。"),
         QStringLiteral("code")},
        {QStringLiteral("reply-as"),
         QCoreApplication::translate("sim", "故障: 以站地址 <n> 应答。"), QStringLiteral("n")},
        {QStringLiteral("verbose"),
         QCoreApplication::translate("sim", "在标准错误上记录每个请求和应答。")},
    };
    parser.addOptions(options);
    parser.addOption(vx16t::LanguageOption());
    // Handles --help, --version and unknown options itself and exits in those cases, so the code
    // below sees only known options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QCoreApplication::translate("sim", "多余的参数 %1 (见 --help)")
                 .arg(parser.positionalArguments().first()));

    std::vector<std::uint8_t> stations;
    if (parser.isSet(QStringLiteral("stations"))) {
        // --station has a default, so its value alone cannot show whether the user typed it; only
        // isSet() can.
        if (parser.isSet(QStringLiteral("station")))
            fail(QCoreApplication::translate("sim", "--station 与 --stations 不能同时使用"));
        stations = stationsOf(parser.value(QStringLiteral("stations")));
    } else {
        stations.push_back(
            static_cast<std::uint8_t>(intOption(parser, QStringLiteral("station"), 1, 247)));
    }
    // Modules are later addressed by index, and index i belongs to stations[i], also when a
    // station occurs twice.
    vx16t::SimulatedLine line(
        stations, static_cast<std::uint64_t>(parser.value(QStringLiteral("seed")).toULongLong()));
    // One configuration is shared by all modules; only its station changes from module to module
    // in the loop below.
    vx16t::SimulatedLine::LineConfig config;
    config.baudCode = baudCodeOf(parser.value(QStringLiteral("baud")));
    const QString stop = parser.value(QStringLiteral("stop"));
    // The position in this list becomes the stop code: "1" gives 0, "1.5" gives 1, "2" gives 2.
    // Reordering the list would change the codes. The comparison is on text, so "2.0" is refused.
    const QStringList stops{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    if (!stops.contains(stop))
        fail(QCoreApplication::translate("sim", "--stop 应为 1、1.5 或 2"));
    config.stopCode = static_cast<int>(stops.indexOf(stop));
    // Here too the position is the code: none 0, odd 1, even 2. The input is lowercased first, so
    // "Even" works.
    const QStringList parities{QStringLiteral("none"), QStringLiteral("odd"),
                               QStringLiteral("even")};
    const QString parity = parser.value(QStringLiteral("parity")).toLower();
    if (!parities.contains(parity))
        fail(QCoreApplication::translate("sim", "--parity 应为 none、odd 或 even"));
    config.parityCode = static_cast<int>(parities.indexOf(parity));
    // The loop below would give the same ID to every module, so the option is refused when there
    // are several.
    if (parser.isSet(QStringLiteral("id")) && stations.size() > 1)
        fail(QCoreApplication::translate(
            "sim", "--id 只设置一个模块的 ID；用 --stations 时每个模块的 ID 由种子得出"));
    const std::chrono::milliseconds drift{intOption(parser, QStringLiteral("drift"), 0, 3'600'000)};
    // Channels are checked once here and then opened on each module. Without --open the list is
    // empty and nothing is opened.
    std::vector<int> openChannels;
    for (const QString& channel : parser.values(QStringLiteral("open"))) {
        bool ok = false;
        const int ch = channel.toInt(&ok);
        if (!ok || ch < 1 || ch > 8)
            fail(QCoreApplication::translate("sim", "--open 应为通道 1~8"));
        openChannels.push_back(ch);
    }
    for (std::size_t i = 0; i < stations.size(); ++i) {
        auto module = line.module(i);
        config.station = stations[i];
        module.setConfig(config);
        if (parser.isSet(QStringLiteral("id")))
            module.setRandomId(
                static_cast<std::uint16_t>(intOption(parser, QStringLiteral("id"), 0, 65535)));
        module.setDriftInterval(drift);
        module.setSettingsAtOnce(parser.isSet(QStringLiteral("settings-at-once")));
        module.setForgetsWrites(parser.isSet(QStringLiteral("forget-writes")));
        for (int ch = 1; ch <= 8; ++ch) {
            // Temperatures are passed in tenths of a degree, rounded to the nearest: 21.34 becomes
            // 213.4 and then 213, and -0.5 becomes -5.
            if (parser.isSet(QStringLiteral("temperature")))
                module.setRawTemperature(
                    ch, static_cast<std::int16_t>(std::lround(
                            10 * parser.value(QStringLiteral("temperature")).toDouble())));
            // The noise width uses the same tenths, so anything below 0.05 rounds to 0.
            if (parser.isSet(QStringLiteral("reading-noise")))
                module.setNoise(
                    ch, static_cast<int>(std::lround(
                            10 * parser.value(QStringLiteral("reading-noise")).toDouble())));
        }
        for (const int ch : openChannels)
            module.setChannelOpen(ch, true);
    }
    // The optional tells "not asked for" apart from port 0, which is a valid request for any free
    // port.
    std::optional<std::uint16_t> modbusTcpPort;
    if (parser.isSet(QStringLiteral("listen-tcp")))
        modbusTcpPort =
            static_cast<std::uint16_t>(intOption(parser, QStringLiteral("listen-tcp"), 0, 65535));
    std::optional<std::uint16_t> rtuTcpPort;
    if (parser.isSet(QStringLiteral("listen-rtu-tcp")))
        rtuTcpPort = static_cast<std::uint16_t>(
            intOption(parser, QStringLiteral("listen-rtu-tcp"), 0, 65535));
    line.setTurnaround(
        std::chrono::milliseconds{intOption(parser, QStringLiteral("turnaround"), 0, 60'000)});
    // The option is negative while the setter is positive, hence the inversion.
    line.setWireTiming(!parser.isSet(QStringLiteral("no-wire-time")));

    // Starts from the defaults of the struct. Fields that take a number are touched only if their
    // option is given, whereas the plain switches are copied as they are.
    vx16t::SimulatedLine::Misbehaviour misbehaviour;
    if (parser.isSet(QStringLiteral("late")))
        misbehaviour.lateBy =
            std::chrono::milliseconds{intOption(parser, QStringLiteral("late"), 0, 600'000)};
    // A gap starts at 1 ms, unlike --late, which also takes 0.
    if (parser.isSet(QStringLiteral("split")))
        misbehaviour.splitGap =
            std::chrono::milliseconds{intOption(parser, QStringLiteral("split"), 1, 600'000)};
    misbehaviour.badCrc = parser.isSet(QStringLiteral("bad-crc"));
    misbehaviour.silent = parser.isSet(QStringLiteral("silent"));
    misbehaviour.noiseReply = parser.isSet(QStringLiteral("noise"));
    misbehaviour.noiseAtWrongLine = parser.isSet(QStringLiteral("noise-wrong-rate"));
    misbehaviour.flood = parser.isSet(QStringLiteral("flood"));
    if (parser.isSet(QStringLiteral("exception")))
        misbehaviour.exceptionCode =
            static_cast<std::uint8_t>(intOption(parser, QStringLiteral("exception"), 1, 255));
    if (parser.isSet(QStringLiteral("reply-as")))
        misbehaviour.replyStation =
            static_cast<std::uint8_t>(intOption(parser, QStringLiteral("reply-as"), 0, 255));
    line.setMisbehaviour(misbehaviour);

    if (parser.isSet(QStringLiteral("verbose"))) {
        // With app as context the lambda runs on the main thread, even if the signal is emitted on
        // another. The log goes to stderr so that stdout carries nothing but the addresses.
        QObject::connect(&line, &vx16t::SimulatedLine::requestReceived, &app,
                         [](const QByteArray& frame) {
                             std::fprintf(stderr, "request: %s\n", qPrintable(hex(frame)));
                         });
        QObject::connect(&line, &vx16t::SimulatedLine::replySent, &app,
                         [](const QByteArray& reply) {
                             std::fprintf(stderr, "reply:   %s\n", qPrintable(hex(reply)));
                         });
    }

    // Installed before start(), so that a signal during start-up does not kill the process with
    // the line half set up. The flag stays set and the first timer tick acts on it.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    QString error;
    if (!line.start(&error))
        fail(error);
    // The link points to the device, so it can only be made once the line has started.
    if (parser.isSet(QStringLiteral("link")) &&
        !line.link(parser.value(QStringLiteral("link")), &error)) {
        line.stop();
        fail(error);
    }
    // The device comes first because readers of the output rely on the first line being the path
    // to open.
    QStringList addresses{line.portPath()};
    // Takes the result of a listen call, which has already filled error if it failed. The port
    // printed is the one actually bound, which differs from the requested one when that was 0.
    auto served = [&](const std::optional<std::uint16_t>& bound, const QString& scheme) {
        if (!bound) {
            line.stop();
            fail(error);
        }
        addresses << QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(*bound);
    };
    if (modbusTcpPort)
        served(line.listenModbusTcp(*modbusTcpPort, &error), QStringLiteral("mbtcp"));
    if (rtuTcpPort)
        served(line.listenRtuOverTcp(*rtuTcpPort, &error), QStringLiteral("tcp"));
    std::printf("%s\n", qPrintable(addresses.join(QLatin1Char('\n'))));
    // Stdout is fully buffered when it is a pipe. Without the flush, a parent process waiting for
    // the device path would get nothing while the simulator keeps running.
    std::fflush(stdout);

    // A signal handler may only set a flag; the event loop looks at it.
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, &app, [] {
        if (g_stopSignal)
            QCoreApplication::quit();
    });
    // Polling every 50 ms bounds the delay between a signal and the stop to about that time while
    // the event loop is free.
    signalWatch.start(50);
    const int status = app.exec();
    line.stop();
    return status;
}
