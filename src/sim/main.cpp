// vx16t-sim: simulated VX16-T modules on a pseudo-terminal, and over TCP if asked. Prints the
// slave device (first line), then each TCP address it serves, and answers until SIGINT or SIGTERM.
#include "SimulatedLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int)
{
    g_stopSignal = 1;
}

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "vx16t-sim: %s\n", qPrintable(message));
    std::exit(2);
}

int intOption(const QCommandLineParser& parser, const QString& name, int low, int high)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        fail(
            QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(low).arg(high));
    return value;
}

int baudCodeOf(const QString& text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    for (std::size_t code = 0; ok && code < vx16t::kBaudCodeEntries.size(); ++code)
        if (vx16t::kBaudCodeEntries[code].rate > 0 && vx16t::kBaudCodeEntries[code].rate == rate)
            return static_cast<int>(code);
    QStringList rates;
    for (const auto& entry : vx16t::kBaudCodeEntries)
        if (entry.rate > 0)
            rates << QString::number(entry.rate);
    fail(QStringLiteral("--baud takes one of %1").arg(rates.join(QStringLiteral(", "))));
}

// "1,5,17": stations 1..247, in that order; a station may repeat (two modules answer at once).
std::vector<std::uint8_t> stationsOf(const QString& text)
{
    std::vector<std::uint8_t> stations;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int station = item.trimmed().toInt(&ok);
        if (!ok || station < 1 || station > 247)
            fail(QStringLiteral("--stations takes stations from 1 to 247 separated by commas"));
        stations.push_back(static_cast<std::uint8_t>(station));
    }
    return stations;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vx16t-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VX16T_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated VX16-T thermocouple modules on a pseudo-terminal. Prints the device to open "
        "(first line), then each TCP address served (mbtcp://... for Modbus TCP, tcp://... for "
        "RTU over TCP, one a line), and answers until SIGINT or SIGTERM."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options{
        {QStringLiteral("link"),
         QStringLiteral("Also make a symlink to the device at <path>, refused if something not "
                        "ours is there; removed on exit while it still points at the device."),
         QStringLiteral("path")},
        {QStringLiteral("listen-tcp"),
         QStringLiteral("Also serve Modbus TCP on 127.0.0.1:<port> (0: a free port), unit id = "
                        "station."),
         QStringLiteral("port")},
        {QStringLiteral("listen-rtu-tcp"),
         QStringLiteral("Also serve RTU frames over TCP on 127.0.0.1:<port> (0: a free port)."),
         QStringLiteral("port")},
        {QStringLiteral("station"), QStringLiteral("Station address, 1..247 (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("stations"),
         QStringLiteral("Several modules on the line, at stations <list> (e.g. 1,5,17; a station "
                        "given twice is two modules that answer at once). Instead of --station."),
         QStringLiteral("list")},
        {QStringLiteral("baud"), QStringLiteral("Line rate in bits per second (default 9600)."),
         QStringLiteral("rate"), QStringLiteral("9600")},
        {QStringLiteral("stop"), QStringLiteral("Stop bits: 1, 1.5 or 2 (default 1)."),
         QStringLiteral("bits"), QStringLiteral("1")},
        {QStringLiteral("parity"),
         QStringLiteral("Parity code: none, odd or even (default none; not checked on a pty)."),
         QStringLiteral("parity"), QStringLiteral("none")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of temperatures, identifier and noise (default 1)."),
         QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("id"),
         QStringLiteral("Random identifier, 0..65535 (default: from the seed); one module only."),
         QStringLiteral("n")},
        {QStringLiteral("drift"),
         QStringLiteral("Milliseconds between temperature steps; 0 holds them (default 1000)."),
         QStringLiteral("ms"), QStringLiteral("1000")},
        {QStringLiteral("open"),
         QStringLiteral("Make channel <ch> (1..8) of every module open: it reads -2048. "
                        "Repeatable."),
         QStringLiteral("ch")},
        {QStringLiteral("turnaround"),
         QStringLiteral("Milliseconds between request and reply (default 2)."),
         QStringLiteral("ms"), QStringLiteral("2")},
        {QStringLiteral("no-wire-time"),
         QStringLiteral("Do not add the time the bytes take on the wire.")},
        {QStringLiteral("late"), QStringLiteral("Misbehave: every reply <ms> later."),
         QStringLiteral("ms")},
        {QStringLiteral("split"),
         QStringLiteral("Misbehave: every reply in two halves <ms> apart."), QStringLiteral("ms")},
        {QStringLiteral("bad-crc"), QStringLiteral("Misbehave: replies carry a wrong CRC.")},
        {QStringLiteral("silent"), QStringLiteral("Misbehave: never reply.")},
        {QStringLiteral("noise"), QStringLiteral("Misbehave: random bytes instead of each reply.")},
        {QStringLiteral("noise-wrong-rate"),
         QStringLiteral("Misbehave: random bytes after a request at another line rate.")},
        {QStringLiteral("flood"),
         QStringLiteral("Misbehave: send random bytes without a gap, all the time.")},
        {QStringLiteral("exception"),
         QStringLiteral("Misbehave: answer every request with exception <code>."),
         QStringLiteral("code")},
        {QStringLiteral("reply-as"), QStringLiteral("Misbehave: reply under station address <n>."),
         QStringLiteral("n")},
        {QStringLiteral("verbose"),
         QStringLiteral("Log every request and reply to standard error.")},
    };
    parser.addOptions(options);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1 (see --help)")
                 .arg(parser.positionalArguments().first()));

    std::vector<std::uint8_t> stations;
    if (parser.isSet(QStringLiteral("stations"))) {
        if (parser.isSet(QStringLiteral("station")))
            fail(QStringLiteral("--station and --stations exclude each other"));
        stations = stationsOf(parser.value(QStringLiteral("stations")));
    } else {
        stations.push_back(
            static_cast<std::uint8_t>(intOption(parser, QStringLiteral("station"), 1, 247)));
    }
    vx16t::SimulatedLine line(
        stations, static_cast<std::uint64_t>(parser.value(QStringLiteral("seed")).toULongLong()));
    vx16t::SimulatedLine::LineConfig config;
    config.baudCode = baudCodeOf(parser.value(QStringLiteral("baud")));
    const QString stop = parser.value(QStringLiteral("stop"));
    const QStringList stops{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    if (!stops.contains(stop))
        fail(QStringLiteral("--stop takes 1, 1.5 or 2"));
    config.stopCode = static_cast<int>(stops.indexOf(stop));
    const QStringList parities{QStringLiteral("none"), QStringLiteral("odd"),
                               QStringLiteral("even")};
    const QString parity = parser.value(QStringLiteral("parity")).toLower();
    if (!parities.contains(parity))
        fail(QStringLiteral("--parity takes none, odd or even"));
    config.parityCode = static_cast<int>(parities.indexOf(parity));
    if (parser.isSet(QStringLiteral("id")) && stations.size() > 1)
        fail(QStringLiteral("--id sets one module's identifier; with --stations each module has "
                            "its own from the seed"));
    const std::chrono::milliseconds drift{intOption(parser, QStringLiteral("drift"), 0, 3'600'000)};
    std::vector<int> openChannels;
    for (const QString& channel : parser.values(QStringLiteral("open"))) {
        bool ok = false;
        const int ch = channel.toInt(&ok);
        if (!ok || ch < 1 || ch > 8)
            fail(QStringLiteral("--open takes a channel from 1 to 8"));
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
        for (const int ch : openChannels)
            module.setChannelOpen(ch, true);
    }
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
    line.setWireTiming(!parser.isSet(QStringLiteral("no-wire-time")));

    vx16t::SimulatedLine::Misbehaviour misbehaviour;
    if (parser.isSet(QStringLiteral("late")))
        misbehaviour.lateBy =
            std::chrono::milliseconds{intOption(parser, QStringLiteral("late"), 0, 600'000)};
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
        QObject::connect(&line, &vx16t::SimulatedLine::requestReceived, &app,
                         [](const QByteArray& frame) {
                             std::fprintf(stderr, "request: %s\n", qPrintable(hex(frame)));
                         });
        QObject::connect(&line, &vx16t::SimulatedLine::replySent, &app,
                         [](const QByteArray& reply) {
                             std::fprintf(stderr, "reply:   %s\n", qPrintable(hex(reply)));
                         });
    }

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    QString error;
    if (!line.start(&error))
        fail(error);
    if (parser.isSet(QStringLiteral("link")) &&
        !line.link(parser.value(QStringLiteral("link")), &error)) {
        line.stop();
        fail(error);
    }
    QStringList addresses{line.portPath()};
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
    std::fflush(stdout);

    // A signal handler may only set a flag; the event loop looks at it.
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, &app, [] {
        if (g_stopSignal)
            QCoreApplication::quit();
    });
    signalWatch.start(50);
    const int status = app.exec();
    line.stop();
    return status;
}
